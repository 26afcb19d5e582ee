#pragma once

#include <string>

#include "screens/menu/TutorialTableScreen.h"

namespace engine {
class ActionInterval;
class Ref;
}  // namespace engine

namespace pool {

// The steps of the spin tutorial: for side, backward and forward spin in turn the player opens
// the spin selector, moves the spot onto the target and plays the prepared shot; a last shot with
// every control at the black ball precedes the congratulation.
enum class SpinTutorialStatus : int {
    SIDE_OPEN = 0,
    SIDE_MOVE = 1,
    SIDE_SHOT = 2,
    BACKWARD_OPEN = 3,
    BACKWARD_MOVE = 4,
    BACKWARD_SHOT = 5,
    FORWARD_OPEN = 6,
    FORWARD_MOVE = 7,
    FORWARD_SHOT_1 = 8,
    FORWARD_SHOT_2 = 9,
    CONGRATULATION = 10,
};

// The spin tutorial's view, on the tutorials' practice table (which it builds anew at the start
// of each section and after a failed shot). Each step switches on only the controls it teaches.
// GUI thread.
class SpinTutorialScreen : public TutorialTableScreen {
  public:
    static constexpr const char* OVERLAY_LAYOUT = "tutorial_spin";
    // How near the target the spot must come: along the radius (a fraction of the selector's),
    // and in the angle's size (radians).
    static constexpr double RADIUS_TOLERANCE = 0.075;
    static constexpr double ANGLE_TOLERANCE = 3.141592653589793 / 10;
    // The cue ball must end a forward shot at most this far along the table.
    static constexpr double FORWARD_END_X = 660;
    // What phones (not tablets) lift the power marks by.
    static constexpr float PHONE_MARK_LIFT = 94;

    // Autoreleased.
    static SpinTutorialScreen* create();
    ~SpinTutorialScreen() override;

    static std::string getTutorialName(SpinTutorialStatus status);
    static std::string getTutorialTextName(SpinTutorialStatus status);
    static bool shouldShowHint(SpinTutorialStatus status);
    // The target of the spot in the step.
    static float getSpinRadius(SpinTutorialStatus status);
    static float getSpinAngle(SpinTutorialStatus status);
    // The cue the step's section is played with: the tutorial's own where the catalogue has it,
    // else the catalogue's best spinner.
    static int getCueId(SpinTutorialStatus status);
    // The step's power mark on the power bar, empty for steps without a shot.
    static std::string getPowerMarkName(SpinTutorialStatus status);

    void display() override;
    void setEnabled(bool enabled) override;

    bool showTutorial(SpinTutorialStatus status);
    PoolTutorial* getTutorial(SpinTutorialStatus status);
    // The arrow movement of a step (autoreleased), or null for none.
    engine::ActionInterval* getTutorialArrowAction(SpinTutorialStatus status);
    void showMatch(SpinTutorialStatus status);
    void alignArrows(SpinTutorialStatus status);

    void spinSelectorShown();
    void spinSelectorSpotMoved(engine::Ref* sender);
    void hasHitBall();
    void hasHitBallFinished(engine::Ref* sender);

    SpinTutorialStatus getStatus() const { return status; }
    SpinTutorialStatus getPreviousStatus() const { return previousStatus; }

  protected:
    bool isLastStep() const override { return status == SpinTutorialStatus::CONGRATULATION; }

  private:
    SpinTutorialScreen() = default;

    void buildPracticeMatch(SpinTutorialStatus status);

    SpinTutorialStatus status = SpinTutorialStatus::SIDE_OPEN;
    SpinTutorialStatus previousStatus = SpinTutorialStatus::SIDE_OPEN;
};

}  // namespace pool
