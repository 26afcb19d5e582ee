#include "screens/start/SplashScreen.h"

namespace pool {

SplashScreen* SplashScreen::create() {
    auto* view = new SplashScreen();
    view->autorelease();
    // Synchronous: the controller shows the view as soon as it is made.
    view->init(SCREEN_NAME, {}, true, false);
    return view;
}

void SplashScreen::display() {
    QuillmoorScreen::display();
    addObjects(SCREEN_NAME, InitParams{}, this);
    // Without a message: the spinning ball says enough, and the splash's texts come with the
    // start-up screens.
    showDialog("", WAIT_DIALOG, 0, 0);
}

}  // namespace pool
