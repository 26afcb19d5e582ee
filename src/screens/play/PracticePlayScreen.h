#pragma once

#include <string>

#include "screens/play/GamePlayScreen.h"

namespace engine {
class Layer;
}

namespace pool {

// The practice table's view: the table with the guideline-boost panel and, at the top, a bar with
// the title, the back button and the button that racks the balls again. No player panels,
// pocketed rows, messages or notification panel. The bar slides up out of the cue's way. It
// decides nothing; its controller drives it as the current screen. GUI thread.
class PracticePlayScreen : public GamePlayScreen {
  public:
    static constexpr const char* SCREEN_NAME = "gameplay_practice";
    static constexpr const char* LAYOUT = "gameplay_practice";
    static constexpr const char* TOP_BANNER = "cmp_top_banner";
    static constexpr const char* REFRESH_BUTTON = "btn_refresh_game";
    static constexpr const char* TITLE = "loc_practice_mode";
    static constexpr int PRACTICE_Z = 101;
    static constexpr int TABLE_TAG = 88888;
    static constexpr float TOP_BAR_SLIDE = 0.3f;

    // Autoreleased; init() loads and shows it.
    static PracticePlayScreen* create();

    bool init();
    using GamePlayScreen::init;
    std::string getScreenName() const override { return SCREEN_NAME; }
    void display() override;
    // The table follows `enabled`; back and re-rack stay usable whatever it says (the controller
    // decides whether leaving is allowed).
    void setEnabled(bool enabled) override;
    // Nothing to show: the practice table keeps no score.
    void updateStatsPanel(Match*) override {}

    void animateTopBar(bool show);
    bool isTopLayerHidden() const { return topLayerHidden; }
    bool isMovingTopLayer() const { return topLayerMoving; }
    engine::Layer* getPracticeLayer() const { return practiceLayer; }

  private:
    PracticePlayScreen() : GamePlayScreen(SCREEN_NAME) {}

    engine::Layer* practiceLayer = nullptr;
    bool topLayerHidden = false;
    bool topLayerMoving = false;
};

}  // namespace pool
