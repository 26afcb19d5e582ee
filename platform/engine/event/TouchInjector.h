#pragma once

#include <map>

#include "engine/base/Ref.h"
#include "engine/base/Types.h"

namespace engine {

class Touch;

// Feeds single-finger touches into the director's event dispatcher, keeping one Touch per finger
// id from began to ended or cancelled, as a device does. The design-point forms are for tests;
// the desktop host reports mouse positions in view pixels. GUI thread only.
class TouchInjector {
  public:
    TouchInjector();
    ~TouchInjector();

    void began(int id, const Vec2& designPoint);
    void moved(int id, const Vec2& designPoint);
    void ended(int id, const Vec2& designPoint);
    void cancelled(int id);

    void beganInView(int id, const Vec2& pixel);
    void movedInView(int id, const Vec2& pixel);
    void endedInView(int id, const Vec2& pixel);

    // A whole tap at one point.
    void tap(const Vec2& designPoint, int id = 0);
    bool isDown(int id) const { return touches_.count(id) > 0; }
    Touch* getTouch(int id) const;

  private:
    std::map<int, RefPtr<Touch>> touches_;
};

}  // namespace engine
