#pragma once

#include <string>

#include "screens/play/GamePlayScreen.h"

namespace pool {

class FlippingCoinScreen;
class Match;
class ReplayPanel;

// The table view on which the replay controllers play recorded shots back: the table base with
// its own table in replay mode, the replay control panel on the right edge, and the toss of the
// coin before a replayed first shot. It decides nothing; the controller drives it as the current
// screen. GUI thread.
class ReplayScreen : public GamePlayScreen {
  public:
    static constexpr const char* SCREEN_NAME = "game_replay";
    static constexpr const char* LAYOUT = "game_replay";
    static constexpr int PANEL_TAG = 99999;
    static constexpr int PANEL_Z = 101;
    static constexpr const char* TITLE = "loc_replay_title";

    // Autoreleased; call init() to load and show it.
    static ReplayScreen* create();

    // Loads the sheets asynchronously and shows the view as the screen once they are in.
    bool init();
    using GamePlayScreen::init;
    std::string getScreenName() const override { return SCREEN_NAME; }
    void display() override;
    // Neither the menu button nor the table takes input in a replay, whatever `enabled` says.
    void setEnabled(bool enabled) override;
    // Slides the replay panel out; the panel raises "replay_finished" when it is out.
    void replayFinished() override;
    void updateStatsPanel(Match* match) override;

    void animateReplayPanel(bool out);
    void toggleAutoReplayButton();
    void toggleSpeedButton();
    void toggleSkipButton(bool exitShown);
    void setBackwardButtonEnable(bool enabled);
    // The coin toss over the view, which ends with FlippingCoinScreen::COIN_ANIMATION_DONE.
    void showCoinAnimation(bool won);
    ReplayPanel* getReplayPanel() const { return replayPanel; }

    // Usable on any table view (the replay view, or the play view of a watching screen):
    // stops the table, the messages and the indicator's blinking; with the flag the current
    // controller also stops waiting for the end of the messages.
    static void stopReplay(GamePlayScreen* view, bool stopWaitingForMessage);
    void stopReplay(bool stopWaitingForMessage) { stopReplay(this, stopWaitingForMessage); }
    // The boost panel for a replayed guideline: hidden for none (-100), else shown with that type
    // selected and no counts.
    static void animateGuidelinePanel(GamePlayScreen* view, int guidelineType);
    void animateGuidelinePanel(int guidelineType) { animateGuidelinePanel(this, guidelineType); }
    // Makes the view's boost panel follow the guideline that the opponent's streamed aim chooses
    // ("guideline_updated") for as long as the view is in the scene: the watching screens call
    // it when they start playing the opponent's aim back.
    static void followReplayedGuideline(GamePlayScreen* view);

  protected:
    ReplayScreen() : GamePlayScreen(SCREEN_NAME) {}

  private:
    ReplayPanel* replayPanel = nullptr;
    FlippingCoinScreen* coinScreen = nullptr;
};

}  // namespace pool
