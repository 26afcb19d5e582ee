/*
 * Keeps a live turn's clock running while the player is in the cue collection, and picks the way
 * out by whether the turn has ended. Showing the state clears the ended flag, then starts the
 * timer and observes the turn's end. That event only sets the flag; nothing changes on screen
 * until back() reads it.
 */
#include "screens/play/LiveMatchCueManagementScreenState.h"

#include "core/Singleton.h"
#include "model/Match.h"
#include "model/MatchController.h"
#include "screens/play/PlayScreen.h"
#include "screens/shop/CueManagementScreen.h"
#include "screens/start/ConfigUpdateScreenState.h"
#include "model/MatchAction.h"
#include "table/TimerUI.h"
#include "ui/BasicScreen.h"

namespace pool {

LiveMatchCueManagementScreenState* LiveMatchCueManagementScreenState::getInstance() {
    static LiveMatchCueManagementScreenState* instance = nullptr;
    return refSingleton(instance, [] { return new LiveMatchCueManagementScreenState(); });
}

ScreenState* LiveMatchCueManagementScreenState::show() {
    // The collection's view is built (or kept) by the base, which announces it; the timer joins it.
    CueManagementScreenState::show();
    // Cleared before the timer starts, so that a turn that ended during an earlier visit does not
    // decide this one's way out.
    hasTurnEnded_ = false;
    screenShown();
    return this;
}

void LiveMatchCueManagementScreenState::screenShown() {
    startTimer();
}

TimerUI* LiveMatchCueManagementScreenState::getTimer() const {
    CueManagementScreen* view = getView();
    return view ? dynamic_cast<TimerUI*>(view->getChildByName(CueManagementScreen::TIMER_NAME)) : nullptr;
}

void LiveMatchCueManagementScreenState::startTimer() {
    const Match* match = MatchController::getInstance()->getCurrentMatch();
    BasicScreen* view = BasicScreen::getCurrentScreen();
    // Without a match, a view or a running turn timer nothing is observed, so the flag stays false
    // and back() leaves the ordinary way.
    if (!match || !view || !match->isValidAction(MatchAction::SHOW_TURN_TIMER))
        return;
    matchId_ = match->getId();
    visit().observe(PlayScreen::TURN_ENDED, [this](engine::Ref* object) { handleTurnTimedOut(object); });
    // The collection's own clock: made once, started on every show.
    if (CueManagementScreen* collection = getView())
        collection->addTimer();
}

void LiveMatchCueManagementScreenState::handleTurnTimedOut(engine::Ref*) {
    hasTurnEnded_ = true;
}

ScreenState* LiveMatchCueManagementScreenState::back() {
    BasicScreen* view = BasicScreen::getCurrentScreen();
    if (!view || !view->isEnabled())
        return this;
    // After the turn's end the state stays current and asks the routing to refresh the match by
    // the id stored in startTimer.
    if (!hasTurnEnded_)
        return CueManagementScreenState::back();
    routing_.refresh(matchId_);
    return this;
}

void LiveMatchCueManagementScreenState::didEnterBackground() {
    CueManagementScreenState::didEnterBackground();
    ConfigUpdateScreenState::getInstance()->setShouldForceCheckUpdates(true);
}

}  // namespace pool
