#include "screens/minigames/MiniGameCompetitionInformationScreenState.h"
#include "screens/shop/CreditsShopScreenState.h"

#include "core/Singleton.h"
#include "engine/ui/MenuItem.h"
#include "model/MiniGameCompetition.h"
#include "model/Player.h"
#include "net/WebResponse.h"
#include "screens/minigames/ClearTableScreenState.h"
#include "screens/minigames/MiniGameCompetitionAdFailedScreenState.h"
#include "screens/minigames/MiniGameCompetitionAdScreenState.h"
#include "screens/minigames/MiniGameCompetitionInformationScreen.h"
#include "screens/minigames/MiniGameCompetitionLeaderboardScreenState.h"
#include "screens/minigames/MiniGameCompetitionSelectionScreenState.h"
#include "screens/shop/CoinsShopScreenState.h"
#include "screens/shop/MoreCoinsScreenState.h"
#include "ui/FailedResponse.h"

namespace pool {

MiniGameCompetitionInformationScreenState* MiniGameCompetitionInformationScreenState::getInstance() {
    static MiniGameCompetitionInformationScreenState* instance = nullptr;
    return refSingleton(instance, [] { return new MiniGameCompetitionInformationScreenState(); });
}

void MiniGameCompetitionInformationScreenState::initView(MiniGameCompetitionInformationScreen* view) {
    view->setMiniGameCompetition(event_.get());
    view->init();
}

ScreenState* MiniGameCompetitionInformationScreenState::execute(engine::MenuItem* item) {
    // No item gives an empty name, which matches none of the buttons named here.
    const std::string name = item ? item->getName() : "";
    if (name == BACK_BUTTON)
        return back();
    if (ScreenState* shop = creditShopForPlusButton(name))
        return shop;
    if (name == MiniGameCompetitionInformationScreen::PLAY_BUTTON) {
        // Input is switched off before the entry starts, so a second tap cannot send another
        // request; back() also holds still while it is off.
        if (BasicScreen* current = BasicScreen::getCurrentScreen())
            current->setEnabled(false);
        return enterMiniGameCompetition();
    }
    if (name == MiniGameCompetitionInformationScreen::LEADERBOARD_BUTTON) {
        MiniGameCompetitionLeaderboardScreenState::getInstance()->setMiniGameCompetition(event_.get());
        return MiniGameCompetitionLeaderboardScreenState::getInstance();
    }
    return this;
}

ScreenState* MiniGameCompetitionInformationScreenState::back() {
    BasicScreen* current = BasicScreen::getCurrentScreen();
    // A disabled screen has something under way, such as an entry waiting for its reply, and
    // leaving now would let that reply arrive over another screen.
    if (current && !current->isEnabled())
        return this;
    return MiniGameCompetitionSelectionScreenState::getInstance();
}

ScreenState* MiniGameCompetitionInformationScreenState::enterMiniGameCompetition() {
    MiniGameCompetition* event = event_.get();
    if (!event)
        return this;
    const bool noRun = event->getMatchId() == MiniGameCompetition::NO_MATCH;
    const int fee = event->getEntryFee();
    if (noRun && fee == MiniGameCompetition::WATCH_VIDEO) {
        MiniGameCompetitionAdScreenState::getInstance()->setMiniGameCompetition(event);
        MiniGameCompetitionAdFailedScreenState::getInstance()->setMiniGameCompetition(event);
        return MiniGameCompetitionAdScreenState::getInstance();
    }
    // An entry the coins visibly do not cover is never sent: the server would refuse it.
    if (noRun && Player::getCredits(CreditType::COINS) < fee) {
        CoinsShopScreenState::getInstance()->storeCurrentStateAsPreviousState(nullptr);
        // Closing the dialog comes back here.
        MoreCoinsScreenState::getInstance()->setReturnRoute(MoreCoinsScreenState::EVENT_DETAILS_SCREEN,
                                                            [] { return getInstance(); });
        return MoreCoinsScreenState::getInstance();
    }
    ClearTableScreenState::getInstance()->setMiniGameCompetition(event);
    // The entry is booked whatever is shown; the run opens only from the details that asked.
    event->enter(visit().complete([this](WebResponse* response) { handleEnterResponse(response); }), false);
    return this;
}

// Only a response with an empty error leads to the run. Otherwise no state change is made here,
// and the failure is shown on whichever screen is current.
void MiniGameCompetitionInformationScreenState::handleEnterResponse(WebResponse* response) {
    if (response && response->getError().empty()) {
        changeState(ClearTableScreenState::getInstance());
        return;
    }
    FailedResponse::show(BasicScreen::getCurrentScreen(), response);
}

}  // namespace pool
