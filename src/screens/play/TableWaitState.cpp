#include "screens/play/TableWaitState.h"

#include "core/Localiser.h"
#include "core/NodeHelper.h"
#include "engine/event/NotificationCenter.h"
#include "engine/ui/MenuItem.h"
#include "model/Match.h"
#include "model/MatchController.h"
#include "model/MatchJson.h"
#include "net/RefString.h"
#include "screens/play/ForfeitScreenState.h"
#include "screens/play/MatchListFallback.h"
#include "screens/play/PlayScreen.h"
#include "screens/play/PlayScreenState.h"
#include "screens/play/ReplayLastMoveScreenState.h"
#include "model/MatchAction.h"
#include "ui/BasicScreen.h"
#include "ui/FailedResponse.h"

namespace pool {

PlayScreen* TableWaitState::getPlayScreen() {
    return dynamic_cast<PlayScreen*>(BasicScreen::getCurrentScreen());
}

bool TableWaitState::needsNewView() const {
    return getCurrentScreenName() != SCREEN_NAME || shouldForceShow() || !getPlayScreen();
}

ScreenState* TableWaitState::show() {
    Match* match = MatchController::getInstance()->getCurrentMatch();
    if (!match)
        return match_list_fallback::show(this, MATCH_UNAVAILABLE);
    // A fetch left unanswered when the table was last left answers nobody now.
    refreshing_ = refetch_ = false;
    if (needsNewView()) {
        watchedMatchId = match->getId();
        if (BasicScreen* current = BasicScreen::getCurrentScreen())
            current->setEnabled(false);
        setCurrentScreenName(SCREEN_NAME);
        PlayScreen* view = PlayScreen::create();
        // A view whose sheets come in after the player has moved on prepares nothing.
        view->loadedCallback = [this, view] {
            if (getCurrentState() == this && BasicScreen::getCurrentScreen() == view)
                viewDisplayed(view);
        };
        view->enterCallback = [this, view] {
            if (getCurrentState() == this && BasicScreen::getCurrentScreen() == view)
                viewEntered(view);
        };
        view->init();
    } else if (BasicScreen* current = BasicScreen::getCurrentScreen()) {
        current->setEnabled(true);
        screenShown();
    }
    setShouldForceShow(false);
    return this;
}

void TableWaitState::viewEntered(PlayScreen*) {}

void TableWaitState::screenShown() {
    engine::NotificationCenter* center = engine::NotificationCenter::getInstance();
    center->removeObserver(this, MatchController::HAS_UNUPDATED_MATCH);
    center->addObserver(this, [this](engine::Ref* object) { updateMatch(object); }, MatchController::HAS_UNUPDATED_MATCH);
    postStateChangedNotification();
    if (auto* view = dynamic_cast<PlayScreen*>(BasicScreen::getCurrentScreen()))
        view->showOpponentPlaying();
    if (!refreshing_ && MatchController::getInstance()->takePendingPush(watchedMatchId))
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
    if (refreshing_) {
        // A push that the fetch under way was sent before is asked for again after it.
        refetch_ = refetch_ || MatchController::getInstance()->takePendingPush(watchedMatchId);
        return;
    }
    refresh();
}

void TableWaitState::refresh() {
    refreshing_ = true;
    refetch_ = false;
    if (BasicScreen* view = BasicScreen::getCurrentScreen()) {
        if (auto* table = dynamic_cast<PlayScreen*>(view))
            table->hideBusy();
        view->showDialog(Localiser::getText("msg_loading"), BasicScreen::WAIT_DIALOG, 0, 0);
    }
    engine::NotificationCenter::getInstance()->addObserver(
        this, [this](engine::Ref* answer) { updateCurrentMatchCompletion(answer); },
        MatchController::HAS_UPDATED_MATCH);
    // A refresh that failed made no match current; the watched one is fetched again.
    MatchController* controller = MatchController::getInstance();
    if (controller->getCurrentMatchId() != watchedMatchId)
        controller->setCurrentMatchId(watchedMatchId);
    controller->updateCurrentMatchFromServer();
}

void TableWaitState::updateCurrentMatchCompletion(engine::Ref*) {
    engine::NotificationCenter::getInstance()->removeObserver(this, MatchController::HAS_UPDATED_MATCH);
    refreshing_ = false;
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
    if (auto* table = dynamic_cast<PlayScreen*>(view))
        table->showOpponentPlaying();
}

ScreenState* TableWaitState::executeShared(engine::MenuItem* item, bool handToTurn) {
    const std::string& name = item->getName();
    PlayScreen* view = getPlayScreen();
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
    const bool inSlider = view && view->getSlider() && isAncestor(item, view->getSlider());
    const bool tip = view && view->getCurrentTutorial();
    if (handToTurn || inSlider || tip) {
        PlayScreenState* turn = PlayScreenState::getInstance();
        ScreenState* next = turn->execute(item);
        return next == turn ? this : next;
    }
    return nullptr;
}

}  // namespace pool
