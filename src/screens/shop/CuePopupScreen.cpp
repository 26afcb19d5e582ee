/*
 * Creates the reminder as an autoreleased dialog view and adds its layout's objects before the
 * base class displays it.
 */
#include "screens/shop/CuePopupScreen.h"

namespace pool {

CuePopupScreen* CuePopupScreen::create() {
    auto* view = new CuePopupScreen();
    view->autorelease();
    return view;
}

bool CuePopupScreen::init() {
    return QuillmoorScreen::init(SCREEN_NAME, {}, false, true);
}

void CuePopupScreen::display() {
    addObjects(SCREEN_NAME, SCREEN_NAME, InitParams{}, nullptr);
    QuillmoorScreen::display();
}

}  // namespace pool
