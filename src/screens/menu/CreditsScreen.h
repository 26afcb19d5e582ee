#pragma once

#include "screens/LayoutDialog.h"
#include "ui/QuillmoorScreen.h"

namespace pool {

// The credits: who made the game, one text under the title, with the back button. A full screen
// opened from the settings menu. GUI thread.
class CreditsScreen : public QuillmoorScreen {
  public:
    static constexpr const char* SCREEN_NAME = "credits";
    static constexpr const char* TEXT = "loc_credits";

    // Autoreleased; init() loads it asynchronously, and it then becomes the current screen.
    static CreditsScreen* create();

    bool init();
    using QuillmoorScreen::init;
    void display() override;
    std::string getScreenName() const override { return SCREEN_NAME; }

  private:
    CreditsScreen() : QuillmoorScreen(SCREEN_NAME) {}
};

// The popup over the tournament cards for a tournament that cannot be played yet.
class ComingSoonDialog : public LayoutDialog {
  public:
    static constexpr const char* LAYOUT = "coming_soon_popup";
    static constexpr const char* DIALOG_LAYER = "coming_soon_popup";
    static ComingSoonDialog* create() { return make(new ComingSoonDialog()); }

  private:
    ComingSoonDialog() : LayoutDialog(LAYOUT, DIALOG_LAYER) {}
};

}  // namespace pool
