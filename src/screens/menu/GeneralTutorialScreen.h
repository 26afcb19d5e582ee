#pragma once

#include <string>

#include "screens/menu/TutorialTableScreen.h"

namespace engine {
class ActionInterval;
class Ref;
class Touch;
}  // namespace engine

namespace pool {

class Match;
class PoolLayer;
class PoolTutorial;

// The steps of the gameplay tutorial, in the order the player meets them.
enum class GeneralTutorialStatus : int { PLACE = 0, AIM = 1, POWER = 2, FREE_HIT = 3, CONGRATULATION = 4 };

// The gameplay tutorial's view: on the tutorials' practice table, each step allows only the
// table control it teaches; the table's notifications move the steps on. GUI thread.
class GeneralTutorialScreen : public TutorialTableScreen {
  public:
    static constexpr const char* OVERLAY_LAYOUT = "tutorial_general";
    static constexpr const char* TARGET = "cmp_tutorial_target";
    // How near the target mark the cue ball must come (squared, design units), and how near the
    // shown direction the cue must turn (radians).
    static constexpr float TARGET_DISTANCE_SQUARED = 400;
    static constexpr double AIM_TOLERANCE = 0.1;
    static constexpr float AIM_ANGLE = -0.868f;

    // Autoreleased.
    static GeneralTutorialScreen* create();
    ~GeneralTutorialScreen() override;

    static std::string getTutorialName(GeneralTutorialStatus status);
    static std::string getTutorialTextName(GeneralTutorialStatus status);

    void display() override;
    void setEnabled(bool enabled) override;

    // Enters a step: its overlay, its table and its controls.
    bool showTutorial(GeneralTutorialStatus status);
    PoolTutorial* getTutorial(GeneralTutorialStatus status);
    // The arrow movement of a step (autoreleased), or null for the overlay's own.
    engine::ActionInterval* getTutorialArrowAction(GeneralTutorialStatus status);
    void showMatch(GeneralTutorialStatus status);
    void alignArrows(GeneralTutorialStatus status);

    void ballMoved(engine::Ref* sender);
    void cueAimed(engine::Ref* sender);
    void hasHitBall();
    void hasHitBallFinished(engine::Ref* sender);

    GeneralTutorialStatus getStatus() const { return status; }
    GeneralTutorialStatus getPreviousStatus() const { return previousStatus; }

  protected:
    bool isLastStep() const override { return status == GeneralTutorialStatus::CONGRATULATION; }

  private:
    GeneralTutorialScreen() = default;

    void buildPracticeMatch(GeneralTutorialStatus status);

    GeneralTutorialStatus status = GeneralTutorialStatus::PLACE;
    GeneralTutorialStatus previousStatus = GeneralTutorialStatus::PLACE;
};

}  // namespace pool
