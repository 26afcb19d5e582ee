/*
 * Shows the table after the player's turn and, when asked beforehand, refreshes the match.
 * setShouldUpdateMatch() sets a flag on the shared instance, and the next show() that stays in
 * this state consumes it. Going back is delegated to the player's own turn state.
 */
#include "screens/play/PlayCompletedScreenState.h"

#include <string>

#include "core/Singleton.h"
#include "model/Match.h"
#include "model/MatchController.h"
#include "net/RefString.h"
#include "screens/play/PlayScreen.h"
#include "screens/play/PlayScreenState.h"
#include "table/PoolLayer.h"

namespace pool {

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
    // When the inherited show() leads elsewhere, the flag stays set for a later show; clearing it
    // here makes one request refresh once.
    if (shown == this && shouldUpdateMatch_) {
        shouldUpdateMatch_ = false;
        engine::RefPtr<RefString> id(new RefString(std::to_string(MatchController::getInstance()->getCurrentMatchId())));
        // RefPtr holds its own reference beside the one from new; dropping the latter leaves id as
        // the owner.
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

ScreenState* PlayCompletedScreenState::back() {
    PlayScreenState* turn = PlayScreenState::getInstance();
    ScreenState* next = turn->back();
    // The turn state returns itself to say "stay"; passed on as it is, that would switch to the
    // player's own table.
    return next == turn ? this : next;
}

}  // namespace pool
