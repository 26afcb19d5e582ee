/*
 * Lays out the dialog that offers an entry for coins; the price is not part of display() and is
 * added by a separate showCost() call after init().
 */
#include "screens/minigames/MiniGameCompetitionAdFailedScreen.h"

#include "engine/scene/Label.h"

namespace pool {

MiniGameCompetitionAdFailedScreen* MiniGameCompetitionAdFailedScreen::create() {
    auto* dialog = new MiniGameCompetitionAdFailedScreen();
    dialog->autorelease();
    return dialog;
}

bool MiniGameCompetitionAdFailedScreen::init() {
    return QuillmoorScreen::init(SCREEN_NAME, {}, false, true);
}

void MiniGameCompetitionAdFailedScreen::display() {
    addObjects(SCREEN_NAME, SCREEN_NAME, InitParams(), this);
    // The coin is raised only after the layout has created it, and a layout without one is
    // accepted.
    if (engine::Node* coin = getObject(COIN))
        coin->setLocalZOrder(COIN_Z_ORDER);
    QuillmoorScreen::display();
}

void MiniGameCompetitionAdFailedScreen::showCost(int cost) {
    const engine::Vec2 at = getPositionFromDict(getLayoutPlist(SCREEN_NAME), COST);
    if (engine::Label* label = addLabel(cost, at, SCREEN_NAME, COST_TEXT, this))
        setObject(COST, label);
}

}  // namespace pool
