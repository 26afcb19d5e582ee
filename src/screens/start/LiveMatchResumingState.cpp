/*
 * Turns the store check into steps for the derived controller to count, and turns the outcome of
 * the live-match request into a screen change. After resumeLiveMatch() a fetched match is routed
 * by the action it allows, "no live match" leads to a second fetch for the match in liveMatchId,
 * and an error or a queued player goes on without a match. The handlers drop the request's
 * observers before they act, so that a later event cannot route again. liveMatchId has to be set
 * before the request, because the fallback reads it.
 */
#include "screens/start/LiveMatchResumingState.h"

#include <string>

#include "engine/base/Director.h"
#include "engine/base/Scheduler.h"
#include "engine/event/Event.h"
#include "model/ConfigUpdate.h"
#include "model/KnockoutTournament.h"
#include "model/Match.h"
#include "model/MatchController.h"
#include "model/PackageHelper.h"
#include "model/Player.h"
#include "net/ServerRequest.h"
#include "net/WebResponse.h"
#include "screens/competition/KnockoutTournamentScreenState.h"
#include "screens/play/FlippingCoinScreenState.h"
#include "screens/play/LiveMatchPlayScreenState.h"
#include "screens/play/LiveMatchWatchingScreenState.h"
#include "screens/play/MatchOverScreenState.h"
#include "screens/play/StartLiveMatchScreenState.h"
#include "ui/BasicScreen.h"
#include "ui/FailedResponse.h"

