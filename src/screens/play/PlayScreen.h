#pragma once

#include <string>

#include "screens/play/GamePlayScreen.h"
#include "table/PlayEvents.h"

namespace engine {
class Label;
class Layer;
class Node;
class Ref;
}  // namespace engine

namespace pool {

class BusyIndicator;

class PoolTutorial;

// The gameplay tips of the table, in the order of their values.
enum class HintStatus : int {
    BREAKING = 0,
    STRIPE_BALL = 1,
    SOLID_BALL = 2,
    CUE_BALL_FOUL = 3,
    BLACK_BALL = 4,
    BLACK_BALL_FOUL_SOLID = 5,
    BLACK_BALL_FOUL_STRIPE = 6,
    EDGE_FOUL = 7,
    WRONG_BALL_FOUL = 8,
    SLIDER = 9,
    BALL_IN_HAND = 10,
    GROUP_OPEN = 11,
};

// The table view of a match in play: the own turn, the after-turn and waiting tables and the live
// turns. Beside the base's panels it holds the table itself, the options popup, the cue shop tab,
// the turn timer ring with its countdowns, the match clocks and the gameplay tips, and it enables
// its buttons and the table by the match's valid actions. It decides nothing about the match.
// GUI thread.
class PlayScreen : public GamePlayScreen {
  public:
    static constexpr const char* TURN_ENDED = PlayEvents::TURN_ENDED;
    static constexpr const char* MATCH_ENDED = PlayEvents::MATCH_ENDED;
    static constexpr const char* TIP_GROUP = "gameplay_tip";
    static constexpr const char* TIP_LAYOUT = "gameplay_tip";
    static constexpr const char* CUE_SHOP_BUTTON = "btn_cue_shop";
    static constexpr const char* CUE_SHOP_TAB = "cmp_cue_shop_tab";
    static constexpr const char* MENU_PANEL = "cmp_menu_panel";
    static constexpr const char* CHAT_BUTTON = "btn_chat";
    static constexpr const char* FORFEIT_BUTTON = "btn_forfeit";
    static constexpr const char* FAVORITES_BUTTON = "btn_favorites";
    static constexpr const char* HELP_BUTTON = "btn_help";
    static constexpr const char* REPLAY_BUTTON = "btn_replay";
    static constexpr const char* TIMER_RING = "cmp_shot_timer_inner";
    static constexpr const char* PLAYER_TURN_TIMER = "pos_player_shot_timer_start";
    static constexpr const char* OPPONENT_TURN_TIMER = "pos_opponent_shot_timer_start";
    static constexpr const char* PLAYER_MATCH_TIMER = "loc_player_match_timer";
    static constexpr const char* OPPONENT_MATCH_TIMER = "loc_opponent_match_timer";
    static constexpr int OPTIONS_POPUP_TAG = 99999;
    static constexpr int OPTIONS_POPUP_Z = 600;
    static constexpr int AIM_STREAM_TAG = 2496;
    static constexpr int SLIDER_Z = 598;
    static constexpr float TOP_BAR_SLIDE = 0.3f;

    // Autoreleased; built by init().
    static PlayScreen* create();

    // Loads the sheets (the table's by the match's tournament) and displays the view once loaded.
    bool init();
    using GamePlayScreen::init;
    void onExit() override;
    std::string getScreenName() const override { return SCREEN_NAME; }
    void display() override;
    void setEnabled(bool enabled) override;
    void setEnabledForTutorial(bool enabled);
    void clearMessageLayer() override;
    void updateStatsPanel(Match* match) override;

    void toggleOptionsPopup();
    engine::Node* getOptionsPopup() const;
    void animateTopBar(bool show);
    bool isStatusBarHidden() const { return statusBarHidden; }
    bool isMovingStatsBarPanel() const { return statsBarPanelMoving; }

    // Turn timer and match clocks.
    void startTimer();
    void stopTimer();
    void hideTimer();
    std::string getTurnTimerName() const;
    std::string getMatchTimerName() const;
    void updateTurnTimer(float dt);
    void updateMatchTimer(float dt);
    void turnTimerEnded();
    void matchTimerEnded();
    static std::string getFormattedTime(int seconds);

    void hidePlayButtons();
    void displayOpponentTurnText();

    // A wait the player sees: a small panel below the table with a turning ring and the text of
    // that name, shown once the wait has lasted BusyIndicator::SHOW_DELAY; hidden by hideBusy.
    void showBusy(const std::string& textName);
    void hideBusy();
    // The same for the opponent's turn, when the opponent of the current match is the computer.
    void showOpponentPlaying();
    BusyIndicator* getBusyIndicator() const { return busy; }

    // Sliding panel of the player's other matches.
    void showSlider();
    engine::Node* getSlider() const { return slider; }

    // Gameplay tips.
    bool showTutorial(bool ownTurn);
    PoolTutorial* getTutorial(HintStatus status);
    static std::string getTutorialName(HintStatus status);
    static std::string getTutorialTextName(HintStatus status);
    PoolTutorial* getCurrentTutorial() const { return currentTutorial; }
    void showTutorialWrapper(engine::Ref* object);

  protected:
    PlayScreen();
    ~PlayScreen() override;

  private:
    void addTapToSkip();
    void addTimerObjects(Match* match);
    void addMatchClocks(Match* match);
    void runRing(engine::Node* ring, float percent, int seconds, bool matchClock);
    // The countdown label of that name while there is a current match; none otherwise.
    engine::Label* countdownLabel(const std::string& name);

    engine::Node* slider = nullptr;
    BusyIndicator* busy = nullptr;  // a child while a wait is shown
    PoolTutorial* currentTutorial = nullptr;
    bool statusBarHidden = false;
    bool statsBarPanelMoving = false;
};

}  // namespace pool
