/*
 * Reloads the main menu and then offers the player at most one prompt. show() builds the view, and
 * its loaded callback hosts the main layer and starts the chain. Each step returns null when its
 * prompt is not due; otherwise it switches controller and returns the prompt, which ends the
 * chain.
 */
#include "screens/menu/PesterScreenState.h"

#include "core/Singleton.h"
#include "model/Player.h"
#include "net/platform/DeviceNotificationHelper.h"
#include "net/platform/LikeHelper.h"
#include "net/platform/PesterHelper.h"
#include "net/platform/PlatformHelper.h"
#include "net/platform/RateHelper.h"
#include "screens/menu/CustomiseAccountScreenState.h"
#include "screens/menu/LikeScreenState.h"
#include "screens/menu/MainLayer.h"
#include "screens/menu/MainScreen.h"
#include "screens/menu/RateScreenState.h"
#include "screens/menu/ReportScreenState.h"
#include "screens/menu/UpdateGooglePlayScreenState.h"
#include "screens/shop/CuePopupScreenState.h"

namespace pool {

PesterScreenState* PesterScreenState::getInstance() {
    static PesterScreenState* instance = nullptr;
    return refSingleton(instance, [] { return new PesterScreenState(); });
}

ScreenState* PesterScreenState::show() {
    if (BasicScreen* current = BasicScreen::getCurrentScreen())
        current->setEnabled(false);
    MainScreen* screen = MainScreen::create();
    setCurrentScreenName(MAIN_MENU_SCREEN);
    engine::RefPtr<PesterScreenState> self(this);
    // The counted reference keeps this controller alive while the menu loads.
    screen->loadedCallback = [self, screen] {
        screen->addLayer(MainLayer::create());
        // Something else may have taken over while the menu loaded (a lost connection).
        if (getCurrentState() == self.get())
            self->showNextScreenState();
    };
    screen->init();
    return this;
}

// The dialog is closed before the change of state, while the menu is still the current screen.
// Returning the prompt lets showNextScreenState tell a step that switched from one that declined.
ScreenState* PesterScreenState::switchTo(ScreenState* prompt) {
    if (BasicScreen* current = BasicScreen::getCurrentScreen())
        current->hideDialog(0);
    changeState(prompt);
    return prompt;
}

ScreenState* PesterScreenState::showNextScreenState() {
    // The order is the priority. If the first two steps decline and rate is due, googleUpdate and
    // like are not even asked, so they record nothing and can come up another time.
    for (ScreenState* (PesterScreenState::*step)() :
         {&PesterScreenState::customiseAccount, &PesterScreenState::getMoreCue, &PesterScreenState::rate,
          &PesterScreenState::googleUpdate, &PesterScreenState::like})
        if (ScreenState* prompt = (this->*step)())
            return prompt;
    return switchTo(ReportScreenState::getInstance());
}

ScreenState* PesterScreenState::customiseAccount() {
    if (!CustomiseAccountScreenState::shouldShow())
        return nullptr;
    return switchTo(CustomiseAccountScreenState::getInstance());
}

ScreenState* PesterScreenState::getMoreCue() {
    if (!CuePopupScreenState::shouldShow())
        return nullptr;
    return switchTo(CuePopupScreenState::getInstance());
}

ScreenState* PesterScreenState::rate() {
    if (!RateHelper::canRate(Player::getCurrentPlayer()))
        return nullptr;
    // Reached only once the prompt is certain to open, so a declined check does not count as a
    // showing.
    RateHelper::showedRating();
    return switchTo(RateScreenState::getInstance());
}

// Due only outside the Amazon store, with no registration id, and after more than 4 completed
// matches: 4 is too few, 5 is enough. Any prompt today, or this one within the last 30 days, also
// holds it back.
ScreenState* PesterScreenState::googleUpdate() {
    if (getStoreType() == STORE_AMAZON || !DeviceNotificationHelper::getRegistrationId().empty() ||
        Player::getCurrentPlayer()->getCompletedMatches() <= SERVICES_MIN_COMPLETED_MATCHES ||
        PesterHelper::hasPesteredToday() ||
        PesterHelper::hasPesteredWithinDays(UpdateGooglePlayScreenState::PESTER_DATE, SERVICES_PESTER_GAP_DAYS))
        return nullptr;
    // Uses the same PESTER_DATE key as the gap test above.
    PesterHelper::pesterComplete(UpdateGooglePlayScreenState::PESTER_DATE);
    return switchTo(UpdateGooglePlayScreenState::getInstance());
}

ScreenState* PesterScreenState::like() {
    if (!LikeHelper::canLike(Player::getCurrentPlayer()))
        return nullptr;
    LikeHelper::showedLike();
    return switchTo(LikeScreenState::getInstance());
}

}  // namespace pool
