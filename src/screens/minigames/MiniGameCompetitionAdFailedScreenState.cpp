/*
 * Offers entry to the held event for coins and carries the purchase through to the run. show()
 * clears the current screen's dialogs and puts up this one, and execute() sends its two buttons to
 * buy() or back(). buy() checks the balance first, then asks the event to enter, and play starts
 * only once a successful answer arrives.
 */
#include "screens/minigames/MiniGameCompetitionAdFailedScreenState.h"

#include <algorithm>

#include "core/Singleton.h"
#include "engine/ui/MenuItem.h"
#include "model/Player.h"
#include "net/WebResponse.h"
#include "screens/minigames/ClearTableScreenState.h"
#include "screens/minigames/MiniGameCompetitionInformationScreenState.h"
#include "screens/shop/CoinsShopScreenState.h"
#include "screens/shop/MoreCoinsScreenState.h"
#include "ui/FailedResponse.h"

namespace pool {

MiniGameCompetitionAdFailedScreenState* MiniGameCompetitionAdFailedScreenState::getInstance() {
    static MiniGameCompetitionAdFailedScreenState* instance = nullptr;
    return refSingleton(instance, [] { return new MiniGameCompetitionAdFailedScreenState(); });
}

int MiniGameCompetitionAdFailedScreenState::getPrice() const {
    // The dialog is reached at the video's entry counts, within the list; a count past it takes
    // the list's last price rather than reading beyond it.
    const int count = event_ ? event_->getEntryCount() : 0;
    const int last = MiniGameCompetition::ENTRY_CREDITS_COUNT - 1;
    // The clamp keeps the index between 0 and last: if the list held five prices, last would be 4,
    // so a count of 7 would read index 4 and a count of 2 index 2.
    return MiniGameCompetition::ENTRY_CREDITS[std::clamp(count, 0, last)];
}

ScreenState* MiniGameCompetitionAdFailedScreenState::show() {
    visit().begin();
    BasicScreen* current = BasicScreen::getCurrentScreen();
    // Without a current screen there is nothing to lay the dialog over, so none is made.
    if (!current)
        return this;
    current->hideAllDialogs(0);
    if (getDialog()) {
        openDialog();
    } else {
        MiniGameCompetitionAdFailedScreen* dialog = MiniGameCompetitionAdFailedScreen::create();
        dialog->init();
        dialog->showCost(getPrice());
    }
    return this;
}

ScreenState* MiniGameCompetitionAdFailedScreenState::execute(engine::MenuItem* item) {
    const std::string name = item ? item->getName() : "";
    if (name == MiniGameCompetitionAdFailedScreen::BUY_BUTTON)
        return buy();
    if (name == MiniGameCompetitionAdFailedScreen::CLOSE_BUTTON)
        return back();
    return this;
}

ScreenState* MiniGameCompetitionAdFailedScreenState::buy() {
    if (!event_)
        return this;
    // A balance equal to the price is enough: with a price of 50, 50 coins enter and 49 lead to
    // the not-enough-credits dialog.
    if (Player::getCredits(CreditType::COINS) < getPrice()) {
        closeDialog();
        CoinsShopScreenState::getInstance()->storeCurrentStateAsPreviousState(nullptr);
        return MoreCoinsScreenState::getInstance();
    }
    // Handed over before the request, because the completion captures nothing and changes to the
    // run's controller without setting its event.
    ClearTableScreenState::getInstance()->setMiniGameCompetition(event_.get());
    event_->enter(visit().complete([](WebResponse* response) {
                      // A null response counts as a failure, just like one with error text; both
                      // leave the state unchanged and go to FailedResponse.
                      if (response && response->getError().empty()) {
                          changeState(ClearTableScreenState::getInstance());
                          return;
                      }
                      FailedResponse::show(BasicScreen::getCurrentScreen(), response);
                  }),
                  false);
    return this;
}

ScreenState* MiniGameCompetitionAdFailedScreenState::closedTo() {
    return MiniGameCompetitionInformationScreenState::getInstance();
}

}  // namespace pool
