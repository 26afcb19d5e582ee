/*
 * Builds the hub from its layout; autoStretching() lets the base class stretch first, so the
 * title's alignment to the top is applied last.
 */
#include "screens/shop/StoreScreen.h"

namespace pool {

StoreScreen* StoreScreen::create() {
    auto* view = new StoreScreen();
    view->autorelease();
    return view;
}

bool StoreScreen::init() {
    return QuillmoorScreen::init(SCREEN_NAME, {}, true, true);
}

void StoreScreen::display() {
    addObjects(SCREEN_NAME, SCREEN_NAME, InitParams{}, this);
    QuillmoorScreen::display();
}

void StoreScreen::autoStretching() {
    QuillmoorScreen::autoStretching();
    align(TITLE, static_cast<int>(Alignment::TOP));
}

}  // namespace pool
