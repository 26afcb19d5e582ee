/*
 * Takes a cue from the open dialog to a finished purchase. buy() checks the balances, shows a wait
 * message and starts the request; the answer comes back as an event, whose listener calls
 * buyCompletion(). That returns to the cue collection, clears the dialog and reports the result.
 * The cue is held as a plain pointer throughout, so it must stay alive until the purchase has
 * ended.
 */
#include "screens/shop/BuyCueScreenState.h"

#include "core/Localiser.h"
#include "core/Singleton.h"
#include "engine/event/Event.h"
#include "engine/ui/MenuItem.h"
#include "model/Cue.h"
#include "model/Player.h"
#include "model/ProfileChoice.h"
#include "net/WebResponse.h"
#include "net/platform/SoundHelper.h"
#include "screens/shop/BuyCueScreen.h"
#include "screens/shop/CueManagementScreen.h"
#include "screens/shop/CueManagementScreenState.h"
#include "screens/shop/MoreCoinsScreenState.h"
#include "screens/shop/ShopPrice.h"
#include "ui/FailedResponse.h"

namespace pool {

BuyCueScreenState* BuyCueScreenState::getInstance() {
    static BuyCueScreenState* instance = nullptr;
    return refSingleton(instance, [] { return new BuyCueScreenState(); });
}

ScreenState* BuyCueScreenState::show() {
    BasicScreen* current = BasicScreen::getCurrentScreen();
    // A dialog layer already on the screen is shown again instead of a second one being built.
    if (current && current->getDialogLayer(BuyCueScreen::DIALOG_LAYER_NAME)) {
        current->showDialogLayer(BuyCueScreen::DIALOG_LAYER_NAME);
    } else {
        BuyCueScreen* dialog = BuyCueScreen::create();
        // Only the pointer is copied: the dialog keeps to this cue if another is set, but reads
        // its data when loading ends.
        Cue* cue = cueToBuy;
        dialog->loadedCallback = [dialog, cue] { dialog->showCue(cue); };
        dialog->init();
    }
    // The screen beneath is disabled while the dialog is over it.
    if (current)
        current->setEnabled(false);
    return this;
}

ScreenState* BuyCueScreenState::execute(engine::MenuItem* item) {
    const std::string name = item ? item->getName() : std::string();
    if (name == BuyCueScreen::BUY_BUTTON)
        return buy();
    if (name == BuyCueScreen::CANCEL_BUTTON)
        return back();
    return this;
}

ScreenState* BuyCueScreenState::back() {
    BasicScreen* current = BasicScreen::getCurrentScreen();
    BasicScreen* dialog = current ? current->getDialogLayer(BuyCueScreen::DIALOG_LAYER_NAME) : nullptr;
    // Back works only while the dialog is there and enabled; otherwise the state stays.
    if (!dialog || !dialog->isEnabled())
        return this;
    current->removeDialogLayer(BuyCueScreen::DIALOG_LAYER_NAME);
    return CueManagementScreenState::getInstance();
}

ScreenState* BuyCueScreenState::buy() {
    BasicScreen* current = BasicScreen::getCurrentScreen();
    BasicScreen* dialog = current ? current->getDialogLayer(BuyCueScreen::DIALOG_LAYER_NAME) : nullptr;
    if (!cueToBuy || !current)
        return this;
    // Only a first check: the server takes the price, or refuses it, with its own balances.
    if (!Player::hasEnoughCredits(cueToBuy->getCost())) {
        // The dialog is removed before the not-enough-credits state takes over, so it is not left
        // on the screen beneath.
        current->removeDialogLayer(BuyCueScreen::DIALOG_LAYER_NAME);
        return MoreCoinsScreenState::getInstance();
    }
    playSound(SOUND, 1.0f, 1.0f, 0.0f, false);
    // Registered before buyCue() starts the purchase, so the completion event cannot be missed.
    // The listener removes itself first, so each purchase is completed once.
    addListener(Cue::BUY_CUE_COMPLETE, [this](engine::EventCustom* event) {
        removeListener(Cue::BUY_CUE_COMPLETE);
        // A missing event is passed on as a null response, which buyCompletion() treats as a
        // failure.
        buyCompletion(event ? static_cast<WebResponse*>(event->getUserData()) : nullptr);
    });
    if (dialog)
        dialog->showDialog(Localiser::getText(BUY_TEXT, {cueToBuy->getName()}), BasicScreen::WAIT_DIALOG, 0, 0);
    cueToBuy->buyCue();
    return this;
}

void BuyCueScreenState::buyCompletion(WebResponse* response) {
    // The state changes first, and the current screen is read afterwards, so the result goes to
    // the screen shown after the change.
    ScreenState::changeState(CueManagementScreenState::getInstance());
    BasicScreen* current = BasicScreen::getCurrentScreen();
    if (!current)
        return;
    // The wait message and the dialog go before the result is shown, whether the purchase
    // succeeded or failed.
    current->hideAllDialogs(0);
    current->removeDialogLayer(BuyCueScreen::DIALOG_LAYER_NAME);
    // Success needs a response with an empty error text and a cue still set; everything else falls
    // through to the failure report.
    if (response && response->getError().empty() && cueToBuy) {
        current->showDialog(Localiser::getText(SUCCESS_TEXT, {cueToBuy->getName()}), BasicScreen::SUCCESS_DIALOG,
                            SUCCESS_SECONDS, 0);
        if (auto* collection = dynamic_cast<CueManagementScreen*>(current))
            collection->updateBoughtCue(cueToBuy);
        ShopPrice::logSpentCredits(cueToBuy->getCost(), cueToBuy->getId(), "cue");
        // The purchase made it the device's equipped cue; the server keeps the equipped cue too,
        // and would hand the old one back at the next sign-in.
        ProfileChoice::sendEquippedCue(cueToBuy->getId(), [](WebResponse* failed) {
            // The screen is looked up when this answer arrives, as the player may have moved on
            // since the purchase.
            FailedResponse::show(BasicScreen::getCurrentScreen(), failed);
        });
        return;
    }
    FailedResponse::show(current, response);
    ShopPrice::resyncAfterRefusal(response);
}

}  // namespace pool