namespace pool {

namespace {
const char* const LIVE_MATCH_PATH = "current_live_match";
const char* const ROUTE_AFTER_ERROR_KEY = "route_after_live_match_error";
}  // namespace

// With two pending packages three steps are added: one here and one for each INCREMENT_STEPS.
// HAS_UPDATED_IAP ends the first and each purchase outcome ends one of the others; a third outcome
// finds packagesPending at 0 and is ignored.
void LiveMatchResumingState::startStoreItemsStep() {
    storeItemsDone = false;
    packagesPending = 0;
    addStep();
    addListener(ConfigUpdate::INCREMENT_STEPS, [this](engine::EventCustom*) {
        ++packagesPending;
        addStep();
    });
    addListener(ConfigUpdate::HAS_UPDATED_IAP, [this](engine::EventCustom*) {
        // A repeat of the event must not complete the single check step a second time.
        if (storeItemsDone)
            return;
        storeItemsDone = true;
        completeStep();
    });
    // A failed purchase ends its step just as a successful one does; otherwise the step would stay
    // open.
    for (const char* outcome : {PackageHelper::PACKAGE_PURCHASE_SUCCESS, PackageHelper::PACKAGE_PURCHASE_FAILURE})
        visit().observe(outcome, [this](engine::Ref*) { completePackage(); });
    // Called last, so that an event raised during the call already finds its listeners.
    ConfigUpdate::getInstance()->checkIAPUpdates();
}

void LiveMatchResumingState::completePackage() {
    // An outcome of a purchase that this entry did not deliver counts for nothing.
    if (packagesPending <= 0)
        return;
    --packagesPending;
    completeStep();
}

void LiveMatchResumingState::resumeLiveMatch() {
    visit().observe(MatchController::HAS_UPDATED_MATCH,
                    [this](engine::Ref* object) { handleCurrentLiveMatchUpdated(object); });
    visit().observe(MatchController::NO_LIVE_MATCH, [this](engine::Ref* object) { handleCurrentLiveMatchCompleted(object); });
    visit().observe(MatchController::HAS_UPDATED, [this](engine::Ref* object) { handleLiveMatchRequestEnded(object); });
    // Sent after the three observers are registered, so that no outcome can arrive unheard.
    MatchController::getInstance()->updateCurrentLiveMatchFromServer();
}

void LiveMatchResumingState::stopObservingLiveMatch() {
    for (const char* name : {MatchController::HAS_UPDATED_MATCH, MatchController::NO_LIVE_MATCH, MatchController::HAS_UPDATED})
        visit().forget(name);
}

void LiveMatchResumingState::handleCurrentLiveMatchUpdated(engine::Ref*) {
    // The running match and the fallback match both end here, so the configured id is used up.
    liveMatchId = MatchController::NO_MATCH_ID;
    stopObservingLiveMatch();
    beforeLiveRouting();
    Match* match = MatchController::getInstance()->getCurrentMatch();
    ScreenState* next = nullptr;
    // The first action that is valid wins: a match that allows both FLIP_COIN and PLAY_TURN goes
    // to the coin. A match that allows none of the three is only watched.
    if (!match)
        next = getStateWithoutMatch();
    else if (match->isValidAction(MatchAction::FLIP_COIN))
        next = FlippingCoinScreenState::getInstance();
    else if (match->isValidAction(MatchAction::SHOW_RESULT))
        next = MatchOverScreenState::getInstance();
    else if (match->isValidAction(MatchAction::PLAY_TURN))
        next = LiveMatchPlayScreenState::getInstance();
    else
        next = LiveMatchWatchingScreenState::getInstance();
    changeState(next);
    afterLiveRouting();
}

void LiveMatchResumingState::handleCurrentLiveMatchCompleted(engine::Ref*) {
    stopObservingLiveMatch();
    MatchController* matches = MatchController::getInstance();
    // The fetch below takes no id, so the match to load has to be made the current one first.
    matches->setCurrentMatchId(liveMatchId);
    // Registered anew because stopObservingLiveMatch() has just removed it; the other two names
    // stay unobserved during this second fetch.
    visit().observe(MatchController::HAS_UPDATED_MATCH,
                    [this](engine::Ref* object) { handleCurrentLiveMatchUpdated(object); });
    matches->updateCurrentMatchFromServer();
}

void LiveMatchResumingState::handleLiveMatchRequestEnded(engine::Ref* object) {
    // Null, or an object of another type, gives a null response, which counts as not failed; the
    // routing then goes on only for a queued player.
    auto* response = dynamic_cast<WebResponse*>(object);
    // The match list's own refreshes raise the same name; only this request's end counts.
    const bool failed = response && response->getUrl().find(LIVE_MATCH_PATH) != std::string::npos;
    if (!failed && !Player::isQueuedForLiveMatch())
        return;
    // Without this the controller would wait on its view for ever.
    stopObservingLiveMatch();
    liveMatchId = MatchController::NO_MATCH_ID;
    // The error shows on this controller's own view, then the routing goes on without the match.
    if (!failed || !FailedResponse::show(BasicScreen::getCurrentScreen(), response)) {
        // Reached at once by a queued player without an error, and also when show() returns false,
        // as there is then no message to wait for.
        routeWithoutLiveMatch(nullptr);
        return;
    }
    engine::Director::getInstance()->getScheduler()->scheduleOnce(
        [this](float) { routeWithoutLiveMatch(nullptr); }, this, FailedResponse::SECONDS, ROUTE_AFTER_ERROR_KEY);
}

ScreenState* LiveMatchResumingState::getTournamentOrQueueState(Callback& waiter) {
    // Only a tournament the server knows has a ladder to show.
    if (KnockoutTournament::getRunningKnockoutTournament()) {
        waiter = [] { KnockoutTournamentScreenState::getInstance()->updateMatchStats(0); };
        return KnockoutTournamentScreenState::getInstance();
    }
    // Asked only after the tournament, so a queued player with a running tournament gets the
    // ladder.
    if (Player::isQueuedForLiveMatch()) {
        waiter = [] { StartLiveMatchScreenState::getInstance()->schedulePollingLiveMatchStartFromServer(); };
        return StartLiveMatchScreenState::getInstance();
    }
    return nullptr;
}

ScreenState::Callback LiveMatchResumingState::bothWaiters(const Callback& first, const Callback& second) {
    // With both unset the result is unset too, which changeStateWithWaiter() takes as nothing to
    // register.
    if (!first || !second)
        return first ? first : second;
    // Captured by value, since the references may be gone by the time the combined waiter runs.
    return [first, second] {
        first();
        second();
    };
}

void LiveMatchResumingState::changeStateWithWaiter(ScreenState* next, const Callback& waiter) {
    // Registered before the change, so that a change completed within changeState() still runs the
    // waiter.
    if (waiter)
        observeStateChange(next, waiter);
    changeState(next);
}

}  // namespace pool
