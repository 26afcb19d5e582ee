/*
 * Builds and drives the view around the pool table: player panels, rows of pocketed balls, the
 * turn indicator, short messages and a sliding panel about other matches. Work on the balls and
 * the cue is passed to poolLayer, and most methods do nothing while the layer they need is absent.
 * Messages are first collected line by line, then shown together by animateMessageLayer, which
 * announces its end through NotificationQueue. The sliding panel can outlive a screen: its
 * position, state and match id are kept in static members, from which the next screen's display()
 * resumes the slide.
 */
#include "screens/play/GamePlayScreen.h"

#include <algorithm>
#include <cmath>

#include "core/Localiser.h"
#include "core/NotificationQueue.h"
#include "core/Singleton.h"
#include "engine/action/ActionInstant.h"
#include "engine/action/ActionInterval.h"
#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/scene/Label.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/MenuItem.h"
#include "model/Match.h"
#include "model/MatchController.h"
#include "model/Player.h"
#include "net/ServerRequest.h"
#include "core/DisplayHelper.h"
#include "model/EightBallGameRule.h"
#include "table/PoolLayer.h"

namespace pool {

// These three statics carry a sliding panel from one screen object to the next.
// storeNotificationLayerPos writes the status and position, addNotificationMessage the match id,
// and display() picks them up.
NotificationLayerStatus GamePlayScreen::NOTIFICATION_LAYER_STATUS = NotificationLayerStatus::HIDDEN;
engine::Vec2 GamePlayScreen::NOTIFICATION_LAYER_POS{0, 0};
int GamePlayScreen::NOTIFICATION_MATCH_ID = 0;

namespace {

constexpr const char* SHOW_NOTIFICATION_KEY = "show_notification";
constexpr const char* MOVE_OUT_NOTIFICATION_KEY = "move_out_notification";
constexpr const char* MESSAGE_LINES[] = {"pos_message_1", "pos_message_2", "pos_message_3"};
constexpr const char* PLAYER_AVATAR = "pos_player_avatar";
constexpr const char* OPPONENT_AVATAR = "pos_opponent_avatar";
constexpr const char* PLAYER_NAME = "pos_player_name";
constexpr const char* OPPONENT_NAME = "pos_opponent_name";
constexpr const char* CHAT_BADGE = "pos_chat_notification";
constexpr const char* CHAT_YOUR_TURN = "cmp_chat_notification_your_turn";
constexpr const char* CHAT_THEIR_TURN = "cmp_chat_notification_their_turn";
constexpr const char* OPPONENT_UNKNOWN = "pos_opponent_unknown";
constexpr float AVATAR_SIZE = 90;
constexpr int CHAT_BADGE_Z = 499;
constexpr int CHAT_COUNT_Z = 500;
constexpr double FRAME_INTERVAL = 1.0 / 60;

// Registers the reset once, however many screens are constructed. The callback clears the flag
// again, so the first screen built after a reset registers anew.
bool registerReset() {
    static bool registered = false;
    if (!registered) {
        registered = true;
        addProcessReset([] {
            GamePlayScreen::resetForTests();
            registered = false;
        });
    }
    return registered;
}

// The cue and black balls are never drawn in a row, so they must not use up one of its slots: the
// server records the black with the rest, and a stripes player's sorted list starts with it.
bool takesSlot(int ballNumber) {
    return ballNumber != EightBallGameRule::CUE_BALL_INDEX && ballNumber != EightBallGameRule::BLACK_BALL_INDEX;
}

// How many slots the recorded pocketed balls of a side of the view fill, as the signed-in user
// sees the match.
int recordedSlots(const Match* match, StatsBarPos pos) {
    // The match keeps its two lists from the side of its current user id, who need not be the
    // signed-in user. If user 7 is signed in while the match's current user is 9, mover is false,
    // so the PLAYER row reads the opponent list and the OPPONENT row the user list.
    const bool mover = ServerRequest::getCurrentUser() == match->getCurrentUserId();
    const bool userSide = (pos == StatsBarPos::PLAYER) == mover;
    const std::vector<int>& balls = userSide ? match->getUserPocketedBalls() : match->getOpponentPocketedBalls();
    return static_cast<int>(std::count_if(balls.begin(), balls.end(), takesSlot));
}

}  // namespace

GamePlayScreen::GamePlayScreen(std::string screenName) : QuillmoorScreen(std::move(screenName)) {
    registerReset();
}

void GamePlayScreen::resetForTests() {
    NOTIFICATION_LAYER_STATUS = NotificationLayerStatus::HIDDEN;
    NOTIFICATION_LAYER_POS = engine::Vec2(0, 0);
    NOTIFICATION_MATCH_ID = 0;
}

engine::Vec2 GamePlayScreen::layoutPoint(const std::string& key) {
    return getPositionFromDict(getLayoutPlist(LAYOUT), key);
}

int GamePlayScreen::statsZ() const {
    // The panel's own z order is the reference for the avatars, placed one below it, and the
    // balls, placed one above. Without a panel the reference is 0.
    engine::Node* panel = getObject(STATS_PANEL);
    return panel ? panel->getLocalZOrder() : 0;
}

float GamePlayScreen::notificationHiddenHeight() {
    engine::Node* panel = getObject(NOTIFICATION_PANEL);
    const float height = panel ? panel->getContentSize().height : 0;
    // The resting height of a shown panel is the align offset alone, so hidden and shown lie
    // exactly one panel height apart.
    return height + DisplayHelper::getVerticalAlignOffset();
}

void GamePlayScreen::display() {
    Match* match = MatchController::getInstance()->getCurrentMatch();

    // The layer and its objects must exist before the switch below, which measures the panel,
    // writes a name on it and may start it moving.
    notificationLayer = engine::Layer::create();
    addChild(notificationLayer, NOTIFICATION_Z);
    addObjects(NOTIFICATION_LAYOUT, NOTIFICATION_LAYOUT, InitParams(), notificationLayer);

    // While this is true showNotification starts no new panel; the HIDDEN case is the one that
    // clears it again.
    notificationActive = true;
    switch (NOTIFICATION_LAYER_STATUS) {
        case NotificationLayerStatus::MOVING_IN:
            notificationState = NotificationLayerStatus::MOVING_IN;
            addNotificationMessage(NOTIFICATION_MATCH_ID);
            animateNotificationPanel(true);
            break;
        case NotificationLayerStatus::MOVING_OUT:
        // A panel that was fully shown is sent out at once; its hold time is not started again on
        // the new screen.
        case NotificationLayerStatus::SHOWN:
            notificationState = NOTIFICATION_LAYER_STATUS;
            addNotificationMessage(NOTIFICATION_MATCH_ID);
            animateNotificationPanel(false);
            break;
        case NotificationLayerStatus::HIDDEN:
            notificationLayer->setPosition(0, notificationHiddenHeight());
            notificationState = NotificationLayerStatus::HIDDEN;
            notificationActive = false;
            break;
    }
    // The stored status is used up here, so a later screen does not replay the same slide unless
    // it is stored again.
    NOTIFICATION_LAYER_STATUS = NotificationLayerStatus::HIDDEN;

    if (match) {
        const BasicPlayer* opponent = Player::getPlayer(match->getOpponentId(ServerRequest::getCurrentUser()));
        // The polling for news of other matches is started only against a computer opponent.
        if (opponent && opponent->isComputer())
            schedule([this](float dt) { showNotification(dt); }, NOTIFICATION_INTERVAL, SHOW_NOTIFICATION_KEY);
    }

    buildBoostPanel();

    messageLayer = engine::Layer::create();
    messageLayer->setVisible(false);
    addChild(messageLayer, MESSAGE_Z);

    playerStatsLayer = engine::Layer::create();
    addChild(playerStatsLayer, STATS_Z);
    // The panels are added to playerStatsLayer, so it has to be created first; the layer is
    // aligned to the top as a whole afterwards.
    buildPlayerPanels(match);
    align(playerStatsLayer, Alignment::TOP);

    QuillmoorScreen::display();
    engine::Director::getInstance()->setAnimationInterval(FRAME_INTERVAL);
    turnMessageKind = TurnMessageKind::NONE;
}

void GamePlayScreen::onEnter() {
    QuillmoorScreen::onEnter();
    // Becoming the current screen set the default rate again.
    engine::Director::getInstance()->setAnimationInterval(FRAME_INTERVAL);
}

void GamePlayScreen::buildPlayerPanels(Match* match) {
    const engine::ValueMap& layout = getLayoutPlist(LAYOUT);
    // Added first, because statsZ() on the next line looks this panel up and would otherwise
    // return 0.
    addObject(SCREEN_NAME, STATS_PANEL, layoutPoint(STATS_PANEL), {}, playerStatsLayer);
    const int z = statsZ();
    addObject(SCREEN_NAME, BACK_BUTTON, getAlignedPos(layoutPoint(BACK_BUTTON), static_cast<int>(Alignment::BOTTOM)),
              {}, playerStatsLayer);
    engine::Node* menu = addObject(SCREEN_NAME, MENU_BUTTON,
                                   getAlignedPos(layoutPoint(MENU_BUTTON), static_cast<int>(Alignment::BOTTOM)), {},
                                   playerStatsLayer);
    // Hidden during a live match; a view without a match keeps the menu.
    if (menu)
        menu->setVisible(!match || !match->isLiveMatch());

    Player* self = Player::getCurrentPlayer();
    // One below the panel, so that the panel's frame is drawn over the avatar's edges.
    engine::Node* selfAvatar = addAvatar(self, layoutPoint(PLAYER_AVATAR), z - 1, AVATAR_SIZE, playerStatsLayer);
    addLevelIcon(self, selfAvatar, layout, SCREEN_NAME, "off_player_level_icon", "off_player_level");
    addLabel(Localiser::getFormattedName(self->getName(), SCREEN_NAME, PLAYER_NAME), layoutPoint(PLAYER_NAME),
             SCREEN_NAME, PLAYER_NAME, playerStatsLayer);

    // A view shown without a match, or for an opponent the registry lacks, shows a placeholder
    // opponent rather than reading through nothing.
    Player* opponent = match ? Player::getPlayer(match->getOpponentId(ServerRequest::getCurrentUser())) : nullptr;
    if (opponent) {
        engine::Node* avatar = addAvatar(opponent, layoutPoint(OPPONENT_AVATAR), z - 1, AVATAR_SIZE, playerStatsLayer);
        addLevelIcon(opponent, avatar, layout, SCREEN_NAME);
    } else {
        addLocalAvatar(0, layoutPoint(OPPONENT_AVATAR), z - 1, AVATAR_SIZE, playerStatsLayer);
    }
    const std::string opponentName = opponent ? opponent->getName() : Localiser::getText(OPPONENT_UNKNOWN);
    addLabel(Localiser::getFormattedName(opponentName, SCREEN_NAME, OPPONENT_NAME), layoutPoint(OPPONENT_NAME),
             SCREEN_NAME, OPPONENT_NAME, playerStatsLayer);

    if (match && match->isValidAction(MatchAction::CHAT) && match->getUnreadChatCount() != 0) {
        const bool ownTurn = match->isValidAction(MatchAction::PLAY_TURN);
        if (engine::Sprite* badge = addImage(ownTurn ? CHAT_YOUR_TURN : CHAT_THEIR_TURN, layoutPoint(CHAT_BADGE),
                                             playerStatsLayer))
            badge->setLocalZOrder(CHAT_BADGE_Z);
        // The count sits on the same point as the badge, one z step above it. It is also
        // registered under a key that ends in the match id, such as "_12" for match 12.
        if (engine::Label* count = addLabel(match->getUnreadChatCount(), layoutPoint(CHAT_BADGE), SCREEN_NAME,
                                            CHAT_COUNT, playerStatsLayer)) {
            count->setLocalZOrder(CHAT_COUNT_Z);
            setObject(std::string(CHAT_COUNT) + "_" + std::to_string(match->getId()), count);
        }
    }
}

void GamePlayScreen::setEnabled(bool enabled) {
    QuillmoorScreen::setEnabled(enabled);
    // The panel about other matches stays usable even when the rest of the screen is disabled, so
    // true is passed here whatever the argument says.
    if (notificationLayer)
        setEnabledOnLayer(true, notificationLayer);
}

void GamePlayScreen::replayFinished() {
    NotificationQueue::pushEvent(REPLAY_FINISHED, nullptr, false);
}

void GamePlayScreen::displayBalls(Match* match, float cueAngle) {
    // Runs before the checks below, so the rows are refreshed even when there is no table or the
    // match has no balls.
    updateStatsPanel(match);
    if (!match || match->getBalls().empty() || !poolLayer)
        return;
    poolLayer->setShouldDisplayGuideline(true);
    poolLayer->displayBalls(match);
    // While the cue ball is still to be placed for the break, the caller's cueAngle is ignored and
    // the cue lies at 180 degrees.
    if (match->isValidAction(MatchAction::PLACE_CUE_BALL_FOR_BREAK))
        poolLayer->displayCue(-2, 180.0f);
    else
        poolLayer->displayCue(-1, cueAngle);
}

void GamePlayScreen::clearTable() {
    if (poolLayer)
        poolLayer->clearTable();
}

void GamePlayScreen::setIsReplay(bool replay) {
    if (poolLayer)
        poolLayer->setIsReplay(replay);
}

void GamePlayScreen::displayReplay(Match*) {
    if (poolLayer)
        poolLayer->play(nullptr);
}

void GamePlayScreen::stopPlay() {
    if (poolLayer)
        poolLayer->stopPlay();
    stopNotificationLayer();
    // The blink repeats forever, so it has to be stopped explicitly.
    if (engine::Node* indicator = getObject(INDICATOR))
        indicator->stopAllActions();
}

void GamePlayScreen::stopNotificationLayer() {
    if (!notificationLayer)
        return;
    // Both timers go, so no panel slides in or out until display() schedules the polling again.
    unschedule(MOVE_OUT_NOTIFICATION_KEY);
    unschedule(SHOW_NOTIFICATION_KEY);
    notificationLayer->stopAllActions();
    // storeNotificationLayerPos does nothing once this is false, so a panel that should carry over
    // to the next screen must be stored before this method or stopPlay is called.
    notificationActive = false;
}

// --- turn indicator ---

void GamePlayScreen::updateIndicator(StatsBarPos pos) {
    engine::Node* indicator = getObject(INDICATOR);
    if (!indicator)
        return;
    // Ends the earlier blink, which would otherwise run alongside the one animateIndicator starts
    // below.
    indicator->stopAllActions();
    const bool opponent = pos == StatsBarPos::OPPONENT;
    indicator->setPosition(layoutPoint(opponent ? "pos_player_indicator_2" : "pos_player_indicator_1"));
    if (auto* sprite = dynamic_cast<engine::Sprite*>(indicator))
        sprite->setFlippedX(opponent);
    indicator->setVisible(true);
    animateIndicator(1.0f);
}

void GamePlayScreen::animateIndicator(float rate) {
    engine::Node* indicator = getObject(INDICATOR);
    if (!indicator)
        return;
    // A rate of 0 or less would make a blink of no end.
    const float period = rate > 0 ? 1.0f / rate : 1.0f;
    // Begins invisible, then fades in and out for one period each: a rate of 2 gives 0.5 s each
    // way, one blink per second.
    indicator->setOpacity(0);
    indicator->runAction(engine::RepeatForever::create(
        engine::Sequence::create(engine::FadeTo::create(period, 255), engine::FadeTo::create(period, 0))));
}

// --- pocketed-ball rows ---

void GamePlayScreen::addBallToStatsPanel(int ballNumber, StatsBarPos pos, int slot, Match* match) {
    if (!takesSlot(ballNumber))
        return;
    const std::string prefix = pos == StatsBarPos::PLAYER ? PLAYER_BALL_SLOT : OPPONENT_BALL_SLOT;
    // With a match, slot counts on from the balls already recorded: slot 1 behind three recorded
    // balls becomes slot 4. Without a match, slot is the position itself.
    if (match)
        slot += recordedSlots(match, pos);
    // Slots run from 1 to MAX_BALL_SLOT; a ball outside that range is not drawn.
    if (slot > MAX_BALL_SLOT || slot < 1)
        return;
    const std::string key = prefix + std::to_string(slot);
    engine::Sprite* ball = addImage("cmp_ball_" + std::to_string(ballNumber), layoutPoint(key), playerStatsLayer);
    if (!ball)
        return;
    ball->setLocalZOrder(statsZ() + 1);
    // Registered under prefix and slot number, which is how showStatsRow clears a whole row by its
    // prefix.
    setObject(key, ball);
}

void GamePlayScreen::showStatsRow(const std::vector<int>& balls, StatsBarPos pos) {
    removeObjects(pos == StatsBarPos::PLAYER ? PLAYER_BALL_SLOT : OPPONENT_BALL_SLOT);
    // The slot advances only for balls that are drawn, so no gap is left: a list of black, 9, 11
    // puts the 9 in slot 1 and the 11 in slot 2. The null match makes these positions absolute.
    int slot = 1;
    for (int ball : balls)
        if (takesSlot(ball))
            addBallToStatsPanel(ball, pos, slot++, nullptr);
}

void GamePlayScreen::addPocketedBall(Match* match, int ballNumber, StatsBarPos pos) {
    if (!match)
        return;
    const bool mover = ServerRequest::getCurrentUser() == match->getCurrentUserId();
    const bool userSide = (pos == StatsBarPos::PLAYER) == mover;
    // A copy, so the new ball reaches the match only through the setter below. The ball is
    // appended without a check for duplicates, and the cue and black balls are recorded too
    // although no row draws them.
    std::vector<int> list = userSide ? match->getUserPocketedBalls() : match->getOpponentPocketedBalls();
    list.push_back(ballNumber);
    if (userSide)
        match->setUserPocketedBalls(std::move(list));
    else
        match->setOpponentPocketedBalls(std::move(list));
    updateStatsPanel(match);
}

// --- message layer ---

void GamePlayScreen::addMessage(std::string text) {
    // Lines fill from first to third, and a text that comes when the third is taken is dropped. On
    // an empty layer a foul uses lines one and two, which leaves the third for the change of turn.
    if (!messageLayer || getObject(MESSAGE_LINES[2]))
        return;
    const char* line = getObject(MESSAGE_LINES[1]) ? MESSAGE_LINES[2]
                       : getObject(MESSAGE_LINES[0]) ? MESSAGE_LINES[1]
                                                     : MESSAGE_LINES[0];
    // Registering the label under its line name is what marks the line as taken for the next call
    // and lets clearMessageLayer remove it.
    if (engine::Label* label = addLabel(text, layoutPoint(line), SCREEN_NAME, line, messageLayer))
        setObject(line, label);
}

void GamePlayScreen::addFoulMessage(std::string foulText) {
    addMessage(Localiser::getText("pos_foul"));
    addMessage(std::move(foulText));
}

void GamePlayScreen::addChangeTurnMessage(bool yourTurn) {
    addMessage(Localiser::getText(yourTurn ? "pos_your_turn" : "pos_opponent_turn"));
    // Remembered for animateMessageLayer, which picks its speed by it in a live match.
    turnMessageKind = yourTurn ? TurnMessageKind::YOUR_TURN : TurnMessageKind::OPPONENT_TURN;
}

void GamePlayScreen::addGroupMessage(int group, int userId) {
    const bool own = userId == ServerRequest::getCurrentUser();
    // The text tells the signed-in user their own group, whoever the group was given to. If the
    // opponent gets stripes, both comparisons are false and therefore equal, so the message says
    // solids.
    const bool solids = (group == EightBallGameRule::SOLID) == own;
    addMessage(Localiser::getText(solids ? "pos_solids" : "pos_stripes"));
}

void GamePlayScreen::addMatchResultMessage(bool won) {
    addMessage(Localiser::getText(won ? "pos_you_win" : "pos_you_lose"));
}

void GamePlayScreen::addOpponentPlayedMessage() {
    addMessage(Localiser::getText("pos_opponent_played"));
    // The mark is set on the match object; this method does not save it.
    if (Match* match = MatchController::getInstance()->getCurrentMatch())
        match->setHasShownOpponentPlayedMessage(true);
}

void GamePlayScreen::animateMessageLayer(float speed) {
    // A view whose sheets are still loading has no messages to show; those who wait for their
    // end still hear it.
    if (!messageLayer) {
        NotificationQueue::pushNotification(MESSAGE_ANIMATION_FINISHED, nullptr, true);
        return;
    }
    messageLayer->setVisible(true);
    messageLayer->setScale(0);
    Match* match = MatchController::getInstance()->getCurrentMatch();
    // In a live match without a result, a turn message overrides the caller's speed: 0.6 stretches
    // the usual 1.85 s to about 3.1 s for the opponent's turn, and 1.6 cuts it to about 1.2 s for
    // the player's own.
    if (turnMessageKind != TurnMessageKind::NONE && match && match->isLiveMatch() &&
        match->getMatchStatus() == Match::STATUS_NO_RESULT)
        speed = turnMessageKind == TurnMessageKind::OPPONENT_TURN ? 0.6f : 1.6f;
    // The durations below are divided by the speed, so zero or a negative value falls back to 1.
    if (speed <= 0)
        speed = 1.0f;
    const double s = speed;
    // A run cut off here never reaches its closing callback, so only the new run announces the
    // end.
    messageLayer->stopAllActions();
    messageLayer->runAction(engine::Sequence::create(
        engine::ScaleTo::create(static_cast<float>(0.5 / s), 1.0f),
        engine::ScaleTo::create(static_cast<float>(1.0 / s), 1.0f),
        engine::ScaleTo::create(static_cast<float>(0.35 / s), 0.0f), engine::CallFunc::create([this] {
            // The lines are emptied before the end is announced, so whoever reacts to it can add
            // new messages from the first line on.
            clearMessageLayer();
            NotificationQueue::pushNotification(MESSAGE_ANIMATION_FINISHED, nullptr, true);
        })));
    // The kind counts for one animation only; the next needs its own change-of-turn message.
    turnMessageKind = TurnMessageKind::NONE;
}

void GamePlayScreen::clearMessageLayer() {
    if (!messageLayer)
        return;
    // Clearing while the animation runs also cancels its closing callback, so
    // MESSAGE_ANIMATION_FINISHED is not sent for that run.
    messageLayer->stopAllActions();
    for (const char* line : MESSAGE_LINES) removeObject(line, nullptr);
    messageLayer->setVisible(false);
}

// --- other-match notification panel ---

void GamePlayScreen::addNotificationMessage(int matchId) {
    // Kept even if the match turns out to be unknown, since display() on the next screen rebuilds
    // the panel from this id.
    NOTIFICATION_MATCH_ID = matchId;
    Match* match = MatchController::getInstance()->getMatch(matchId);
    if (!match || !notificationLayer)
        return;
    const BasicPlayer* opponent = Player::getPlayer(match->getOpponentId());
    const std::string name = opponent ? opponent->getName() : Localiser::getText(OPPONENT_UNKNOWN);
    const engine::Vec2 at = getPositionFromDict(getLayoutPlist(NOTIFICATION_LAYOUT), NOTIFICATION_NAME);
    // Removes the name of the match announced before, so that two names never overlap on the
    // panel.
    removeObject(NOTIFICATION_NAME, nullptr);
    if (engine::Label* label = addLabel(name, at, NOTIFICATION_LAYOUT, NOTIFICATION_NAME, notificationLayer))
        setObject(NOTIFICATION_NAME, label);
    // The button carries the match that the panel names.
    if (engine::Node* button = getObject(NOTIFICATION_BUTTON))
        button->setUserData(match);
}

void GamePlayScreen::animateNotificationPanel(bool moveIn) {
    if (!notificationLayer)
        return;
    // Stopping the old slide also discards its closing callback, so a panel turned round half-way
    // neither starts its hold timer nor clears its name too early.
    notificationLayer->stopAllActions();
    notificationActive = true;
    const float hidden = notificationHiddenHeight();
    const float shown = DisplayHelper::getVerticalAlignOffset();
    float duration = NOTIFICATION_SLIDE;
    // A position of (0, 0) stands for nothing stored: the slide then starts from its far end,
    // hidden when moving in and shown when moving out.
    if (NOTIFICATION_LAYER_POS == engine::Vec2(0, 0)) {
        notificationLayer->setPosition(0, moveIn ? hidden : shown);
    } else {
        const float savedY = NOTIFICATION_LAYER_POS.y;
        notificationLayer->setPosition(0, savedY);
        // The stored position serves one slide only; later slides on this screen start from their
        // ends again.
        NOTIFICATION_LAYER_POS = engine::Vec2(0, 0);
        // A panel of no height has no distance to cover: it arrives at once rather than after a
        // division by nothing.
        const float distance = hidden - shown;
        duration = distance > 0 ? NOTIFICATION_SLIDE * std::fabs(savedY) / distance : 0.0f;
    }
    if (moveIn) {
        notificationState = NotificationLayerStatus::MOVING_IN;
        notificationLayer->runAction(engine::Sequence::create(
            engine::MoveTo::create(duration, engine::Vec2(0, shown)), engine::CallFunc::create([this] {
                // The hold time begins once the panel has arrived, and its timer then sends the
                // panel out again.
                notificationState = NotificationLayerStatus::SHOWN;
                scheduleOnce([this](float dt) { moveOutNotificationPanelWrapper(dt); }, NOTIFICATION_HOLD,
                             MOVE_OUT_NOTIFICATION_KEY);
            })));
    } else {
        notificationState = NotificationLayerStatus::MOVING_OUT;
        notificationLayer->runAction(engine::Sequence::create(
            engine::MoveTo::create(duration, engine::Vec2(0, hidden)), engine::CallFunc::create([this] {
                // Lets the next poll in showNotification bring in another panel.
                notificationActive = false;
                clearNotificaitonPanel();
            })));
    }
}

void GamePlayScreen::moveOutNotificationPanelWrapper(float) {
    animateNotificationPanel(false);
}

void GamePlayScreen::showNotification(float) {
    MatchController* controller = MatchController::getInstance();
    // One panel at a time: while one is moving or held, the poll does nothing and the next tick
    // tries again.
    if (notificationActive || controller->getSizeOfNotificationMatchIds() == 0)
        return;
    addNotificationMessage(controller->getLastNotificationMatchId());
    animateNotificationPanel(true);
}

void GamePlayScreen::clearNotificaitonPanel() {
    removeObject(NOTIFICATION_NAME, nullptr);
}

void GamePlayScreen::storeNotificationLayerPos() {
    if (!notificationActive || !notificationLayer)
        return;
    // Freezes the panel first, so that the position and state stored belong together. The match id
    // needs no storing here because addNotificationMessage has already kept it.
    notificationLayer->stopAllActions();
    NOTIFICATION_LAYER_POS = notificationLayer->getPosition();
    NOTIFICATION_LAYER_STATUS = notificationState;
}

}  // namespace pool
