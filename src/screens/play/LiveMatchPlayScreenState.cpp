/*
 * Runs the player's own turn at a live table, from building or reusing the view to choosing the
 * state that follows. Showing the table registers the listeners, both clocks and the aim streamer;
 * a shot or a clock then stops the aiming and starts a server call whose answer is awaited. Turn
 * and match ends are joins: counters hold the flow until the answer and the message animation have
 * both come. The working copy carries the shot and is dropped once the turn is settled, after
 * which the controller's current match decides. Failed calls end in one handler that hands over to
 * the routing.
 */
#include "screens/play/LiveMatchPlayScreenState.h"

#include <string>

#include "core/Localiser.h"
#include "core/Singleton.h"
#include "engine/event/Event.h"
#include "engine/event/NotificationCenter.h"
#include "engine/event/Touch.h"
#include "engine/ui/MenuItem.h"
#include "model/Ball.h"
#include "model/Match.h"
#include "model/MatchController.h"
#include "model/Player.h"
#include "net/ServerRequest.h"
#include "net/WebResponse.h"
#include "screens/competition/KnockoutTournamentScreenState.h"
#include "screens/play/LiveMatchCueManagementScreenState.h"
#include "screens/play/LiveMatchForfeitScreenState.h"
#include "screens/play/LiveMatchWatchingScreenState.h"
#include "screens/play/MatchOverScreenState.h"
#include "screens/play/PlayScreen.h"
#include "screens/play/ReplayOpponentScreenState.h"
#include "screens/start/ConfigUpdateScreenState.h"
#include "model/MatchAction.h"
#include "table/PlayMovementHandler.h"
#include "table/PoolLayer.h"
#include "ui/FailedResponse.h"

