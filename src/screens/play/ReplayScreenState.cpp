/*
 * Plays a window of recorded moves on a copy of the current match. show() loads the view,
 * startReplay() sees that the moves are there, showNextMove() puts one on the table, and the
 * table's completion leads through the messages to the next, until showMatch() picks the following
 * screen. The index into `moves` decides what is shown, and the buttons work by changing it and
 * calling showNextMove() again. Two counters hold steps back: pendingMoveSteps delays the next
 * move and pendingFinishSteps the end.
 */
#include "screens/play/ReplayScreenState.h"

#include <algorithm>
#include <cstdint>
#include <mutex>

#include "core/Localiser.h"
#include "core/NotificationQueue.h"
#include "engine/base/Log.h"
#include "engine/event/Event.h"
#include "engine/ui/MenuItem.h"
#include "model/Ball.h"
#include "model/BallMove.h"
#include "model/Match.h"
#include "model/MatchController.h"
#include "model/MatchJson.h"
#include "model/Player.h"
#include "model/ReplayMoves.h"
#include "net/RefString.h"
#include "net/ServerRequest.h"
#include "net/WebResponse.h"
#include "screens/competition/KnockoutTournamentScreenState.h"
#include "screens/menu/LeagueMatchesScreenState.h"
#include "screens/play/FlippingCoinScreen.h"
#include "screens/play/GamePlayScreen.h"
#include "screens/play/MatchListFallback.h"
#include "screens/play/MatchOverScreenState.h"
#include "screens/play/MatchStatsScreenState.h"
#include "screens/play/PlayScreenState.h"
#include "screens/play/ReplayScreen.h"
#include "model/EightBallGameRule.h"
#include "model/MatchAction.h"
#include "model/Move.h"
#include "table/PoolLayer.h"
#include "table/ReplayPanel.h"
#include "ui/FailedResponse.h"

