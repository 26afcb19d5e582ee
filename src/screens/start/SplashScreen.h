#pragma once

#include "ui/QuillmoorScreen.h"

namespace pool {

// The splash view: the company logo and the loading bar that fills as start-up completes its
// steps. The entry screen's sheet loads with it. Made and shown by the splash controller; lives
// while it is the current screen. GUI thread.
class SplashScreen : public QuillmoorScreen {
  public:
    static constexpr const char* SCREEN_NAME = "splash_screen";
    static constexpr const char* LOADING_BACKGROUND = "cmp_loading_bg_bar";
    static constexpr const char* LOADING_BAR = "cmp_loading_bar";
    static constexpr const char* COMPANY_LOGO = "cmp_company_logo";
    static constexpr const char* FIRST_SCREEN_SHEET = "first_screen";

    // Autoreleased; init() loads its sheets asynchronously and shows it once they are in.
    static SplashScreen* create();

    using QuillmoorScreen::init;
    bool init();
    std::string getScreenName() const override { return SCREEN_NAME; }
    void display() override;
    void autoStretching() override;

    // Counted in steps: the bar stands at progress / limit of the background's width.
    void updateProgressLimit(int steps);
    // The bar grows to the new share and never shrinks.
    void updateProgress(int steps);
    int getProgressLimit() const { return progressLimit_; }
    int getProgress() const { return progress_; }

  private:
    SplashScreen() : QuillmoorScreen(SCREEN_NAME) {}

    int progressLimit_ = 0;
    int progress_ = 0;
};

}  // namespace pool
