/*
 * Draws the boost purchase dialog: display() places the fixed objects, and showBoost() then adds
 * the price of the given package.
 */
#include "screens/shop/BuyBoostScreen.h"

#include "screens/shop/ShopPrice.h"

namespace pool {

namespace {
constexpr const char* COST = "pos_boost_cost";
}

BuyBoostScreen* BuyBoostScreen::create() {
    auto* view = new BuyBoostScreen();
    view->autorelease();
    return view;
}

bool BuyBoostScreen::init() {
    return QuillmoorScreen::init(COMMON_SHEET, {}, false, true);
}

void BuyBoostScreen::display() {
    InitParams params;
    // The layout's own coin is not created; showBoost() uses only its position, which it passes on
    // with the price.
    params.skip.insert(COIN);
    addObjects(SCREEN_NAME, params, nullptr);
    QuillmoorScreen::display();
}

void BuyBoostScreen::showBoost(const Boost& boost) {
    const engine::ValueMap& layout = getLayoutPlist(SCREEN_NAME);
    ShopPrice::add(this, boost.cost, getPositionFromDict(layout, COST), SCREEN_NAME, COST,
                   getPositionFromDict(layout, COIN), this);
}

}  // namespace pool
