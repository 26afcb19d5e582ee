/*
 * Handles the buttons of the invitation popup. Accept and reject both go through send(), which
 * shows a wait dialog, registers a completion and only then makes the request; the completion
 * changes the state once the answer is in. Close needs no request and leaves through back() at
 * once.
 */
#include "screens/play/AcceptDeclineScreenState.h"

#include "core/Localiser.h"
#include "core/Singleton.h"
#include "engine/ui/MenuItem.h"
#include "model/MatchController.h"
#include "net/WebResponse.h"
#include "screens/menu/LeagueMatchesScreenState.h"
#include "screens/menu/MainScreenState.h"
#include "screens/play/FlippingCoinScreenState.h"
#include "screens/play/MatchPopupHelper.h"
#include "screens/play/PlayCompletedScreenState.h"
#include "ui/FailedResponse.h"

namespace pool {

namespace {
const char* const MAIN_MENU_SCREEN_NAME = "main_menu";
}  // namespace

AcceptDeclineScreenState* AcceptDeclineScreenState::getInstance() {
    static AcceptDeclineScreenState* instance = nullptr;
    return refSingleton(instance, [] { return new AcceptDeclineScreenState(); });
}

void AcceptDeclineScreenState::showBeneath() {
    const std::string screenName = getCurrentScreenName();
    // The menu's controller does not become current.
    if (screenName != MAIN_MENU_SCREEN_NAME && screenName != MatchPopupHelper::TABLE_SCREEN_NAME)
        MainScreenState::getInstance()->show();
}

ScreenState* AcceptDeclineScreenState::execute(engine::MenuItem* item) {
    const std::string name = item ? item->getName() : "";
    if (name == ACCEPT_BUTTON)
        accept();
    else if (name == REFUSE_BUTTON)
        reject();
    else if (name == CLOSE_BUTTON)
        return back();
    // Accept and reject stay in this state for now, since the move to the next one happens in
    // their completions.
    return this;
}

ScreenState* AcceptDeclineScreenState::closedTo() {
    ScreenState* stored = getStoredState();
    // The popup's match is the current one, so going back to the after-turn table must first
    // restore the match that table belongs to.
    if (stored == PlayCompletedScreenState::getInstance())
        MatchController::getInstance()->setCurrentMatchId(previousMatchId_);
    // Without a return state the popup would be gone and the player left with no way on.
    return stored && stored != this ? stored : LeagueMatchesScreenState::getInstance();
}

void AcceptDeclineScreenState::send(const char* waitText, void (AcceptDeclineScreenState::*completion)(engine::Ref*),
                                    void (MatchController::*request)()) {
    if (BasicScreen* popup = getDialog())
        popup->showDialog(Localiser::getText(waitText), BasicScreen::WAIT_DIALOG, 0, 0);
    // The wait is registered before the request starts, so even an answer raised at once finds its
    // completion.
    visit().await(MatchController::HAS_UPDATED, [this, completion](engine::Ref* object) { (this->*completion)(object); });
    (MatchController::getInstance()->*request)();
}

void AcceptDeclineScreenState::accept() {
    send(ACCEPTING_TEXT, &AcceptDeclineScreenState::acceptCompletion, &MatchController::accept);
}

void AcceptDeclineScreenState::reject() {
    send(REFUSING_TEXT, &AcceptDeclineScreenState::rejectCompletion, &MatchController::reject);
}

void AcceptDeclineScreenState::acceptCompletion(engine::Ref* object) {
    // The cast yields null for a null object, which is how success arrives. On failure the message
    // goes on the popup and the state does not change, so the player can answer again or close.
    if (auto* failure = dynamic_cast<WebResponse*>(object)) {
        FailedResponse::show(getDialog(), failure, MatchPopupHelper::REQUEST_FAILURE);
        return;
    }
    // Every accepted invitation goes on with the toss, over a new table.
    FlippingCoinScreenState* toss = FlippingCoinScreenState::getInstance();
    // Set before changeState(), which is when the toss is shown.
    toss->setShouldForceShow(true);
    changeState(toss);
}

void AcceptDeclineScreenState::rejectCompletion(engine::Ref* object) {
    BasicScreen* popup = getDialog();
    if (auto* failure = dynamic_cast<WebResponse*>(object)) {
        FailedResponse::show(popup, failure, MatchPopupHelper::REQUEST_FAILURE);
        return;
    }
    // The wait dialog disabled the popup, and back() closes only an enabled one.
    if (popup)
        popup->hideDialog(0);
    // When the match list is the return state, the observer is registered before the change below,
    // so that it is in place when the list is entered. It then invalidates the matches and updates
    // the list, which would otherwise still hold the declined match.
    if (getStoredState() == LeagueMatchesScreenState::getInstance())
        observeStateChange(LeagueMatchesScreenState::getInstance(), [] {
            MatchController::getInstance()->forceInvalidate();
            LeagueMatchesScreenState::getInstance()->updateMatches();
        });
    changeState(back());
}

}  // namespace pool
