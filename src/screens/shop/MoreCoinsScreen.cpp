/*
 * Creates an autoreleased dialog view and adds its layout's objects before the base class displays
 * it.
 */
#include "screens/shop/MoreCoinsScreen.h"

namespace pool {

MoreCoinsScreen* MoreCoinsScreen::create() {
    auto* view = new MoreCoinsScreen();
    view->autorelease();
    return view;
}

bool MoreCoinsScreen::init() {
    return QuillmoorScreen::init(SCREEN_NAME, {}, false, true);
}

void MoreCoinsScreen::display() {
    addObjects(SCREEN_NAME, InitParams{}, nullptr);
    QuillmoorScreen::display();
}

}  // namespace pool
