#pragma once

#include <string>

#include "ui/QuillmoorScreen.h"

namespace pool {

class Player;

// The live queue's view: the signed-in player on one side, the opponent being looked for on the
// other (a placeholder and a turning timer while waiting), then the opponent found, and 2.0 s
// later the custom event "start_match_animation_finished". GUI thread.
class StartLiveMatchScreen : public QuillmoorScreen {
  public:
    static constexpr const char* SCREEN_NAME = "player_matching";
    static constexpr const char* LAYOUT = SCREEN_NAME;
    static constexpr const char* START_MATCH_ANIMATION_FINISHED = "start_match_animation_finished";
    static constexpr const char* SPIN_TIMER = "cmp_spin_timer";
    static constexpr const char* UNKNOWN_AVATAR = "cmp_avatar_unknown";
    static constexpr const char* WAITING_LABEL = "loc_waiting";
    static constexpr const char* OPPONENT_NAME = "pos_opponent_name";
    static constexpr float REVEAL_SECONDS = 2.0f;

    static StartLiveMatchScreen* create() { return make(new StartLiveMatchScreen()); }

    bool init();
    using QuillmoorScreen::init;
    std::string getScreenName() const override { return LAYOUT; }
    void display() override;

    // Null: still waiting.
    void displayOpponent(const Player* player);
    // Shows the opponent at once when the registry knows it, else once its details arrive.
    void addOpponent(int userId);
    void handlePlayerUpdated();
    void startSpinningAnimation();
    void stopSpinningAnimation();

    int getOpponentId() const { return opponentId_; }

  private:
    StartLiveMatchScreen();
    void addNamedLabel(const std::string& text, const char* key);

    int opponentId_ = 0;
    bool opponentShown_ = false;
};

}  // namespace pool
