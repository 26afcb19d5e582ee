#pragma once

#include <string>

#include "ui/QuillmoorScreen.h"

namespace pool {

// The entry for coins offered when no entry video could be shown (dialog layer "events_ad_failed")
// over the event's details: the price, the paid entry and the way back. Made by
// MiniGameCompetitionAdFailedScreenState, which handles its buttons. GUI thread.
class MiniGameCompetitionAdFailedScreen : public QuillmoorScreen {
  public:
    static constexpr const char* SCREEN_NAME = "events_ad_failed";
    static constexpr const char* DIALOG_LAYER_NAME = "events_ad_failed";
    static constexpr const char* DIALOG_LAYER = DIALOG_LAYER_NAME;
    static constexpr const char* BUY_BUTTON = "btn_framed_blue";
    static constexpr const char* CLOSE_BUTTON = "btn_framed_red_sml";
    static constexpr const char* COST = "pos_cost";
    static constexpr const char* COST_TEXT = "loc_cost";
    static constexpr const char* COIN = "cmp_coin";
    static constexpr int COIN_Z_ORDER = 101;

    static MiniGameCompetitionAdFailedScreen* create();

    bool init();
    using QuillmoorScreen::init;
    // Loads it, to be shown over the current screen.
    void open() { init(); }
    void display() override;
    std::string getDialogLayerName() const override { return DIALOG_LAYER_NAME; }
    // The price in coins at "pos_cost".
    void showCost(int cost);

  private:
    MiniGameCompetitionAdFailedScreen() : QuillmoorScreen(SCREEN_NAME) {}
};

}  // namespace pool
