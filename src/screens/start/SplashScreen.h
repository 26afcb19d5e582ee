#pragma once

#include "ui/QuillmoorScreen.h"

namespace pool {

// The view of the splash controller. Placeholder until the start-up screens are built (logo,
// loading bar and tips): the splash layout under the waiting dialog. GUI thread.
class SplashScreen : public QuillmoorScreen {
  public:
    static constexpr const char* SCREEN_NAME = "splash_screen";

    // Autoreleased, its sheets loaded at once, ready for showAsScene.
    static SplashScreen* create();

    std::string getScreenName() const override { return SCREEN_NAME; }
    void display() override;

  private:
    SplashScreen() : QuillmoorScreen(SCREEN_NAME) {}
};

}  // namespace pool
