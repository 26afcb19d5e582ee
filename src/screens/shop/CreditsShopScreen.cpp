/*
 * Draws the coin and gem shops with one set of code, the differences coming from a table of names
 * per shop. display() places the fixed objects and the balance panel and hides the badges. Once
 * the pack details are known, showCredits() adds an amount and a price to each pack button and
 * reveals the badges.
 */
#include "screens/shop/CreditsShopScreen.h"

#include "core/Localiser.h"
#include "model/CreditsHelper.h"
#include "net/platform/AdHelper.h"
#include "ui/CreditsUI.h"

namespace pool {

// The values are matched to the fields of CreditsShopNames by position, so their order here must
// follow the struct's.
const CreditsShopNames CoinsShopScreen::NAMES = {
    "coins_shop", 0, "btn_coin_shop_image_", "pos_coin_shop_amount_panel_1", "pos_coin_shop_cost_panel_1",
    "loc_coin_shop_free_coins", "loc_coins", true, false};
const CreditsShopNames GemShopScreen::NAMES = {
    "gem_shop", 2, "btn_gem_shop_image_", "pos_gem_shop_amount_panel_1", "pos_gem_shop_cost_panel_1",
    "loc_gem_shop_free_gems", "loc_gems", false, true};

CoinsShopScreen* CoinsShopScreen::create() {
    auto* view = new CoinsShopScreen();
    view->autorelease();
    return view;
}

GemShopScreen* GemShopScreen::create() {
    auto* view = new GemShopScreen();
    view->autorelease();
    return view;
}

bool CreditsShopScreen::init() {
    return QuillmoorScreen::init(SHEET, {}, true, true);
}

void CreditsShopScreen::display() {
    InitParams params;
    // The packs sell the same without an offer wall; its objects are left out, not greyed.
    if (!AdHelper::hasOfferWall())
        params.skip.insert({OFFER_WALL_BUTTON, names_.freeCreditsText, OFFER_WALL_TEXT});
    addObjects(names_.screenName, names_.screenName, params, nullptr);

    creditsPanel = CreditsUI::create(names_.gemsPlus, names_.coinsPlus);
    // The panel may be null, and the methods below that use it check for that too.
    if (creditsPanel) {
        addChild(creditsPanel, CREDITS_Z_ORDER);
        creditsPanel->setPosition(getPositionFromDict(getLayoutPlist(names_.screenName), CREDITS_PANEL));
    }
    // Only the first and third badges are raised. This has to follow addObjects(), which creates
    // the objects looked up here.
    for (const char* badge : {BADGES[0], BADGES[2]})
        if (engine::Node* node = getObject(badge))
            node->setLocalZOrder(BADGE_Z_ORDER);
    // No badge before the prices are known.
    for (const char* badge : BADGES)
        if (engine::Node* node = getObject(badge))
            node->setVisible(false);
    QuillmoorScreen::display();
}

void CreditsShopScreen::setEnabled(bool enabled) {
    QuillmoorScreen::setEnabled(enabled);
    // The panel is a separate object, so it is switched along with the screen. It is created in
    // display(), hence the null check.
    if (creditsPanel)
        creditsPanel->setEnabled(enabled);
}

void CreditsShopScreen::autoStretching() {
    QuillmoorScreen::autoStretching();
    align(names_.title, static_cast<int>(Alignment::TOP));
    if (creditsPanel)
        align(creditsPanel, Alignment::TOP_RIGHT);
}

// Cuts a store title at its first whitespace: "500 Coins" gives "500". A title without whitespace
// is returned whole, and one that starts with whitespace gives an empty text.
std::string CreditsShopScreen::amountOfTitle(const std::string& title) {
    const size_t blank = title.find_first_of(" \t\n\r\f\v");
    return blank == std::string::npos ? title : title.substr(0, blank);
}

void CreditsShopScreen::showCredits(const Json::Value& details) {
    const engine::ValueMap& layout = getLayoutPlist(names_.screenName);
    const engine::Vec2 firstButton = getPositionFromDict(layout, names_.packPrefix + std::string("1"));
    // The layout marks the label places for the first button only; the offsets carry them over to
    // the others. With button 1 at (100, 200) and the amount marker at (120, 160), the offset is
    // (20, -40), so a button at (300, 200) gets its amount at (320, 160).
    const engine::Vec2 amountOffset = getPositionFromDict(layout, names_.amountMarker) - firstButton;
    const engine::Vec2 priceOffset = getPositionFromDict(layout, names_.priceMarker) - firstButton;
    const Json::Value empty(Json::objectValue);
    const std::vector<std::string> ids = CreditsHelper::getCreditPackages(names_.tier);
    for (size_t i = 0; i < ids.size(); ++i) {
        // Buttons are numbered from 1, so the pack at index 0 belongs to button 1; the order of
        // the ids decides which button sells which pack.
        const engine::Vec2 button = getPositionFromDict(layout, names_.packPrefix + std::to_string(i + 1));
        const Json::Value* found = details.isObject() ? details.find(ids[i].data(), ids[i].data() + ids[i].size())
                                                      : nullptr;
        // A pack that is missing or not an object is read as an empty one, so the lookups below
        // find null values instead of failing.
        const Json::Value& pack = found && found->isObject() ? *found : empty;
        const std::string title = pack["title"].isString() ? pack["title"].asString() : "";
        // Without a title the amount comes from the localised text for the pack's id; a missing
        // price leaves its label empty.
        const std::string amount = title.empty() ? Localiser::getText(ids[i]) : amountOfTitle(title);
        const std::string price = pack["price"].isString() ? pack["price"].asString() : "";
        addLabel(amount, button + amountOffset, names_.screenName, names_.amountMarker, nullptr);
        addLabel(price, button + priceOffset, names_.screenName, names_.priceMarker, nullptr);
    }
    for (const char* badge : BADGES)
        if (engine::Node* node = getObject(badge))
            node->setVisible(true);
}

}  // namespace pool
