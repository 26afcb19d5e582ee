#pragma once

#include <json/value.h>

#include <string>
#include <vector>

#include "ui/QuillmoorScreen.h"

namespace pool {

// The list of the players recently played ("recent_opponents"): one row per opponent with the
// row panel, avatar, name, time since the last match and a challenge button. The buttons of
// opponents challenged from this view stay disabled whenever the view is enabled again. Made by
// RematchScreenState; GUI thread.
class RematchScreen : public QuillmoorScreen {
  public:
    static constexpr const char* SCREEN_NAME = "recent_opponents";
    static constexpr const char* AVATAR_SHEET = "avatar";
    static constexpr const char* TITLE = "loc_recent_opponents";
    static constexpr const char* CHALLENGE_BUTTON = "btn_framed_blue_sml";
    static constexpr const char* CHALLENGE_TEXT = "loc_challenge";
    static constexpr const char* ROW_PANEL = "cmp_player_panel";
    static constexpr const char* NAME = "pos_recent_opponent_name";
    static constexpr const char* LAST_PLAYED = "pos_recent_opponent_last_played";
    static constexpr const char* AVATAR = "pos_player_avatar";
    static constexpr const char* ROW_OFFSET_1 = "pos_player_panel_offset1";
    static constexpr const char* ROW_OFFSET_2 = "pos_player_panel_offset2";
    static constexpr int AVATAR_Z_ORDER = 401;
    static constexpr float AVATAR_SIZE = 74.0f;

    // Autoreleased; init() starts loading its sheets.
    static RematchScreen* create() { return make(new RematchScreen()); }

    bool init();
    using QuillmoorScreen::init;
    std::string getScreenName() const override { return SCREEN_NAME; }
    void display() override;
    void setEnabled(bool enabled) override;

    // One row per entry of the "u" list ("id", "sslp"); the names come from the player registry.
    void addOpponentButtons(const Json::Value& opponents);
    void disableChallengeButtons(int userId);
    const std::vector<int>& getChallengedIds() const { return challengedIds; }
    // The challenge button of that opponent's row.
    static std::string challengeButtonName(int userId);

  private:
    RematchScreen() : QuillmoorScreen(SCREEN_NAME) {}

    std::vector<int> challengedIds;
};

}  // namespace pool
