/*
 * Finds where a live match stands and changes to the state that fits. A refresh reads the live
 * match; if there is none any more, the same object turns to reading the recorded match by its id.
 * Success leads to a state change, failure to a delayed repeat of the same kind of read. The
 * observers are dropped and registered again around each read, so one answer is handled once.
 */
#include "screens/play/LiveMatchRouting.h"

#include <algorithm>

#include "core/Localiser.h"
#include "ui/ScreenState.h"
#include "engine/base/Director.h"
#include "engine/base/Scheduler.h"
#include "model/Match.h"
#include "model/MatchController.h"
#include "net/WebResponse.h"
#include "screens/play/LiveMatchPlayScreenState.h"
#include "screens/play/LiveMatchWatchingScreenState.h"
#include "screens/play/MatchOverScreenState.h"
#include "model/MatchAction.h"
#include "ui/BasicScreen.h"
#include "ui/FailedResponse.h"
#include "ui/ScreenController.h"

namespace pool {

namespace {
constexpr const char* LOADING_TEXT = "msg_loading";
constexpr const char* RETRY_KEY = "live_match_refresh_retry";
}  // namespace

// The result is tested before the turn, so a match that allows both shows its result.
ScreenState* LiveMatchRouting::nextState() {
    const Match* match = MatchController::getInstance()->getCurrentMatch();
    if (!match)
        return nullptr;
    if (match->isValidAction(MatchAction::SHOW_RESULT))
        return MatchOverScreenState::getInstance();
    if (match->isValidAction(MatchAction::PLAY_TURN))
        return LiveMatchPlayScreenState::getInstance();
    return LiveMatchWatchingScreenState::getInstance();
}

bool LiveMatchRouting::isFailure(engine::Ref* object) {
    auto* response = dynamic_cast<WebResponse*>(object);
    // Null, or an object that is no web response, is not a failure.
    return response && !response->getError().empty();
}

void LiveMatchRouting::observeFailedUpdate(ScreenVisit& visit, std::function<void(engine::Ref*)> onFailure) {
    visit.observe(MatchController::HAS_UPDATED, [onFailure](engine::Ref* object) {
        if (isFailure(object))
            onFailure(object);
    });
}

void LiveMatchRouting::refresh(int matchId) {
    matchId_ = matchId;
    // Each refresh starts over with the live read and the shortest delay, whatever an earlier one
    // had reached.
    readingMatch_ = false;
    retryDelay_ = FIRST_RETRY_SECONDS;
    if (BasicScreen* view = BasicScreen::getCurrentScreen())
        view->showDialog(Localiser::getText(LOADING_TEXT), BasicScreen::WAIT_DIALOG, 0, 0);
    read();
}

void LiveMatchRouting::observeAnswers() {
    stopObserving();
    visit_.observe(MatchController::HAS_UPDATED_MATCH,
                   [this](engine::Ref* o) { handleCurrentLiveMatchUpdated(o); });
    // While the recorded match is read this is not observed: it would only start that same read
    // again.
    if (!readingMatch_)
        visit_.observe(MatchController::NO_LIVE_MATCH,
                       [this](engine::Ref* o) { handleCurrentLiveMatchCompleted(o); });
    // A failed live read comes as "has_updated"; a failed match read as "has_updated_match" with
    // the answer.
    visit_.observe(MatchController::HAS_UPDATED, [this](engine::Ref* o) { handleFailure(o); });
}

void LiveMatchRouting::read() {
    observeAnswers();
    if (readingMatch_)
        MatchController::getInstance()->updateCurrentMatchFromServer();
    else
        MatchController::getInstance()->updateCurrentLiveMatchFromServer();
}

void LiveMatchRouting::stopObserving() {
    visit_.forget(MatchController::HAS_UPDATED_MATCH);
    visit_.forget(MatchController::NO_LIVE_MATCH);
    visit_.forget(MatchController::HAS_UPDATED);
}

void LiveMatchRouting::handleCurrentLiveMatchUpdated(engine::Ref* object) {
    if (isFailure(object) || !MatchController::getInstance()->getCurrentMatch()) {
        handleFailure(object);
        return;
    }
    stopObserving();
    if (BasicScreen* view = BasicScreen::getCurrentScreen())
        view->hideAllDialogs(0);
    ScreenState* next = nextState();
    if (!next)
        return;
    // The result state is left out, as the flag asks for a new table only.
    if (forceShowLive_ && next != MatchOverScreenState::getInstance())
        next->setShouldForceShow(true);
    ScreenState::changeState(next);
}

void LiveMatchRouting::handleCurrentLiveMatchCompleted(engine::Ref*) {
    stopObserving();
    // The live match is over: the match it was tells how it ended.
    MatchController::getInstance()->setCurrentMatchId(matchId_);
    readingMatch_ = true;
    read();
}

void LiveMatchRouting::handleFailure(engine::Ref* object) {
    // Update news without an error is ignored while a current match exists; with none left it
    // counts as a failure too.
    if (!isFailure(object) && MatchController::getInstance()->getCurrentMatch())
        return;
    auto* failure = dynamic_cast<WebResponse*>(object);
    stopObserving();
    if (BasicScreen* view = BasicScreen::getCurrentScreen()) {
        view->hideAllDialogs(0);
        FailedResponse::show(view, failure);
    }
    if (readingMatch_)
        MatchController::getInstance()->setCurrentMatchId(matchId_);
    // Taken before doubling: with 1.5 first and 12 as the limit the waits are 1.5, 3, 6, 12 and
    // then 12 again.
    const float delay = retryDelay_;
    retryDelay_ = std::min(MAX_RETRY_SECONDS, retryDelay_ * 2);
    // The dialog was hidden above and read() does not bring it back, so retries run without the
    // wait dialog.
    engine::Director::getInstance()->getScheduler()->scheduleOnce([this](float) { read(); }, owner_, delay, RETRY_KEY);
}

}  // namespace pool
