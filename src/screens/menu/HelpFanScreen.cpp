/*
 * Builds the fan page: display() adds the layout's objects first, because the title it then aligns
 * is one of them.
 */
#include "screens/menu/HelpFanScreen.h"

namespace pool {

HelpFanScreen* HelpFanScreen::create() {
    auto* view = new HelpFanScreen();
    view->autorelease();
    return view;
}

bool HelpFanScreen::init() {
    return QuillmoorScreen::init(SCREEN_NAME, {}, true, true);
}

void HelpFanScreen::display() {
    addObjects(SCREEN_NAME, InitParams{}, this);
    align(TITLE, static_cast<int>(Alignment::TOP));
    QuillmoorScreen::display();
}

}  // namespace pool
