/*
 * Draws the purchase dialog for one avatar: the layout's objects come from display, then
 * showAvatar adds the picture and price at places read from the same layout. The panel must
 * already exist by then, since the picture takes its depth from it.
 */
#include "screens/shop/BuyAvatarScreen.h"

#include "engine/scene/Sprite.h"
#include "screens/shop/AvatarScreen.h"
#include "screens/shop/ShopPrice.h"

namespace pool {


BuyAvatarScreen* BuyAvatarScreen::create() {
    auto* view = new BuyAvatarScreen();
    view->autorelease();
    return view;
}

bool BuyAvatarScreen::init() {
    return QuillmoorScreen::init(SCREEN_NAME, {}, false, true);
}

void BuyAvatarScreen::display() {
    addObjects(SCREEN_NAME, InitParams{}, nullptr);
    QuillmoorScreen::display();
}

void BuyAvatarScreen::showAvatar(const Avatar& avatar) {
    const engine::ValueMap& layout = getLayoutPlist(SCREEN_NAME);
    // The image name is the shop's prefix plus the id, so avatar 7 uses "cmp_avatar_7". When no
    // image is made, the price is still added.
    if (engine::Sprite* picture = addImage(AvatarScreen::PICTURE_PREFIX + std::to_string(avatar.id),
                                           getPositionFromDict(layout, PICTURE), this)) {
        const engine::Node* panel = getObject(PANEL);
        // Over the panel: the panel is opaque, and a picture under it would not show.
        picture->setLocalZOrder(panel ? panel->getLocalZOrder() + 1 : picture->getLocalZOrder());
        setObject(PICTURE, picture);
    }
    const ShopPrice price = ShopPrice::add(this, avatar.cost, getPositionFromDict(layout, COST), SCREEN_NAME, COST,
                                           getPositionFromDict(layout, COIN), this);
    if (price.icon)
        setObject(COIN, price.icon);
}

}  // namespace pool
