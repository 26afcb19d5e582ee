/*
 * Builds a bare pool table view: init() starts the loading, display() lays out the reduced screen
 * and adds the table under TABLE_TAG, and displayBalls() later finds the table by that tag and
 * binds a match to it.
 */
#include "screens/play/PlayTestScreen.h"

#include "table/PoolLayer.h"

namespace pool {

PlayTestScreen* PlayTestScreen::create() {
    auto* view = new PlayTestScreen();
    view->autorelease();
    return view;
}

bool PlayTestScreen::init() {
    return QuillmoorScreen::init(SCREEN_NAME, {"balls", "table_0"}, true, true);
}

void PlayTestScreen::display() {
    // Without the players' panel, the menus and the messages.
    InitParams params;
    params.skip = {"cmp_player_stats", "cmp_menu_panel",     "btn_menu",           "btn_chat",
                   "btn_forfeit",      "btn_favorites",      "btn_help",           "cmp_opponents_turn",
                   "loc_opponents_turn", "loc_match_over",   "btn_replay"};
    addObjects(SCREEN_NAME, LAYOUT, params, this);
    if (PoolLayer* table = PoolLayer::create()) {
        table->addTable();
        addChild(table, 0, TABLE_TAG);
    }
    QuillmoorScreen::display();
}

PoolLayer* PlayTestScreen::getPoolLayer() const {
    // Gives null before display() has run or when the table could not be created, so a caller has
    // to check the result.
    return dynamic_cast<PoolLayer*>(getChildByTag(TABLE_TAG));
}

void PlayTestScreen::displayBalls(Match* match) {
    PoolLayer* table = getPoolLayer();
    if (!table)
        return;
    table->setShouldDisplayGuideline(true);
    table->displayBalls(match);
    table->displayCue(-1, PoolLayer::UNINITIALISED_CUE_ROTATION);
}

}  // namespace pool
