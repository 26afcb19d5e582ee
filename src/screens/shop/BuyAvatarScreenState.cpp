/*
 * Fills in the avatar-specific steps of the shared purchase flow: which dialog to open, which shop
 * to return to and what a successful purchase changes. The avatar must be set before the dialog is
 * opened, and it is read again when the purchase completes.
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

std::string BuyAvatarScreenState::dialogLayerName() const {
    return BuyAvatarScreen::DIALOG_LAYER_NAME;
}

void BuyAvatarScreenState::openDialog() {
    BuyAvatarScreen* dialog = BuyAvatarScreen::create();
    // The callback keeps its own copy, so a later setAvatarToBuy() cannot change what this dialog
    // shows.
    const Avatar avatar = avatarToBuy;
    dialog->loadedCallback = [dialog, avatar] { dialog->showAvatar(avatar); };
    dialog->init();
}

ScreenState* BuyAvatarScreenState::shop() const {
    return AvatarScreenState::getInstance();
}

void BuyAvatarScreenState::bought(BasicScreen* shopView, const WebResponse&) {
    // The view is updated only if it is the avatar shop; the shop's state is updated either way.
    if (auto* avatars = dynamic_cast<AvatarScreen*>(shopView))
        avatars->updateBoughtAvatar(avatarToBuy);
    AvatarScreenState::getInstance()->updateBoughtAvatar(avatarToBuy.id);
    ShopPrice::logSpentCredits(avatarToBuy.cost, avatarToBuy.id, "avatar");
    Achievement::setShouldFetchAchievements();
}

}  // namespace pool
