/*
 * Fills in the shared purchase steps for boost packages: the dialog shows the stored package, the
 * answer's JSON updates the player's boosts, and the view is refreshed if the boost shop is the
 * current screen.
 */
#include "screens/shop/BuyBoostScreenState.h"

#include <json/value.h>

#include "core/Singleton.h"
#include "model/Player.h"
#include "net/WebResponse.h"
#include "screens/shop/BoostShopScreen.h"
#include "screens/shop/BoostShopScreenState.h"
#include "screens/shop/BuyBoostScreen.h"

namespace pool {

BuyBoostScreenState* BuyBoostScreenState::getInstance() {
    static BuyBoostScreenState* instance = nullptr;
    return refSingleton(instance, [] { return new BuyBoostScreenState(); });
}

void BuyBoostScreenState::initDialog(BuyBoostScreen* dialog) {
    const Boost boost = boostToBuy;
    // Set before init(), so the callback is in place whenever loading ends.
    dialog->loadedCallback = [dialog, boost] { dialog->showBoost(boost); };
    dialog->init();
}

ScreenState* BuyBoostScreenState::shop() const {
    return BoostShopScreenState::getInstance();
}

void BuyBoostScreenState::bought(const WebResponse& response) {
    // The cast relies on the JSON type, so the type is tested first; an answer without JSON leaves
    // the boosts as they were.
    if (response.getType() == WebResponseType::JSON && response.getData())
        Player::updateBoosts(*static_cast<const Json::Value*>(response.getData()));
}

void BuyBoostScreenState::showBought(BasicScreen* shopView) {
    if (auto* boosts = dynamic_cast<BoostShopScreen*>(shopView))
        boosts->updateBoughtBoost(boostToBuy);
}

}  // namespace pool
