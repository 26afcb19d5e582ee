/*
 * Builds the view that offers the two mini games: create returns an autoreleased object that still
 * needs init, and display adds the layout before the base displays.
 */
#include "screens/minigames/MiniGameSelectionScreen.h"

namespace pool {

MiniGameSelectionScreen* MiniGameSelectionScreen::create() {
    auto* view = new MiniGameSelectionScreen();
    view->autorelease();
    return view;
}

bool MiniGameSelectionScreen::init() {
    return QuillmoorScreen::init(SCREEN_NAME, {}, true, true);
}

void MiniGameSelectionScreen::display() {
    addObjects(SCREEN_NAME, SCREEN_NAME, InitParams(), this);
    align(TITLE, static_cast<int>(Alignment::TOP));
    QuillmoorScreen::display();
}

}  // namespace pool
