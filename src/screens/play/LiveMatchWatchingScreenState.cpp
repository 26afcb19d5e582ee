/*
 * Follows the opponent's turn at a live table: the aim is streamed, shots are fetched and
 * replayed, and the match is routed on afterwards. Pushes and poll answers pass through the same
 * payload handler, which starts one of three flows: a shot, a lost turn or a match ended on time.
 * Each flow stops the polling, reads the match from the server and waits for its steps by
 * counting. The replay runs on a clone of the current match, so the table can lag behind the
 * server's state. Polling starts before the view has loaded, so the flows also meet a missing
 * table.
 */
#include "screens/play/LiveMatchWatchingScreenState.h"

#include <algorithm>
#include <cstdint>

#include "core/Localiser.h"
#include "core/NotificationQueue.h"
#include "core/PointerWrapper.h"
#include "core/Singleton.h"
#include "engine/action/ActionInstant.h"
#include "engine/action/ActionInterval.h"
#include "engine/base/Director.h"
#include "engine/base/Scheduler.h"
#include "engine/event/Event.h"
#include "engine/ui/MenuItem.h"
#include "model/Ball.h"
#include "model/Match.h"
#include "model/MatchController.h"
#include "model/Player.h"
#include "model/WallClock.h"
#include "net/ServerPoll.h"
#include "net/ServerRequest.h"
#include "net/WebResponse.h"
#include "net/platform/DeviceNotificationHelper.h"
#include "net/platform/PoolDeviceNotificationHelper.h"
#include "screens/competition/KnockoutTournamentScreenState.h"
#include "screens/play/LiveMatchForfeitScreenState.h"
#include "screens/play/LiveMatchPlayScreenState.h"
#include "screens/play/MatchListFallback.h"
#include "screens/play/MatchOverScreenState.h"
#include "screens/play/PlayScreen.h"
#include "screens/play/ReplayScreen.h"
#include "screens/start/ConfigUpdateScreenState.h"
#include "model/MatchAction.h"
#include "table/PlayMovementHandler.h"
#include "table/PoolLayer.h"
#include "ui/FailedResponse.h"

