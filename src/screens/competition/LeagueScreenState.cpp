/*
 * Runs the league screen's fetch-and-redraw cycle and the sending of challenges. show() either
 * creates a view, whose enter callback requests the conference and registers the listeners, or
 * enables the view already on screen. Replies come back as events: updateLeagueCompletion()
 * redraws the view, and showLeagueResult() may switch to the result pop-up. A challenge goes out
 * through MatchController and ends in challengeCompletion().
 */
#include "screens/competition/LeagueScreenState.h"

#include <cstdint>

#include "core/Localiser.h"
#include "core/Singleton.h"
#include "core/StringHelper.h"
#include "engine/event/NotificationCenter.h"
#include "engine/ui/MenuItem.h"
#include "model/Conference.h"
#include "model/MatchController.h"
#include "net/WebResponse.h"
#include "screens/competition/LeagueInformationScreenState.h"
#include "screens/competition/LeagueResultPopUpScreenState.h"
#include "screens/competition/LeagueScreen.h"
#include "screens/competition/PreviousLeagueScreenState.h"
#include "screens/menu/PesterScreenState.h"

namespace pool {

LeagueScreenState* LeagueScreenState::getInstance() {
    static LeagueScreenState* instance = nullptr;
    return refSingleton(instance, [] { return new LeagueScreenState(); });
}

ScreenState* LeagueScreenState::show() {
    if (getCurrentScreenName() != LeagueScreen::SCREEN_NAME) {
        if (BasicScreen* current = BasicScreen::getCurrentScreen())
            current->setEnabled(false);
        LeagueScreen* view = LeagueScreen::create();
        // Set before init(), so it is in place whenever the view enters. The request waits for
        // that moment because both its wait dialog and its completion work on the current screen.
        view->enterCallback = [this] {
            updateLeague();
            screenShown();
        };
        view->init();
        // The challenged ids last as long as one view: coming back to a view still on screen keeps
        // them, a new view starts with none.
        challenged_.clear();
    } else {
        // Reached, for example, when the result pop-up closes over this view. The view is enabled
        // and listens again, but no new request is sent.
        if (BasicScreen* current = BasicScreen::getCurrentScreen())
            current->setEnabled(true);
        screenShown();
    }
    Conference::updateViewedSeasonNum();
    return this;
}

ScreenState* LeagueScreenState::execute(engine::MenuItem* item) {
    const std::string name = item ? item->getName() : "";
    if (name == BACK_BUTTON)
        return back();
    if (name == INFORMATION_BUTTON) {
        // The information screen goes back to the stored state, so this one is stored before
        // leaving.
        storeCurrentState();
        return LeagueInformationScreenState::getInstance();
    }
    if (name == PREVIOUS_BUTTON)
        return PreviousLeagueScreenState::getInstance();
    // Any other item is taken for a challenge button; challenge() drops a null item or one that
    // carries no id.
    challenge(item);
    return this;
}

ScreenState* LeagueScreenState::back() {
    BasicScreen* current = BasicScreen::getCurrentScreen();
    if (current && !current->isEnabled())
        return this;
    return PesterScreenState::getInstance();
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

void LeagueScreenState::showLeagueResult() {
    if (!Conference::getPreviousConference()->shouldShowResult())
        return;
    // The pop-up's back() returns to the stored state. Storing this one brings the player back
    // here and not to a state that an earlier screen stored.
    storeState(this);
    changeState(LeagueResultPopUpScreenState::getInstance());
}

void LeagueScreenState::updateLeagueCompletion() {
    // A reply can arrive after the player has moved on; the current screen is then of another
    // type, the cast gives null and nothing is drawn.
    auto* view = dynamic_cast<LeagueScreen*>(BasicScreen::getCurrentScreen());
    if (!view)
        return;
    view->hideDialog(0);
    view->setEnabled(true);
    view->show();
}

void LeagueScreenState::challenge(engine::MenuItem* item) {
    // The id is held in the user data pointer's own value, not in memory it points to. An unset
    // pointer reads as 0, so 0 means no player.
    const int id = item ? static_cast<int>(reinterpret_cast<intptr_t>(item->getUserData())) : 0;
    auto* view = dynamic_cast<LeagueScreen*>(BasicScreen::getCurrentScreen());
    if (id == 0 || !view || challenged_.count(id))
        return;
    challenged_.insert(id);
    view->disableChallengeButtons(challenged_);
    // Covers the screen at once, so a second press cannot send again.
    view->showDialog(Localiser::getText(CHALLENGE_WAIT_TEXT), BasicScreen::WAIT_DIALOG, 0, 0);
    engine::NotificationCenter* center = engine::NotificationCenter::getInstance();
    // Removing first keeps a registration left by an earlier challenge from running the completion
    // twice. Observing before startMatchWithId() means that even an immediate reply is caught.
    center->removeObserver(this, MatchController::HAS_UPDATED);
    center->addObserver(this, [this](engine::Ref* object) { challengeCompletion(object); },
                        MatchController::HAS_UPDATED);
    MatchController::getInstance()->startMatchWithId(id);
}

void LeagueScreenState::challengeCompletion(engine::Ref* object) {
    // Each registration serves one reply. It is dropped ahead of the screen check, so it goes even
    // when the player has left the view.
    engine::NotificationCenter::getInstance()->removeObserver(this, MatchController::HAS_UPDATED);
    auto* view = dynamic_cast<LeagueScreen*>(BasicScreen::getCurrentScreen());
    if (!view)
        return;
    view->hideDialog(0);
    auto* response = dynamic_cast<WebResponse*>(object);
    // Anything that is not a WebResponse, or has an empty error, counts as success. An error whose
    // status shouldHandle() turns down closes the wait dialog without a message.
    if (response && !response->getError().empty()) {
        if (shouldHandle(static_cast<int>(response->getStatusCode())))
            view->showDialog(response->getErrorMessage(), BasicScreen::ERROR_DIALOG, ERROR_SECONDS, 0);
        return;
    }
    view->showDialog(Localiser::getText(INVITE_TEXT), BasicScreen::SUCCESS_DIALOG, INVITE_SECONDS, 0);
}

}  // namespace pool
