#pragma once

#include <json/value.h>

#include <string>

#include "engine/base/Types.h"
#include "ui/QuillmoorScreen.h"

namespace pool {

class ScrollableLayer;

// The blocked players ("block_management"): one row per player, with the name and an unblock
// button, in a scrolled list below the top banner; an unblocked player's row goes and the rows
// below it move up. Made by BlockManagementScreenState, which handles the buttons. GUI thread.
class BlockManagementScreen : public QuillmoorScreen {
  public:
    static constexpr const char* SCREEN_NAME = "block_management";
    static constexpr const char* UNBLOCK_BUTTON = "btn_framed_blue_sml";
    static constexpr const char* PANEL = "cmp_blocked_player_panel";
    static constexpr const char* NAME = "pos_blocked_player_name";
    static constexpr const char* UNBLOCK_TEXT = "loc_blocked_player_unblock_text";
    static constexpr int LIST_TAG = 29346986;
    static constexpr int LIST_Z_ORDER = 101;

    // Autoreleased.
    static BlockManagementScreen* create();

    // Loads asynchronously and becomes the current screen.
    bool init();
    using QuillmoorScreen::init;
    std::string getScreenName() const override { return SCREEN_NAME; }
    void display() override;
    void setEnabled(bool enabled) override;

    // Rows for the answer's players ({"id", "n"} each).
    void listUsers(const Json::Value& players);
    // Removes the player's row; the rows below move up by one.
    void unblock(int userId);

    ScrollableLayer* getList() const;
    const engine::Vec2& getRowOffset() const { return rowOffset_; }

  private:
    BlockManagementScreen() : QuillmoorScreen(SCREEN_NAME) {}

    engine::Vec2 rowOffset_;
};

}  // namespace pool
