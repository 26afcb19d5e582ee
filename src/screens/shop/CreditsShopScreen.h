#pragma once

#include <json/value.h>

#include <string>

#include "ui/QuillmoorScreen.h"

namespace pool {

class CreditsUI;

// What tells the coin shop from the gem shop: names, the tier of its packs and its plus button.
struct CreditsShopNames {
    const char* screenName;
    int tier;  // a CreditType
    const char* packPrefix;
    const char* amountMarker;
    const char* priceMarker;
    const char* freeCreditsText;
    const char* title;
    // The credits panel keeps the plus button of the other shop only.
    bool gemsPlus;
    bool coinsPlus;
};

// The coin or gem shop: six pack buttons that get their amount and the store's price once the
// store's details are in, the best-value and most-popular badges shown only then, a credits
// panel and, where the platform has one, the offer wall. Built by its controller, which fetches
// the details and sells the packs. GUI thread.
class CreditsShopScreen : public QuillmoorScreen {
  public:
    static constexpr const char* SHEET = "credits_store";
    static constexpr const char* OFFER_WALL_BUTTON = "btn_coin_shop_image_7";
    static constexpr const char* OFFER_WALL_TEXT = "loc_offer_wall";
    static constexpr const char* CREDITS_PANEL = "pos_credits_panel";
    static constexpr const char* BADGES[] = {"cmp_best_value", "loc_best_value", "cmp_most_popular",
                                             "loc_most_popular"};
    static constexpr int CREDITS_Z_ORDER = 101;
    static constexpr int BADGE_Z_ORDER = 401;
    static constexpr int PACK_COUNT = 6;

    // Screen, textures loaded asynchronously.
    bool init();
    using QuillmoorScreen::init;
    std::string getScreenName() const override { return names_.screenName; }
    void display() override;
    void setEnabled(bool enabled) override;
    void autoStretching() override;
    // Puts each pack's amount (the store's title up to its first blank) and price on the view and
    // shows the badges.
    void showCredits(const Json::Value& details);

    const CreditsShopNames& getNames() const { return names_; }
    CreditsUI* getCreditsPanel() const { return creditsPanel; }

    // The amount a store title names: the title up to its first blank (all of it without one).
    static std::string amountOfTitle(const std::string& title);

  protected:
    explicit CreditsShopScreen(const CreditsShopNames& names) : QuillmoorScreen(names.screenName), names_(names) {}

  private:
    const CreditsShopNames& names_;
    CreditsUI* creditsPanel = nullptr;
};

class CoinsShopScreen : public CreditsShopScreen {
  public:
    static const CreditsShopNames NAMES;
    static CoinsShopScreen* create();

  private:
    CoinsShopScreen() : CreditsShopScreen(NAMES) {}
};

class GemShopScreen : public CreditsShopScreen {
  public:
    static const CreditsShopNames NAMES;
    static GemShopScreen* create();

  private:
    GemShopScreen() : CreditsShopScreen(NAMES) {}
};

}  // namespace pool