namespace pool {

namespace {

Match* currentMatch() {
    return MatchController::getInstance()->getCurrentMatch();
}

int me() {
    return ServerRequest::getCurrentUser();
}

// The switch is carried in the pointer value, so nothing has to be allocated or freed. flagOf()
// reads it back and takes a missing event for off.
void* flag(bool on) {
    return reinterpret_cast<void*>(static_cast<intptr_t>(on ? 1 : 0));
}

bool flagOf(engine::EventCustom* event) {
    return event && reinterpret_cast<intptr_t>(event->getUserData()) != 0;
}

// Removes the first occurrence of each number from the list.
void removeOnce(std::vector<int>& list, const std::vector<int>& numbers) {
    // A number listed twice loses one entry for each time it is given: 3, 5, 3 without one 3
    // leaves 5, 3. Numbers that are not in the list are passed over.
    for (int n : numbers) {
        auto at = std::find(list.begin(), list.end(), n);
        if (at != list.end())
            list.erase(at);
    }
}

}  // namespace

ReplayScreenState::ReplayScreenState() = default;

ReplayScreenState::~ReplayScreenState() {
    releaseReplayMatch();
}

GamePlayScreen* ReplayScreenState::getTableScreen() {
    return dynamic_cast<GamePlayScreen*>(BasicScreen::getCurrentScreen());
}

void ReplayScreenState::releaseReplayMatch() {
    if (replayMatch)
        replayMatch->release();
    // currentMove goes with the copy whose moves it was taken from, so the steps that test it for
    // null also notice that the replay has been dropped.
    replayMatch = nullptr;
    currentMove = nullptr;
}

void ReplayScreenState::observe(const std::string& name, void (ReplayScreenState::*handler)(engine::Ref*)) {
    visit().observe(name, [this, handler](engine::Ref* object) { (this->*handler)(object); });
}

// The way out when the replay cannot go on. It drops the copy and the moves, stops the table with
// its messages, and falls back to the match list with a text.
void ReplayScreenState::abandon() {
    releaseReplayMatch();
    moves.clear();
    if (GamePlayScreen* table = getTableScreen())
        ReplayScreen::stopReplay(table, true);
    match_list_fallback::change(this, REPLAY_UNAVAILABLE);
}

// --- showing ---

ScreenState* ReplayScreenState::show() {
    if (!currentMatch())
        return match_list_fallback::show(this, REPLAY_UNAVAILABLE);
    visit().begin();
    if (getCurrentScreenName() == SCREEN_NAME && !shouldForceShow())
        return this;
    if (BasicScreen* current = BasicScreen::getCurrentScreen())
        current->setEnabled(false);
    // The controllers are singletons and outlive a showing, so the index, both counters and the
    // coin flag have to start afresh.
    moveIndex = 0;
    pendingMoveSteps = 0;
    pendingFinishSteps = 0;
    flipShown = false;
    moves.clear();
    ReplayScreen* view = ReplayScreen::create();
    // A view whose sheets come in after the player has moved on starts nothing.
    view->loadedCallback = visit().complete([this] { startReplay(); });
    // The one step stands for the end of the moves themselves. It is set before init(), because
    // the loaded callback runs startReplay(), which may add a second step.
    pendingFinishSteps = 1;
    view->init();
    return this;
}

void ReplayScreenState::startReplay() {
    ReplayScreen* view = getView();
    Match* match = currentMatch();
    if (!view || !match) {
        abandon();
        return;
    }
    view->animateReplayPanel(false);
    addListener(ReplayPanel::SET_BACKWARD_BUTTON_ENABLE, [](engine::EventCustom* event) {
        if (ReplayScreen* screen = getView())
            screen->setBackwardButtonEnable(flagOf(event));
    });
    addListener(ReplayPanel::TOGGLE_SKIP_BUTTON, [](engine::EventCustom* event) {
        if (ReplayScreen* screen = getView())
            screen->toggleSkipButton(flagOf(event));
    });
    addListener(Ball::BALL_POCKETED,
                [this](engine::EventCustom* event) { handleBallPocketed(static_cast<Ball*>(event->getUserData())); });
    observe(PoolLayer::COMPLETED_REPLAY, &ReplayScreenState::handleEngineCompletion);
    // The refresh is counted before the window is built: a window that ends at once must still
    // wait for it.
    if (match->shouldUpdateFromServer()) {
        observe(MatchController::HAS_UPDATED_MATCH, &ReplayScreenState::handleReplayFinished);
        // The count is now 2. The refresh and the last move each call handleReplayFinished(), in
        // whichever order they come, and the second call ends the replay.
        ++pendingFinishSteps;
        MatchController::getInstance()->updateCurrentMatchFromServer();
    }
    const BasicPlayer* opponent = BasicPlayer::getPlayer(match->getOpponentId());
    if (opponent && opponent->isComputer())
        observe(MatchController::HAS_UNUPDATED_MATCH, &ReplayScreenState::handleMatchNotification);
    postStateChangedNotification();

    // This call also sets the window in the controllers that go through updateWindow(), so it must
    // run before both branches: configureReplayMoves() reads the bounds it leaves.
    if (shouldUpdateMoves()) {
        addListener(REPLAY_MOVES_UPDATED, [this](engine::EventCustom*) { configureReplayMoves(); });
        moves.clear();
        getReplayMoves();
    } else {
        releaseReplayMatch();
        // The moves are already stored, so a copy of the match is enough. Playing on the copy
        // keeps the replay's ball positions, groups and pocketed lists out of the real match.
        replayMatch = match->clone();
        configureReplayMoves();
    }
}

// --- the moves ---

void ReplayScreenState::requestReplayMoves(const std::string& path, int moveNum, bool withMoveNum) {
    Json::Value params(Json::objectValue);
    params["id"] = MatchController::getInstance()->getCurrentMatchId();
    if (withMoveNum)
        params["move_num"] = moveNum;
    ServerRequest::requestServer(path, params, ServerRequest::Method::GET,
                                 [this](WebResponse* response) { handleReplayMovesResponse(response); });
}

bool ReplayScreenState::updateWindow(std::pair<int, int> (*bounds)(const Match& match)) {
    Match* match = currentMatch();
    // Without a match the answer is to fetch, and the window keeps its former bounds.
    if (!match)
        return true;
    const auto [first, last] = bounds(*match);
    setWindow(first, last);
    return match->shouldUpdateMoves(firstMoveNum, lastMoveNum);
}

void ReplayScreenState::fetchReplayMoves(const std::string& path, int moveNum, bool withMoveNum, float dialogDelay) {
    // Taken off again by the showNextMove() call that follows the answer: the count goes from 1 to
    // 0 and the move is shown.
    ++pendingMoveSteps;
    if (BasicScreen* view = BasicScreen::getCurrentScreen())
        view->showDialog(Localiser::getText("msg_loading"), BasicScreen::WAIT_DIALOG, 0, dialogDelay);
    requestReplayMoves(path, moveNum, withMoveNum);
}

void ReplayScreenState::handleReplayMovesResponse(WebResponse* response) {
    Match* match = currentMatch();
    if (!response->getError().empty()) {
        // Told whatever its status, since the replay goes on without the moves it asked for.
        FailedResponse::show(BasicScreen::getCurrentScreen(), response, {.shown = FailedResponse::Shown::EVERY});
    } else if (match) {
        // Stands in for an answer that is not JSON or has no data, so that readReply() gets a null
        // value instead of a null pointer. It is static because `data` refers to it.
        static const Json::Value NOTHING;
        const Json::Value& data = response->getType() == WebResponseType::JSON && response->getData()
                                      ? *static_cast<const Json::Value*>(response->getData())
                                      : NOTHING;
        replay_moves::Reply reply;
        replay_moves::readReply(data, match->getId(), &reply);
        if (reply.refused > 0)
            engine::log("Replay answer: %d moves refused", reply.refused);
        // Held over the pocketed lists, the new copy and the moves, so that code taking the same
        // lock does not find the match half updated.
        std::lock_guard<std::recursive_mutex> lock(MatchController::getInstance()->getModelLock());
        if (reply.hasUserBefore)
            match->setUserPocketedBallsBeforeReplay(reply.userBefore);
        if (reply.hasOpponentBefore)
            match->setOpponentPocketedBallsBeforeReplay(reply.opponentBefore);
        releaseReplayMatch();
        replayMatch = match->clone();
        // The move goes to the copy for this replay and to the match itself, where a later replay
        // can find it without another request.
        for (Move* move : reply.moves) {
            replayMatch->updateMove(move);
            match->updateMove(move);
        }
    }
    // Raised after a failure as well, or the replay would wait on behind its dialog.
    // configureReplayMoves() then finds out whether there is enough to play.
    NotificationQueue::pushEvent(REPLAY_MOVES_UPDATED, nullptr, true);
}

void ReplayScreenState::configureReplayMoves() {
    removeListener(REPLAY_MOVES_UPDATED);
    moves.clear();
    // A first fetch that failed leaves no replay match; a failed fetch leaves gaps in the window.
    // Neither can be played back.
    if (!replayMatch) {
        abandon();
        return;
    }
    // A move that is not stored comes back as a null entry, which the check below looks for. Later
    // steps use the entries without testing them.
    moves = replayMatch->getMoves(firstMoveNum, lastMoveNum);
    if (std::find(moves.begin(), moves.end(), nullptr) != moves.end()) {
        abandon();
        return;
    }
    if (BasicScreen* view = BasicScreen::getCurrentScreen())
        view->hideDialog(0);
    showNextMove(nullptr);
}

void ReplayScreenState::getMoreReplayMoves() {
    const int oldFirst = firstMoveNum;
    // Nothing lies before move 1 (the previous-turn button is disabled there).
    if (oldFirst <= 1) {
        abandon();
        return;
    }
    // The window grows backwards and the index lands on the move just before the old first one.
    // Were the step 5, a window starting at move 8 would start at move 3 with index 4, which is
    // move 7. One starting at move 4 would start at move 1 with index 2, which is move 3.
    if (oldFirst - STEP_BACK_MOVES < 1) {
        firstMoveNum = 1;
        moveIndex = oldFirst - 2;
    } else {
        firstMoveNum = oldFirst - STEP_BACK_MOVES;
        moveIndex = STEP_BACK_MOVES - 1;
    }
    Match* match = currentMatch();
    // When the earlier moves are stored already, the widened window is laid out at once from the
    // present copy.
    if (match && !match->shouldUpdateMoves(firstMoveNum, lastMoveNum)) {
        configureReplayMoves();
        return;
    }
    if (BasicScreen* view = BasicScreen::getCurrentScreen())
        view->showDialog(Localiser::getText("msg_loading"), BasicScreen::WAIT_DIALOG, 0, 0);
    addListener(REPLAY_MOVES_UPDATED, [this](engine::EventCustom*) { configureReplayMoves(); });
    // No step is counted for this request. The showNextMove() after it takes the counter below
    // zero, and the reset there brings it back to 0.
    requestReplayMoves(REPLAY_MOVES_PATH, oldFirst, true);
}

// --- one move ---

void ReplayScreenState::showNextMove(engine::Ref*) {
    // Kept at 0 or above, so that steps that skip a wait leave no debt behind.
    if (--pendingMoveSteps > 0)
        return;
    pendingMoveSteps = 0;
    // The wait for the messages that may have led here is over. The next shot with messages sets
    // it up again.
    visit().forget(GamePlayScreen::MESSAGE_ANIMATION_FINISHED);
    GamePlayScreen* view = getTableScreen();
    if (view) {
        view->setEnabled(true);
        view->setDimmed(false);
    }
    const int count = static_cast<int>(moves.size());
    // An index past the last move means the end of the replay. forward() gets there from the last
    // move, and exit() sets it directly.
    if (moves.empty() || moveIndex >= count) {
        visit().forget(PoolLayer::COMPLETED_REPLAY);
        removeListener(Ball::BALL_POCKETED);
        handleReplayFinished(nullptr);
        return;
    }
    // With the upper bound checked above, this keeps the index within `moves` for
    // configureBallPositions(), which does not test it.
    moveIndex = std::max(moveIndex, 0);
    // Must come before the rest, because it sets currentMove, which the coin check and the display
    // below read.
    configureBallPositions(PoolLayer::UNINITIALISED_CUE_ROTATION);
    Match* match = currentMatch();
    const bool others = currentMove->getUserId() != me();
    // The coin is tossed once per replay: its end shows this same move again.
    if (currentMove->getMoveNum() == 1 && match && !match->hasShownFlipping() && others && !flipShown) {
        flip();
        return;
    }
    if (view) {
        view->updateIndicator(others ? StatsBarPos::OPPONENT : StatsBarPos::PLAYER);
        // A move with this foul type is not played on the table. The table's completion is
        // announced in its place, so that handleEngineCompletion() still brings the messages and
        // the next move.
        if (currentMove->getFoulType() == 1)
            NotificationQueue::pushNotification(PoolLayer::COMPLETED_REPLAY, nullptr, true);
        else
            view->displayReplay(replayMatch);
        view->hideDialog(0);
    }
    // Stepping back is disabled just at the match's first move. At index 0 of a window that starts
    // later it stays enabled, since backward() can fetch the moves before it.
    NotificationQueue::pushEvent(ReplayPanel::SET_BACKWARD_BUTTON_ENABLE, flag(firstMoveNum != 1 || moveIndex != 0),
                                 false);
    NotificationQueue::pushEvent(ReplayPanel::TOGGLE_SKIP_BUTTON, flag(moveIndex >= count - 1), false);
}

void ReplayScreenState::flip() {
    // Set before the toss, so that the showNextMove() call at its end goes past the coin check and
    // plays the move.
    flipShown = true;
    ++pendingMoveSteps;
    addListener(FlippingCoinScreen::COIN_ANIMATION_DONE, [this](engine::EventCustom*) {
        removeListener(FlippingCoinScreen::COIN_ANIMATION_DONE);
        showNextMove(nullptr);
    });
    if (ReplayScreen* view = getView()) {
        view->setDimmed(true);
        view->setEnabled(false);
        view->showCoinAnimation(currentMove->getUserId() == me());
    }
}

void ReplayScreenState::configureBallPositions(float cueRotation) {
    userPocketCount = 0;
    opponentPocketCount = 0;
    currentMove = moves[static_cast<size_t>(moveIndex)];
    // Has to precede the pocketed lists, because configureFinalPocketedBalls() compares the replay
    // match's current user with the signed-in one.
    replayMatch->setCurrentUserId(currentMove->getUserId());
    configureReplayMatchPocketedBalls(moveIndex);
    Match* match = currentMatch();
    const int groupsAt = match ? match->getBallGroupChangedMoveNum() : -1;
    // The table is still open for the move that settles the groups: settled at move 6, move 6 is
    // shown open and move 7 with groups. The -1 stands for groups not settled.
    if (!match || groupsAt == -1 || groupsAt >= currentMove->getMoveNum()) {
        replayMatch->setCurrentUserGroup(EightBallGameRule::OPEN);
        replayMatch->setOpponentGroup(EightBallGameRule::OPEN);
    } else if (match->getCurrentUserId() == currentMove->getUserId()) {
        // The match keeps the groups relative to its own current user. They are taken as they are
        // when that user made the shown move, and crosswise otherwise.
        replayMatch->setCurrentUserGroup(match->getCurrentUserGroup());
        replayMatch->setOpponentGroup(match->getOpponentGroup());
    } else {
        replayMatch->setCurrentUserGroup(match->getOpponentGroup());
        replayMatch->setOpponentGroup(match->getCurrentUserGroup());
    }
    configureReplayBallPositions();
    currentMove->retain();
    replayMatch->setLastMove(currentMove);
    const int guideline = currentMove->getGuidelineType();
    replayMatch->setGuidelineType(guideline);
    GamePlayScreen* view = getTableScreen();
    if (!view)
        return;
    const bool live = match && match->isLiveMatch();
    // A standard guideline is left out of the replay unless the match is live.
    if (PoolLayer* table = view->getPoolLayer())
        table->setShouldDisplayGuideline(live || guideline != Move::GUIDELINE_STANDARD);
    view->displayBalls(replayMatch, cueRotation);
    ReplayScreen::animateGuidelinePanel(view, guideline);
}

void ReplayScreenState::configureReplayBallPositions() {
    // Read before the loop, since adding the first ball would turn the remaining positions over to
    // the branch for existing balls.
    const bool hadNone = replayMatch->getBalls().empty();
    const bool live = replayMatch->isLiveMatch();
    const std::vector<BallMove*>& positions = currentMove->getBallMoves();
    for (size_t i = 0; i < positions.size(); ++i) {
        const BallMove* position = positions[i];
        Ball* ball = nullptr;
        if (hadNone) {
            ball = new Ball(position->getBallId(), static_cast<int>(i), replayMatch->getId(), position->getPos().x,
                            position->getPos().y);
            replayMatch->addBall(ball);
        } else if (i < replayMatch->getBalls().size()) {
            ball = replayMatch->getBalls()[i];
            // In a live match the first ball of the list is placed at the cue position of the move
            // instead of its recorded ball position.
            ball->setPos(i == 0 && live ? currentMove->getCuePos() : position->getPos());
        }
        if (ball && ball->isPocketed())
            ball->resetRotation();
    }
}

void ReplayScreenState::configureFinalPocketedBalls(int index) {
    Match* match = currentMatch();
    std::vector<int> user = match->getUserPocketedBalls();
    std::vector<int> opponent = match->getOpponentPocketedBalls();
    // The lists belong to the match's current user and the other player. If the signed-in player
    // is at the table in just one of the two matches, the sides are exchanged to suit the shown
    // move.
    if ((match->getCurrentUserId() == me()) != (replayMatch->getCurrentUserId() == me()))
        std::swap(user, opponent);
    // Works backwards from the final lists. The shown move's own balls are taken off too, because
    // they are still on the table before its shot: final balls 1, 2 and 3, with 3 pocketed from
    // this move on, leave 1 and 2.
    for (size_t i = static_cast<size_t>(index); i < moves.size(); ++i) {
        removeOnce(user, moves[i]->getPocketedBalls());
        removeOnce(opponent, moves[i]->getPocketedBalls());
    }
    replayMatch->setUserPocketedBalls(user);
    replayMatch->setOpponentPocketedBalls(opponent);
}

void ReplayScreenState::configureTurnPocketedBalls(int index) {
    Match* match = currentMatch();
    const int groupsAt = match->getBallGroupChangedMoveNum();
    const int first = moves.front()->getMoveNum();
    const int shown = moves[static_cast<size_t>(index)]->getMoveNum();
    // Chooses between the final lists and those of an open table. For a window of moves 5 to 7
    // with the groups settled at move 6, move 5 takes the lists from before the replay, move 6
    // gets move 5's balls in the opponent's row, and move 7 uses the final lists.
    if (groupsAt == -1 || groupsAt < first || groupsAt < shown) {
        configureFinalPocketedBalls(index);
        return;
    }
    if (index == 0) {
        replayMatch->setUserPocketedBalls(match->getUserPocketedBallsBeforeReplay());
        replayMatch->setOpponentPocketedBalls(match->getOpponentPocketedBallsBeforeReplay());
    } else {
        replayMatch->setUserPocketedBalls({});
        replayMatch->setOpponentPocketedBalls(moves[static_cast<size_t>(index - 1)]->getPocketedBalls());
    }
}

// --- after each shot ---

void ReplayScreenState::handleEngineCompletion(engine::Ref*) {
    // Balanced by the showNextMove() call that ends this shot, whether it comes directly or after
    // the messages.
    ++pendingMoveSteps;
    showMessage();
}

void ReplayScreenState::showMessage() {
    Match* match = currentMatch();
    GamePlayScreen* view = getTableScreen();
    if (!match || !currentMove) {
        abandon();
        return;
    }
    const int count = static_cast<int>(moves.size());
    const bool last = moveIndex + 1 >= count;
    // The last move of a match that can be archived gets no messages. The index passes the end and
    // the replay finishes.
    if (last && match->isValidAction(MatchAction::ARCHIVE)) {
        ++moveIndex;
        showNextMove(nullptr);
        return;
    }
    bool myTurn = false, showResult = false, turnChanges = false;
    // After the last move, whose turn comes next is read from the match; before that, from the
    // next recorded move. When the result is due, turnChanges stays false, so no change of turn is
    // announced ahead of it.
    if (last) {
        myTurn = match->getCurrentUserId() == me();
        if (match->isValidAction(MatchAction::SHOW_RESULT)) {
            showResult = true;
        } else {
            turnChanges = currentMove->getUserId() != match->getCurrentUserId();
        }
    } else {
        const Move* next = moves[static_cast<size_t>(moveIndex + 1)];
        turnChanges = next->getUserId() != currentMove->getUserId();
        myTurn = next->getUserId() == me();
    }
    const bool groupsSetHere = currentMove->getMoveNum() == match->getBallGroupChangedMoveNum();
    bool hasMessage = turnChanges || groupsSetHere;
    if (view && currentMove->isFoul()) {
        view->addFoulMessage(currentMove->getFoulDescription());
        hasMessage = true;
    }
    if (view && turnChanges)
        view->addChangeTurnMessage(myTurn);
    if (view && groupsSetHere)
        view->addGroupMessage(match->getBallGroup(currentMove->getUserId()), currentMove->getUserId());
    // With messages, the replay goes on when their animation ends, by way of the result if that is
    // due. Without them no such notification would come, so the next step is called directly.
    if (view && hasMessage) {
        observe(GamePlayScreen::MESSAGE_ANIMATION_FINISHED,
                showResult ? &ReplayScreenState::showMatchResultMessage : &ReplayScreenState::showNextMoveWrapper);
        view->animateMessageLayer(1.0f);
    } else if (showResult) {
        showMatchResultMessage(nullptr);
    } else {
        ++moveIndex;
        showNextMove(nullptr);
    }
}

void ReplayScreenState::showMatchResultMessage(engine::Ref*) {
    // The same notification is awaited again below with another handler, so the wait that led here
    // has to be dropped first.
    visit().forget(GamePlayScreen::MESSAGE_ANIMATION_FINISHED);
    Match* match = currentMatch();
    GamePlayScreen* view = getTableScreen();
    if (!match || !view) {
        showNextMoveWrapper(nullptr);
        return;
    }
    view->addMatchResultMessage(match->getMatchStatus() == Match::STATUS_WON);
    observe(GamePlayScreen::MESSAGE_ANIMATION_FINISHED, &ReplayScreenState::showNextMoveWrapper);
    view->animateMessageLayer(1.0f);
}

void ReplayScreenState::showNextMoveWrapper(engine::Ref*) {
    ++moveIndex;
    showNextMove(nullptr);
}

void ReplayScreenState::handleBallPocketed(Ball* ball) {
    if (!ball || !currentMove || !replayMatch)
        return;
    const int number = ball->getBallNum();
    const std::vector<int>& pocketed = currentMove->getPocketedBalls();
    // A ball that falls in the playback but is not recorded as pocketed in this move changes no
    // row.
    if (std::find(pocketed.begin(), pocketed.end(), number) == pocketed.end())
        return;
    StatsBarPos row = StatsBarPos::PLAYER;
    // On an open table the ball goes to the row of the player who shot. Once there are groups it
    // goes to the row of the group it belongs to, whoever shot, and a ball of neither group goes
    // to no row.
    if (replayMatch->isOpen()) {
        row = currentMove->getUserId() == me() ? StatsBarPos::PLAYER : StatsBarPos::OPPONENT;
    } else {
        const int mine = replayMatch->getBallGroup(me());
        const int theirs = replayMatch->getBallGroup(replayMatch->getOpponentId(me()));
        if (replayMatch->belongsToGroup(number, mine))
            row = StatsBarPos::PLAYER;
        else if (replayMatch->belongsToGroup(number, theirs))
            row = StatsBarPos::OPPONENT;
        else
            return;
    }
    ++(row == StatsBarPos::PLAYER ? userPocketCount : opponentPocketCount);
    if (GamePlayScreen* view = getTableScreen())
        view->addPocketedBall(replayMatch, number, row);
}

// --- the end ---

void ReplayScreenState::handleReplayFinished(engine::Ref*) {
    if (--pendingFinishSteps > 0)
        return;
    visit().forget(MatchController::HAS_UPDATED_MATCH);
    ReplayScreen* view = getView();
    // A table view that is not a replay view has no panel to slide out, so the following screen is
    // chosen at once.
    if (!view) {
        showMatch(nullptr);
        return;
    }
    // Set before replayFinished(), so that the event is heard however soon it is raised.
    addListener(GamePlayScreen::REPLAY_FINISHED, [this](engine::EventCustom*) { showMatch(nullptr); });
    view->replayFinished();
}

void ReplayScreenState::showMatch(engine::Ref*) {
    removeListener(GamePlayScreen::REPLAY_FINISHED);
    if (BasicScreen* view = BasicScreen::getCurrentScreen())
        view->hideDialog(0);
    Match* match = currentMatch();
    if (!match) {
        abandon();
        return;
    }
    // While live play is going on, the screen and the replay match are left as they are.
    if (match->isValidAction(MatchAction::LIVE_PLAY_ONGOING))
        return;
    ScreenState* next = nullptr;
    if (match->isValidAction(MatchAction::PLAY_TURN)) {
        // The balls keep the rotation the playback left them with, so they do not jump when the
        // real match is shown. This has to happen before the copy is released below.
        if (replayMatch)
            match->copyBallsRotation(replayMatch);
        PlayScreenState* play = PlayScreenState::getInstance();
        play->setShouldAnimateEarmark(false);
        observeStateChange(play, [] {
            if (GamePlayScreen* table = getTableScreen())
                table->updateIndicator(StatsBarPos::PLAYER);
        });
        if (GamePlayScreen* table = getTableScreen())
            table->storeNotificationLayerPos();
        next = play;
    } else if (!match->isValidAction(MatchAction::SHOW_RESULT)) {
        if (replayMatch)
            match->copyBallsRotation(replayMatch);
        next = MatchStatsScreenState::getInstance();
    } else if (match->isKnockoutTournamentMatch()) {
        // The tournament makes its own change of screen, so this branch releases the copy itself
        // and returns before changeState().
        KnockoutTournamentScreenState::returnFromMatch(match, false);
        releaseReplayMatch();
        return;
    } else {
        if (GamePlayScreen* table = getTableScreen())
            table->clearTable();
        next = MatchOverScreenState::getInstance();
    }
    changeState(next);
    releaseReplayMatch();
}

// --- buttons ---

ScreenState* ReplayScreenState::execute(engine::MenuItem* item) {
    if (!item)
        return this;
    const std::string& name = item->getName();
    if (name == "btn_next_turn") {
        forward();
    } else if (name == "btn_skip_ahead") {
        forwardAhead();
    } else if (name == "btn_exit_replay") {
        exit();
    } else if (name == "btn_autoplay_on" || name == "btn_autoplay_off") {
        if (ReplayScreen* view = getView())
            view->toggleAutoReplayButton();
    } else if (name == "btn_fast_replay" || name == "btn_normal_replay") {
        if (ReplayScreen* view = getView())
            view->toggleSpeedButton();
    } else if (name == "btn_last_turn") {
        backward();
    } else if (name == "btn_back") {
        return back();
    } else if (name == GamePlayScreen::NOTIFICATION_BUTTON) {
        if (GamePlayScreen* view = getTableScreen())
            ReplayScreen::stopReplay(view, false);
        return selectMatch(item);
    }
    return this;
}

void ReplayScreenState::stopShownMove() {
    if (GamePlayScreen* view = getTableScreen()) {
        // Takes no further input until showNextMove() enables the view again, which for a step
        // back may be after a fetch.
        view->setEnabled(false);
        ReplayScreen::stopReplay(view, true);
    }
}

void ReplayScreenState::forward() {
    stopShownMove();
    // From the last move this passes the end, and showNextMove() finishes the replay.
    ++moveIndex;
    showNextMove(nullptr);
}

void ReplayScreenState::forwardAhead() {
    stopShownMove();
    moveIndex = static_cast<int>(moves.size()) - 1;
    showNextMove(nullptr);
}

void ReplayScreenState::backward() {
    stopShownMove();
    // At the start of the window there is no earlier entry to step to. getMoreReplayMoves() widens
    // the window and sets the index itself.
    if (moveIndex == 0) {
        getMoreReplayMoves();
        return;
    }
    --moveIndex;
    showNextMove(nullptr);
}

void ReplayScreenState::exit() {
    stopShownMove();
    moveIndex = static_cast<int>(moves.size());
    // handleReplayFinished() sets this listener anew, so one left from an earlier finish is taken
    // away first.
    removeListener(GamePlayScreen::REPLAY_FINISHED);
    visit().forget(MatchController::HAS_UPDATED_MATCH);
    // The refresh is no longer waited for, so the end must not count it either.
    pendingFinishSteps = std::min(pendingFinishSteps, 1);
    // With a refresh outstanding the count was 2 and is now 1, so this call brings it to 0 and the
    // replay ends without the server's answer.
    showNextMove(nullptr);
}

ScreenState* ReplayScreenState::back() {
    BasicScreen* view = BasicScreen::getCurrentScreen();
    auto* button = view ? dynamic_cast<engine::MenuItem*>(view->getObject("btn_back")) : nullptr;
    // Going back is tied to the button on the view: while it is missing or disabled, the
    // controller stays where it is.
    if (!button || !button->isEnabled())
        return this;
    if (auto* table = dynamic_cast<GamePlayScreen*>(view))
        ReplayScreen::stopReplay(table, true);
    releaseReplayMatch();
    return LeagueMatchesScreenState::getInstance();
}

// --- another match from the notification panel ---

ScreenState* ReplayScreenState::selectMatch(engine::MenuItem* item) {
    auto* match = static_cast<Match*>(item->getUserData());
    if (!match)
        return this;
    const int id = match->getId();
    // Must come before the await() below, since it begins a new visit and would end that wait
    // together with the replay's own.
    stopPlay();
    // The id is changed before the update is requested, because the request is for whichever match
    // is current.
    MatchController::getInstance()->setCurrentMatchId(id);
    visit().await(MatchController::HAS_UPDATED_MATCH,
                  [this](engine::Ref* object) { showNotificationMatch(object); });
    MatchController::getInstance()->updateCurrentMatchFromServer();
    return getCurrentState();
}

void ReplayScreenState::showNotificationMatch(engine::Ref*) {
    ScreenState* next = getMatchScreen();
    if (!next) {
        // Nothing to show for the chosen match: the wait of stopPlay must not stay up.
        match_list_fallback::change(this, REPLAY_UNAVAILABLE);
        return;
    }
    changeState(next);
}

ScreenState* ReplayScreenState::getMatchScreen() {
    // The same table as the own turn's after a switch.
    return PlayScreenState::getMatchScreen();
}

void ReplayScreenState::stopPlay() {
    // Every wait of the replay ends with it, whatever it was waiting for.
    visit().begin();
    GamePlayScreen* view = getTableScreen();
    if (!view)
        return;
    // The dialog covers the time until the chosen match has been updated and
    // showNotificationMatch() changes the screen.
    view->showDialog(Localiser::getText("msg_loading"), BasicScreen::WAIT_DIALOG, 0, 0);
    view->stopPlay();
    ReplayScreen::stopReplay(view, true);
}

void ReplayScreenState::handleMatchNotification(engine::Ref* object) {
    auto* text = dynamic_cast<RefString*>(object);
    int id = 0;
    // An object that is not a string, or a text that does not read as a match id, is ignored.
    if (!text || !json::matchIdText(Json::Value(text->getString()), &id))
        return;
    // A push about the replayed match is kept by the match controller for the waiting table
    // that may follow.
    if (MatchController::getInstance()->getMatch(id))
        MatchController::getInstance()->updateNotificationQueue(id);
}

}  // namespace pool
