#include "screens/play/PlayCompletedScreenState.h"

#include <string>

#include "core/Singleton.h"
#include "engine/ui/MenuItem.h"
#include "model/Match.h"
#include "model/MatchController.h"
#include "net/RefString.h"
#include "screens/play/MatchOverScreenState.h"
#include "screens/play/PlayScreen.h"
#include "screens/play/PlayScreenState.h"
#include "screens/play/ReplayOpponentScreenState.h"
#include "model/MatchAction.h"
#include "table/PoolLayer.h"

namespace pool {

namespace {

// Handed to the turn controller, which handles them as on the player's own table (the play view
// has no options, statistics or question buttons).
const char* const TURN_BUTTONS[] = {"btn_back", "btn_chat", "btn_help", "btn_favorites", "btn_cue_shop"};

}  // namespace

PlayCompletedScreenState* PlayCompletedScreenState::getInstance() {
    static PlayCompletedScreenState* instance = nullptr;
    return refSingleton(instance, [] { return new PlayCompletedScreenState(); });
}

PlayCompletedScreenState* PlayCompletedScreenState::setShouldUpdateMatch() {
    shouldUpdateMatch_ = true;
    return this;
}

ScreenState* PlayCompletedScreenState::show() {
    ScreenState* shown = TableWaitState::show();
    if (shown == this && shouldUpdateMatch_) {
        shouldUpdateMatch_ = false;
        engine::RefPtr<RefString> id(new RefString(std::to_string(MatchController::getInstance()->getCurrentMatchId())));
        id->release();
        updateMatch(id.get());
    }
    return shown;
}

void PlayCompletedScreenState::viewDisplayed(PlayScreen* view) {
    Match* match = MatchController::getInstance()->getCurrentMatch();
    view->clearTable();
    if (match)
        view->displayBalls(match, PoolLayer::UNINITIALISED_CUE_ROTATION);
    view->hidePlayButtons();
    view->hideLeftSidePanel();
    view->updateIndicator(StatsBarPos::OPPONENT);
    screenShown();
}

void PlayCompletedScreenState::viewEntered(PlayScreen* view) {
    view->setEnabled(true);
    view->showSlider();
}

ScreenState* PlayCompletedScreenState::route() {
    Match* match = MatchController::getInstance()->getCurrentMatch();
    ScreenState* next = nullptr;
    if (!isOpponentTurnOver(match))
        return nullptr;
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

ScreenState* PlayCompletedScreenState::execute(engine::MenuItem* item) {
    if (!item)
        return this;
    bool toTurn = false;
    for (const char* name : TURN_BUTTONS) toTurn = toTurn || item->getName() == name;
    ScreenState* next = executeShared(item, toTurn);
    return next ? next : this;
}

ScreenState* PlayCompletedScreenState::back() {
    PlayScreenState* turn = PlayScreenState::getInstance();
    ScreenState* next = turn->back();
    return next == turn ? this : next;
}

}  // namespace pool
