/*
 * Runs the player's own turn at the table, from showing the match to choosing the screen that
 * follows the shot. The shot is played on a working clone of the current match, while the match
 * controller's current match receives the server's answer. A strike opens two completions, the
 * balls coming to rest and the answer, and they may arrive in either order. When both are in,
 * messages about the shot are animated, and then the match's valid actions and a due replay decide
 * between a new shot on the same view and another screen. Button presses and switches to a match
 * picked from a notification are also routed here.
 */
#include "screens/play/PlayScreenState.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "core/ConfigStore.h"
#include "core/Localiser.h"
#include "core/NodeHelper.h"
#include "core/Singleton.h"
#include "core/StringHelper.h"
#include "engine/base/Director.h"
#include "engine/base/Scheduler.h"
#include "engine/event/Event.h"
#include "engine/event/NotificationCenter.h"
#include "engine/event/Touch.h"
#include "engine/ui/MenuItem.h"
#include "model/Ball.h"
#include "model/Match.h"
#include "model/MatchController.h"
#include "model/Player.h"
#include "net/RefString.h"
#include "net/ServerRequest.h"
#include "net/WebResponse.h"
#include "model/AdDisplayStrategy.h"
#include "net/platform/AnalyticsHelper.h"
#include "core/DisplayHelper.h"
#include "screens/menu/AdScreenState.h"
#include "screens/menu/LeagueMatchesScreenState.h"
#include "screens/menu/ReportScreenState.h"
#include "screens/menu/TutorialListScreenState.h"
#include "screens/play/ForfeitScreenState.h"
#include "screens/play/MatchOverScreenState.h"
#include "screens/play/PlayCompletedScreenState.h"
#include "screens/play/PlayScreen.h"
#include "screens/play/ReplayLastMoveScreenState.h"
#include "screens/play/ReplayOpponentScreenState.h"
#include "screens/play/Slider.h"
#include "screens/shop/CueManagementScreenState.h"
#include "screens/social/ChatScreenState.h"
#include "model/EightBallGameRule.h"
#include "model/MatchState.h"
#include "model/Move.h"
#include "table/PoolLayer.h"
#include "ui/FailedResponse.h"
#include "ui/PoolTutorial.h"

