/*
 * Fills in the shared purchase steps for avatars: the dialog gets the avatar stored by
 * setAvatarToBuy, a success updates the shop's controller and logs the spending, and the shop's
 * view is refreshed in a separate step.
 */
#include "screens/shop/BuyAvatarScreenState.h"

#include "core/Singleton.h"
#include "model/Achievement.h"
#include "screens/shop/AvatarScreen.h"
#include "screens/shop/AvatarScreenState.h"
#include "screens/shop/BuyAvatarScreen.h"
#include "screens/shop/ShopPrice.h"

namespace pool {

BuyAvatarScreenState* BuyAvatarScreenState::getInstance() {
    static BuyAvatarScreenState* instance = nullptr;
    return refSingleton(instance, [] { return new BuyAvatarScreenState(); });
}

void BuyAvatarScreenState::initDialog(BuyAvatarScreen* dialog) {
    // Captured by copy, so a later setAvatarToBuy does not change what this dialog shows once
    // loaded.
    const Avatar avatar = avatarToBuy;
    dialog->loadedCallback = [dialog, avatar] { dialog->showAvatar(avatar); };
    dialog->init();
}

ScreenState* BuyAvatarScreenState::shop() const {
    return AvatarScreenState::getInstance();
}

void BuyAvatarScreenState::bought(const WebResponse&) {
    // The shop is told the avatar's id, while the purchase request carries its itemId.
    AvatarScreenState::getInstance()->updateBoughtAvatar(avatarToBuy.id);
    ShopPrice::logSpentCredits(avatarToBuy.cost, avatarToBuy.id, "avatar");
    Achievement::setShouldFetchAchievements();
}

void BuyAvatarScreenState::showBought(BasicScreen* shopView) {
    if (auto* avatars = dynamic_cast<AvatarScreen*>(shopView))
        avatars->updateBoughtAvatar(avatarToBuy);
}

}  // namespace pool
