#pragma once

#include "ui/QuillmoorScreen.h"

namespace pool {

// The list of tutorials: the gameplay tutorial, the spin tutorial and the practice table, under
// the list's title, with the back button. A full screen. GUI thread.
class TutorialListScreen : public QuillmoorScreen {
  public:
    static constexpr const char* SCREEN_NAME = "tutorial_list";
    static constexpr const char* TITLE = "loc_tutorial_list_title";

    // Autoreleased; init() loads it asynchronously, and it then becomes the current screen.
    static TutorialListScreen* create();

    bool init();
    using QuillmoorScreen::init;
    void display() override;
    std::string getScreenName() const override { return SCREEN_NAME; }

  private:
    TutorialListScreen() : QuillmoorScreen(SCREEN_NAME) {}
};

}  // namespace pool
