#pragma once

#include <string>

#include "engine/scene/Node.h"

namespace engine {
class CallFunc;
class Scale9Sprite;
}  // namespace engine

namespace pool {

// A horizontal bar whose width shows a value out of a maximum, drawn with a 9-patch that grows to
// the right from the bar's origin; changes can be animated, also over several full laps. A bar
// without a maximum (0) counts every value of at least 1 as full. Owned by its parent like any
// node; GUI thread.
class QMProgressBar : public engine::Node {
  public:
    // A width of -1 takes the frame's own width as the full width. Autoreleased; null when the
    // frame does not exist.
    static QMProgressBar* create(const std::string& frameName, int inset, int width);
    static QMProgressBar* create(const std::string& frameName, int inset, int value, int maximum, int width);
    bool init(const std::string& frameName, int inset, int value, int maximum, int width);

    // With a duration above 0 the bar resizes after the delay over the share of the duration
    // that the change is of the maximum (the duration is the time from empty to full), then runs
    // the callback. Otherwise, and for a value below 1, the bar changes at once and the callback
    // is not run. A change does not stop one still running: both run side by side.
    void updateValue(int value, int maximum, float duration, float delay, engine::CallFunc* callback);
    void updateValue(int value, float duration, float delay, engine::CallFunc* callback);
    void increaseValue(int delta, float duration, float delay, engine::CallFunc* callback);
    // Fills the rest of the current lap, then laps - 1 full laps, then grows from empty to the
    // new value; nothing at all for fewer than 1 lap.
    void updateValueWithLaps(int value, int maximum, float duration, float delay, int laps,
                             engine::CallFunc* callback);

    int getValue() const { return value_; }
    int getMaximum() const { return maximum_; }
    engine::Scale9Sprite* getBar() const { return bar_; }

  protected:
    QMProgressBar() = default;

  private:
    float fractionOf(float part, float whole) const;
    float widthFor(int value, int maximum) const;

    engine::Scale9Sprite* bar_ = nullptr;  // a child
    int fullWidth_ = 0;
    int inset_ = 0;
    int maximum_ = 0;
    int value_ = 0;
};

}  // namespace pool
