/*
 * Draws the cue purchase dialog: display() places the fixed objects, and showCue() adds the price,
 * name, picture and star ratings of one cue. A rating counts half stars, so two points make one
 * full star.
 */
#include "screens/shop/BuyCueScreen.h"

#include "engine/scene/Sprite.h"
#include "model/Cue.h"
#include "screens/shop/ShopPrice.h"

namespace pool {

namespace {

constexpr const char* COST = "pos_cost";
constexpr const char* COIN = "pos_coin";
constexpr const char* CUE_STICK = "pos_cue_stick";
constexpr const char* STAR_FULL = "cmp_star_full";
constexpr const char* STAR_HALF = "cmp_star_half";
constexpr float CUE_PICTURE_WIDTH = 420.0f;

}  // namespace

BuyCueScreen* BuyCueScreen::create() {
    auto* view = new BuyCueScreen();
    view->autorelease();
    return view;
}

bool BuyCueScreen::init() {
    return QuillmoorScreen::init(SCREEN_NAME, {}, false, true);
}

void BuyCueScreen::display() {
    InitParams params;
    // The layout's name label is left out here because showCue() adds one with the cue's own name
    // at the same position.
    params.skip.insert(NAME);
    addObjects(SCREEN_NAME, SCREEN_NAME, params, nullptr);
    QuillmoorScreen::display();
}

void BuyCueScreen::showCue(Cue* cue) {
    if (!cue)
        return;
    const engine::ValueMap& layout = getLayoutPlist(SCREEN_NAME);
    auto pos = [&](const std::string& key) { return getPositionFromDict(layout, key); };
    ShopPrice::add(this, cue->getCost(), pos(COST), SCREEN_NAME, COST, pos(COIN), this);
    addLabel(cue->getName(), pos(NAME), SCREEN_NAME, NAME, this);
    if (engine::Sprite* picture = addImage(cue->getImage(), "cue_" + std::to_string(cue->getId()), pos(CUE_STICK), this))
        if (picture->getContentSize().width > 0)
            picture->setScale(CUE_PICTURE_WIDTH / picture->getContentSize().width);
    const std::pair<const char*, int> rows[] = {
        {"pos_power_star_", cue->getForce()}, {"pos_spin_star_", cue->getSpin()}, {"pos_aim_star_", cue->getAimLength()}};
    for (const auto& [key, rating] : rows) {
        const engine::Vec2 first = pos(std::string(key) + "1");
        // The first two star markers give both the start and the spacing of a row; later stars
        // repeat that step.
        const engine::Vec2 step = pos(std::string(key) + "2") - first;
        engine::Vec2 at = first;
        // The loop leaves "at" on the next free place, where the half star goes. A rating of 7
        // gives full stars at places 1 to 3 and a half star at 4; a rating of 0 draws none.
        for (int i = 0; i < rating / 2; ++i, at = at + step) addImage(STAR_FULL, at, this);
        if (rating % 2 == 1)
            addImage(STAR_HALF, at, this);
    }
}

}  // namespace pool
