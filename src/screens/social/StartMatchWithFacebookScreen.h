#pragma once

#include <json/value.h>

#include <set>
#include <string>
#include <vector>

#include "ui/QuillmoorScreen.h"

namespace engine {
class MenuItem;
}

namespace pool {

class ScrollableLayer;

// The player's social-network friends who play ("facebook_friends"), most recently active first,
// each with avatar, level, name, when they last played and a challenge button, below the invite
// button. A friend challenged from this view keeps the challenge button disabled for the view's
// life. Made by StartMatchWithFacebookScreenState, which handles the buttons. GUI thread.
class StartMatchWithFacebookScreen : public QuillmoorScreen {
  public:
    static constexpr const char* SCREEN_NAME = "facebook_friends";
    static constexpr const char* CHALLENGE_BUTTON = "btn_framed_blue_sml";
    static constexpr const char* INVITE_BUTTON = "btn_facebook_invite";
    static constexpr const char* PANEL = "cmp_player_panel";
    static constexpr const char* CHALLENGE_TEXT = "loc_challenge";
    static constexpr const char* NAME = "pos_facebook_friend_name";
    static constexpr const char* LAST_PLAYED = "pos_facebook_friend_last_played";
    static constexpr int LIST_TAG = 29346986;
    static constexpr int LIST_Z_ORDER = 101;

    // Autoreleased.
    static StartMatchWithFacebookScreen* create();
    ~StartMatchWithFacebookScreen() override;

    // Loads asynchronously and becomes the current screen.
    bool init();
    using QuillmoorScreen::init;
    std::string getScreenName() const override { return SCREEN_NAME; }
    void display() override;

    // Sorts the friends ({"id", "lp"} each) and builds their rows.
    void listFriends(std::vector<Json::Value>* friends);
    engine::MenuItem* addFriendButton(const std::string& name, const Json::Value& friendEntry,
                                      const engine::Vec2& position, const engine::Vec2& avatarOffset,
                                      const engine::Vec2& nameOffset, const engine::Vec2& lastPlayedOffset,
                                      const engine::Vec2& challengeOffset, const engine::Vec2& panelOffset,
                                      engine::Node* layer);
    ScrollableLayer* getList() const;

    void setEnabled(bool enabled) override;
    // The friend's challenge button stays disabled from now on.
    void disableFriend(const std::string& socialId);

  private:
    StartMatchWithFacebookScreen() : QuillmoorScreen(SCREEN_NAME) {}

    std::set<std::string> challenged_;
};

// Ascending by "lp" read as an integer (a missing or null "lp" reads as 0).
bool installedFriendsComparator(const Json::Value& a, const Json::Value& b);

}  // namespace pool
