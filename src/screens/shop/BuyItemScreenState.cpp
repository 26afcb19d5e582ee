/*
 * Carries out the purchase steps common to the dialogs built on this template. buy() sends the
 * request, keepAnswer applies the balances and calls the subclass's bought(), and showAnswer
 * returns to the shop and calls showBought(). The subclass supplies the price, item id, path and
 * texts through virtual methods, read when they are needed, so its stored item has to stay the
 * same until the answer is handled.
 */
#include "screens/shop/BuyItemScreenState.h"

#include <json/value.h>

#include "core/Localiser.h"
#include "engine/ui/MenuItem.h"
#include "model/Player.h"
#include "net/ServerRequest.h"
#include "net/WebResponse.h"
#include "net/platform/SoundHelper.h"
#include "screens/shop/BuyAvatarScreen.h"
#include "screens/shop/BuyBoostScreen.h"
#include "screens/shop/MoreCoinsScreenState.h"
#include "screens/shop/ShopPrice.h"
#include "ui/FailedResponse.h"
#include "ui/BasicScreen.h"

namespace pool {

namespace {

// Used by both keepAnswer and showAnswer, so what is kept and what is shown agree on success; a
// null response is a failure.
bool succeeded(const WebResponse* response) {
    return response && response->getError().empty();
}

}  // namespace

template <class Dialog>
void BuyItemScreenState<Dialog>::showBeneath() {
    if (BasicScreen* current = BasicScreen::getCurrentScreen())
        current->setEnabled(false);
}

template <class Dialog>
ScreenState* BuyItemScreenState<Dialog>::execute(engine::MenuItem* item) {
    const std::string name = item ? item->getName() : std::string();
    if (name == BUY_BUTTON)
        return buy();
    if (name == CLOSE_BUTTON)
        return this->back();
    return this;
}

template <class Dialog>
ScreenState* BuyItemScreenState<Dialog>::buy() {
    BasicScreen* current = BasicScreen::getCurrentScreen();
    if (!current)
        return this;
    // Members of the base are reached through this-> because the base depends on Dialog, and the
    // compiler does not search such a base for plain names.
    BasicScreen* dialog = this->getDialog();
    if (!Player::hasEnoughCredits(cost())) {
        this->closeDialog();
        return MoreCoinsScreenState::getInstance();
    }
    playSound(SOUND, 1.0f, 1.0f, 0.0f, false);
    if (dialog)
        dialog->showDialog(Localiser::getText(waitText()), BasicScreen::WAIT_DIALOG, 0, 0);
    // An avatar with itemId 12, for example, goes out as PUT "buy_item/12" with a null JSON value
    // as its data.
    ServerRequest::requestServer(path(), itemId(), Json::Value(), ServerRequest::Method::PUT,
                                 this->visit().complete([this](WebResponse* response) { keepAnswer(response); },
                                                        [this](WebResponse* response) { showAnswer(response); }));
    return this;
}

template <class Dialog>
void BuyItemScreenState<Dialog>::buyCompletion(WebResponse* response) {
    keepAnswer(response);
    showAnswer(response);
}

template <class Dialog>
void BuyItemScreenState<Dialog>::keepAnswer(WebResponse* response) {
    if (!succeeded(response)) {
        ShopPrice::resyncAfterRefusal(response);
        return;
    }
    // Balances come only from a JSON answer. A success without one still goes on to bought(), so
    // an override must check the data itself before reading it.
    if (response->getType() == WebResponseType::JSON && response->getData())
        Player::updateCredits(*static_cast<const Json::Value*>(response->getData()));
    bought(*response);
}

template <class Dialog>
void BuyItemScreenState<Dialog>::showAnswer(WebResponse* response) {
    ScreenState::changeState(shop());
    BasicScreen* current = BasicScreen::getCurrentScreen();
    if (!current)
        return;
    // Clears the wait dialog and the purchase layer first, so that the message shown next is not
    // hidden with them.
    current->hideAllDialogs(0);
    current->removeDialogLayer(Dialog::DIALOG_LAYER);
    if (!succeeded(response)) {
        FailedResponse::show(current, response);
        return;
    }
    current->showDialog(Localiser::getText(successText()), BasicScreen::SUCCESS_DIALOG, SUCCESS_SECONDS, 0);
    showBought(current);
}

// The member bodies live in this file and the headers declare these instantiations extern, so a
// further dialog type needs its own line here or it will not link.
template class BuyItemScreenState<BuyAvatarScreen>;
template class BuyItemScreenState<BuyBoostScreen>;

}  // namespace pool
