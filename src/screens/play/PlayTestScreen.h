#pragma once

#include <string>

#include "ui/QuillmoorScreen.h"

namespace pool {

class Match;
class PoolLayer;

// The developer's bare test table: the play screen's layout without its panels, menus and
// messages, and the table view. It has the play screen's name, so that whatever checks for the
// table treats it as the table. GUI thread.
class PlayTestScreen : public QuillmoorScreen {
  public:
    static constexpr const char* SCREEN_NAME = "gameplay";
    static constexpr const char* LAYOUT = "gameplay";
    static constexpr int TABLE_TAG = 88888;

    // Autoreleased; init() loads and shows it.
    static PlayTestScreen* create();

    bool init();
    using QuillmoorScreen::init;
    std::string getScreenName() const override { return SCREEN_NAME; }
    void display() override;

    PoolLayer* getPoolLayer() const;
    // The match bound to the table with the aim line on, the cue aimed at the nearest ball.
    void displayBalls(Match* match);

  private:
    PlayTestScreen() : QuillmoorScreen(SCREEN_NAME) {}
};

}  // namespace pool
