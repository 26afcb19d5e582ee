#pragma once

#include "engine/base/Ref.h"
#include "engine/base/Types.h"

namespace engine {

// One finger (or the desktop mouse, id 0). Points are kept in view pixels (origin top left, y
// down) as the platform reports them; the locations are in design points (y up), converted
// through the director's GL view (unchanged while there is none). GUI thread only.
class Touch : public Ref {
  public:
    static Touch* create();  // autoreleased

    int getId() const { return id_; }
    // Design points.
    Vec2 getLocation() const;
    Vec2 getPreviousLocation() const;
    Vec2 getStartLocation() const;
    Vec2 getDelta() const { return getLocation() - getPreviousLocation(); }
    // View pixels.
    Vec2 getLocationInView() const { return point_; }
    Vec2 getPreviousLocationInView() const { return previousPoint_; }
    Vec2 getStartLocationInView() const { return startPoint_; }

    // A new touch: start, previous and current point are all (x, y) in view pixels.
    void setTouchInfo(int id, float x, float y);
    // A move of the same finger: the current point becomes the previous one.
    void moveTo(float x, float y);

    // View pixels of a design point under the current GL view; the inverse of the conversion of
    // the locations (for tests and for code that saves a touch by its location).
    static Vec2 viewPointFromDesign(const Vec2& design);
    static Vec2 designPointFromView(const Vec2& view);

  private:
    Touch() = default;

    int id_ = 0;
    Vec2 startPoint_, previousPoint_, point_;
};

}  // namespace engine
