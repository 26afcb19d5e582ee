/*
 * Shows an invitation over the main menu or the table and carries out the player's answer.
 * accept() and reject() both go through send(), which puts up the wait dialog, observes
 * HAS_UPDATED and then makes the request. The matching completion stops observing, then either
 * shows the failure on the popup or changes state. Closing and a successful refusal both leave
 * through back(), which removes the popup and picks the state to return to.
 */
#include "screens/play/AcceptDeclineScreenState.h"

#include "core/Localiser.h"
#include "core/Singleton.h"
#include "engine/event/NotificationCenter.h"
#include "engine/ui/MenuItem.h"
#include "model/MatchController.h"
#include "net/WebResponse.h"
#include "screens/menu/LeagueMatchesScreenState.h"
#include "screens/menu/MainScreenState.h"
#include "screens/play/AcceptDeclineScreen.h"
#include "screens/play/FlippingCoinScreenState.h"
#include "screens/play/MatchPopupHelper.h"
#include "screens/play/PlayCompletedScreenState.h"
#include "ui/BasicScreen.h"
#include "ui/FailedResponse.h"

namespace pool {

namespace {
const char* const MAIN_MENU_SCREEN_NAME = "main_menu";
}  // namespace

AcceptDeclineScreenState* AcceptDeclineScreenState::getInstance() {
    static AcceptDeclineScreenState* instance = nullptr;
    return refSingleton(instance, [] { return new AcceptDeclineScreenState(); });
}

// Looked up on the current screen at each call and not kept, so the result is null once that
// screen or its popup is gone; callers must check.
BasicScreen* AcceptDeclineScreenState::getPopup() {
    BasicScreen* screen = BasicScreen::getCurrentScreen();
    return screen ? screen->getDialogLayer(AcceptDeclineScreen::DIALOG_LAYER_NAME) : nullptr;
}

ScreenState* AcceptDeclineScreenState::show() {
    const std::string screenName = getCurrentScreenName();
    // The main menu's view under the popup; the menu's controller does not become current.
    if (screenName != MAIN_MENU_SCREEN_NAME && screenName != MatchPopupHelper::TABLE_SCREEN_NAME)
        MainScreenState::getInstance()->show();
    // Read after the menu may have been shown, since that can replace the current screen.
    BasicScreen* screen = BasicScreen::getCurrentScreen();
    // A popup already registered is shown again, so a second show() does not stack another on top.
    if (screen && screen->getDialogLayer(AcceptDeclineScreen::DIALOG_LAYER_NAME)) {
        screen->showDialogLayer(AcceptDeclineScreen::DIALOG_LAYER_NAME);
    } else {
        AcceptDeclineScreen::create()->init();
    }
    return this;
}

ScreenState* AcceptDeclineScreenState::execute(engine::MenuItem* item) {
    const std::string name = item ? item->getName() : "";
    // Accepting and refusing return this state for now; the change comes later, from the
    // completion.
    if (name == ACCEPT_BUTTON)
        accept();
    else if (name == REFUSE_BUTTON)
        reject();
    else if (name == CLOSE_BUTTON)
        return back();
    return this;
}

ScreenState* AcceptDeclineScreenState::back() {
    BasicScreen* popup = getPopup();
    if (!popup || !popup->isEnabled())
        return this;
    // The current screen needs no null check here, because getPopup() found the popup on it.
    BasicScreen::getCurrentScreen()->removeDialogLayer(AcceptDeclineScreen::DIALOG_LAYER_NAME);
    ScreenState* stored = getStoredState();
    // The invitation was the current match while the popup was up. If match 7 was on the
    // after-turn table and the invitation is match 9, closing makes 7 current again.
    if (stored == PlayCompletedScreenState::getInstance())
        MatchController::getInstance()->setCurrentMatchId(previousMatchId_);
    // Without a return state the popup would be gone and the player left with no way on.
    return stored && stored != this ? stored : LeagueMatchesScreenState::getInstance();
}

void AcceptDeclineScreenState::send(const char* waitText, void (AcceptDeclineScreenState::*completion)(engine::Ref*),
                                    void (MatchController::*request)()) {
    if (BasicScreen* popup = getPopup())
        popup->showDialog(Localiser::getText(waitText), BasicScreen::WAIT_DIALOG, 0, 0);
    engine::NotificationCenter* center = engine::NotificationCenter::getInstance();
    // Clears an observer left by an earlier request; otherwise one answer could run two
    // completions, say one for accepting and one for refusing.
    center->removeObserver(this, MatchController::HAS_UPDATED);
    // Registered before the request goes out, so that an answer arriving at once is still heard.
    center->addObserver(this, [this, completion](engine::Ref* object) { (this->*completion)(object); },
                        MatchController::HAS_UPDATED);
    (MatchController::getInstance()->*request)();
}

void AcceptDeclineScreenState::accept() {
    send(ACCEPTING_TEXT, &AcceptDeclineScreenState::acceptCompletion, &MatchController::accept);
}

void AcceptDeclineScreenState::reject() {
    send(REFUSING_TEXT, &AcceptDeclineScreenState::rejectCompletion, &MatchController::reject);
}

void AcceptDeclineScreenState::acceptCompletion(engine::Ref* object) {
    // Removed first, on failure too, so a later HAS_UPDATED raised for another reason does not run
    // this again.
    engine::NotificationCenter::getInstance()->removeObserver(this, MatchController::HAS_UPDATED);
    // The cast of a null object gives null, so success falls through to the toss.
    if (auto* failure = dynamic_cast<WebResponse*>(object)) {
        FailedResponse::show(getPopup(), failure, MatchPopupHelper::REQUEST_FAILURE);
        return;
    }
    // Every accepted invitation goes on with the toss, over a new table.
    FlippingCoinScreenState* toss = FlippingCoinScreenState::getInstance();
    // With the table already up, the toss would start over it as it stands; the flag makes its
    // show() open the table anew.
    toss->setShouldForceShow(true);
    changeState(toss);
}

void AcceptDeclineScreenState::rejectCompletion(engine::Ref* object) {
    engine::NotificationCenter::getInstance()->removeObserver(this, MatchController::HAS_UPDATED);
    BasicScreen* popup = getPopup();
    if (auto* failure = dynamic_cast<WebResponse*>(object)) {
        FailedResponse::show(popup, failure, MatchPopupHelper::REQUEST_FAILURE);
        return;
    }
    // The wait dialog disabled the popup, and back() closes only an enabled one.
    if (popup)
        popup->hideDialog(0);
    // Registered before changeState() below, which is the change it waits for. The list then drops
    // its old data and updates its matches after the refusal.
    if (getStoredState() == LeagueMatchesScreenState::getInstance())
        observeStateChange(LeagueMatchesScreenState::getInstance(), [] {
            MatchController::getInstance()->forceInvalidate();
            LeagueMatchesScreenState::getInstance()->updateMatches();
        });
    // This runs from a notification, not from a button, so the state that back() returns has to be
    // passed on here.
    changeState(back());
}

}  // namespace pool
