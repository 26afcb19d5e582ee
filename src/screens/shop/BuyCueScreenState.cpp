/*
 * Runs one cue purchase from the dialog's buttons to the server's answer. buy() checks the price
 * against the local balances, puts up a wait dialog and sends the request with two callbacks.
 * keepAnswer then does the lasting work, logging and sending the equipped cue, while showAnswer
 * only changes state and screens. Both read cueToBuy again when the answer comes, so it has to
 * stay set to the same cue until then.
 */
#include "screens/shop/BuyCueScreenState.h"

#include "core/Localiser.h"
#include "core/Singleton.h"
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

void BuyCueScreenState::showBeneath() {
    if (BasicScreen* current = BasicScreen::getCurrentScreen())
        current->setEnabled(false);
}

void BuyCueScreenState::initDialog(BuyCueScreen* dialog) {
    Cue* cue = cueToBuy;
    // The pointer is captured by value, so the dialog shows the cue it was opened for even if
    // setCueToBuy is called before loading ends.
    dialog->loadedCallback = [dialog, cue] { dialog->showCue(cue); };
    dialog->init();
}

ScreenState* BuyCueScreenState::execute(engine::MenuItem* item) {
    // A null item gives an empty name, which matches neither button and leaves the state
    // unchanged.
    const std::string name = item ? item->getName() : std::string();
    if (name == BuyCueScreen::BUY_BUTTON)
        return buy();
    if (name == BuyCueScreen::CANCEL_BUTTON)
        return back();
    return this;
}

ScreenState* BuyCueScreenState::closedTo() {
    return CueManagementScreenState::getInstance();
}

ScreenState* BuyCueScreenState::buy() {
    BasicScreen* current = BasicScreen::getCurrentScreen();
    BasicScreen* dialog = getDialog();
    if (!cueToBuy || !current)
        return this;
    // Only a first check: the server takes the price, or refuses it, with its own balances.
    if (!Player::hasEnoughCredits(cueToBuy->getCost())) {
        closeDialog();
        return MoreCoinsScreenState::getInstance();
    }
    playSound(SOUND, 1.0f, 1.0f, 0.0f, false);
    if (dialog)
        dialog->showDialog(Localiser::getText(BUY_TEXT, {cueToBuy->getName()}), BasicScreen::WAIT_DIALOG, 0, 0);
    // The work is split in two because the first callback must not depend on any screen, while the
    // second is of use only to a player still on this visit.
    cueToBuy->buyCue(visit().complete([this](WebResponse* response) { keepAnswer(response); },
                                      [this](WebResponse* response) { showAnswer(response); }));
    return this;
}

void BuyCueScreenState::buyCompletion(WebResponse* response) {
    keepAnswer(response);
    showAnswer(response);
}

void BuyCueScreenState::keepAnswer(WebResponse* response) {
    // A missing response counts as a refusal, just like one that carries an error; neither is
    // logged as spending nor changes the equipped cue.
    if (!response || !response->getError().empty() || !cueToBuy) {
        ShopPrice::resyncAfterRefusal(response);
        return;
    }
    ShopPrice::logSpentCredits(cueToBuy->getCost(), cueToBuy->getId(), "cue");
    // The purchase made it the device's equipped cue; the server keeps the equipped cue too,
    // and would hand the old one back at the next sign-in.
    ProfileChoice::sendEquippedCue(cueToBuy->getId(), [](WebResponse* failed) {
        FailedResponse::show(BasicScreen::getCurrentScreen(), failed);
    });
}

void BuyCueScreenState::showAnswer(WebResponse* response) {
    // The state changes before the current screen is read, so the dialogs below are handled on the
    // screen shown after the change.
    ScreenState::changeState(CueManagementScreenState::getInstance());
    BasicScreen* current = BasicScreen::getCurrentScreen();
    if (!current)
        return;
    // The wait dialog and the purchase layer go before any message is shown; hiding dialogs later
    // would take the success or failure message down too.
    current->hideAllDialogs(0);
    current->removeDialogLayer(BuyCueScreen::DIALOG_LAYER);
    if (response && response->getError().empty() && cueToBuy) {
        current->showDialog(Localiser::getText(SUCCESS_TEXT, {cueToBuy->getName()}), BasicScreen::SUCCESS_DIALOG,
                            SUCCESS_SECONDS, 0);
        // The cast gives null for another kind of screen, which then shows the message but has no
        // collection to update.
        if (auto* collection = dynamic_cast<CueManagementScreen*>(current))
            collection->updateBoughtCue(cueToBuy);
        return;
    }
    FailedResponse::show(current, response);
}

}  // namespace pool
