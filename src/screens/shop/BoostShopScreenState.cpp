/*
 * Fetches the boost packages, shows them and turns a press on a buy button into the buy dialog for
 * its package. Two flags join the reply with the view's loading, whichever comes first: fetching
 * says an answer is still due and so the wait dialog belongs on screen, held says packages have
 * arrived but are not drawn. The package list outlives the drawing, because selectBoost looks
 * presses up in it.
 */
#include "screens/shop/BoostShopScreenState.h"

#include <cstdint>

#include "core/Localiser.h"
#include "core/Singleton.h"
#include "engine/ui/MenuItem.h"
#include "net/ServerRequest.h"
#include "net/WebResponse.h"
#include "screens/menu/PesterScreenState.h"
#include "screens/shop/BuyBoostScreenState.h"
#include "screens/shop/CoinsShopScreenState.h"
#include "screens/shop/CreditsShopScreenState.h"
#include "screens/shop/MoreCoinsScreenState.h"
#include "ui/FailedResponse.h"

namespace pool {

BoostShopScreenState* BoostShopScreenState::getInstance() {
    static BoostShopScreenState* instance = nullptr;
    return refSingleton(instance, [] { return new BoostShopScreenState(); });
}

BoostShopScreenState::BoostShopScreenState() {
    MoreCoinsScreenState::getInstance()->setReturnRoute(MoreCoinsScreenState::BOOST_SHOP_SCREEN,
                                                        [] { return BoostShopScreenState::getInstance(); });
}

void BoostShopScreenState::initView(BoostShopScreen* view) {
    view->init();
    fetchAvailableBoostFromServer();
}

// If the reply came first, fetching is already clear, so no wait dialog appears and the held
// packages are drawn at once. If not, the dialog goes up and showPackages finds nothing held.
void BoostShopScreenState::viewLoaded() {
    // The wait shows once the view can draw it, while the answer is still to come.
    if (BoostShopScreen* view = getView(); view && fetching)
        view->showDialog(Localiser::getText(FETCH_TEXT), BasicScreen::WAIT_DIALOG, 0, 0);
    showPackages();
}

// Called from initView, the view may not be displayed yet; the wait dialog is then left to
// viewLoaded, which reads the fetching flag set here.
void BoostShopScreenState::fetchAvailableBoostFromServer() {
    boostPackages.clear();
    held = false;
    fetching = true;
    BoostShopScreen* view = getView();
    if (view && view->isDisplayed())
        view->showDialog(Localiser::getText(FETCH_TEXT), BasicScreen::WAIT_DIALOG, 0, 0);
    ServerRequest::requestServer(BOOSTS_PATH, Json::Value(), ServerRequest::Method::GET,
                                 visit().complete([this](WebResponse* response) { onFetchCompleted(response); }));
}

void BoostShopScreenState::onFetchCompleted(WebResponse* response) {
    // A reply after the player has left (or after a central switch) belongs to no screen shown now.
    BoostShopScreen* view = getView();
    if (!view || !response)
        return;
    // Cleared before the error check, so a view that loads after a failed reply does not open a
    // wait dialog that no answer would close.
    fetching = false;
    if (view->isDisplayed())
        view->hideDialog(0);
    if (!response->getError().empty()) {
        FailedResponse::show(view, response);
        return;
    }
    // The data is cast only when the reply is typed as JSON; any other reply is read as a null
    // JSON value.
    const Json::Value* data = response->getType() == WebResponseType::JSON
                                  ? static_cast<const Json::Value*>(response->getData())
                                  : nullptr;
    boostPackages = Boost::listOf(data ? *data : Json::Value());
    held = true;
    showPackages();
}

// Clearing held makes each reply draw once, whether the call comes from the reply or from
// viewLoaded.
void BoostShopScreenState::showPackages() {
    BoostShopScreen* view = getView();
    if (!view || !view->isDisplayed() || !held)
        return;
    held = false;
    view->showBoost(boostPackages);
}

// Back and the plus buttons are matched by name first, so only the remaining items have their user
// data read as a package id. A null item gives an empty name and ends with this controller
// staying.
ScreenState* BoostShopScreenState::execute(engine::MenuItem* item) {
    const std::string name = item ? item->getName() : std::string();
    if (name == BACK_BUTTON)
        return back();
    if (ScreenState* shop = creditShopForPlusButton(name))
        return shop;
    return item ? selectBoost(item) : this;
}

ScreenState* BoostShopScreenState::selectBoost(engine::MenuItem* item) {
    const int itemId = static_cast<int>(reinterpret_cast<intptr_t>(item->getUserData()));
    const Boost* chosen = nullptr;
    // The loop runs to the end, so with two packages of the same item id the later one is chosen.
    for (const Boost& boost : boostPackages)
        if (boost.itemId == itemId)
            chosen = &boost;
    if (!chosen)
        return this;
    BuyBoostScreenState::getInstance()->setBoostToBuy(*chosen);
    CoinsShopScreenState::getInstance()->storeCurrentStateAsPreviousState(nullptr);
    return BuyBoostScreenState::getInstance();
}

// While the view is disabled the press is ignored. The check against this controller keeps a
// previous state pointing at itself from trapping the player in the shop.
ScreenState* BoostShopScreenState::back() {
    BasicScreen* view = BasicScreen::getCurrentScreen();
    if (view && !view->isEnabled())
        return this;
    ScreenState* previous = getPreviousState();
    return previous && previous != this ? previous : PesterScreenState::getInstance();
}

}  // namespace pool
