/*
 * Runs a purchase from dialog to result, leaving the item's details to virtual methods. show()
 * opens or re-shows the dialog, buy() checks the balances and sends the request, and
 * buyCompletion() returns to the shop and reports the outcome. The state does not change while the
 * request runs, and the subclass's item is read again at the end, so it must stay the same until
 * then.
 */
#include "screens/shop/BuyItemScreenState.h"

#include <json/value.h>

#include "core/Localiser.h"
#include "engine/ui/MenuItem.h"
#include "model/Player.h"
#include "net/ServerRequest.h"
#include "net/WebResponse.h"
#include "net/platform/SoundHelper.h"
#include "screens/shop/MoreCoinsScreenState.h"
#include "screens/shop/ShopPrice.h"
#include "ui/FailedResponse.h"
#include "ui/BasicScreen.h"

namespace pool {

ScreenState* BuyItemScreenState::show() {
    BasicScreen* current = BasicScreen::getCurrentScreen();
    // An existing layer of this name is reused, so showing the state again does not stack a second
    // dialog.
    if (current && current->getDialogLayer(dialogLayerName()))
        current->showDialogLayer(dialogLayerName());
    else
        openDialog();
    if (current)
        current->setEnabled(false);
    return this;
}

ScreenState* BuyItemScreenState::execute(engine::MenuItem* item) {
    const std::string name = item ? item->getName() : std::string();
    if (name == BUY_BUTTON)
        return buy();
    if (name == CLOSE_BUTTON)
        return back();
    return this;
}

ScreenState* BuyItemScreenState::back() {
    BasicScreen* current = BasicScreen::getCurrentScreen();
    BasicScreen* dialog = current ? current->getDialogLayer(dialogLayerName()) : nullptr;
    // While the purchase runs its wait message holds the dialog.
    if (!dialog || !dialog->isEnabled())
        return this;
    current->removeDialogLayer(dialogLayerName());
    return shop();
}

ScreenState* BuyItemScreenState::buy() {
    BasicScreen* current = BasicScreen::getCurrentScreen();
    if (!current)
        return this;
    BasicScreen* dialog = current->getDialogLayer(dialogLayerName());
    if (!Player::hasEnoughCredits(cost())) {
        // Removed first, so the purchase dialog is not left beneath the not-enough-credits one.
        current->removeDialogLayer(dialogLayerName());
        return MoreCoinsScreenState::getInstance();
    }
    playSound(SOUND, 1.0f, 1.0f, 0.0f, false);
    if (dialog)
        dialog->showDialog(Localiser::getText(waitText()), BasicScreen::WAIT_DIALOG, 0, 0);
    ServerRequest::requestServer(path(), itemId(), Json::Value(), ServerRequest::Method::PUT,
                                 [this](WebResponse* response) { buyCompletion(response); });
    return this;
}

void BuyItemScreenState::buyCompletion(WebResponse* response) {
    // Done before the current screen is read, so that the messages and bought() get the screen
    // shown after the change.
    ScreenState::changeState(shop());
    BasicScreen* current = BasicScreen::getCurrentScreen();
    if (!current)
        return;
    current->hideAllDialogs(0);
    current->removeDialogLayer(dialogLayerName());
    // A null response counts as a failure. This early return also guarantees that bought() below
    // can dereference the response.
    if (!response || !response->getError().empty()) {
        FailedResponse::show(current, response);
        ShopPrice::resyncAfterRefusal(response);
        return;
    }
    // Balances are applied before bought() runs, which relies on that order. An answer without
    // JSON data leaves them unchanged and still counts as a success.
    if (response->getType() == WebResponseType::JSON && response->getData())
        Player::updateCredits(*static_cast<const Json::Value*>(response->getData()));
    current->showDialog(Localiser::getText(successText()), BasicScreen::SUCCESS_DIALOG, SUCCESS_SECONDS, 0);
    bought(current, *response);
}

}  // namespace pool
