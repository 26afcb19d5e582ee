#pragma once

#include <string>

#include "model/Boost.h"
#include "ui/QuillmoorScreen.h"

namespace pool {

// The buy-boost dialog over the boost shop: the package's price, buy and close. Built by
// BuyBoostScreenState, which handles its buttons. GUI thread.
class BuyBoostScreen : public QuillmoorScreen {
  public:
    static constexpr const char* SCREEN_NAME = "buy_boost";
    static constexpr const char* DIALOG_LAYER = "buy_boost_dialog";
    static constexpr const char* COIN = "cmp_coin";

    static BuyBoostScreen* create();

    // Loads only the shared sheet.
    bool init();
    using QuillmoorScreen::init;
    void display() override;
    std::string getDialogLayerName() const override { return DIALOG_LAYER; }
    void showBoost(const Boost& boost);

  private:
    BuyBoostScreen() : QuillmoorScreen(SCREEN_NAME) {}
};

}  // namespace pool
