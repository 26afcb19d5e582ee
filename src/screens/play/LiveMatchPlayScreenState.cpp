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

engine::NotificationCenter* center() {
    return engine::NotificationCenter::getInstance();
}

Match* currentMatch() {
    return MatchController::getInstance()->getCurrentMatch();
}

}  // namespace

LiveMatchPlayScreenState* LiveMatchPlayScreenState::getInstance() {
    static LiveMatchPlayScreenState* instance = nullptr;
    return refSingleton(instance, [] { return new LiveMatchPlayScreenState(); });
}

LiveMatchPlayScreenState::LiveMatchPlayScreenState() : routing(this, true) {}

PlayMovementHandler* LiveMatchPlayScreenState::getStreamer() {
    PlayScreen* view = getView();
    return view ? dynamic_cast<PlayMovementHandler*>(view->getChildByTag(PlayScreen::AIM_STREAM_TAG)) : nullptr;
}

std::string LiveMatchPlayScreenState::timeOutFoulText() {
    return Localiser::getText(FOUL_TEXT_PREFIX + std::to_string(TIME_OUT_FOUL));
}

// --- showing the table ---

ScreenState* LiveMatchPlayScreenState::show() {
    Match* current = currentMatch();
    if (!current)
        return PlayScreenState::show();  // the match list, with the reason
    matchId = current->getId();
    PlayScreen* shown = getView();
    const bool reuse = getCurrentScreenName() == GamePlayScreen::SCREEN_NAME && !shouldForceShow() && workingMatch &&
                       shown;
    if (reuse) {
        shown->setEnabled(true);
        shown->setIsReplay(false);
        screenShown();
        current->startTurn();
        workingMatch->startTurn();
    } else {
        createView([this] { viewDisplayed(); })->init();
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
    if (!view || !workingMatch || getCurrentState() != this)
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
    PlayMovementHandler* streamer = PlayMovementHandler::create(view->getPoolLayer(), id, STREAM_INTERVAL, [this, id] {
        return workingMatch && workingMatch->getId() == id ? workingMatch : currentMatch();
    });
    view->addChild(streamer, 0, PlayScreen::AIM_STREAM_TAG);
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
    center()->addObserver(this, [this](engine::Ref* object) { handleEndTurn(object); }, PoolLayer::COMPLETED_TURN);
    center()->addObserver(this, [this](engine::Ref* object) { animatePanelsWhenMoving(object); },
                          PoolLayer::CUE_MOVING);
    observeClocks();
    if (PlayMovementHandler* streamer = getStreamer())
        streamer->startObservingPlayer();
    postStateChangedNotification();
}

void LiveMatchPlayScreenState::observeClocks() {
    center()->addObserver(this, [this](engine::Ref* object) { handleMatchTimedOut(object); }, PlayScreen::MATCH_ENDED);
    center()->addObserver(this, [this](engine::Ref* object) { handleTurnTimedOut(object); }, PlayScreen::TURN_ENDED);
}

void LiveMatchPlayScreenState::stopAiming() {
    if (PlayMovementHandler* streamer = getStreamer())
        streamer->stopObservingPlayer();
    if (PlayScreen* view = getView())
        view->stopTimer();
}

// --- the shot ---

void LiveMatchPlayScreenState::handleHit() {
    center()->removeObserver(this, PlayScreen::MATCH_ENDED);
    center()->removeObserver(this, PlayScreen::TURN_ENDED);
    stopAiming();
    PlayScreen* view = getView();
    awaitShotAnswer(MatchController::HAS_UPDATED_MATCH);
    observeFailure();
    MatchController::getInstance()->playLiveMatch(workingMatch);
    if (workingMatch)
        workingMatch->setGuidelineTypeWithNotification(PlayMovementHandler::NO_GUIDELINE);
    if (view) {
        view->updateBoostButtons(PlayMovementHandler::NO_GUIDELINE, false, false);
        view->setEnabled(false);
    }
}

void LiveMatchPlayScreenState::observeFailure() {
    LiveMatchRouting::observeFailedUpdate(this, [this](engine::Ref* object) { handleFailure(object); });
    center()->addObserver(this, [this](engine::Ref* object) { handleFailure(object); },
                          MatchController::NO_LIVE_MATCH);
}

void LiveMatchPlayScreenState::handleFailure(engine::Ref* object) {
    auto* response = dynamic_cast<WebResponse*>(object);
    center()->removeAllObservers(this);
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
    if (view && view->getPoolLayer())
        view->getPoolLayer()->setEnabled(false);
    center()->removeObserver(this, PlayScreen::TURN_ENDED);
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
    center()->addObserver(this, [this](engine::Ref* object) { onTurnTimedOutMessageFinished(object); },
                          GamePlayScreen::MESSAGE_ANIMATION_FINISHED);
    if (view)
        view->animateMessageLayer(1.0f);
    pendingCompletions = 2;
    center()->addObserver(this, [this](engine::Ref* object) { onTurnTimedOutResponse(object); },
                          MatchController::HAS_UPDATED_MATCH);
    observeFailure();
    MatchController::getInstance()->autoForfeitTurn();
}

void LiveMatchPlayScreenState::onTurnTimedOutMessageFinished(engine::Ref*) {
    center()->removeObserver(this, GamePlayScreen::MESSAGE_ANIMATION_FINISHED);
    endTurnCompletion(nullptr);
}

void LiveMatchPlayScreenState::onTurnTimedOutResponse(engine::Ref*) {
    center()->removeObserver(this, MatchController::HAS_UPDATED_MATCH);
    center()->removeObserver(this, MatchController::HAS_UPDATED);
    center()->removeObserver(this, MatchController::NO_LIVE_MATCH);
    endTurnCompletion(nullptr);
}

void LiveMatchPlayScreenState::handleMatchTimedOut(engine::Ref*) {
    if (endingMatch)
        return;
    stopAiming();
    endingMatch = true;
    center()->removeObserver(this, PlayScreen::MATCH_ENDED);
    pendingEndCompletions = 1;
    center()->addObserver(this, [this](engine::Ref* object) { onMatchTimedOutResponse(object); },
                          MatchController::HAS_UPDATED_MATCH);
    observeFailure();
    MatchController::getInstance()->autoForfeitMatch();
    center()->addObserver(this, [this](engine::Ref* object) { onMatchTimedOutResponse(object); },
                          GamePlayScreen::MESSAGE_ANIMATION_FINISHED);
    pendingEndCompletions = 2;
    if (PlayScreen* view = getView()) {
        view->addMatchResultMessage(false);
        view->addFoulMessage(timeOutFoulText());
        view->animateMessageLayer(1.0f);
    }
}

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
    center()->addObserver(this, [this](engine::Ref* object) { onMatchTimedOutResponse(object); },
                          MatchController::HAS_UPDATED_MATCH);
    MatchController::getInstance()->updateCurrentMatchFromServer();
    center()->addObserver(this, [this](engine::Ref* object) { onMatchTimedOutResponse(object); },
                          GamePlayScreen::MESSAGE_ANIMATION_FINISHED);
    pendingEndCompletions = 2;
    PlayScreen* view = getView();
    if (!view)
        return;
    const Json::Value& winner = (*data)["id"];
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
    if (pendingEndCompletions-- > 1)
        return;
    pendingEndCompletions = 0;
    endingMatch = false;
    center()->removeObserver(this, MatchController::HAS_UPDATED_MATCH);
    center()->removeObserver(this, GamePlayScreen::MESSAGE_ANIMATION_FINISHED);
    center()->removeObserver(this, MatchController::HAS_UPDATED);
    center()->removeObserver(this, MatchController::NO_LIVE_MATCH);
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
    if (pendingMessages-- > 1)
        return;
    pendingMessages = 0;
    center()->removeObserver(this, GamePlayScreen::MESSAGE_ANIMATION_FINISHED);
    center()->removeObserver(this, MatchController::HAS_UPDATED);
    center()->removeObserver(this, MatchController::NO_LIVE_MATCH);
    if (workingMatch)
        workingMatch->release();
    workingMatch = nullptr;

    Match* match = currentMatch();
    PlayScreen* view = getView();
    if (!match || !view) {
        routing.refresh(matchId);
        return;
    }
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
    if (match->shouldShowOpponentReplay()) {
        view->storeNotificationLayerPos();
        next = ReplayOpponentScreenState::getInstance();
    } else if (!match->isValidAction(MatchAction::ARCHIVE)) {
        LiveMatchWatchingScreenState* watching = LiveMatchWatchingScreenState::getInstance();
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
