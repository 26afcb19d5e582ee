/*
 * Loads the tutorial list as a screen of its own, then places the layout's objects and aligns the
 * title to the top edge.
 */
#include "screens/menu/TutorialListScreen.h"

namespace pool {

TutorialListScreen* TutorialListScreen::create() {
    auto* view = new TutorialListScreen();
    view->autorelease();
    return view;
}

bool TutorialListScreen::init() {
    return QuillmoorScreen::init(SCREEN_NAME, {}, true, true);
}

void TutorialListScreen::display() {
    addObjects(SCREEN_NAME, SCREEN_NAME, InitParams{}, this);
    align(TITLE, static_cast<int>(Alignment::TOP));
    QuillmoorScreen::display();
}

}  // namespace pool
