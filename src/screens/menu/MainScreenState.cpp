/*
 * Routes a tap on the main menu by the item's name. Names that open another screen return that
 * screen's controller at once, while the free coins button and the house ad act in place and then
 * fall through to MainMenuScreenState::execute, which also gets every name not matched here.
 */
#include "screens/menu/MainScreenState.h"

#include "core/Singleton.h"
#include "engine/ui/MenuItem.h"
#include "model/MatchController.h"
#include "net/ServerRequest.h"
#include "net/platform/AdHelper.h"
#include "net/platform/AnalyticsHelper.h"
#include "core/DisplayHelper.h"
#include "net/platform/InternalAd.h"
#include "screens/competition/KnockoutTournamentSelectionScreenState.h"
#include "screens/menu/LeagueMatchesScreenState.h"
#include "screens/menu/MainScreen.h"
#include "screens/minigames/MiniGameCompetitionSelectionScreenState.h"
#include "screens/minigames/MiniGameSelectionScreenState.h"

namespace pool {

MainScreenState* MainScreenState::getInstance() {
    static MainScreenState* instance = nullptr;
    return refSingleton(instance, [] { return new MainScreenState(); });
}

void MainScreenState::layerShownAgain() {
    if (MainScreen* shown = getMainScreen())
        shown->hideDialog(0);
}

ScreenState* MainScreenState::execute(engine::MenuItem* item) {
    // A null item becomes an empty name, which matches no button here, so it reaches the shared
    // routing as null.
    const std::string name = item ? item->getName() : std::string();
    if (name == FREE_COINS_BUTTON) {
        if (AdHelper::hasOfferWall()) {
            AdHelper::showOfferWall(ServerRequest::getCurrentUser());
            // The match data is marked stale once the offer wall has been asked for; the more-apps
            // branch leaves it as it is.
            MatchController::getInstance()->forceInvalidate();
        } else {
            AdHelper::showMoreApps();
        }
        // Logged for both branches, so the event also counts taps that led to the more-apps page.
        AnalyticsHelper::log(1, OFFER_WALL_EVENT);
    } else if (name == TOURNAMENT_BUTTON) {
        return KnockoutTournamentSelectionScreenState::getInstance();
    } else if (name == CHALLENGE_BUTTON) {
        return LeagueMatchesScreenState::getInstance();
    } else if (name == MINI_GAMES_BUTTON) {
        if (BasicScreen* current = BasicScreen::getCurrentScreen())
            current->setEnabled(false);
        return MiniGameSelectionScreenState::getInstance();
    } else if (name == EVENTS_BUTTON) {
        return MiniGameCompetitionSelectionScreenState::getInstance();
    } else if (name == AD_BUTTON) {
        openAd(item);
    }
    return MainMenuScreenState::execute(item);
}

void MainScreenState::openAd(engine::MenuItem* item) {
    // The cast is unchecked: the item's user data must be an InternalAd or null, and null opens
    // nothing.
    auto* ad = item ? static_cast<InternalAd*>(item->getUserData()) : nullptr;
    if (ad)
        DisplayHelper::openAppStore(ad->getAppId(), false);
}

}  // namespace pool
