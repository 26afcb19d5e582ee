#include "screens/play/ForfeitScreenState.h"

#include <mutex>
#include <set>
#include <string>

#include "core/Localiser.h"
#include "core/Singleton.h"
#include "engine/ui/MenuItem.h"
#include "model/Match.h"
#include "model/MatchController.h"
#include "net/WebResponse.h"
#include "screens/competition/KnockoutTournamentScreenState.h"
#include "screens/menu/AdScreenState.h"
#include "screens/menu/LeagueMatchesScreenState.h"
#include "screens/minigames/MiniGameCompetitionSelectionScreenState.h"
#include "screens/play/MatchPopupHelper.h"
#include "model/MatchState.h"
#include "ui/BasicScreen.h"
#include "ui/FailedResponse.h"

namespace pool {

namespace {
// The table screens, which stay under the popup.
const std::set<std::string> TABLE_SCREENS = {"match_statistics", "gameplay", "gameplay_clear_table", "game_replay"};
}  // namespace

ForfeitScreenState* ForfeitScreenState::getInstance() {
    static ForfeitScreenState* instance = nullptr;
    return refSingleton(instance, [] { return new ForfeitScreenState(); });
}

void ForfeitScreenState::setMatch(Match* match) {
    match_.reset(match);
}

const std::set<std::string>& ForfeitScreenState::tableScreens() const {
    return TABLE_SCREENS;
}

void ForfeitScreenState::showBeneath() {
    // That state does not become current.
    if (!tableScreens().count(getCurrentScreenName()))
        if (ScreenState* stored = getStoredState(); stored && stored != this)
            stored->show();
}

ScreenState* ForfeitScreenState::execute(engine::MenuItem* item) {
    const std::string name = item ? item->getName() : "";
    if (name == CANCEL_BUTTON)
        return back();
    if (name == FORFEIT_BUTTON)
        forfeit();
    return this;
}

ScreenState* ForfeitScreenState::closedTo() {
    setMatch(nullptr);
    ScreenState* stored = getStoredState();
    return stored && stored != this ? stored : LeagueMatchesScreenState::getInstance();
}

void ForfeitScreenState::forfeit() {
    if (BasicScreen* popup = getDialog())
        popup->showDialog(Localiser::getText(FORFEITING_TEXT), BasicScreen::WAIT_DIALOG, 0, 0);
    visit().await(MatchController::HAS_UPDATED, [this](engine::Ref* object) { forfeitCompletion(object); });
    MatchController::getInstance()->forfeitCurrentMatch();
}

void ForfeitScreenState::archiveLeftMatch(int matchId) {
    // The player who left has no result left to see: the kept match (which the server's answer
    // made forfeited, a state the match list does not show) is archived at once, so that the
    // list shows it finished with its dismiss button, and later refreshes keep it so.
    MatchController* controller = MatchController::getInstance();
    std::lock_guard<std::recursive_mutex> lock(controller->getModelLock());
    Match* kept = controller->getMatch(matchId);
    if (kept && kept->isValidAction(MatchAction::ARCHIVE) && !kept->isValidAction(MatchAction::SHOW_IN_MATCH_LIST)) {
        kept->updateState(MatchAction::ARCHIVE, true);
        kept->save(true);
    }
}

void ForfeitScreenState::forfeitCompletion(engine::Ref* object) {
    if (auto* failure = dynamic_cast<WebResponse*>(object)) {
        FailedResponse::show(getDialog(), failure, MatchPopupHelper::REQUEST_FAILURE);
        return;
    }
    // The popup goes with its wait dialog: a next screen that keeps the current view (the match
    // list opened over itself) would otherwise keep both up.
    if (getDialog())
        closeDialog();
    Match* match = match_.get();
    if (match && match->isKnockoutTournamentMatch()) {
        KnockoutTournamentScreenState::returnFromMatch(match, true);
        return;
    }
    if (match && match->isValidAction(MatchAction::TIMED_COMPLETION_MATCH)) {
        changeState(MiniGameCompetitionSelectionScreenState::getInstance());
        return;
    }
    ScreenState* list = LeagueMatchesScreenState::getInstance();
    ScreenState* next = list;
    if (match) {
        match->setState(match->getState()->getNextState(match, MatchAction::FORFEIT, true));
        if (match->isValidAction(MatchAction::SHOW_AD_AFTER_MATCH)) {
            storeState(list);
            next = AdScreenState::getInstance();
        }
        archiveLeftMatch(match->getId());
    }
    // The notice waits for the match list, also behind an interstitial: the ad controller
    // announces no screen of its own, so a wait for it would never end.
    observeStateChange(list, [] {
        if (BasicScreen* screen = BasicScreen::getCurrentScreen())
            screen->showDialog(Localiser::getText(FORFEITED_TEXT), BasicScreen::SUCCESS_DIALOG, FORFEITED_SECONDS, 0);
    });
    changeState(next);
}

}  // namespace pool