namespace pool {

namespace {

Match* currentMatch() {
    return MatchController::getInstance()->getCurrentMatch();
}

}  // namespace

LiveMatchPlayScreenState* LiveMatchPlayScreenState::getInstance() {
    static LiveMatchPlayScreenState* instance = nullptr;
    return refSingleton(instance, [] { return new LiveMatchPlayScreenState(); });
}

// The base class, and with it the visit, exists before the routing that keeps a reference to it;
// true makes the live states it picks build a new table.
LiveMatchPlayScreenState::LiveMatchPlayScreenState() : routing(this, visit(), true) {}

PlayMovementHandler* LiveMatchPlayScreenState::getStreamer() {
    PlayScreen* view = getView();
    return view ? dynamic_cast<PlayMovementHandler*>(view->getChildByTag(PlayScreen::AIM_STREAM_TAG)) : nullptr;
}

// With TIME_OUT_FOUL at 1 the key looked up is foul_description_1.
std::string LiveMatchPlayScreenState::timeOutFoulText() {
    return Localiser::getText(FOUL_TEXT_PREFIX + std::to_string(TIME_OUT_FOUL));
}

// --- showing the table ---

ScreenState* LiveMatchPlayScreenState::show() {
    Match* current = currentMatch();
    if (!current)
        return PlayScreenState::show();  // the match list, with the reason
    matchId = current->getId();
    visit().begin();
    // A reused table is already loaded, so its listeners and turn start at once; a new one leaves
    // both to viewDisplayed.
    if (reusesView()) {
        PlayScreen* shown = getView();
        shown->setEnabled(true);
        shown->setIsReplay(false);
        screenShown();
        current->startTurn();
        workingMatch->startTurn();
    } else {
        PlayScreen* view = createView();
        view->loadedCallback = visit().complete([this] { viewDisplayed(); });
        view->init();
    }
    if (workingMatch)
        workingMatch->setCurrentCueId(Player::getDefaultCueId());
    setShouldForceShow(false);
    pendingCompletions = 0;
    endingMatch = false;
    Player::setIsQueuedForLiveMatch(false);
    return this;
}

void LiveMatchPlayScreenState::viewDisplayed() {
    PlayScreen* view = getView();
    if (!view || !workingMatch)
        return;
    pocketedBallNumbers.clear();
    view->displayBalls(workingMatch, PoolLayer::UNINITIALISED_CUE_ROTATION);
    view->updateBoostButtons(workingMatch->getGuidelineType(), false, false);
    if (workingMatch->isValidAction(MatchAction::PLAY_TURN)) {
        view->updateIndicator(StatsBarPos::PLAYER);
        if (Match* current = currentMatch())
            current->startTurn();
        workingMatch->startTurn();
        view->startTimer();
    }
    const int id = workingMatch->getId();
    // The match is handed over as a function: the working copy while it still has this id,
    // otherwise the current match, since showMatch releases the working copy while the streamer
    // lives on.
    PlayMovementHandler* streamer = PlayMovementHandler::create(view->getPoolLayer(), id, STREAM_INTERVAL, [this, id] {
        return workingMatch && workingMatch->getId() == id ? workingMatch : currentMatch();
    });
    view->addChild(streamer, 0, PlayScreen::AIM_STREAM_TAG);
    // Comes after addChild because screenShown finds the streamer by its tag to start it.
    screenShown();
}

void LiveMatchPlayScreenState::screenShown() {
    addListener(Ball::BALL_POCKETED,
                [this](engine::EventCustom* event) { handleBallPocketed(static_cast<Ball*>(event->getUserData())); });
    addListener(PoolLayer::HAS_HIT, [this](engine::EventCustom*) { handleHit(); });
    addListener(PoolLayer::CUE_RELEASED, [this](engine::EventCustom*) { animatePanelsWhenReleased(); });
    addListener(PoolLayer::TOUCHED, [this](engine::EventCustom* event) {
        handleTouch(static_cast<engine::Touch*>(event->getUserData()));
    });
    addListener(PlayMovementHandler::POSTED_TO_SERVER, [this](engine::EventCustom* event) {
        onPlayMovementResponse(static_cast<WebResponse*>(event->getUserData()));
    });
    visit().observe(PoolLayer::COMPLETED_TURN, [this](engine::Ref* object) { handleEndTurn(object); });
    visit().observe(PoolLayer::CUE_MOVING, [this](engine::Ref* object) { animatePanelsWhenMoving(object); });
    observeClocks();
    if (PlayMovementHandler* streamer = getStreamer())
        streamer->startObservingPlayer();
    postStateChangedNotification();
}

// Kept apart from the other observers because a shot drops both clocks and showMatch puts them
// back when the player shoots again.
void LiveMatchPlayScreenState::observeClocks() {
    visit().observe(PlayScreen::MATCH_ENDED, [this](engine::Ref* object) { handleMatchTimedOut(object); });
    visit().observe(PlayScreen::TURN_ENDED, [this](engine::Ref* object) { handleTurnTimedOut(object); });
}

void LiveMatchPlayScreenState::stopAiming() {
    if (PlayMovementHandler* streamer = getStreamer())
        streamer->stopObservingPlayer();
    if (PlayScreen* view = getView())
        view->stopTimer();
}

// --- the shot ---

void LiveMatchPlayScreenState::handleHit() {
    // The clocks are dropped first, so a time-out during the shot cannot forfeit a turn that has
    // already been played.
    visit().forget(PlayScreen::MATCH_ENDED);
    visit().forget(PlayScreen::TURN_ENDED);
    stopAiming();
    PlayScreen* view = getView();
    // The waits are in place before the call, so an answer cannot come unheard.
    awaitShotAnswer(MatchController::HAS_UPDATED_MATCH);
    observeFailure();
    MatchController::getInstance()->playLiveMatch(workingMatch);
    // Reset only after the call has been given the match, which until then holds the guideline of
    // this shot.
    if (workingMatch)
        workingMatch->setGuidelineTypeWithNotification(PlayMovementHandler::NO_GUIDELINE);
    if (view) {
        view->updateBoostButtons(PlayMovementHandler::NO_GUIDELINE, false, false);
        view->setEnabled(false);
    }
}

// Two signals count as failure here: an update that carries an error, and the news that there is
// no live match, whatever object comes with it.
void LiveMatchPlayScreenState::observeFailure() {
    LiveMatchRouting::observeFailedUpdate(visit(), [this](engine::Ref* object) { handleFailure(object); });
    visit().observe(MatchController::NO_LIVE_MATCH, [this](engine::Ref* object) { handleFailure(object); });
}

void LiveMatchPlayScreenState::forgetShotAnswer() {
    visit().forget(MatchController::HAS_UPDATED_MATCH);
    visit().forget(MatchController::HAS_UPDATED);
    visit().forget(MatchController::NO_LIVE_MATCH);
}

void LiveMatchPlayScreenState::observeMatchEnd() {
    // The end of the match waits for the read of the match and for its messages, both counted.
    visit().observe(MatchController::HAS_UPDATED_MATCH,
                    [this](engine::Ref* object) { onMatchTimedOutResponse(object); });
    visit().observe(GamePlayScreen::MESSAGE_ANIMATION_FINISHED,
                    [this](engine::Ref* object) { onMatchTimedOutResponse(object); });
}

// The object may be something other than a web response, or null, and then response is null. The
// routing waits through the same visit, so clearing the visit has to come before its refresh or
// the new waits would be lost.
void LiveMatchPlayScreenState::handleFailure(engine::Ref* object) {
    auto* response = dynamic_cast<WebResponse*>(object);
    // Every wait of the table ends here, whatever it was waiting for.
    visit().begin();
    removeAllListeners();
    stopAiming();
    pendingCompletions = 0;
    pendingMessages = 0;
    pendingEndCompletions = 0;
    isUpdatingMatch = false;
    endingMatch = false;
    if (PlayScreen* view = getView()) {
        view->hideAllDialogs(0);
        view->setEnabled(false);
    }
    // The routing shows the answer's error once its read is under way, and tries again until the
    // live match (or, once over, the match) is read.
    routing.refresh(matchId);
    FailedResponse::show(BasicScreen::getCurrentScreen(), response);
}

// --- the clocks ---

void LiveMatchPlayScreenState::handleTurnTimedOut(engine::Ref*) {
    stopAiming();
    PlayScreen* view = getView();
    // No shot may start once the turn is lost, so the table is closed before the server is told.
    if (view && view->getPoolLayer())
        view->getPoolLayer()->setEnabled(false);
    visit().forget(PlayScreen::TURN_ENDED);
    pendingCompletions = 1;
    if (workingMatch)
        workingMatch->setGuidelineTypeWithNotification(PlayMovementHandler::NO_GUIDELINE);
    if (Match* current = currentMatch())
        current->setGuidelineType(PlayMovementHandler::NO_GUIDELINE);
    if (view) {
        view->updateBoostButtons(PlayMovementHandler::NO_GUIDELINE, false, false);
        view->addFoulMessage(timeOutFoulText());
        view->addChangeTurnMessage(false);
    }
    visit().observe(GamePlayScreen::MESSAGE_ANIMATION_FINISHED,
                    [this](engine::Ref* object) { onTurnTimedOutMessageFinished(object); });
    if (view)
        view->animateMessageLayer(1.0f);
    // Two parts end the turn, the message animation and the server's answer. Each drops its own
    // observer and then calls endTurnCompletion once.
    pendingCompletions = 2;
    visit().observe(MatchController::HAS_UPDATED_MATCH,
                    [this](engine::Ref* object) { onTurnTimedOutResponse(object); });
    observeFailure();
    MatchController::getInstance()->autoForfeitTurn();
}

void LiveMatchPlayScreenState::onTurnTimedOutMessageFinished(engine::Ref*) {
    visit().forget(GamePlayScreen::MESSAGE_ANIMATION_FINISHED);
    endTurnCompletion(nullptr);
}

// The answer stops the waits for it before counting, so a second notification of the same update
// cannot count again.
void LiveMatchPlayScreenState::onTurnTimedOutResponse(engine::Ref*) {
    forgetShotAnswer();
    endTurnCompletion(nullptr);
}

void LiveMatchPlayScreenState::handleMatchTimedOut(engine::Ref*) {
    // Both the match clock and an aim answer can report the end; the flag lets the first one run
    // and ignores the other, which would otherwise reset the count in mid-wait.
    if (endingMatch)
        return;
    stopAiming();
    endingMatch = true;
    visit().forget(PlayScreen::MATCH_ENDED);
    pendingEndCompletions = 1;
    observeMatchEnd();
    observeFailure();
    MatchController::getInstance()->autoForfeitMatch();
    pendingEndCompletions = 2;
    if (PlayScreen* view = getView()) {
        view->addMatchResultMessage(false);
        view->addFoulMessage(timeOutFoulText());
        view->animateMessageLayer(1.0f);
    }
}

// An answer to an aim post ends the match only when it is a JSON object with a non-null id. Errors
// and other answers are dropped here, as is an answer that comes while the match is already
// ending.
void LiveMatchPlayScreenState::onPlayMovementResponse(WebResponse* response) {
    if (!response || !response->getError().empty() || endingMatch)
        return;
    const Json::Value* data = response->getType() == WebResponseType::JSON
                                  ? static_cast<const Json::Value*>(response->getData())
                                  : nullptr;
    if (!data || !data->isObject() || !data->isMember("id") || (*data)["id"].isNull())
        return;
    stopAiming();
    endingMatch = true;
    pendingEndCompletions = 1;
    observeMatchEnd();
    MatchController::getInstance()->updateCurrentMatchFromServer();
    pendingEndCompletions = 2;
    PlayScreen* view = getView();
    if (!view)
        return;
    const Json::Value& winner = (*data)["id"];
    // The id names the winner. For user 42, an id of 42 means the opponent forfeited; 43, or the
    // text "42", which is not integral, is shown as a loss on time.
    if (winner.isIntegral() && winner.asInt64() == ServerRequest::getCurrentUser()) {
        view->addMatchResultMessage(true);
        view->addMessage(Localiser::getText(OPPONENT_FORFEITED));
    } else {
        view->addMatchResultMessage(false);
        view->addFoulMessage(timeOutFoulText());
    }
    view->animateMessageLayer(1.0f);
}

void LiveMatchPlayScreenState::onMatchTimedOutResponse(engine::Ref* object) {
    // A failed refresh answers with the web response and leaves no match: the error is shown and
    // the live match read again rather than a table left waiting.
    if (LiveMatchRouting::isFailure(object)) {
        handleFailure(object);
        return;
    }
    // Compares before it decrements: at 2 the first arrival leaves 1 and returns, at 1 the second
    // goes on, in either order.
    if (pendingEndCompletions-- > 1)
        return;
    pendingEndCompletions = 0;
    endingMatch = false;
    visit().forget(GamePlayScreen::MESSAGE_ANIMATION_FINISHED);
    forgetShotAnswer();
    Match* match = currentMatch();
    if (!match)
        return;
    if (match->isKnockoutTournamentMatch()) {
        knockoutHandOver(false);
        return;
    }
    MatchOverScreenState* over = MatchOverScreenState::getInstance();
    over->setShouldForceShow(true);
    changeState(over);
}

void LiveMatchPlayScreenState::knockoutHandOver(bool store) {
    // With a tip up the ladder waits as the stored controller, the round already counted.
    KnockoutTournamentScreenState::returnFromMatch(currentMatch(), false, store);
}

// --- routing after the turn ---

void LiveMatchPlayScreenState::showMatch(engine::Ref*) {
    // Called once for each message part still awaited: a count of 2 waits for one more call, 1 or
    // 0 goes on.
    if (pendingMessages-- > 1)
        return;
    pendingMessages = 0;
    visit().forget(GamePlayScreen::MESSAGE_ANIMATION_FINISHED);
    visit().forget(MatchController::HAS_UPDATED);
    visit().forget(MatchController::NO_LIVE_MATCH);
    if (workingMatch)
        workingMatch->release();
    // Null makes the streamer's function and back() fall back to the current match.
    workingMatch = nullptr;

    Match* match = currentMatch();
    PlayScreen* view = getView();
    if (!match || !view) {
        routing.refresh(matchId);
        return;
    }
    // The player shoots again on the same view. The shot dropped the clocks and stopped the
    // streamer and the timer, so all of them are started again.
    if (match->isValidAction(MatchAction::PLAY_TURN)) {
        match->startTurn();
        startNextShot(view);
        observeClocks();
        if (PlayMovementHandler* streamer = getStreamer())
            streamer->startObservingPlayer();
        view->startTimer();
        return;
    }
    ScreenState* next = nullptr;
    bool ladder = false;
    // The order matters: a replay of the opponent comes before a finished match is shown, and the
    // ladder is chosen ahead of the result screen.
    if (match->shouldShowOpponentReplay()) {
        view->storeNotificationLayerPos();
        next = ReplayOpponentScreenState::getInstance();
    } else if (!match->isValidAction(MatchAction::ARCHIVE)) {
        LiveMatchWatchingScreenState* watching = LiveMatchWatchingScreenState::getInstance();
        // The watcher holds back the opponent's timer by these 1.5 seconds and, being forced,
        // builds a new table.
        watching->setTimerDelayAmount(1.5f);
        watching->setShouldForceShow(true);
        next = watching;
    } else if (match->isKnockoutTournamentMatch()) {
        ladder = true;
    } else {
        next = MatchOverScreenState::getInstance();
    }
    const bool tutorial = view->showTutorial(false);
    if (ladder) {
        knockoutHandOver(tutorial);
        return;
    }
    // While a tutorial tip is up the next state is only stored; changing at once would take the
    // table away under the tip.
    if (tutorial)
        storeState(next);
    else
        changeState(next);
}

// --- keys and buttons ---

ScreenState* LiveMatchPlayScreenState::execute(engine::MenuItem* item) {
    if (!item)
        return this;
    const std::string name = item->getName();
    if (name == GamePlayScreen::BACK_BUTTON)
        return back();
    if (name == PlayScreen::CUE_SHOP_BUTTON) {
        storeCurrentState();
        return LiveMatchCueManagementScreenState::getInstance();
    }
    return PlayScreenState::execute(item);
}

ScreenState* LiveMatchPlayScreenState::back() {
    // A null prompt means the back button or the view is disabled, and the key does nothing. The
    // working copy is preferred because it holds the turn being played.
    ScreenState* prompt = LiveMatchForfeitScreenState::openFromTable(workingMatch ? workingMatch : currentMatch());
    if (!prompt)
        return this;
    // The turn timer and the match clock keep running under the prompt.
    if (PlayMovementHandler* streamer = getStreamer())
        streamer->stopObservingPlayer();
    return prompt;
}

void LiveMatchPlayScreenState::didEnterBackground() {
    PlayScreenState::didEnterBackground();
    ConfigUpdateScreenState::getInstance()->setShouldForceCheckUpdates(true);
}

}  // namespace pool
