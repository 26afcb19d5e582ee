#pragma once

#include <string>
#include <vector>

#include "ui/QuillmoorScreen.h"

namespace engine {
class Label;
class Layer;
}

namespace pool {

class CreditsUI;

// The tournament ladder ("tournament"): the current tournament's logo and prizes, a credits
// panel and the bracket round by round, a panel per match with each player's avatar, level, name
// and a line under him (waiting, balls left or the winner), a dimmed avatar for each player who
// is out, a highlight on the player's own avatar and flashing highlights on the current round's
// matches that still wait for a player. A winner's line grows and shrinks once after his match,
// then "winner_animation_finished" is posted. Made by KnockoutTournamentScreenState, which redraws
// the ladder as entrants and statistics arrive. GUI thread.
class KnockoutTournamentScreen : public QuillmoorScreen {
  public:
    static constexpr const char* SCREEN_NAME = "tournament";
    static constexpr const char* WINNER_ANIMATION_FINISHED = "winner_animation_finished";
    static constexpr const char* BACK_BUTTON = "btn_back";
    static constexpr const char* WINNER_TEXT = "pos_winner";
    static constexpr const char* DETAILS_PREFIX = "pos_player_details_";
    static constexpr const char* HIGHLIGHT_PREFIX = "highlight_";
    static constexpr const char* FLASH_KEY = "flashing_wait_highlight";
    static constexpr int CREDITS_Z_ORDER = 101;
    // The panels lie beneath the avatars.
    static constexpr int PANEL_Z_ORDER = 90;
    static constexpr int AVATAR_Z_ORDER = 98;
    static constexpr int OWN_HIGHLIGHT_Z_ORDER = 101;
    static constexpr float AVATAR_SIZE = 85;
    static constexpr int FLASH_STEP = 15;

    static KnockoutTournamentScreen* create();

    bool init();
    using QuillmoorScreen::init;
    std::string getScreenName() const override { return SCREEN_NAME; }
    void display() override;
    void displayTournamentLadder();
    void showRound(int round);
    std::string getPocketedBallsDescription(int round, int slot) const;
    void flashingWaitHighligh(float delta);
    void animateWinnerLabel(engine::Label* label);
    void setWinner(int userId) { winner_ = userId; }
    int getWinner() const { return winner_; }
    void autoStretching() override;
    void setEnabled(bool enabled) override;

    engine::Node* getLadderLayer() const { return ladder_; }
    const std::vector<std::string>& getHighlightNames() const { return highlights_; }
    int getHighlightAlpha() const { return alpha_; }

  private:
    KnockoutTournamentScreen() : QuillmoorScreen(SCREEN_NAME) {}

    engine::Node* ladder_ = nullptr;
    CreditsUI* credits_ = nullptr;
    std::vector<std::string> highlights_;
    // The names this drawing registered, dropped with the next.
    std::vector<std::string> drawn_;
    int alpha_ = 255;
    int step_ = -FLASH_STEP;
    int winner_ = -1;
};

}  // namespace pool
