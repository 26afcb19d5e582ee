#pragma once

#include <string>

#include "model/Avatar.h"
#include "ui/QuillmoorScreen.h"

namespace pool {

// The buy-avatar dialog over the avatar shop: the avatar's picture and price, buy and close.
// Built by BuyAvatarScreenState, which handles its buttons. GUI thread.
class BuyAvatarScreen : public QuillmoorScreen {
  public:
    static constexpr const char* SCREEN_NAME = "buy_avatar";
    static constexpr const char* DIALOG_LAYER = "buy_avatar_dialog";
    static constexpr const char* PANEL = "cmp_buy_avatar_panel";
    // The points of the avatar's picture, its price and the price's currency; the picture and the
    // currency's icon are registered under their point's name.
    static constexpr const char* PICTURE = "pos_avatar";
    static constexpr const char* COST = "pos_cost";
    static constexpr const char* COIN = "pos_coin";

    static BuyAvatarScreen* create();

    bool init();
    using QuillmoorScreen::init;
    void display() override;
    std::string getDialogLayerName() const override { return DIALOG_LAYER; }
    void showAvatar(const Avatar& avatar);

  private:
    BuyAvatarScreen() : QuillmoorScreen(SCREEN_NAME) {}
};

}  // namespace pool
