/*
 * Creates a dialog whose objects come straight from its layout; it adds no state and handles no
 * presses itself.
 */
#include "screens/social/BlockScreen.h"

namespace pool {

BlockScreen* BlockScreen::create() {
    auto* view = new BlockScreen();
    view->autorelease();
    return view;
}

bool BlockScreen::init() {
    return QuillmoorScreen::init("", {}, false, true);
}

void BlockScreen::display() {
    addObjects(SCREEN_NAME, SCREEN_NAME, InitParams{}, this);
    QuillmoorScreen::display();
}

}  // namespace pool
