/*
 * Drives the current season's screen in a cycle of request, reply and redraw. When a new view
 * enters the scene, a wait dialog goes up and the conference is requested; the HAS_UPDATED
 * listener later takes the dialog down and lets the view build its content. Presses arrive in
 * execute(), where the named buttons come first and everything else is tried as a challenge. The
 * ids challenged so far gather in challenged_, which is emptied with each new view.
 */
#include "screens/competition/LeagueScreenState.h"

#include <cstdint>

#include "core/Localiser.h"
#include "core/Singleton.h"
#include "core/StringHelper.h"
#include "engine/ui/MenuItem.h"
#include "model/Conference.h"
#include "model/MatchController.h"
#include "net/WebResponse.h"
#include "screens/competition/LeagueInformationScreenState.h"
#include "screens/competition/LeagueResultPopUpScreenState.h"
#include "screens/competition/PreviousLeagueScreenState.h"
#include "screens/menu/PesterScreenState.h"
#include "ui/FailedResponse.h"

namespace pool {

LeagueScreenState* LeagueScreenState::getInstance() {
    static LeagueScreenState* instance = nullptr;
    return refSingleton(instance, [] { return new LeagueScreenState(); });
}

ScreenState* LeagueScreenState::show() {
    ScreenController::show();
    Conference::updateViewedSeasonNum();
    return this;
}

void LeagueScreenState::initView(LeagueScreen* view) {
    view->enterCallback = [this] {
        updateLeague();
        screenShown();
    };
    view->init();
    challenged_.clear();
}

ScreenState* LeagueScreenState::execute(engine::MenuItem* item) {
    const std::string name = item ? item->getName() : "";
    if (name == BACK_BUTTON)
        return back();
    if (name == INFORMATION_BUTTON) {
        // The information screen goes back to the stored state, so this one has to be stored
        // before the switch.
        storeCurrentState();
        return LeagueInformationScreenState::getInstance();
    }
    if (name == PREVIOUS_BUTTON)
        return PreviousLeagueScreenState::getInstance();
    // Row buttons are told apart by their user data, not by name. An item without a player id, or
    // no item at all, also lands here and is dropped by challenge().
    challenge(item);
    return this;
}

ScreenState* LeagueScreenState::back() {
    return backTo(PesterScreenState::getInstance());
}

void LeagueScreenState::updateLeague() {
    if (BasicScreen* current = BasicScreen::getCurrentScreen())
        current->showDialog(Localiser::getText(FETCH_TEXT), BasicScreen::WAIT_DIALOG, 0, 0);
    Conference::getCurrentConference()->updateConferenceFromServer();
}

void LeagueScreenState::screenShown() {
    addListener(Conference::HAS_UPDATED_RESULT, [this](engine::EventCustom*) { showLeagueResult(); });
    addListener(Conference::HAS_UPDATED, [this](engine::EventCustom*) { updateLeagueCompletion(); });
}

// Runs on its own notification, apart from the redraw, and does nothing unless the previous season
// still has a result to show.
void LeagueScreenState::showLeagueResult() {
    if (!Conference::getPreviousConference()->shouldShowResult())
        return;
    storeState(this);
    changeState(LeagueResultPopUpScreenState::getInstance());
}

void LeagueScreenState::updateLeagueCompletion() {
    // The reply may come in after the view has gone; there is then nothing to redraw.
    LeagueScreen* view = getView();
    if (!view)
        return;
    view->hideDialog(0);
    view->setEnabled(true);
    view->show();
}

void LeagueScreenState::challenge(engine::MenuItem* item) {
    // The id is the pointer's own value, not something it points to: user data holding the value
    // 42 gives player 42, and null gives 0, which stands for no player.
    const int id = item ? static_cast<int>(reinterpret_cast<intptr_t>(item->getUserData())) : 0;
    LeagueScreen* view = getView();
    if (id == 0 || !view || challenged_.count(id))
        return;
    // Recorded before the request goes out. The lookup above then ignores another press for the
    // same player, even if a redraw has built that row's button anew.
    challenged_.insert(id);
    view->disableChallengeButtons(challenged_);
    // Covers the screen at once, so a second press cannot send again.
    view->showDialog(Localiser::getText(CHALLENGE_WAIT_TEXT), BasicScreen::WAIT_DIALOG, 0, 0);
    // The wait is set up before the match is started, so an answer cannot slip past it.
    visit().await(MatchController::HAS_UPDATED, [this](engine::Ref* object) { challengeCompletion(object); });
    MatchController::getInstance()->startMatchWithId(id);
}

void LeagueScreenState::challengeCompletion(engine::Ref* object) {
    LeagueScreen* view = getView();
    if (!view)
        return;
    view->hideDialog(0);
    // Only a WebResponse with a non-empty error counts as a failure; any other object, null
    // included, leads to the invitation message.
    auto* response = dynamic_cast<WebResponse*>(object);
    if (response && !response->getError().empty()) {
        FailedResponse::show(view, response);
        return;
    }
    view->showDialog(Localiser::getText(INVITE_TEXT), BasicScreen::SUCCESS_DIALOG, INVITE_SECONDS, 0);
}

}  // namespace pool
