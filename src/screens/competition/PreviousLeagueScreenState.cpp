/*
 * Fetches the previous season and passes the reply on to the view. Entering the scene raises a
 * wait dialog and sends the request; the update listener then removes the dialog and draws the
 * season if there is one.
 */
#include "screens/competition/PreviousLeagueScreenState.h"

#include "core/Localiser.h"
#include "core/Singleton.h"
#include "engine/ui/MenuItem.h"
#include "model/Conference.h"
#include "screens/competition/LeagueScreenState.h"

namespace pool {

PreviousLeagueScreenState* PreviousLeagueScreenState::getInstance() {
    static PreviousLeagueScreenState* instance = nullptr;
    return refSingleton(instance, [] { return new PreviousLeagueScreenState(); });
}

void PreviousLeagueScreenState::initView(PreviousLeagueScreen* view) {
    view->enterCallback = [this] {
        updateLeague();
        screenShown();
    };
    view->init();
}

ScreenState* PreviousLeagueScreenState::execute(engine::MenuItem* item) {
    if (item && item->getName() == BACK_BUTTON)
        return back();
    // Everything but the back button leaves the state as it is.
    return this;
}

ScreenState* PreviousLeagueScreenState::back() {
    return backTo(LeagueScreenState::getInstance());
}

void PreviousLeagueScreenState::updateLeague() {
    if (BasicScreen* current = BasicScreen::getCurrentScreen())
        current->showDialog(Localiser::getText(LeagueScreenState::FETCH_TEXT), BasicScreen::WAIT_DIALOG, 0, 0);
    Conference::getPreviousConference()->updateConferenceFromServer();
}

void PreviousLeagueScreenState::screenShown() {
    // A view shown again also comes through here, but without a new request: it only listens again
    // for updates.
    addListener(Conference::HAS_UPDATED, [this](engine::EventCustom*) { updateLeagueCompletion(); });
}

void PreviousLeagueScreenState::updateLeagueCompletion() {
    PreviousLeagueScreen* view = getView();
    if (!view)
        return;
    view->hideDialog(0);
    // The wait dialog is already down at this point, so a player without a division is not left
    // waiting in front of the empty frame.
    if (Conference::getPreviousConference()->getDivisionId() != Conference::NO_DIVISION)
        view->show();
}

}  // namespace pool
