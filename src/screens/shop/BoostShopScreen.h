#pragma once

#include <string>
#include <vector>

#include "model/Boost.h"
#include "ui/QuillmoorScreen.h"

namespace pool {

class CreditsUI;

// The boost shop: the player's stock of each guideline boost and nine package slots, three of
// each kind in ascending amount, each with its amount, its price (the first non-zero entry with
// its currency's picture) and a buy button; the coin balance with its plus button. Built by
// BoostShopScreenState, which handles the buttons. GUI thread.
class BoostShopScreen : public QuillmoorScreen {
  public:
    static constexpr const char* SCREEN_NAME = "boost_shop";
    static constexpr const char* TITLE = "loc_boosts";
    static constexpr const char* STOCK_LABELS[] = {"pos_aim_amount", "pos_collide_amount", "pos_rebound_amount"};
    static constexpr const char* COST = "pos_boost_cost";
    static constexpr const char* COST_ICON = "pos_boost_coin";
    static constexpr const char* AMOUNT = "pos_buy_amount";
    static constexpr const char* BUY_BUTTON = "btn_buy_boost";
    static constexpr int SLOTS_PER_KIND = 3;
    static constexpr int CREDITS_Z_ORDER = 101;

    static BoostShopScreen* create();

    bool init();
    using QuillmoorScreen::init;
    std::string getScreenName() const override { return SCREEN_NAME; }
    void display() override;
    void setEnabled(bool enabled) override;
    void autoStretching() override;

    void showBoost(std::vector<Boost> packages);
    void showBoostPackage(const std::vector<Boost>& packages);
    // The stock label of the package's kind shows the stock now held.
    void updateBoughtBoost(const Boost& boost);

    // The name of a slot's object: the name, "_" and the slot number 1 to 9.
    static std::string slotName(const char* name, int slot);
    bool isDisplayed() const { return displayed; }
    CreditsUI* getCreditsPanel() const { return creditsPanel; }

  private:
    BoostShopScreen() : QuillmoorScreen(SCREEN_NAME) {}

    void setStock(int kind);

    CreditsUI* creditsPanel = nullptr;
    int packageNumber = 1;
    bool displayed = false;
};

}  // namespace pool
