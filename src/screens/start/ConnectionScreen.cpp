/*
 * Disables the view being replaced before the message view loads, and adds the layout's objects
 * only in display(), just before the base class shows them.
 */
#include "screens/start/ConnectionScreen.h"

#include <utility>

namespace pool {

bool ConnectionScreen::init() {
    return QuillmoorScreen::init(getScreenName(), {}, true, true);
}

void ConnectionScreen::replaceCurrentView(std::function<void()> displayed) {
    if (BasicScreen* current = getCurrentScreen())
        current->setEnabled(false);
    loadedCallback = std::move(displayed);
    init();
}

void ConnectionScreen::display() {
    addObjects(getScreenName(), InitParams{}, this);
    QuillmoorScreen::display();
}

}  // namespace pool
