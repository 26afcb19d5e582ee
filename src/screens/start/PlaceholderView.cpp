#include "screens/start/PlaceholderView.h"

#include "ui/QuillmoorScreen.h"

namespace pool {

void showPlaceholderView(const char* screenName) {
    if (BasicScreen* current = BasicScreen::getCurrentScreen())
        current->setEnabled(false);
    // A game view rather than a plain one, so that its dialogs show.
    QuillmoorScreen* view = QuillmoorScreen::create(screenName);
    view->init("", {}, true, false);
    view->showAsScene();
}

}  // namespace pool
