#pragma once

#include <functional>
#include <map>
#include <string>

#include "ui/QuillmoorScreen.h"

namespace engine {
class ActionInterval;
class Touch;
}  // namespace engine

namespace pool {

class Match;
class PoolLayer;
class PoolTutorial;

// Base of the two tutorials' views: a local practice table that never reaches the server (the
// table view under TABLE_TAG, bound to a practice match the view owns), one hint overlay per step
// over it, cached for the view's life, and the skip panel at the top with the button that shows
// the step's hints again and the one that skips the tutorial. Runs at 60 frames a second. A touch
// on the table outside the skip panel hides the hints; on the last step it ends the tutorial
// ("tutorial_finished"). GUI thread.
class TutorialTableScreen : public QuillmoorScreen {
  public:
    static constexpr const char* SCREEN_NAME = "gameplay_tutorial";
    static constexpr const char* LAYOUT = "gameplay_tutorial";
    static constexpr const char* OVERLAY_SCREEN = "tutorial";
    static constexpr const char* TUTORIAL_FINISHED = "tutorial_finished";
    static constexpr const char* SKIP_PANEL = "cmp_skip_tutorial_panel";
    static constexpr const char* HINTS_BUTTON = "btn_framed_blue_sml_1";
    static constexpr const char* SKIP_BUTTON = "btn_framed_blue_sml_2";
    static constexpr const char* PANEL = "cmp_tutorial_panel";
    static constexpr const char* TITLE = "loc_tutorial_title";
    static constexpr const char* CONGRATULATION_TITLE = "loc_tutorial_congratulation_title";
    static constexpr int TABLE_TAG = 88888;
    static constexpr int OPPONENT_ID = 1;

    ~TutorialTableScreen() override;

    bool init();
    using QuillmoorScreen::init;
    // The skip panel, the frame rate and the touch listener; subclasses add their own listeners.
    void display() override;
    void onEnter() override;
    std::string getScreenName() const override { return SCREEN_NAME; }

    void showHints();
    void hideHints(engine::Touch* touch);

    PoolTutorial* getCurrentTutorial() const { return currentTutorial; }
    Match* getPracticeMatch() const { return practiceMatch; }
    PoolLayer* getPoolLayer() const;

  protected:
    TutorialTableScreen() : QuillmoorScreen(SCREEN_NAME) {}

    // Whether the step now shown is the last one, on which a touch ends the tutorial.
    virtual bool isLastStep() const = 0;

    // A fresh practice match of the practice state for the signed-in player with that cue, held
    // by the view in place of any earlier one; the caller adds its balls.
    Match* newPracticeMatch(int cueId);
    void releasePracticeMatch();
    // A new table view in place of the old one, for the practice match.
    void replaceTable();
    // A step's overlay from the layout: the panel, the step's text and the title (the
    // congratulation's own on the last step); the caller adds its arrows.
    static PoolTutorial* newStepOverlay(const std::string& layout, const std::string& hint, const std::string& text,
                                        bool last);
    // The step's overlay, made by the factory on first use and kept.
    PoolTutorial* overlayOf(int step, const std::function<PoolTutorial*()>& make);
    // Shows the overlay (hints at once or not) and makes it the current one. A silenced overlay
    // still leaves the step to its table and controls: without them the player would be stuck.
    bool showOverlay(PoolTutorial* overlay, bool hintsAtOnce, engine::ActionInterval* arrowAction);
    void hideCurrentTutorial();
    // The view, its table and the hints button; when enabling, every control of the table is
    // switched off and the table returned for the step to switch on its own (null otherwise).
    PoolLayer* enableTable(bool enabled);
    void updateHintsButton();

    Match* practiceMatch = nullptr;
    PoolTutorial* currentTutorial = nullptr;

  private:
    std::map<int, PoolTutorial*> overlays;
};

}  // namespace pool
