/*
 * Runs the avatar shop from the first fetch to the player leaving. The fetch fills two stores: a
 * map by id, which answers presses for as long as the shop is used, and a held list, which is
 * drawn once and dropped. The reply and the view's loading can finish in either order, and both
 * lead to showAvatars, which draws only when both are there. A press only changes the selected id;
 * applyChoice writes it to the player and sends it.
 */
#include "screens/shop/AvatarScreenState.h"

#include <cstdint>

#include "core/Singleton.h"
#include "engine/ui/MenuItem.h"
#include "model/Player.h"
#include "model/ProfileChoice.h"
#include "net/ServerRequest.h"
#include "net/WebResponse.h"
#include "screens/menu/PesterScreenState.h"
#include "screens/shop/BuyAvatarScreenState.h"
#include "screens/shop/CoinsShopScreenState.h"
#include "screens/shop/CreditsShopScreenState.h"
#include "screens/shop/MoreCoinsScreenState.h"
#include "ui/FailedResponse.h"

namespace pool {

namespace {

void showFailure(WebResponse* response) {
    FailedResponse::show(BasicScreen::getCurrentScreen(), response);
}

}  // namespace

AvatarScreenState* AvatarScreenState::getInstance() {
    static AvatarScreenState* instance = nullptr;
    return refSingleton(instance, [] { return new AvatarScreenState(); });
}

// The route is a function, so getInstance is not called here, while its instance pointer is still
// unset.
AvatarScreenState::AvatarScreenState() {
    MoreCoinsScreenState::getInstance()->setReturnRoute(MoreCoinsScreenState::AVATAR_SHOP_SCREEN,
                                                        [] { return AvatarScreenState::getInstance(); });
}

void AvatarScreenState::initView(AvatarScreen* view) {
    view->init();
    selectedAvatarId = Player::getCurrentPlayer()->getAvatarId();
    ProfileChoice::resendUnsent(showFailure);
    fetchAvailableAvatarFromServer();
}

// Clears both stores first, so a press before the reply finds no avatar, and an undrawn older list
// is not shown.
void AvatarScreenState::fetchAvailableAvatarFromServer() {
    avatarsById.clear();
    heldAvatars.reset();
    ServerRequest::requestServer(AVATARS_PATH, Json::Value(), ServerRequest::Method::GET,
                                 visit().complete([this](WebResponse* response) { onFetchCompleted(response); }));
}

void AvatarScreenState::onFetchCompleted(WebResponse* response) {
    // A reply to this visit while another screen stands in for the shop shows nothing.
    AvatarScreen* view = getView();
    if (!view || !response)
        return;
    if (!response->getError().empty()) {
        FailedResponse::show(view, response);
        return;
    }
    // The data is cast only when the reply is typed as JSON; any other reply is read as a null
    // JSON value.
    const Json::Value* data = response->getType() == WebResponseType::JSON
                                  ? static_cast<const Json::Value*>(response->getData())
                                  : nullptr;
    heldAvatars = Avatar::listOf(data ? *data : Json::Value());
    // With a repeated id the later entry wins in the map, while the held list keeps both.
    for (const Avatar& avatar : *heldAvatars) avatarsById[avatar.id] = avatar;
    if (view->isDisplayed())
        showAvatars();
}

// Does nothing until the view is displayed and a list is held. The reset after drawing keeps a
// second call from adding the same cells again.
void AvatarScreenState::showAvatars() {
    AvatarScreen* view = getView();
    if (!view || !view->isDisplayed() || !heldAvatars)
        return;
    for (const Avatar& avatar : *heldAvatars) view->showAvatar(avatar);
    heldAvatars.reset();
}

ScreenState* AvatarScreenState::execute(engine::MenuItem* item) {
    const std::string name = item ? item->getName() : std::string();
    if (name == BACK_BUTTON)
        return back();
    if (ScreenState* shop = creditShopForPlusButton(name))
        return shop;
    return item ? selectAvatar(item) : this;
}

// The cell carries its avatar id in the user data pointer. Id 0 is accepted without a lookup, so
// it can be chosen even before the reply; an id that is not in the map is ignored.
ScreenState* AvatarScreenState::selectAvatar(engine::MenuItem* item) {
    const int id = static_cast<int>(reinterpret_cast<intptr_t>(item->getUserData()));
    auto found = avatarsById.find(id);
    if (id == 0 || (found != avatarsById.end() && found->second.owned)) {
        selectedAvatarId = id;
        if (AvatarScreen* view = getView())
            view->moveMarker(item->getPosition());
        return this;
    }
    if (found == avatarsById.end())
        return this;
    // The cell's place is kept because updateBoughtAvatar gets only an id and must still move the
    // marker there.
    buyPosition = item->getPosition();
    CoinsShopScreenState::getInstance()->storeCurrentStateAsPreviousState(nullptr);
    BuyAvatarScreenState::getInstance()->setAvatarToBuy(found->second);
    return BuyAvatarScreenState::getInstance();
}

void AvatarScreenState::updateBoughtAvatar(int id) {
    auto found = avatarsById.find(id);
    if (found != avatarsById.end())
        found->second.owned = true;
    selectedAvatarId = id;
    if (AvatarScreen* view = getView())
        view->moveMarker(buyPosition);
    // Paid for, it is the player's now: leaving for the coin shop rebuilds the shop from the
    // player's avatar and would otherwise lose it.
    applyChoice();
}

// Sends only on a difference: with avatar 3 and a selection of 7 the player is set to 7, saved and
// sent, and a second call then finds 7 equal to 7 and does nothing. So back() after a purchase
// sends nothing more.
void AvatarScreenState::applyChoice() {
    Player* player = Player::getCurrentPlayer();
    if (player && player->getAvatarId() != selectedAvatarId) {
        player->setAvatarId(selectedAvatarId);
        player->save(true);
        ProfileChoice::sendAvatar(selectedAvatarId, showFailure);
    }
}

// A disabled view keeps the player here and the choice unsent. A previous state that is missing or
// is this controller itself falls back to the pester screen.
ScreenState* AvatarScreenState::back() {
    BasicScreen* view = BasicScreen::getCurrentScreen();
    if (view && !view->isEnabled())
        return this;
    applyChoice();
    ScreenState* previous = getPreviousState();
    return previous && previous != this ? previous : PesterScreenState::getInstance();
}

}  // namespace pool
