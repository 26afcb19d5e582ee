#pragma once

#include <map>
#include <string>

#include "ui/QuillmoorScreen.h"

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

// The gameplay tutorial's view: a local practice table that never reaches the server, with one
// hint overlay per step over it and the skip panel at the top. Each step allows only the table
// control it teaches; the table's notifications move the steps on. GUI thread.
class GeneralTutorialScreen : public QuillmoorScreen {
  public:
    static constexpr const char* SCREEN_NAME = "gameplay_tutorial";
    static constexpr const char* LAYOUT = "gameplay_tutorial";
    static constexpr const char* OVERLAY_SCREEN = "tutorial";
    static constexpr const char* OVERLAY_LAYOUT = "tutorial_general";
    static constexpr const char* TUTORIAL_FINISHED = "tutorial_finished";
    static constexpr const char* SKIP_PANEL = "cmp_skip_tutorial_panel";
    static constexpr const char* HINTS_BUTTON = "btn_framed_blue_sml_1";
    static constexpr const char* SKIP_BUTTON = "btn_framed_blue_sml_2";
    static constexpr const char* TARGET = "cmp_tutorial_target";
    static constexpr int TABLE_TAG = 88888;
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

    bool init();
    void display() override;
    void onEnter() override;
    void setEnabled(bool enabled) override;
    std::string getScreenName() const override { return SCREEN_NAME; }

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
    void showHints();
    void hideHints(engine::Touch* touch);

    GeneralTutorialStatus getStatus() const { return status; }
    GeneralTutorialStatus getPreviousStatus() const { return previousStatus; }
    PoolTutorial* getCurrentTutorial() const { return currentTutorial; }
    Match* getPracticeMatch() const { return practiceMatch; }
    PoolLayer* getPoolLayer() const;

  private:
    GeneralTutorialScreen();

    void buildPracticeMatch(GeneralTutorialStatus status);
    void releasePracticeMatch();
    void hideCurrentTutorial();
    void updateHintsButton();

    Match* practiceMatch = nullptr;
    PoolTutorial* currentTutorial = nullptr;
    GeneralTutorialStatus status = GeneralTutorialStatus::PLACE;
    GeneralTutorialStatus previousStatus = GeneralTutorialStatus::PLACE;
    std::map<GeneralTutorialStatus, PoolTutorial*> tutorials;
};

}  // namespace pool
