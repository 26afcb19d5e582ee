#pragma once

#include <cstdint>
#include <functional>

#include "engine/base/Ref.h"
#include "engine/event/EventListenerTouch.h"
#include "engine/scene/Node.h"

namespace engine {
class Touch;
}  // namespace engine

namespace pool {

class WebResponse;
class Wheel;

// The prize wheel flung with one finger: the drag gives a launch speed, the model asks the server
// how far the wheel turns, the wheel runs at a constant speed until the answer is in and the
// launch phase is over, then decelerates uniformly onto the model's new position (whole turns
// added in the spin direction, so it never turns back) and rests; "startSpin" at the launch,
// "endSpin" once it has rested, each once. A failed spin slows to rest where it is and raises
// "spinFailed" instead. The drawn angle is continuous and in whole degrees. Times are read from
// the wall clock, never from frame times. GUI thread.
class WheelNode : public engine::Node {
  public:
    static constexpr float MAX_TIME = 5.0f;
    static constexpr float MAX_DISPLACEMENT = 1440.0f;
    static constexpr float MAX_VELOCITY = 2 * MAX_DISPLACEMENT / MAX_TIME;
    static constexpr int NO_DIRECTION = 0;
    static constexpr int CLOCKWISE = 1;
    static constexpr int ANTI_CLOCKWISE = -1;
    static constexpr const char* START_SPIN = "startSpin";
    static constexpr const char* END_SPIN = "endSpin";
    static constexpr const char* SPIN_FAILED = "spinFailed";
    static constexpr const char* WHEEL_FRAME = "cmp_wheel.png";
    static constexpr float PICTURE_TURN = 15.0f;
    static constexpr float DIRECTION_SWEEP = 3.0f;
    static constexpr float SLOW_STEP = 2.5f;
    static constexpr float LONGEST_DRAG = 0.5f;
    static constexpr float SHORTEST_DRAG = 0.001f;
    static constexpr float LOWEST_VELOCITY = 80.0f;
    static constexpr float REST_SECONDS = 1.0f;
    static constexpr float ERROR_SECONDS = 3.0f;
    // A failed spin slows to rest within this time.
    static constexpr float FAILED_STOP_SECONDS = 2.0f;

    // A uniform source of non-negative integers (tests set their own; null: the default). The
    // clock is the game's wall clock (setWallClockForTests).
    using Random = std::function<uint32_t()>;
    static void setRandom(Random random);

    // Autoreleased; null when the wheel picture is missing. The model must outlive the node.
    static WheelNode* create(Wheel* wheel);

    void onEnter() override;
    void onExit() override;
    void update(float delta) override;

    void setEnabled(bool enabled);
    int getSpinDirection() const { return direction_; }
    // acceleration x (now - touch start) + speed, as the fields stand.
    float getCurrentVelocity() const;
    void spin(float sweep);
    void handleServerResponse(WebResponse* response);

    bool isSpinning() const { return spinning_; }
    float getSpeed() const { return speed_; }
    // The touch handlers, as the listener calls them.
    bool touchBegan(engine::Touch* touch);
    void touchMoved(engine::Touch* touch);
    void touchEnded(engine::Touch* touch);

  private:
    explicit WheelNode(Wheel* wheel) : wheel_(wheel) {}
    bool init();

    static double now();
    // The clockwise angle in degrees the finger swept round the centre in this step.
    float stepAngle(engine::Touch* touch) const;
    void setWholeRotation(double degrees);
    static int remainder360(double value);
    // The constant phase carries on from the angle drawn now at the speed.
    void rebaseConstant(double at);
    // The uniform deceleration onto the target, starting from the angle drawn now.
    void startDeceleration(double at);

    Wheel* wheel_;
    engine::RefPtr<engine::EventListenerTouchOneByOne> listener_;
    double touchStart_ = 0;
    double lastMove_ = 0;
    double resultTime_ = 0;
    int direction_ = NO_DIRECTION;
    float referencePosition_ = 0;
    float startRotation_ = 0;
    float speed_ = 0;
    float acceleration_ = 0;
    float swept_ = 0;
    bool resultReceived_ = false;
    bool launchOver_ = false;
    bool spinning_ = false;
    bool failed_ = false;
    // The constant phase: from this angle at this time at the speed.
    double constantRotation_ = 0;
    double constantTime_ = 0;
    // The deceleration: rotation(tS) = base + u tS + a tS^2 / 2, tS counted from the answer.
    bool decelerating_ = false;
    double decelerationBase_ = 0;
    double decelerationSpeed_ = 0;
    double decelerationAcceleration_ = 0;
    double decelerationStart_ = 0;  // tS at which it began
    double failedSince_ = 0;
    double failedRotation_ = 0;
    double failedSpeed_ = 0;
    // The angle as the motion computes it; the node shows it truncated to whole degrees.
    double exact_ = 0;
};

}  // namespace pool