namespace pool {

namespace {

constexpr const char* SHOW_DIALOG_KEY = "play_show_wait_dialog";
constexpr const char* MATCH_NOT_FOUND = "msg_match_not_found";

// A null match or an opponent that cannot be looked up counts as not being a computer match, so
// such a match takes the paths that prepare and show ads.
bool isComputerMatch(const Match* match) {
    if (!match)
        return false;
    const BasicPlayer* opponent = Player::getPlayer(match->getOpponentId(ServerRequest::getCurrentUser()));
    return opponent && opponent->isComputer();
}

// A null node, or one that is not a menu item, is passed over, because the cast then gives null.
void setItemEnabled(engine::Node* node, bool enabled) {
    if (auto* item = dynamic_cast<engine::MenuItem*>(node))
        item->setEnabled(enabled);
}

// The screen is looked up at the time of the call. Callers that change state do so first, so the
// text lands on the new screen and not on the one being left.
void showErrorOnCurrentScreen(const std::string& text) {
    FailedResponse::show(BasicScreen::getCurrentScreen(), text);
}

}  // namespace

PlayScreenState* PlayScreenState::getInstance() {
    static PlayScreenState* instance = nullptr;
    return refSingleton(instance, [] { return new PlayScreenState(); });
}

PlayScreenState::PlayScreenState() = default;

// Both matches are held by a reference of this state: the working one from its clone, the selected
// one from the retain in execute().
PlayScreenState::~PlayScreenState() {
    if (workingMatch)
        workingMatch->release();
    if (selectedMatch)
        selectedMatch->release();
}

// Replaces the working copy with a fresh clone of the current match. Without a current match it
// stays null, which the other methods test for. Edits on the clone during a shot leave the
// controller's match to be updated separately.
void PlayScreenState::takeWorkingCopy() {
    if (workingMatch)
        workingMatch->release();
    workingMatch = nullptr;
    if (Match* current = MatchController::getInstance()->getCurrentMatch()) {
        workingMatch = current->clone();
        workingMatch->setCurrentCueId(Player::getDefaultCueId());
    }
}

// --- showing the table ---

bool PlayScreenState::reusesView() const {
    // A table is kept only if it is already the current screen, nobody forces a new one and a
    // working copy exists. showMatch() drops that copy, so unless it starts a next shot, the
    // following show() builds a new view.
    return getCurrentScreenName() == GamePlayScreen::SCREEN_NAME && !shouldForceShow() && workingMatch && getView();
}

// The screen being left is disabled first, so that it takes no input while the new table loads.
// The pocketed ball numbers are not cleared here but in viewDisplayed(), once the table is up.
PlayScreen* PlayScreenState::createView() {
    if (BasicScreen* current = BasicScreen::getCurrentScreen())
        current->setEnabled(false);
    setCurrentScreenName(GamePlayScreen::SCREEN_NAME);
    takeWorkingCopy();
    playerPocketedCount = 0;
    opponentPocketedCount = 0;
    return PlayScreen::create();
}

// Continues on the same view when the player keeps the turn. The copy must be taken first, since
// showMatch() has just released the old one and the lines below read the new one.
void PlayScreenState::startNextShot(PlayScreen* view) {
    takeWorkingCopy();
    view->setEnabled(true);
    playerPocketedCount = 0;
    opponentPocketedCount = 0;
    pocketedBallNumbers.clear();
    view->displayBalls(workingMatch, PoolLayer::UNINITIALISED_CUE_ROTATION);
    view->updateIndicator(StatsBarPos::PLAYER);
    view->updateBoostButtons(workingMatch->getGuidelineType(), false, false);
}

ScreenState* PlayScreenState::show() {
    MatchController* controller = MatchController::getInstance();
    if (!controller->getCurrentMatch()) {
        // Nothing to show: the match list, with the reason, instead of a table of no match.
        std::string error = controller->popError();
        if (error.empty())
            error = Localiser::getText(MATCH_NOT_FOUND);
        removeAllListeners();
        engine::NotificationCenter::getInstance()->removeAllObservers(this);
        // The visit is ended and the observers are removed before the list is shown, so that no
        // notification meant for a table reaches this state afterwards.
        visit().end();
        ScreenState* list = LeagueMatchesScreenState::getInstance();
        addListeners(list);
        list->setShouldForceShow(true);
        ScreenState* shown = list->show();
        // The forced showing is meant for this one call, so the flag is taken back at once.
        list->setShouldForceShow(false);
        showErrorOnCurrentScreen(error);
        return shown;
    }

    visit().begin();
    // A reused view is already loaded and gets its listeners here. A new one gets them from
    // viewDisplayed(), after its sheets have loaded.
    if (reusesView()) {
        getView()->setEnabled(true);
        screenShown();
    } else {
        PlayScreen* view = createView();
        // Both callbacks are set before init(), because init() starts the loading that leads to
        // them.
        view->loadedCallback = visit().complete([this] { viewDisplayed(); });
        view->enterCallback = visit().complete([this] { viewEntered(); });
        view->init();
    }

    // Set here as well as in takeWorkingCopy(), because a reused view keeps its old copy and the
    // default cue may have changed in the cue shop since.
    workingMatch->setCurrentCueId(Player::getDefaultCueId());
    // The ad is prepared while the player is still aiming, since leaveFor() goes to the ad screen
    // after the turn in these matches.
    if (!isComputerMatch(workingMatch))
        AdDisplayStrategy::prepareAd();
    setShouldForceShow(false);
    // Counts and flags of an earlier shot are cleared, including a completion that a refused shot
    // left open. Otherwise the next shot would wait for one completion too many.
    pendingCompletions = 0;
    isUpdatingMatch = false;
    shouldSwitchMatch = false;
    return this;
}

// Runs once a new view has loaded, when the view or the working copy may already be gone.
void PlayScreenState::viewDisplayed() {
    PlayScreen* view = getView();
    if (!view || !workingMatch)
        return;
    workingMatch->setCurrentCueId(Player::getDefaultCueId());
    pocketedBallNumbers.clear();
    view->displayBalls(workingMatch, PoolLayer::UNINITIALISED_CUE_ROTATION);
    view->updateBoostButtons(workingMatch->getGuidelineType(), false, false);
    // A false flag skips the indicator for one showing and is then set back to true, so the next
    // showing of an own turn updates it again.
    if (workingMatch->isValidAction(MatchAction::PLAY_TURN) && shouldAnimateEarmark)
        view->updateIndicator(StatsBarPos::PLAYER);
    else
        shouldAnimateEarmark = true;
    screenShown();
}

// Chooses what greets the player on entering: the gameplay tip at once, or first the message that
// the opponent has played. The message is for matches whose opponent replay is due and unseen
// while automatic replay is off; with it on, getMatchScreen() leads to the replay screen instead.
void PlayScreenState::viewEntered() {
    PlayScreen* view = getView();
    Match* match = MatchController::getInstance()->getCurrentMatch();
    if (!view || !match || match->isValidAction(MatchAction::FLIP_COIN))
        return;
    if (MatchController::isAutoReplayEnabled() || isComputerMatch(match) || !match->shouldShowOpponentReplay() ||
        match->hasShownOpponentReplay() || match->hasShownOpponentPlayedMessage()) {
        view->showTutorialWrapper(nullptr);
        return;
    }
    view->addOpponentPlayedMessage();
    // The observer is registered before the animation starts, so its end cannot be missed. The tip
    // follows when the message has gone.
    engine::NotificationCenter::getInstance()->addObserver(
        view, [view](engine::Ref* object) { view->showTutorialWrapper(object); },
        GamePlayScreen::MESSAGE_ANIMATION_FINISHED);
    view->animateMessageLayer(1.0f);
}

// Connects the table's events to this state. It runs after the view exists, as the handlers work
// on the view and the working copy.
void PlayScreenState::screenShown() {
    addListener(Ball::BALL_POCKETED,
                [this](engine::EventCustom* event) { handleBallPocketed(static_cast<Ball*>(event->getUserData())); });
    addListener(PoolLayer::HAS_HIT, [this](engine::EventCustom*) { handleHit(); });
    addListener(PoolLayer::CUE_RELEASED, [this](engine::EventCustom*) { animatePanelsWhenReleased(); });
    visit().observe(PoolLayer::COMPLETED_TURN, [this](engine::Ref* object) { handleEndTurn(object); });
    visit().observe(PoolLayer::CUE_MOVING, [this](engine::Ref* object) { animatePanelsWhenMoving(object); });
    addListener(PoolLayer::TOUCHED, [this](engine::EventCustom* event) {
        handleTouch(static_cast<engine::Touch*>(event->getUserData()));
    });
    // Notifications about other matches are handled here only during a match against the computer.
    if (isComputerMatch(workingMatch))
        visit().observe(MatchController::HAS_UNUPDATED_MATCH,
                        [this](engine::Ref* object) { handleMatchNotification(object); });
    postStateChangedNotification();
}

// --- the shot ---

void PlayScreenState::awaitShotAnswer(const char* notification) {
    // While this is set, a switch to another match is put off until the answer is in, see
    // execute().
    isUpdatingMatch = true;
    if (PlayScreen* view = getView())
        setItemEnabled(view->getObject(PlayScreen::REPLAY_BUTTON), false);
    // One completion is for the balls coming to rest and one for the server's answer.
    // endTurnCompletion() takes off one at a time, so the order of the two does not matter.
    pendingCompletions += 2;
    visit().observe(notification, [this](engine::Ref* object) { matchUpdateCompletion(object); });
}

void PlayScreenState::handleHit() {
    PlayScreen* view = getView();
    // The observer has to stand before play() is called, or an answer that comes at once would be
    // lost.
    awaitShotAnswer(MatchController::HAS_UPDATED);
    MatchController* controller = MatchController::getInstance();
    controller->play(workingMatch);
    if (Match* current = controller->getCurrentMatch())
        current->setGuidelineType(Match::STANDARD_GUIDELINE);
    if (view) {
        view->setEnabled(false);
        // The player may leave for the match list while the shot runs and uploads.
        setItemEnabled(view->getObject(GamePlayScreen::BACK_BUTTON), true);
    }
}

void PlayScreenState::handleEndTurn(engine::Ref*) {
    // Two open completions mean that the balls came to rest first. If the answer came first, the
    // count is already 1 and no wait is shown.
    if (pendingCompletions > 1) {
        // The balls rest and the server has not answered yet: the player sees that it is deciding.
        if (PlayScreen* view = getView())
            view->showBusy(DECIDING_TEXT);
        // The loading dialog comes up only if the answer takes longer than the delay.
        // endTurnCompletion() and a refusal cancel it by the same key and target.
        engine::Director::getInstance()->getScheduler()->scheduleOnce([this](float dt) { showDialog(dt); }, this,
                                                                      WAIT_DIALOG_DELAY, SHOW_DIALOG_KEY);
    }
    endTurnCompletion(nullptr);
}

void PlayScreenState::showDialog(float) {
    engine::Director::getInstance()->getScheduler()->unschedule(SHOW_DIALOG_KEY, this);
    if (PlayScreen* view = getView())
        view->showDialog(Localiser::getText("msg_loading"), BasicScreen::WAIT_DIALOG, 0, 0);
}

// Receives the server's answer to the shot and sorts it into three cases: a pending switch to
// another match, an accepted shot and a refused one.
void PlayScreenState::matchUpdateCompletion(engine::Ref* object) {
    isUpdatingMatch = false;
    if (PlayScreen* view = getView())
        view->hideBusy();
    // The player picked another match while the shot was uploading. The answer has come, so the
    // switch can start, and the content of the answer is not looked at.
    if (shouldSwitchMatch) {
        shouldSwitchMatch = false;
        updateNotificationMatch();
        return;
    }
    visit().forget(MatchController::HAS_UPDATED);
    visit().forget(MatchController::HAS_UPDATED_MATCH);
    auto* response = dynamic_cast<WebResponse*>(object);
    // A notification without a web response, or with one that has no error text, counts as an
    // accepted shot.
    if (!response || response->getError().empty()) {
        endTurnCompletion(nullptr);
        return;
    }

    // A refused shot: no wait is left open, the player reads why, and the match is fetched again
    // so that the local copy shows what the server holds rather than the shot it did not take.
    engine::Director::getInstance()->getScheduler()->unschedule(SHOW_DIALOG_KEY, this);
    if (PlayScreen* view = getView())
        view->hideAllDialogs(0);
    MatchController* controller = MatchController::getInstance();
    // The text stays empty for a response that is not to be shown to the player.
    const std::string error = FailedResponse::isShown(response) ? FailedResponse::getText(*response) : "";
    if (Match* current = controller->getCurrentMatch()) {
        if (workingMatch)
            current->setState(workingMatch->getState());
        current->setShouldUpdateFromServer(true);
        // The queued row follows the answer: a shot the server judged and refused is never sent
        // again; one it never answered (time-out, lost session) stays queued for the next refresh.
        if (shouldHandle(static_cast<int>(response->getStatusCode())))
            MatchController::deleteUpdateMatch(current->getId());
        controller->invalidate();
    }
    changeState(ReportScreenState::getInstance());
    showErrorOnCurrentScreen(error);
}

void PlayScreenState::endTurnCompletion(engine::Ref*) {
    // With both completions open, the first call brings 2 down to 1 and returns; the second brings
    // it to 0 and goes on to the messages.
    if (--pendingCompletions > 0)
        return;
    // A call with nothing pending gives -1, which is raised to 0 so that the next shot counts from
    // the right start.
    pendingCompletions = std::max(pendingCompletions, 0);
    pendingMessages = 0;
    engine::Director::getInstance()->getScheduler()->unschedule(SHOW_DIALOG_KEY, this);
    PlayScreen* view = getView();
    if (view)
        view->hideAllDialogs(0);
    Match* current = MatchController::getInstance()->getCurrentMatch();
    if (current && workingMatch)
        current->copyBallsRotation(workingMatch);
    ++pendingMessages;
    showMessage();
}

// Counts passed turns across sessions up to the maximum and then stops. The event is logged by the
// call that reaches the maximum; later calls return early, so it is not repeated.
void PlayScreenState::countTurn() {
    const int count = getConfigInt(TURN_COUNT_KEY, 0);
    if (count >= MAX_TURN_COUNT)
        return;
    if (count + 1 == MAX_TURN_COUNT)
        AnalyticsHelper::log(1, FIVE_TURN_EVENT, nullptr);
    setConfigInt(TURN_COUNT_KEY, count + 1, true);
}

// Decides which messages the shot deserves. A pocketed black ball shows the result and nothing
// else; otherwise foul, change of turn and group are added as they apply and animated together.
// With none of them, as after a legal pot that keeps the turn, it goes straight to showMatch().
void PlayScreenState::showMessage() {
    Match* match = MatchController::getInstance()->getCurrentMatch();
    PlayScreen* view = getView();
    if (!match || !view) {
        // The match went away under the shot (a refresh that dropped it): the list rather than a
        // table that waits for nothing.
        pendingMessages = 0;
        if (workingMatch)
            workingMatch->release();
        workingMatch = nullptr;
        LeagueMatchesScreenState::getInstance()->setShouldForceShow(true);
        changeState(LeagueMatchesScreenState::getInstance());
        return;
    }
    const bool blackPocketed = std::find(pocketedBallNumbers.begin(), pocketedBallNumbers.end(),
                                         EightBallGameRule::BLACK_BALL_INDEX) != pocketedBallNumbers.end();
    const Move* last = match->getLastMove();
    const bool foul = last && last->isFoul();
    const int foulType = last ? last->getFoulType() : 0;
    // A pending opponent replay means that the opponent has already moved, so the turn has passed
    // even if the player may play again.
    const bool turnPassed =
        !match->isValidAction(MatchAction::PLAY_TURN) || match->shouldShowOpponentReplay();
    // True when the last move is the one that settled the groups: with the change recorded at move
    // 4, it holds while the last move is 4 and no longer at move 5.
    const bool groupAssigned = match->getLastMoveNum() == match->getBallGroupChangedMoveNum();

    if (blackPocketed) {
        showMatchResultMessage(nullptr);
        countTurn();
        return;
    }
    // This foul type suppresses all messages, also those for a passed turn or a new group.
    if (foulType == NO_FOUL_MESSAGE || !(foul || turnPassed || groupAssigned)) {
        showMatch(nullptr);
        // The flag was worked out before showMatch(), which may already have led to another
        // screen, so the count still concerns the finished shot.
        if (turnPassed)
            countTurn();
        return;
    }
    if (foul)
        view->addFoulMessage(last->getFoulDescription());
    if (turnPassed)
        view->addChangeTurnMessage(false);
    if (groupAssigned)
        view->addGroupMessage(match->getBallGroup(ServerRequest::getCurrentUser()), ServerRequest::getCurrentUser());
    visit().observe(GamePlayScreen::MESSAGE_ANIMATION_FINISHED, [this](engine::Ref* object) { showMatch(object); });
    view->animateMessageLayer(1.0f);
    if (turnPassed)
        countTurn();
}

void PlayScreenState::showMatchResultMessage(engine::Ref*) {
    visit().forget(GamePlayScreen::MESSAGE_ANIMATION_FINISHED);
    Match* match = MatchController::getInstance()->getCurrentMatch();
    PlayScreen* view = getView();
    if (!view)
        return;
    // If the current match is gone, the message is the one for a match not won.
    view->addMatchResultMessage(match && match->getMatchStatus() == Match::STATUS_WON);
    visit().observe(GamePlayScreen::MESSAGE_ANIMATION_FINISHED, [this](engine::Ref* object) { showMatch(object); });
    view->animateMessageLayer(1.0f);
}

// --- routing ---

void PlayScreenState::showMatch(engine::Ref*) {
    // With 2 pending, the call leaves 1 and returns; with 1 it leaves 0 and goes on. A call at 0
    // gives -1, which is raised to 0 below.
    if (pendingMessages-- > 1)
        return;
    pendingMessages = std::max(pendingMessages, 0);
    visit().forget(GamePlayScreen::MESSAGE_ANIMATION_FINISHED);
    if (workingMatch)
        workingMatch->release();
    workingMatch = nullptr;

    Match* match = MatchController::getInstance()->getCurrentMatch();
    PlayScreen* view = getView();
    if (!match || !view) {
        LeagueMatchesScreenState::getInstance()->setShouldForceShow(true);
        changeState(LeagueMatchesScreenState::getInstance());
        return;
    }
    // The order of these checks matters: a due replay comes before a new shot even if the player
    // may play, and before the result of a match that can be archived.
    if (match->isValidAction(MatchAction::PLAY_TURN) && !match->shouldShowOpponentReplay()) {
        startNextShot(view);
        if (view->showTutorial(true))
            storeState(this);
        return;
    }
    if (match->shouldShowOpponentReplay()) {
        view->storeNotificationLayerPos();
        ReplayOpponentScreenState::getInstance()->showWhenReady();
        return;
    }
    if (match->isValidAction(MatchAction::ARCHIVE)) {
        leaveFor(MatchOverScreenState::getInstance());
        return;
    }
    ScreenState* after = PlayCompletedScreenState::getInstance();
    after->setShouldForceShow(true);
    // The opponent's turn from now on, also while a tip holds the way on.
    view->updateIndicator(StatsBarPos::OPPONENT);
    leaveFor(after);
}

// Goes on to the next state, directly or by a detour. A tip or the ad screen comes first where one
// applies, and the next state is then stored instead of being entered here.
void PlayScreenState::leaveFor(ScreenState* next) {
    PlayScreen* view = getView();
    if (view && view->showTutorial(false)) {
        storeState(next);
        return;
    }
    if (!isComputerMatch(MatchController::getInstance()->getCurrentMatch())) {
        storeState(next);
        changeState(AdScreenState::getInstance());
        return;
    }
    changeState(next);
}

// Picks the screen for the current match after a switch. Null means that there is no match, or
// that it can neither be played nor have its result shown; the caller then chooses another place
// to go.
ScreenState* PlayScreenState::getMatchScreen() {
    MatchController* controller = MatchController::getInstance();
    Match* match = controller->getCurrentMatch();
    if (!match) {
        showErrorOnCurrentScreen(controller->popError());
        return nullptr;
    }
    const bool replayDue = MatchController::isAutoReplayEnabled() && match->shouldShowOpponentReplay() &&
                           !match->hasShownOpponentReplay();
    ScreenState* next = nullptr;
    if (match->isValidAction(MatchAction::PLAY_TURN))
        next = replayDue ? static_cast<ScreenState*>(ReplayOpponentScreenState::getInstance()) : getInstance();
    else if (match->isValidAction(MatchAction::SHOW_RESULT))
        next = replayDue ? static_cast<ScreenState*>(ReplayOpponentScreenState::getInstance())
                         : MatchOverScreenState::getInstance();
    if (next)
        next->setShouldForceShow(true);
    return next;
}

// --- switching to another match ---

void PlayScreenState::stopPlay() {
    // The old table's message would otherwise end in showMatch() and route away in the middle of
    // the switch.
    visit().forget(GamePlayScreen::MESSAGE_ANIMATION_FINISHED);
    visit().forget(MatchController::HAS_UNUPDATED_MATCH);
    if (PlayScreen* view = getView()) {
        view->showDialog(Localiser::getText("msg_loading"), BasicScreen::WAIT_DIALOG, 0, 0);
        view->stopPlay();
    }
}

void PlayScreenState::updateNotificationMatch() {
    MatchController* controller = MatchController::getInstance();
    if (!selectedMatch)
        return;
    controller->setCurrentMatchId(selectedMatch->getId());
    // The wait is set up before the request, so that an answer that comes at once is still caught.
    visit().await(MatchController::HAS_UPDATED_MATCH,
                  [this](engine::Ref* object) { showNotificationMatch(object); });
    controller->updateCurrentMatchFromServer();
}

void PlayScreenState::showNotificationMatch(engine::Ref*) {
    Match* match = MatchController::getInstance()->getCurrentMatch();
    // The reason is taken from the controller here and shown after the change to the list, so that
    // it appears there and not on the stopped table.
    const std::string error = match ? "" : MatchController::getInstance()->popError();
    ScreenState* next = match ? getMatchScreen() : nullptr;
    if (!next) {
        // The table was stopped for the switch and holds a wait: a match that cannot be opened
        // here (gone, or not to be played or shown now) leads to the match list, with the reason.
        if (PlayScreen* view = getView())
            view->hideAllDialogs(0);
        next = LeagueMatchesScreenState::getInstance();
        next->setShouldForceShow(true);
        changeState(next);
        showErrorOnCurrentScreen(error);
        return;
    }
    changeState(next);
}

void PlayScreenState::handleMatchNotification(engine::Ref* object) {
    auto* text = dynamic_cast<RefString*>(object);
    if (!text)
        return;
    char* end = nullptr;
    const long id = std::strtol(text->getString().c_str(), &end, 10);
    // Accepts whole numbers only: an empty text leaves the end at the start, and "12a" stops at
    // the "a".
    if (end == text->getString().c_str() || *end != '\0')
        return;
    // A push about the current match is kept by the match controller for the table that waits on
    // it next.
    MatchController* controller = MatchController::getInstance();
    // An id that the controller does not know is dropped.
    if (controller->getMatch(static_cast<int>(id)))
        controller->updateNotificationQueue(static_cast<int>(id));
}

// --- the table's reactions ---

void PlayScreenState::handleBallPocketed(Ball* ball) {
    if (!ball || !workingMatch)
        return;
    const int number = ball->getBallNum();
    // Recorded before the cue ball and the black ball are sorted out, because showMessage() looks
    // for the black ball in this list.
    pocketedBallNumbers.push_back(number);
    if (number == EightBallGameRule::CUE_BALL_INDEX || number == EightBallGameRule::BLACK_BALL_INDEX)
        return;
    PlayScreen* view = getView();
    const MatchState* state = workingMatch->getState();
    // The working copy was sent with the strike, so its lists are free to carry the shot's balls.
    if (workingMatch->isOpen() || state->belongsToGroup(number, workingMatch->getCurrentUserGroup())) {
        ++playerPocketedCount;
        if (view)
            view->addPocketedBall(workingMatch, number, StatsBarPos::PLAYER);
    } else if (state->belongsToGroup(number, workingMatch->getOpponentGroup())) {
        ++opponentPocketedCount;
        if (view)
            view->addPocketedBall(workingMatch, number, StatsBarPos::OPPONENT);
    }
}

void PlayScreenState::animatePanelsWhenMoving(engine::Ref*) {
    PlayScreen* view = getView();
    engine::Vec2 p, q;
    if (!view || !view->getCueSegment(&p, &q))
        return;
    // The top bar is placed below the display's align offset.
    const engine::Vec2 lowered(0, DisplayHelper::getVerticalAlignOffset());
    // The cue is moved into the top bar's coordinates before the test: with an offset of 20, a
    // point at height 500 is tested at 480. The left side panel below is tested with the points
    // unshifted.
    GamePlayScreen::slideClear(view->segmentCrosses(p - lowered, q - lowered, {GamePlayScreen::STATS_PANEL}),
                               view->isStatusBarHidden(), view->isMovingStatsBarPanel(),
                               [view](bool show) { view->animateTopBar(show); });
    view->keepLeftSidePanelClear(view->segmentCrosses(p, q, {PlayScreen::CUE_SHOP_TAB, GamePlayScreen::BOOST_PANEL}));
}

// Brings back the panels that made way for the cue. Those still in place are left alone, so they
// do not slide in a second time.
void PlayScreenState::animatePanelsWhenReleased() {
    PlayScreen* view = getView();
    if (!view)
        return;
    if (view->isStatusBarHidden())
        view->animateTopBar(true);
    if (view->isLeftSidePanelHidden())
        view->animateLeftSidePanel(true);
}

void PlayScreenState::handleTouch(engine::Touch* touch) {
    PlayScreen* view = getView();
    engine::Node* popup = view ? view->getOptionsPopup() : nullptr;
    engine::Node* panel = view ? view->getObject(PlayScreen::MENU_PANEL) : nullptr;
    // Toggling a closed popup would open it, so touches count only while it is visible.
    if (!touch || !popup || !popup->isVisible() || !panel)
        return;
    engine::Vec2 at = touch->getLocation();
    at.y -= DisplayHelper::getVerticalAlignOffset();
    // A touch inside the panel is left to its buttons; one outside closes the popup.
    if (!panel->getBoundingBox().containsPoint(at))
        view->toggleOptionsPopup();
}

void PlayScreenState::selectBoost(engine::MenuItem* item) {
    const std::string name = item ? item->getName() : "";
    // Any name other than the aim and rebound buttons selects the two-ball boost; execute() calls
    // this for the three boost buttons only.
    const BoostType type = name == GamePlayScreen::AIM_BUTTON       ? BoostType::EXTENDED
                           : name == GamePlayScreen::REBOUND_BUTTON ? BoostType::REBOUND
                                                                    : BoostType::TWO_BALL;
    const int value = static_cast<int>(type);
    Player::getCurrentPlayer()->updateBoostsFromServer(value);
    // The working copy changes the guideline of the shot being aimed, with a notification. The
    // current match gets the same value, so a copy cloned from it before the strike keeps the
    // boost.
    if (workingMatch)
        workingMatch->setGuidelineTypeWithNotification(value);
    if (Match* current = MatchController::getInstance()->getCurrentMatch())
        current->setGuidelineType(value);
    // The local count is lowered at once, before the buttons are updated, without waiting for the
    // server.
    Player::setBoosts(Player::getBoosts(type, false) - 1, type, false);
    if (PlayScreen* view = getView())
        view->updateBoostButtons(value, false, false);
}

// --- buttons ---

ScreenState* PlayScreenState::execute(engine::MenuItem* item) {
    if (!item)
        return this;
    const std::string name = item->getName();
    PlayScreen* view = getView();
    if (name == GamePlayScreen::BACK_BUTTON)
        return back();
    if (name == PlayScreen::CHAT_BUTTON) {
        ChatScreenState::getInstance()->storeCurrentStateAsPreviousState(nullptr);
        return ChatScreenState::getInstance();
    }
    if (name == PlayScreen::FAVORITES_BUTTON) {
        if (Match* match = MatchController::getInstance()->getCurrentMatch())
            if (BasicPlayer* opponent = Player::getPlayer(match->getOpponentId(ServerRequest::getCurrentUser())))
                opponent->addToWhitelist();
        if (view)
            view->setEnabled(true);
        return this;
    }
    if (name == PlayScreen::HELP_BUTTON) {
        TutorialListScreenState::getInstance()->storeCurrentStateAsPreviousState(nullptr);
        return TutorialListScreenState::getInstance();
    }
    if (name == GamePlayScreen::MENU_BUTTON) {
        if (view)
            view->toggleOptionsPopup();
        return this;
    }
    if (name == PlayScreen::CUE_SHOP_BUTTON) {
        storeCurrentState();
        return CueManagementScreenState::getInstance();
    }
    if (name == PlayScreen::REPLAY_BUTTON) {
        if (view)
            view->storeNotificationLayerPos();
        return ReplayLastMoveScreenState::getInstance();
    }
    if (name == PlayScreen::FORFEIT_BUTTON) {
        // The popup is closed first, so that it is not still open if the player returns without
        // forfeiting.
        if (view && view->getOptionsPopup() && view->getOptionsPopup()->isVisible())
            view->toggleOptionsPopup();
        storeCurrentState();
        ForfeitScreenState::getInstance()->setMatch(workingMatch);
        return ForfeitScreenState::getInstance();
    }
    if (name == GamePlayScreen::REBOUND_BUTTON || name == GamePlayScreen::COLLIDE_BUTTON ||
        name == GamePlayScreen::AIM_BUTTON) {
        selectBoost(item);
        return this;
    }
    if (view && isAncestor(item, view->getSlider())) {
        auto* panel = dynamic_cast<Slider*>(view->getSlider());
        ScreenState* next = panel ? panel->execute(item) : nullptr;
        return next ? next : this;
    }
    if (view && view->getCurrentTutorial()) {
        ScreenState* next = view->getCurrentTutorial()->execute(item);
        // A tip that has no next state for a notification button lets it through to the switch
        // below; any other button ends here.
        if (next || name != GamePlayScreen::NOTIFICATION_BUTTON)
            return next ? next : this;
    }
    if (name == GamePlayScreen::NOTIFICATION_BUTTON) {
        auto* match = static_cast<Match*>(item->getUserData());
        if (!match)
            return this;
        // Handed over by a waiting table, whose wait this switch replaces: the switch is this
        // controller's to wait for.
        if (getCurrentState() != this)
            visit().begin();
        stopPlay();
        // Retained before the old selection is released, so that picking the same match twice does
        // not destroy it in between.
        match->retain();
        if (selectedMatch)
            selectedMatch->release();
        selectedMatch = match;
        // During an upload the switch only sets a flag, and matchUpdateCompletion() starts it when
        // the answer arrives. Otherwise the match is fetched right away.
        if (isUpdatingMatch)
            shouldSwitchMatch = true;
        else
            updateNotificationMatch();
        // The switch finishes later in showNotificationMatch(), so the state now on screen stays,
        // which may be a waiting table and not this one.
        return getCurrentState();
    }
    return this;
}

// Leaves for the match list only while the Back button is enabled, so a press during a blocked
// phase keeps the player here.
ScreenState* PlayScreenState::back() {
    PlayScreen* view = getView();
    auto* button = view ? dynamic_cast<engine::MenuItem*>(view->getObject(GamePlayScreen::BACK_BUTTON)) : nullptr;
    if (button && button->isEnabled())
        return LeagueMatchesScreenState::getInstance();
    return this;
}

}  // namespace pool
