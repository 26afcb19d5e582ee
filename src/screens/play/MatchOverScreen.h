#pragma once

#include <string>

#include "engine/base/Ref.h"
#include "ui/QuillmoorScreen.h"

namespace pool {

class Player;

// The result popup of a finished match over the table: who won, both players, the outcome, the
// league points, coins and experience, the sparkle on a win, and the buttons of the live or the
// turn-based variant. Made and shown by MatchOverScreenState, which handles its buttons. GUI
// thread.
class MatchOverScreen : public QuillmoorScreen {
  public:
    static constexpr const char* DIALOG_LAYER_NAME = "match_results";
    static constexpr const char* LAYOUT = "match_results";
    static constexpr const char* LIVE_LAYOUT = "match_results_live";
    static constexpr const char* TURN_LAYOUT = "match_results_turn";
    static constexpr const char* AVATAR_SHEET = "avatar";
    static constexpr const char* LEVEL_ICON_SHEET = "level_icons";
    static constexpr const char* SPARKLE = "par_sparkle.plist";
    static constexpr const char* SPARKLE_KEY = "sparkle";
    static constexpr float SPARKLE_DELAY = 0.15f;
    static constexpr int SPARKLE_Z_ORDER = 50000;
    static constexpr float AVATAR_SIZE = 100;
    static constexpr const char* REMATCH_BUTTON = "btn_framed_blue_3";
    static constexpr const char* SHARE_BUTTON = "btn_framed_blue_2";
    static constexpr const char* REPLAY_BUTTON = "btn_framed_blue_1";
    static constexpr const char* FRIENDS_BUTTON = "btn_framed_blue_4";
    static constexpr const char* CHAT_BUTTON = "btn_framed_blue_sml";
    static constexpr const char* CLOSE_BUTTON = "btn_framed_close";
    static constexpr const char* OUTCOME_TEXT_PREFIX = "pos_result_notification_";
    static constexpr const char* XP_TEXT = "msg_add_xp";

    // Autoreleased.
    static MatchOverScreen* create() { return make(new MatchOverScreen()); }

    // As a dialog over the current screen with the sheets "match_results", "avatar" and
    // "level_icons", loaded asynchronously.
    bool init();
    using QuillmoorScreen::init;
    void display() override;
    std::string getDialogLayerName() const override { return DIALOG_LAYER_NAME; }
    // Enabling also sets the rematch, chat and share buttons to what is allowed now.
    void setEnabled(bool enabled) override;

    // The match whose chat the chat button follows.
    void setMatchId(int matchId) { matchId_ = matchId; }
    int getMatchId() const { return matchId_; }
    // A rematch invitation is out: the rematch button stays off.
    void disableRematchBtn() { rematchAllowed_ = false; }

  protected:
    MatchOverScreen();
    ~MatchOverScreen() override;

  private:
    void addPlayer(const Player* player, const char* nameKey, const char* avatarKey, int z);
    void addSparkle();

    bool rematchAllowed_ = false;
    int matchId_ = 1;
    engine::RefPtr<Player> placeholder_;
};

}  // namespace pool
