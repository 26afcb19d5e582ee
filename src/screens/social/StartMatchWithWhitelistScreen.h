#pragma once

#include <set>
#include <string>

#include "ui/QuillmoorScreen.h"

namespace pool {

class BasicPlayer;
class ScrollableLayer;

// The player's favourites ("manage_favorites"): a row per favourite, in byte order of the names,
// with avatar, level, name and the challenge and remove buttons; a removed favourite's row goes
// and the rows below move up. A favourite challenged from this view keeps its challenge button
// disabled for the view's life. Made by StartMatchWithWhitelistScreenState, which handles the
// buttons. GUI thread.
class StartMatchWithWhitelistScreen : public QuillmoorScreen {
  public:
    static constexpr const char* SCREEN_NAME = "manage_favorites";
    static constexpr const char* PANEL = "cmp_player_panel";
    static constexpr const char* CHALLENGE_BUTTON = "btn_framed_blue_sml";
    static constexpr const char* CHALLENGE_TEXT = "loc_challenge";
    static constexpr const char* REMOVE_BUTTON = "btn_framed_red_remove";
    static constexpr const char* REMOVE_TEXT = "loc_remove";
    static constexpr const char* NAME = "pos_favorite_player_name";
    static constexpr const char* AVATAR = "pos_player_avatar";
    static constexpr const char* ROW_STEP = "pos_favorite_player_offset";
    static constexpr int LIST_TAG = 29346986;
    static constexpr int LIST_Z_ORDER = 101;

    // Autoreleased.
    static StartMatchWithWhitelistScreen* create();

    // Loads asynchronously and becomes the current screen.
    bool init();
    using QuillmoorScreen::init;
    std::string getScreenName() const override { return SCREEN_NAME; }
    void display() override;
    void setEnabled(bool enabled) override;

    // Rows for every favourite with a player record.
    void listUsers();
    // Removes the favourite's row with its avatar and level; the rows below move up.
    void removeUser(int id);
    // The favourite's challenge button stays disabled from now on.
    void disableOpponent(int id);

    ScrollableLayer* getList() const;
    static std::string rowName(const char* object, int id) { return std::string(object) + "_" + std::to_string(id); }

  private:
    StartMatchWithWhitelistScreen() : QuillmoorScreen(SCREEN_NAME) {}

    std::set<int> disabledOpponents_;
};

// The rows' order: names compared byte by byte ("Bob" before "anna" before "bob").
bool playerNameComparator(const BasicPlayer* a, const BasicPlayer* b);

}  // namespace pool
