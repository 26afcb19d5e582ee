#include "screens/play/TableWaitState.h"

#include <algorithm>

#include "core/Localiser.h"
#include "core/NodeHelper.h"
#include "engine/ui/MenuItem.h"
#include "model/Match.h"
#include "model/MatchController.h"
#include "model/MatchJson.h"
#include "net/RefString.h"
#include "screens/play/ForfeitScreenState.h"
#include "screens/play/MatchListFallback.h"
#include "screens/play/PlayScreen.h"
#include "screens/play/PlayScreenState.h"
#include "screens/play/MatchOverScreenState.h"
#include "screens/play/ReplayLastMoveScreenState.h"
#include "screens/play/ReplayOpponentScreenState.h"
#include "model/MatchAction.h"
#include "ui/BasicScreen.h"
#include "ui/FailedResponse.h"

namespace pool {

bool TableWaitState::needsNewView() const {
    return getCurrentScreenName() != SCREEN_NAME || shouldForceShow() || !getView();
}

bool TableWaitState::refreshing() const {
    return visit().observes(MatchController::HAS_UPDATED_MATCH);
}

ScreenState* TableWaitState::show() {
    Match* match = MatchController::getInstance()->getCurrentMatch();
    if (!match)
        return match_list_fallback::show(this, MATCH_UNAVAILABLE);
    // A fetch left unanswered when the table was last left answers nobody now.
    visit().begin();
    if (needsNewView()) {
        watchedMatchId = match->getId();
        if (BasicScreen* current = BasicScreen::getCurrentScreen())
            current->setEnabled(false);
        setCurrentScreenName(SCREEN_NAME);
        PlayScreen* view = PlayScreen::create();
        // A view whose sheets come in after the player has moved on prepares nothing.
        view->loadedCallback = visit().complete([this, view] { viewDisplayed(view); });
        view->enterCallback = visit().complete([this, view] { viewEntered(view); });
        view->init();
    } else if (PlayScreen* current = getView()) {
        current->setEnabled(true);
        screenShown();
    }
    setShouldForceShow(false);
    return this;
}

void TableWaitState::viewEntered(PlayScreen*) {}

void TableWaitState::screenShown() {
    visit().observe(MatchController::HAS_UNUPDATED_MATCH, [this](engine::Ref* object) { updateMatch(object); });
    postStateChangedNotification();
    if (PlayScreen* view = getView())
        view->showOpponentPlaying();
    if (!refreshing() && MatchController::getInstance()->takePendingPush(watchedMatchId))
        refresh();
}

bool TableWaitState::isOpponentTurnOver(const Match* match) {
    return match && !match->isValidAction(MatchAction::WAIT_FOR_OPPONENT);
}

bool TableWaitState::isWatched(engine::Ref* object) const {
    auto* text = dynamic_cast<RefString*>(object);
    int id = 0;
    return text && json::matchIdText(Json::Value(text->getString()), &id) && id == watchedMatchId;
}

void TableWaitState::updateMatch(engine::Ref* object) {
    if (!isWatched(object))
        return;
    if (refreshing()) {
        // A push that the fetch under way was sent before is asked for again after it.
        refetch_ = refetch_ || MatchController::getInstance()->takePendingPush(watchedMatchId);
        return;
    }
    refresh();
}

void TableWaitState::refresh() {
    refetch_ = false;
    if (BasicScreen* view = BasicScreen::getCurrentScreen()) {
        if (PlayScreen* table = getView())
            table->hideBusy();
        view->showDialog(Localiser::getText("msg_loading"), BasicScreen::WAIT_DIALOG, 0, 0);
    }
    visit().await(MatchController::HAS_UPDATED_MATCH,
                  [this](engine::Ref* answer) { updateCurrentMatchCompletion(answer); });
    // A refresh that failed made no match current; the watched one is fetched again.
    MatchController* controller = MatchController::getInstance();
    if (controller->getCurrentMatchId() != watchedMatchId)
        controller->setCurrentMatchId(watchedMatchId);
    controller->updateCurrentMatchFromServer();
}

void TableWaitState::updateCurrentMatchCompletion(engine::Ref*) {
    const bool again = refetch_;
    refetch_ = false;
    BasicScreen* view = BasicScreen::getCurrentScreen();
    if (view)
        view->hideDialog(0);
    MatchController* controller = MatchController::getInstance();
    if (!controller->getCurrentMatch()) {
        // The refresh failed: the table stays with its way back open, and shows the watched match
        // again, so that the next push refreshes it.
        const std::string error = controller->popError();
        controller->setCurrentMatchId(watchedMatchId);
        if (view) {
            view->setEnabled(true);
            FailedResponse::show(view, error);
        }
        return;
    }
    if (ScreenState* next = route()) {
        changeState(next);
        return;
    }
    if (view)
        view->setEnabled(true);
    if (again) {
        refresh();
        return;
    }
    // The opponent has still to play: the refresh took the table's sign of it down with the
    // others, so it comes back.
    if (PlayScreen* table = getView())
        table->showOpponentPlaying();
}

ScreenState* TableWaitState::route() {
    Match* match = MatchController::getInstance()->getCurrentMatch();
    if (!isOpponentTurnOver(match))
        return nullptr;
    ScreenState* next = nullptr;
    if (MatchController::isAutoReplayEnabled() && !match->isValidAction(MatchAction::OPPONENT_FORFEITED))
        next = ReplayOpponentScreenState::getInstance();
    else if (match->isValidAction(MatchAction::PLAY_TURN))
        next = PlayScreenState::getInstance();
    else if (match->isValidAction(MatchAction::ARCHIVE))
        return MatchOverScreenState::getInstance();
    if (next)
        next->setShouldForceShow(true);
    return next;
}

ScreenState* TableWaitState::execute(engine::MenuItem* item) {
    if (!item)
        return this;
    const std::string& name = item->getName();
    PlayScreen* view = getView();
    if (name == PlayScreen::FORFEIT_BUTTON) {
        // The match on this table is the current one; the turn controller holds no working copy
        // of it here.
        if (view && view->getOptionsPopup() && view->getOptionsPopup()->isVisible())
            view->toggleOptionsPopup();
        storeCurrentState();
        ForfeitScreenState::getInstance()->setMatch(MatchController::getInstance()->getCurrentMatch());
        return ForfeitScreenState::getInstance();
    }
    if (name == PlayScreen::REPLAY_BUTTON)
        return ReplayLastMoveScreenState::getInstance();
    if (name == GamePlayScreen::MENU_BUTTON) {
        if (view)
            view->toggleOptionsPopup();
        return this;
    }
    const bool handToTurn = std::find(turnButtons_.begin(), turnButtons_.end(), name) != turnButtons_.end();
    const bool inSlider = view && view->getSlider() && isAncestor(item, view->getSlider());
    const bool tip = view && view->getCurrentTutorial();
    if (handToTurn || inSlider || tip) {
        PlayScreenState* turn = PlayScreenState::getInstance();
        ScreenState* next = turn->execute(item);
        return next == turn || !next ? this : next;
    }
    return this;
}

}  // namespace pool