namespace pool {

namespace {
constexpr const char* POLL_KEY = "live_move_poll";
// Shared by the idle check and the retry after a failed poll, so unscheduling the two keys stops
// every kind of poll.
constexpr const char* IDLE_KEY = "live_move_idle";
constexpr int NO_GUIDELINE = PlayMovementHandler::NO_GUIDELINE;
constexpr const char* NEW_MOVE = PoolDeviceNotificationHelper::LIVE_PLAY_NEW_MOVE_NOTIFICATION_RECEIVED;

engine::Scheduler* scheduler() {
    return engine::Director::getInstance()->getScheduler();
}

Match* currentMatch() {
    return MatchController::getInstance()->getCurrentMatch();
}

long long nowMs() {
    return millisecondsBetween(timeval{0, 0}, getWallClock());
}
}  // namespace

LiveMatchWatchingScreenState* LiveMatchWatchingScreenState::getInstance() {
    static LiveMatchWatchingScreenState* instance = nullptr;
    return refSingleton(instance, [] { return new LiveMatchWatchingScreenState(); });
}

PlayScreen* LiveMatchWatchingScreenState::getView() {
    // Until the view built for this watching is displayed, the current screen is the one it
    // replaces, whose animations end with it.
    BasicScreen* current = BasicScreen::getCurrentScreen();
    return current && current == getInstance()->view_ ? dynamic_cast<PlayScreen*>(current) : nullptr;
}

// Without a table nothing would animate, so the end of the messages is announced directly; the
// callers count that notification as one of their two steps and would otherwise wait for good.
void LiveMatchWatchingScreenState::animateMessages() {
    if (PlayScreen* view = getView())
        view->animateMessageLayer(1.0f);
    else
        NotificationQueue::pushNotification(GamePlayScreen::MESSAGE_ANIMATION_FINISHED, nullptr, true);
}

PlayMovementHandler* LiveMatchWatchingScreenState::getStreamer() {
    PlayScreen* view = getView();
    return view ? dynamic_cast<PlayMovementHandler*>(view->getChildByTag(PlayScreen::AIM_STREAM_TAG)) : nullptr;
}

// The button also gates the prompt: openFromTable gives null while it is disabled, so turning it
// off blocks back() during a shot.
void LiveMatchWatchingScreenState::setBackEnabled(bool enabled) {
    if (PlayScreen* view = getView())
        if (auto* item = dynamic_cast<engine::MenuItem*>(view->getObject(GamePlayScreen::BACK_BUTTON)))
            item->setEnabled(enabled);
}

// --- showing the table ---

ScreenState* LiveMatchWatchingScreenState::show() {
    lastActivityMs_ = nowMs();
    retryDelay_ = PUSH_POLL_SECONDS;
    Match* current = currentMatch();
    if (!current)
        return match_list_fallback::show(this, REPLAY_UNAVAILABLE);
    matchId_ = current->getId();
    // The toss is behind a live table: a replayed first move does not toss again.
    flipShown = true;
    visit().begin();
    // The table is reused only when the screen name, the force flag and the type of the current
    // view all agree; the name alone does not prove that the view is a PlayScreen.
    if (getCurrentScreenName() == GamePlayScreen::SCREEN_NAME && !shouldForceShow() &&
        dynamic_cast<PlayScreen*>(BasicScreen::getCurrentScreen())) {
        // Set before screenShown, because getView accepts the current screen only if it is view_.
        view_ = BasicScreen::getCurrentScreen();
        screenShown();
        Player::setIsQueuedForLiveMatch(false);
        schedulePollingNewMove();
        return this;
    }
    if (BasicScreen* view = BasicScreen::getCurrentScreen())
        view->setEnabled(false);
    setCurrentScreenName(GamePlayScreen::SCREEN_NAME);
    moves.clear();
    firstMoveNum = 0;
    lastMoveNum = 0;
    moveIndex = 0;
    pendingMoveSteps = 0;
    pendingFinishSteps = 0;
    fetchWhenDisplayed_ = false;
    PlayScreen* view = PlayScreen::create();
    view_ = view;
    view->loadedCallback = visit().complete([this] { viewDisplayed(); });
    view->init();
    Player::setIsQueuedForLiveMatch(false);
    // Polling does not wait for the view, so a shot can arrive during loading; its fetch is then
    // put off through fetchWhenDisplayed_.
    schedulePollingNewMove();
    return this;
}

void LiveMatchWatchingScreenState::viewDisplayed() {
    PlayScreen* view = getView();
    Match* current = currentMatch();
    if (!view || !current)
        return;
    view->setIsReplay(true);
    releaseReplayMatch();
    // The action belongs to the view, so the captured pointer is used only while that view runs
    // it.
    view->runAction(engine::Sequence::create(engine::DelayTime::create(timerDelayAmount_),
                                             engine::CallFunc::create([this, view] {
                                                 // A shot or a lost turn heard meanwhile ended the
                                                 // opponent's turn: the next one starts after it.
                                                 Match* match = currentMatch();
                                                 if (!match || match->isOwnTurn() || pendingFinishSteps > 0 ||
                                                     pendingTurnTimeOutSteps > 0 || pendingMatchTimeOutSteps > 0)
                                                     return;
                                                 match->startTurn();
                                                 view->startTimer();
                                             })));
    replayMatch = current->clone();
    // With no cue known so far the opponent is shown with cue 1; a cue remembered from before is
    // kept.
    if (opponentCueId_ == NO_CUE)
        opponentCueId_ = 1;
    replayMatch->setCurrentCueId(opponentCueId_);
    view->hideLeftSidePanel();
    view->displayBalls(replayMatch, PoolLayer::UNINITIALISED_CUE_ROTATION);
    PlayMovementHandler* streamer = PlayMovementHandler::create(view->getPoolLayer(), matchId_, STREAM_INTERVAL);
    view->addChild(streamer, 0, PlayScreen::AIM_STREAM_TAG);
    // The boost the opponent chooses while aiming shows on the panel.
    ReplayScreen::followReplayedGuideline(view);
    view->updateIndicator(StatsBarPos::OPPONENT);
    // The streamer must be a child by now, since screenShown looks it up to start it.
    screenShown();
    if (fetchWhenDisplayed_) {
        // The opponent's shot came in while the view was loading.
        fetchWhenDisplayed_ = false;
        stopTable();
        setBackEnabled(false);
        getReplayMoves();
    }
}

void LiveMatchWatchingScreenState::screenShown() {
    addListener(Ball::BALL_POCKETED,
                [this](engine::EventCustom* event) { handleBallPocketed(static_cast<Ball*>(event->getUserData())); });
    // The cue id travels in the pointer value itself, so it is converted and not dereferenced.
    addListener(Match::CUE_CHANGED, [this](engine::EventCustom* event) {
        handleCueChanged(static_cast<int>(reinterpret_cast<intptr_t>(event->getUserData())));
    });
    visit().observe(PoolLayer::COMPLETED_REPLAY, [this](engine::Ref* object) { handleEngineCompletion(object); });
    if (PlayMovementHandler* streamer = getStreamer())
        streamer->startObservingOpponent();
    postStateChangedNotification();
}

// Remembered even when no table is there to update, so the next table built shows this cue.
void LiveMatchWatchingScreenState::handleCueChanged(int cueId) {
    opponentCueId_ = cueId;
    if (PlayScreen* view = getView())
        if (PoolLayer* table = view->getPoolLayer())
            table->updateCue(cueId);
}

// --- polling ---

void LiveMatchWatchingScreenState::schedulePollingNewMove() {
    // Dropping the observer first keeps repeated calls from registering it twice.
    visit().forget(NEW_MOVE);
    visit().observe(NEW_MOVE, [this](engine::Ref* object) { onNotificationReceived(object); });
    // With a push id the server is asked every PUSH_POLL_SECONDS. Without one, pollIfSlow runs at
    // interval 0 and asks only after IDLE_POLL_SECONDS without news. Pushed payloads are heard
    // either way.
    if (!DeviceNotificationHelper::getRegistrationId().empty())
        scheduler()->schedule([this](float dt) { pollingMovesFromServer(dt); }, this, PUSH_POLL_SECONDS, false,
                              POLL_KEY);
    else
        scheduler()->schedule([this](float dt) { pollIfSlow(dt); }, this, 0, false, IDLE_KEY);
}

// Forgetting NEW_MOVE matters beyond pushes: pollAnswered tests for that observer, so the payload
// of a poll still under way is then ignored.
void LiveMatchWatchingScreenState::stopPolling() {
    scheduler()->unschedule(POLL_KEY, this);
    scheduler()->unschedule(IDLE_KEY, this);
    visit().forget(NEW_MOVE);
}

// Runs until the pause since the last news exceeds IDLE_POLL_SECONDS, then unschedules itself and
// polls once. A pause of exactly that length still waits.
void LiveMatchWatchingScreenState::pollIfSlow(float) {
    if (static_cast<float>(nowMs() - lastActivityMs_) / 1000.0f <= IDLE_POLL_SECONDS)
        return;
    scheduler()->unschedule(IDLE_KEY, this);
    pollingMovesFromServer(0);
}

void LiveMatchWatchingScreenState::pollingMovesFromServer(float) {
    const Match* match = currentMatch();
    Json::Value params(Json::objectValue);
    params["id"] = matchId_;
    params["move_num"] = match ? match->getLastMoveNum() : 0;
    // One poll at a time: against a slow server the timer would otherwise gather a pile of them.
    if (pollInFlight_)
        return;
    // Cleared by the first handler below. Were it left set, the test above would stop every later
    // poll.
    pollInFlight_ = true;
    ++pollCount_;
    // Its own request rather than one answered as a push: a failed poll, or one the server client
    // dropped without an answer, is seen and tried again. An answer that comes after the table
    // was left, or shown again, is heard by nobody.
    engine::RefPtr<LiveMatchWatchingScreenState> self(this);
    // The RefPtr captured by the first handler keeps this object alive until the request lets go
    // of its handlers.
    ServerRequest::requestServer(
        POLL_PATH, params, ServerRequest::Method::GET,
        ServerPoll::answerOrDrop(visit().complete([self](WebResponse*) { self->pollInFlight_ = false; },
                                                  [this](WebResponse* response) { pollAnswered(response); })));
}

void LiveMatchWatchingScreenState::pollAnswered(WebResponse* response) {
    if (response && response->getError().empty() && response->getType() == WebResponseType::JSON &&
        response->getData()) {
        retryDelay_ = PUSH_POLL_SECONDS;
        // Only while the payloads are heard: a shot being fetched or replayed is not taken twice.
        if (visit().observes(NEW_MOVE)) {
            // The regular polls come back after a failure's pause.
            if (!DeviceNotificationHelper::getRegistrationId().empty() && !scheduler()->isScheduled(POLL_KEY, this))
                scheduler()->schedule([this](float dt) { pollingMovesFromServer(dt); }, this, PUSH_POLL_SECONDS,
                                      false, POLL_KEY);
            onPayload(*static_cast<const Json::Value*>(response->getData()));
        }
        return;
    }
    // A failure pauses the regular polls; without a push id nothing else would wake the watcher.
    // Either way the poll is tried again after a growing delay.
    if (!visit().observes(NEW_MOVE))
        return;
    scheduler()->unschedule(POLL_KEY, this);
    // The delay is read before it is doubled, so the first retry after a good answer waits
    // PUSH_POLL_SECONDS and the next twice that, up to MAX_RETRY_SECONDS.
    const float delay = retryDelay_;
    retryDelay_ = std::min(MAX_RETRY_SECONDS, retryDelay_ * 2);
    scheduler()->scheduleOnce([this](float dt) { pollingMovesFromServer(dt); }, this, delay, IDLE_KEY);
}

void LiveMatchWatchingScreenState::onNotificationReceived(engine::Ref* object) {
    auto* wrapper = dynamic_cast<PointerWrapper*>(object);
    if (wrapper && wrapper->getValue())
        onPayload(*static_cast<const Json::Value*>(wrapper->getValue()));
}

void LiveMatchWatchingScreenState::onPayload(const Json::Value& payload) {
    // A missing key reads as null on a const JSON value, so a payload without a text i stops here
    // and does not count as activity.
    if (!payload.isObject() || !payload["i"].isString())
        return;
    lastActivityMs_ = nowMs();
    const std::string kind = payload["i"].asString();
    // The kind nm starts the replay of a shot, lptto the lost turn, lpmto the match ended on time.
    // Other kinds only renew the activity time.
    if (kind == "nm")
        onPullMoveNotificationReceived(payload);
    else if (kind == "lptto")
        onTurnTimedOutReceived();
    else if (kind == "lpmto")
        onMatchTimedOutNotificationReceived(payload);
}

// --- the opponent's shot ---

void LiveMatchWatchingScreenState::onPullMoveNotificationReceived(const Json::Value& payload) {
    // Polling stops while the shot is handled, so it is not fetched twice; showMatch starts it
    // again if the opponent plays on.
    stopPolling();
    if (!payload["mn"].isInt()) {
        schedulePollingNewMove();
        return;
    }
    setBackEnabled(false);
    // Also holds back the delayed timer start of viewDisplayed, which checks this count.
    ++pendingFinishSteps;
    Match* current = currentMatch();
    // Read before the refresh moves the current match on. With move 7 known and mn at 9 the window
    // is 8 to 9, two moves.
    firstMoveNum = (current ? current->getLastMoveNum() : 0) + 1;
    lastMoveNum = payload["mn"].asInt();
    visit().observe(MatchController::HAS_UPDATED_MATCH,
                    [this](engine::Ref* object) { handleCurrentLiveMatchUpdated(object); });
    observeFailure();
    stopTable();
    // With an integer id the match itself is read; otherwise the live match is, and that read can
    // also answer that none is live, hence the extra observer.
    if (payload["id"].isInt()) {
        MatchController::getInstance()->updateCurrentMatchFromServer();
    } else {
        visit().observe(MatchController::NO_LIVE_MATCH,
                        [this](engine::Ref* object) { handleCurrentLiveMatchCompleted(object); });
        MatchController::getInstance()->updateCurrentLiveMatchFromServer();
    }
}

void LiveMatchWatchingScreenState::stopTable() {
    if (PlayScreen* view = getView())
        view->stopTimer();
    if (PlayMovementHandler* streamer = getStreamer())
        streamer->stopObservingOpponent();
}

void LiveMatchWatchingScreenState::observeFailure() {
    LiveMatchRouting::observeFailedUpdate(visit(), [this](engine::Ref* object) { handleFailure(object); });
}

void LiveMatchWatchingScreenState::forgetLiveRead() {
    visit().forget(MatchController::HAS_UPDATED_MATCH);
    visit().forget(MatchController::HAS_UPDATED);
    visit().forget(MatchController::NO_LIVE_MATCH);
}

void LiveMatchWatchingScreenState::handleFailure(engine::Ref* object) {
    // Every wait of the table ends here, whatever it was waiting for.
    visit().begin();
    removeAllListeners();
    stopPolling();
    stopTable();
    pendingTurnTimeOutSteps = 0;
    pendingMatchTimeOutSteps = 0;
    // The error shows once the routing's read is under way; the routing reads again until it
    // knows where the match stands.
    MatchController::getInstance()->setCurrentMatchId(matchId_);
    routing_.refresh(matchId_);
    // Null when the failure came without an answer, as when configureReplayMoves finds moves
    // missing.
    auto* response = dynamic_cast<WebResponse*>(object);
    FailedResponse::show(BasicScreen::getCurrentScreen(), response);
}

void LiveMatchWatchingScreenState::handleCurrentLiveMatchUpdated(engine::Ref* object) {
    forgetLiveRead();
    // A failed refresh of the match answers with the web response and leaves no match.
    if (!currentMatch() || LiveMatchRouting::isFailure(object)) {
        handleFailure(object);
        return;
    }
    moveIndex = 0;
    // The match arrived before the table; viewDisplayed fetches the moves once the view is there.
    if (!getView()) {
        fetchWhenDisplayed_ = true;
        return;
    }
    getReplayMoves();
}

void LiveMatchWatchingScreenState::handleCurrentLiveMatchCompleted(engine::Ref*) {
    // These handlers belong to the live read. The failure observer on HAS_UPDATED stays for the
    // read that follows.
    visit().forget(MatchController::HAS_UPDATED_MATCH);
    visit().forget(MatchController::NO_LIVE_MATCH);
    // The live match is over: the match it was, by the id kept here (the replay match may be gone).
    MatchController::getInstance()->setCurrentMatchId(matchId_);
    // This read goes straight to showMatch: no moves are replayed for a match found to be over.
    visit().await(MatchController::HAS_UPDATED_MATCH, [this](engine::Ref* object) {
        if (LiveMatchRouting::isFailure(object) || !currentMatch()) {
            handleFailure(object);
            return;
        }
        showMatch(object);
    });
    MatchController::getInstance()->updateCurrentMatchFromServer();
}

void LiveMatchWatchingScreenState::getReplayMoves() {
    ++pendingMoveSteps;
    addListener(REPLAY_MOVES_UPDATED, [this](engine::EventCustom*) { configureReplayMoves(); });
    requestReplayMoves(MOVES_PATH, firstMoveNum, true);
}

void LiveMatchWatchingScreenState::configureReplayMoves() {
    // A failed fetch leaves moves of the window missing: rather than leave the live match for
    // the match list, the live match is read again and followed.
    bool complete = replayMatch != nullptr;
    // Each move from firstMoveNum to lastMoveNum must be there: with 8 to 9 wanted and 9 null,
    // complete ends false.
    if (complete)
        for (Move* move : replayMatch->getMoves(firstMoveNum, lastMoveNum))
            complete = complete && move != nullptr;
    if (!complete) {
        // The base handler is skipped here, so its listener and both counts are cleared by hand.
        removeListener(REPLAY_MOVES_UPDATED);
        pendingMoveSteps = 0;
        pendingFinishSteps = 0;
        handleFailure(nullptr);
        return;
    }
    ReplayScreenState::configureReplayMoves();
}

void LiveMatchWatchingScreenState::showNextMove(engine::Ref* object) {
    // The base may change the state or end the moves, so both are checked after it and not before.
    ReplayScreenState::showNextMove(object);
    // While a shot is replayed; once the moves are over the route chosen after them has decided.
    if (getCurrentState() == this && moveIndex < static_cast<int>(moves.size()))
        setBackEnabled(false);
}

void LiveMatchWatchingScreenState::configureBallPositions(float cueRotation) {
    PlayMovementHandler* streamer = getStreamer();
    // While a streamer exists, its angle from before the hit replaces the given one, so the replay
    // starts where the streamed cue stood.
    ReplayScreenState::configureBallPositions(streamer ? streamer->getCueRotationBeforeHit() : cueRotation);
}

void LiveMatchWatchingScreenState::showMatch(engine::Ref* object) {
    Match* current = currentMatch();
    if (!current)
        return;
    PlayScreen* view = getView();
    if (view)
        view->hideLeftSidePanel();
    if (replayMatch) {
        // Kept because the clone may be released below while the next table still needs the cue.
        opponentCueId_ = replayMatch->getCurrentCueId();
        replayMatch->setGuidelineTypeWithNotification(NO_GUIDELINE);
    }
    if (view)
        view->updateBoostButtons(NO_GUIDELINE, false, false);
    // A match no longer in live play skips both branches and is routed by the base call at the
    // end.
    if (current->isValidAction(MatchAction::LIVE_PLAY_ONGOING)) {
        if (current->isValidAction(MatchAction::PLAY_TURN)) {
            // The balls' rotations on the clone are what the player has been seeing; copying them
            // keeps the balls from turning when the tables change.
            if (replayMatch)
                current->copyBallsRotation(replayMatch);
            LiveMatchPlayScreenState* play = LiveMatchPlayScreenState::getInstance();
            // Registered before the state change, so that the indicator and the replay flag switch
            // when the play state reports itself.
            observeStateChange(play, [] {
                if (auto* table = dynamic_cast<PlayScreen*>(BasicScreen::getCurrentScreen())) {
                    table->updateIndicator(StatsBarPos::PLAYER);
                    table->setIsReplay(false);
                }
            });
            if (view)
                view->storeNotificationLayerPos();
            play->setShouldForceShow(true);
            changeState(play);
            releaseReplayMatch();
        } else {
            // The opponent plays again.
            schedulePollingNewMove();
            visit().observe(PoolLayer::COMPLETED_REPLAY, [this](engine::Ref* o) { handleEngineCompletion(o); });
            if (replayMatch) {
                current->copyBallsRotation(replayMatch);
                replayMatch->setUserPocketedBalls(current->getUserPocketedBalls());
                replayMatch->setOpponentPocketedBalls(current->getOpponentPocketedBalls());
                replayMatch->startTurn();
                if (view)
                    view->displayBalls(replayMatch, PoolLayer::UNINITIALISED_CUE_ROTATION);
            }
            if (PlayMovementHandler* streamer = getStreamer())
                streamer->startObservingOpponent();
            current->startTurn();
            if (view)
                view->startTimer();
            setBackEnabled(true);
        }
    }
    ReplayScreenState::showMatch(object);
}

// --- the opponent's clocks ---

void LiveMatchWatchingScreenState::onTurnTimedOutReceived() {
    stopTable();
    if (replayMatch)
        replayMatch->setGuidelineTypeWithNotification(NO_GUIDELINE);
    if (Match* current = currentMatch())
        current->setGuidelineType(NO_GUIDELINE);
    PlayScreen* view = getView();
    if (view)
        view->updateBoostButtons(NO_GUIDELINE, false, false);
    stopPolling();
    // Two steps lead to preShowMatch, the live read and the messages. The count rises to 2 once
    // the read has been asked for.
    pendingTurnTimeOutSteps = 1;
    visit().observe(MatchController::HAS_UPDATED_MATCH,
                    [this](engine::Ref*) { preShowMatch(MatchController::HAS_UPDATED_MATCH); });
    visit().observe(MatchController::NO_LIVE_MATCH,
                    [this](engine::Ref* object) { handleCurrentLiveMatchCompleted(object); });
    observeFailure();
    MatchController::getInstance()->updateCurrentLiveMatchFromServer();
    pendingTurnTimeOutSteps = 2;
    visit().observe(GamePlayScreen::MESSAGE_ANIMATION_FINISHED,
                    [this](engine::Ref*) { preShowMatch(GamePlayScreen::MESSAGE_ANIMATION_FINISHED); });
    if (view) {
        view->addFoulMessage(LiveMatchPlayScreenState::timeOutFoulText());
        view->addChangeTurnMessage(true);
    }
    animateMessages();
}

void LiveMatchWatchingScreenState::preShowMatch(const char* notification) {
    // Compared by content, as the pointers themselves may differ. An update drops the whole read's
    // observers, the message end only its own.
    if (std::string(notification) == MatchController::HAS_UPDATED_MATCH)
        forgetLiveRead();
    else
        visit().forget(notification);
    // Decrements first: from 2 the first step leaves 1 and returns, the second leaves 0 and shows
    // the match.
    if (--pendingTurnTimeOutSteps > 0)
        return;
    pendingTurnTimeOutSteps = 0;
    showMatch(nullptr);
}

void LiveMatchWatchingScreenState::onMatchTimedOutNotificationReceived(const Json::Value& payload) {
    scheduler()->unschedule(POLL_KEY, this);
    // Without an integer id the news is not acted on, and watching goes on.
    if (!payload["id"].isInt()) {
        stopPolling();
        schedulePollingNewMove();
        return;
    }
    stopPolling();
    pendingMatchTimeOutSteps = 1;
    visit().observe(MatchController::HAS_UPDATED_MATCH,
                    [this](engine::Ref* object) { onMatchTimedOutReceived(object); });
    MatchController::getInstance()->updateCurrentMatchFromServer();
    pendingMatchTimeOutSteps = 2;
    visit().observe(GamePlayScreen::MESSAGE_ANIMATION_FINISHED,
                    [this](engine::Ref* object) { onMatchTimedOutReceived(object); });
    // The opponent's time ran out, so the player is shown the winning message.
    if (PlayScreen* view = getView())
        view->addMatchResultMessage(true);
    animateMessages();
    stopTable();
}

void LiveMatchWatchingScreenState::onMatchTimedOutReceived(engine::Ref* object) {
    // Tested before the count, so a failed read ends the wait at once even if the messages are
    // still running.
    if (LiveMatchRouting::isFailure(object)) {
        handleFailure(object);
        return;
    }
    if (--pendingMatchTimeOutSteps > 0)
        return;
    pendingMatchTimeOutSteps = 0;
    visit().forget(MatchController::HAS_UPDATED_MATCH);
    visit().forget(GamePlayScreen::MESSAGE_ANIMATION_FINISHED);
    Match* current = currentMatch();
    if (!current || !current->isValidAction(MatchAction::ARCHIVE))
        return;
    if (current->isKnockoutTournamentMatch()) {
        KnockoutTournamentScreenState::returnFromMatch(current, false);
        return;
    }
    changeState(MatchOverScreenState::getInstance());
}

// --- keys ---

ScreenState* LiveMatchWatchingScreenState::back() {
    // The clone is passed when there is one, since it is what the table shows.
    ScreenState* prompt = LiveMatchForfeitScreenState::openFromTable(replayMatch ? replayMatch : currentMatch());
    if (!prompt)
        return this;
    // Polling and streaming stop under the prompt; showing this state again starts both. The
    // table's timer is left running.
    stopPolling();
    if (PlayMovementHandler* streamer = getStreamer())
        streamer->stopObservingOpponent();
    return prompt;
}

void LiveMatchWatchingScreenState::didEnterBackground() {
    ReplayOpponentScreenState::didEnterBackground();
    ConfigUpdateScreenState::getInstance()->setShouldForceCheckUpdates(true);
}

}  // namespace pool
