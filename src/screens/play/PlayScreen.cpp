/*
 * Builds the play view and runs what changes on it during a match: the clocks, the timer ring, the
 * busy panel, the options popup and the gameplay tips. init() chooses the art, display() builds
 * the pieces, and later calls find them by name through getObject(), so a piece that was not built
 * is skipped. Methods look up the current match when they run, because it can go away while the
 * view is up. The ring's action decides when time is up, while the labels show what the match
 * reports. Expired time and skipped messages are announced through NotificationQueue.
 */
#include "screens/play/PlayScreen.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/Localiser.h"
#include "core/NotificationQueue.h"
#include "ui/ScreenState.h"
#include "engine/action/ActionInstant.h"
#include "engine/action/ActionInterval.h"
#include "engine/base/Director.h"
#include "engine/event/EventListenerTouch.h"
#include "engine/event/NotificationCenter.h"
#include "engine/event/Touch.h"
#include "engine/scene/Label.h"
#include "engine/scene/Layer.h"
#include "engine/scene/ProgressTimer.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/MenuItem.h"
#include "model/KnockoutTournament.h"
#include "model/Match.h"
#include "model/MatchController.h"
#include "model/MatchJson.h"
#include "model/Player.h"
#include "net/ServerRequest.h"
#include "core/DisplayHelper.h"
#include "screens/play/PlayCompletedScreenState.h"
#include "screens/play/Slider.h"
#include "table/PlayMovementHandler.h"
#include "table/PoolLayer.h"
#include "ui/BusyIndicator.h"
#include "ui/PoolTutorial.h"

namespace pool {

namespace {

constexpr const char* MATCH_TIMER_CAPTIONS[] = {"loc_match_timer_1", "loc_match_timer_2"};
constexpr const char* OUTER_RINGS[] = {"cmp_shot_timer_outter_1", "cmp_shot_timer_outter_2"};
constexpr const char* TIMER_RING_FRAME = "cmp_shot_timer_inner.png";
constexpr const char* OPPONENTS_TURN_PANEL = "cmp_opponents_turn";
constexpr const char* OPPONENTS_TURN_TEXT = "loc_opponents_turn";
constexpr const char* BUSY_PANEL = "cmp_busy_panel";
constexpr const char* BUSY_POINT = "pos_busy_panel";
constexpr const char* BUSY_TEXT = "pos_busy_text";
constexpr const char* COMPUTER_PLAYING_TEXT = "msg_computer_playing";
constexpr float BUSY_RING_RADIUS = 13;
// The ring's centre from the panel's left end, and the text's centre right of the panel's.
constexpr float BUSY_RING_INSET = 30;
constexpr float BUSY_TEXT_SHIFT = 18;
// Over the table's pieces and panels, under the options popup.
constexpr int BUSY_Z = 590;

// runRing() fades from one of these to the next as the time runs down.
const engine::Color3B RING_GREEN{26, 194, 0};
const engine::Color3B RING_YELLOW{254, 229, 32};
const engine::Color3B RING_RED{254, 16, 16};

// One gameplay tip: its hint name (the key of its shown flag), its text and the action that must
// be valid on the current match (none for the sliding-panel tip).
struct Hint {
    HintStatus status;
    const char* name;
    const char* text;
    // Below zero no action is checked. Other values are cast to MatchAction in showTutorial(), so
    // they must stay in step with that enum.
    int action;
};

// The order of the rows does not matter, since they are looked up by status; which tip goes first
// is decided by the candidate lists in showTutorial().
const Hint HINTS[] = {
    {HintStatus::BREAKING, PoolTutorial::BREAKING_HINT_NAME, "loc_gameplay_tip_text_1", 31},
    {HintStatus::STRIPE_BALL, PoolTutorial::STRIPE_HINT_NAME, "loc_gameplay_tip_text_4", 32},
    {HintStatus::SOLID_BALL, PoolTutorial::SOLID_HINT_NAME, "loc_gameplay_tip_text_5", 33},
    {HintStatus::CUE_BALL_FOUL, PoolTutorial::CUE_FOUL_HINT_NAME, "loc_gameplay_tip_text_6", 39},
    {HintStatus::BLACK_BALL, PoolTutorial::BLACK_BALL_HINT_NAME, "loc_gameplay_tip_text_3", 34},
    {HintStatus::BLACK_BALL_FOUL_SOLID, PoolTutorial::BLACK_BALL_FOUL_SOLID_HINT_NAME, "loc_gameplay_tip_text_9", 36},
    {HintStatus::BLACK_BALL_FOUL_STRIPE, PoolTutorial::BLACK_BALL_FOUL_STRIPE_HINT_NAME, "loc_gameplay_tip_text_8",
     35},
    {HintStatus::EDGE_FOUL, PoolTutorial::EDGE_FOUL_HINT_NAME, "loc_gameplay_tip_text_10", 37},
    {HintStatus::WRONG_BALL_FOUL, PoolTutorial::WRONG_BALL_FOUL_HINT_NAME, "loc_gameplay_tip_text_7", 38},
    {HintStatus::SLIDER, PoolTutorial::SLIDER_HINT_NAME, "loc_gameplay_tip_text_11", -1},
    {HintStatus::BALL_IN_HAND, PoolTutorial::BALL_IN_HAND_HINT_NAME, "loc_gameplay_tip_text_12", 40},
    {HintStatus::GROUP_OPEN, PoolTutorial::GROUP_OPEN_HINT_NAME, "loc_gameplay_tip_text_13", 41},
};

// Null for a status without a row; the two name getters turn that into an empty string.
const Hint* findHint(HintStatus status) {
    for (const Hint& hint : HINTS)
        if (hint.status == status)
            return &hint;
    return nullptr;
}

// Rounds up, so a countdown reads zero only when nothing is left: 9001 ms gives 10, 1 ms gives 1,
// and 0 or a negative time gives 0.
int secondsUp(double milliseconds) {
    return std::max(0, static_cast<int>(std::ceil(milliseconds / 1000.0)));
}

// A null node or one that is no menu item is ignored, so callers can pass the result of
// getObject() unchecked.
void setMenuItemEnabled(engine::Node* node, bool enabled) {
    if (auto* item = dynamic_cast<engine::MenuItem*>(node))
        item->setEnabled(enabled);
}

}  // namespace

PlayScreen::PlayScreen() = default;

PlayScreen::~PlayScreen() {
    // The view owns the reference that getTutorial() created with new, and gives it up here.
    if (currentTutorial)
        currentTutorial->release();
}

PlayScreen* PlayScreen::create() {
    // The view comes back autoreleased and not yet initialised; init() and display() are left to
    // the caller.
    auto* view = new PlayScreen();
    view->autorelease();
    return view;
}

bool PlayScreen::init() {
    // A repeated init() drops the tip of the previous run; the pointer is cleared so that the
    // destructor does not release it a second time.
    if (currentTutorial) {
        currentTutorial->release();
        currentTutorial = nullptr;
    }
    std::string table = "table_0";
    Match* match = MatchController::getInstance()->getCurrentMatch();
    // A knockout match uses the table art of its tournament: config id 7 loads
    // "table_tournament_7". Without a current tournament the standard table stays.
    if (match && match->isKnockoutTournamentMatch())
        if (const KnockoutTournament* tournament = KnockoutTournament::getCurrentKnockoutTournament())
            table = "table_tournament_" + std::to_string(tournament->getConfigId());
    return QuillmoorScreen::init(SCREEN_NAME, {"balls", "avatar", "level_icons", "tutorial", table}, true, true);
}

void PlayScreen::display() {
    Match* match = MatchController::getInstance()->getCurrentMatch();
    GamePlayScreen::display();

    InitParams params;
    // These names are kept out of the general pass over the layout. Some are added further down on
    // a layer of their own, others only when the match needs them, such as the clocks and the
    // opponent's turn panel; building them here too would double them.
    params.skip = {MENU_BUTTON,         MENU_PANEL,          CHAT_BUTTON,          FORFEIT_BUTTON,
                   FAVORITES_BUTTON,    HELP_BUTTON,         REPLAY_BUTTON,        OPPONENTS_TURN_PANEL,
                   OPPONENTS_TURN_TEXT, "loc_match_over",    STATS_PANEL,          BACK_BUTTON,
                   CUE_SHOP_BUTTON,     CUE_SHOP_TAB,        OUTER_RINGS[1],       "cmp_shot_timer_inner_2",
                   OPPONENT_MATCH_TIMER, OUTER_RINGS[0],     "cmp_shot_timer_inner_1", PLAYER_MATCH_TIMER,
                   MATCH_TIMER_CAPTIONS[0], MATCH_TIMER_CAPTIONS[1]};
    addObjects(SCREEN_NAME, LAYOUT, params, this);

    poolLayer = PoolLayer::create();
    if (poolLayer) {
        poolLayer->addTable();
        poolLayer->setIsReplay(false);
        addChild(poolLayer, 0);
    }

    addObject(SCREEN_NAME, CUE_SHOP_TAB, layoutPoint(CUE_SHOP_TAB), {}, boostLayer);
    addObject(SCREEN_NAME, CUE_SHOP_BUTTON, layoutPoint(CUE_SHOP_BUTTON), {}, boostLayer);
    // Runs after the shop tab and button have joined boostLayer, and align() below moves that
    // layer as a whole.
    updateBoostButtons(Match::STANDARD_GUIDELINE, false, false);

    if (engine::Node* indicator = addObject(SCREEN_NAME, INDICATOR, layoutPoint("pos_player_indicator_1"), {},
                                            playerStatsLayer)) {
        indicator->setLocalZOrder(statsZ() + 1);
        indicator->setVisible(false);
    }

    // The popup's buttons share one layer, so a single visibility switch shows or hides them
    // together. It starts hidden and is found again by its tag in getOptionsPopup().
    engine::Layer* popup = engine::Layer::create();
    popup->setTag(OPTIONS_POPUP_TAG);
    addChild(popup, OPTIONS_POPUP_Z);
    for (const char* name : {MENU_PANEL, CHAT_BUTTON, FORFEIT_BUTTON, FAVORITES_BUTTON, HELP_BUTTON, REPLAY_BUTTON})
        addObject(SCREEN_NAME, name, getAlignedPos(layoutPoint(name), static_cast<int>(Alignment::TOP_RIGHT)), {},
                  popup);
    popup->setVisible(false);

    align(boostLayer, Alignment::LEFT);
    // Must follow the loop above, which creates the replay button.
    setMenuItemEnabled(getObject(REPLAY_BUTTON), match && match->isValidAction(MatchAction::REPLAY_LAST_MOVE));

    if (match && match->isValidAction(MatchAction::TAP_TO_SKIP_MESSAGE))
        addTapToSkip();
    if (match && match->isValidAction(MatchAction::SHOW_TURN_TIMER))
        addTimerObjects(match);
    if (match && match->isValidAction(MatchAction::USE_MATCH_CLOCK))
        addMatchClocks(match);
}

void PlayScreen::addTapToSkip() {
    auto* listener = engine::EventListenerTouchOneByOne::create();
    listener->onTouchBegan = [this](engine::Touch*, engine::Event*) {
        // With no message showing, the touch is declined and left to others; claiming it would
        // take taps meant for the table.
        if (!messageLayer || !messageLayer->isVisible())
            return false;
        // Our own override runs here, so the view is enabled again before the message is announced
        // as finished.
        clearMessageLayer();
        NotificationQueue::pushNotification(MESSAGE_ANIMATION_FINISHED, nullptr, true);
        return true;
    };
    addEventListener(listener);
}

void PlayScreen::addTimerObjects(Match*) {
    // Timer pieces are raised above the stats panel by their z-order, since they share its layer.
    const int z = statsZ();
    for (const char* ring : OUTER_RINGS)
        if (engine::Node* node = addObject(SCREEN_NAME, ring, layoutPoint(ring), {}, playerStatsLayer))
            node->setLocalZOrder(z + 1);
    for (const char* name : {PLAYER_TURN_TIMER, OPPONENT_TURN_TIMER})
        if (engine::Label* label = addLabel("", layoutPoint(name), SCREEN_NAME, name, playerStatsLayer)) {
            label->setLocalZOrder(z + 1);
            // Registered by name so that startTimer() and stopTimer() can find the label; its text
            // stays empty until a turn starts.
            setObject(name, label);
        }
}

void PlayScreen::addMatchClocks(Match* match) {
    const int z = statsZ();
    // Each label starts with the time its player has left, so both clocks read correctly before
    // either one runs.
    const std::pair<const char*, int> clocks[] = {
        {PLAYER_MATCH_TIMER, match->getCurrentPlayerMatchTimeRemaining()},
        {OPPONENT_MATCH_TIMER, match->getCurrentOpponentMatchTimeRemaining()}};
    for (const auto& [name, remaining] : clocks)
        if (engine::Label* label = addLabel(getFormattedTime(secondsUp(remaining)), layoutPoint(name), SCREEN_NAME,
                                            name, playerStatsLayer)) {
            label->setLocalZOrder(z + 2);
            setObject(name, label);
        }
    for (const char* caption : MATCH_TIMER_CAPTIONS)
        if (engine::Node* node = addObject(SCREEN_NAME, caption, layoutPoint(caption), {}, playerStatsLayer))
            node->setLocalZOrder(z + 2);
}

std::string PlayScreen::getFormattedTime(int seconds) {
    char text[32];
    // Minutes are not padded and seconds are: 65 gives "1:05" and 600 gives "10:00".
    std::snprintf(text, sizeof text, "%d:%02d", seconds / 60, seconds % 60);
    return text;
}

std::string PlayScreen::getTurnTimerName() const {
    Match* match = MatchController::getInstance()->getCurrentMatch();
    // Without a match the opponent's name is the answer, here and in getMatchTimerName().
    return match && match->isOwnTurn() ? PLAYER_TURN_TIMER : OPPONENT_TURN_TIMER;
}

std::string PlayScreen::getMatchTimerName() const {
    Match* match = MatchController::getInstance()->getCurrentMatch();
    return match && match->isOwnTurn() ? PLAYER_MATCH_TIMER : OPPONENT_MATCH_TIMER;
}

void PlayScreen::startTimer() {
    // Hidden before the match is looked up, so the ring of an earlier turn does not stay on screen
    // when the method returns early.
    hideTimer();
    Match* match = MatchController::getInstance()->getCurrentMatch();
    if (!match)
        return;
    const bool own = match->isOwnTurn();
    const int duration = match->getTurnDuration();
    const std::string running = getTurnTimerName();
    const std::string other = own ? OPPONENT_TURN_TIMER : PLAYER_TURN_TIMER;
    if (auto* label = dynamic_cast<engine::Label*>(getObject(running))) {
        // From the first frame what is left of the turn, which may be less than its length.
        label->setString(getFormattedTime(secondsUp(std::min(duration, match->getTurnTimeRemaining()))));
        label->stopAllActions();
        // The label reads the match's remaining time on every frame instead of counting by itself,
        // so it cannot drift from the match. Earlier actions are stopped first, or repeated starts
        // would pile up.
        label->runAction(engine::EveryFrame::create([this] { updateTurnTimer(0); }));
    }
    if (auto* label = dynamic_cast<engine::Label*>(getObject(other)))
        label->setString("");

    const int seconds = secondsUp(std::min(duration, match->getTurnTimeRemaining()));
    // A turn of no length has nothing to count down: it ends at once, and the ring's start, a
    // share of the turn's length, is never worked out of a division by nothing.
    if (seconds <= 0 || duration <= 0) {
        // This also stops the label countdown started above; the ring is still hidden from
        // hideTimer().
        stopTimer();
        if (match->isValidAction(MatchAction::END_TURN_ON_TIMER))
            NotificationQueue::pushNotification(TURN_ENDED, nullptr, true);
        return;
    }

    engine::Node* ring = getObject(TIMER_RING);
    if (ring) {
        // The ring is created at the first turn that needs it and reused afterwards, hidden and
        // shown between turns.
        ring->setVisible(true);
    } else if (engine::Sprite* face = engine::Sprite::createWithSpriteFrameName(TIMER_RING_FRAME)) {
        engine::ProgressTimer* timer = engine::ProgressTimer::create(face);
        timer->setColor(RING_GREEN);
        setObject(TIMER_RING, timer);
        if (playerStatsLayer)
            playerStatsLayer->addChild(timer, statsZ() + 2);
        ring = timer;
    }
    if (ring) {
        ring->setPosition(layoutPoint(own ? "cmp_shot_timer_inner_1" : "cmp_shot_timer_inner_2"));
        // One ring serves both sides: it moves to the side whose turn it is and is mirrored for
        // the opponent.
        ring->setScaleX(own ? 1.0f : -1.0f);
        ring->setScaleY(1.0f);
    }

    const int matchRemaining =
        own ? match->getCurrentPlayerMatchTimeRemaining() : match->getCurrentOpponentMatchTimeRemaining();
    // The share of the turn that is left: 12 s of a 30000 ms turn gives 40. Rounding up can pass
    // the whole, as a 1500 ms turn counts as 2 s and gives 133, hence the cap at 100 below.
    const float percent = static_cast<float>(seconds) / (static_cast<float>(duration) / 1000.0f) * 100.0f;
    // When the player's match time is shorter than a full turn, the ring runs on the match clock:
    // with 20000 ms left and turns of 30000 ms it lasts 20 s and finishes in matchTimerEnded()
    // instead of turnTimerEnded().
    const bool onMatchClock = matchRemaining < duration && match->isValidAction(MatchAction::USE_MATCH_CLOCK);
    if (ring)
        runRing(ring, std::min(percent, 100.0f), onMatchClock ? secondsUp(matchRemaining) : seconds, onMatchClock);

    const std::string clock = getMatchTimerName();
    // The match clock counts down for the side whose turn it is; the other side's label is not
    // started.
    if (engine::Node* label = getObject(clock); label && match->isValidAction(MatchAction::USE_MATCH_CLOCK)) {
        label->stopAllActions();
        label->runAction(engine::EveryFrame::create([this] { updateMatchTimer(0); }));
    }
}

void PlayScreen::runRing(engine::Node* ring, float percent, int seconds, bool matchClock) {
    // An earlier countdown must go first, or its closing callback could still end the new turn.
    ring->stopAllActions();
    auto* timer = dynamic_cast<engine::ProgressTimer*>(ring);
    if (timer)
        timer->setPercentage(percent);
    // The ring empties over the given seconds and only then calls the ending, so stopping its
    // actions also cancels the ending.
    ring->runAction(engine::Sequence::create(
        engine::ProgressFromTo::create(static_cast<float>(seconds), percent, 0.0f),
        engine::CallFunc::create([this, matchClock] { matchClock ? matchTimerEnded() : turnTimerEnded(); })));
    // The ring's colour from the turn's seconds: green, yellow from 10 s left, red from 5 s.
    const float t = static_cast<float>(seconds);
    engine::FiniteTimeAction* colour = nullptr;
    // The colour steps add up to the countdown's length: 30 s is 20 s towards yellow, 5 s towards
    // red and 5 s of red.
    if (seconds > 10) {
        ring->setColor(RING_GREEN);
        colour = engine::Sequence::create(engine::TintTo::create(t - 10, RING_YELLOW.r, RING_YELLOW.g, RING_YELLOW.b),
                                          engine::TintTo::create(5, RING_RED.r, RING_RED.g, RING_RED.b),
                                          engine::DelayTime::create(5));
    } else if (seconds > 5) {
        // Started with 8 s left, the ring spends 3 s turning red and holds red for the last 5 s.
        ring->setColor(RING_YELLOW);
        colour = engine::Sequence::create(engine::TintTo::create(t - 5, RING_RED.r, RING_RED.g, RING_RED.b),
                                          engine::DelayTime::create(5));
    } else {
        ring->setColor(RING_RED);
        colour = engine::DelayTime::create(t);
    }
    ring->runAction(colour);
}

void PlayScreen::updateTurnTimer(float) {
    // The match is used unchecked because countdownLabel() returns a label only while there is a
    // current match.
    if (engine::Label* label = countdownLabel(getTurnTimerName()))
        label->setString(getFormattedTime(secondsUp(MatchController::getInstance()->getCurrentMatch()->getTurnTimeRemaining())));
}

void PlayScreen::updateMatchTimer(float) {
    engine::Label* label = countdownLabel(getMatchTimerName());
    if (!label)
        return;
    Match* match = MatchController::getInstance()->getCurrentMatch();
    // The same side is chosen here as in getMatchTimerName(), so the label and the time shown on
    // it belong together.
    const int remaining =
        match->isOwnTurn() ? match->getCurrentPlayerMatchTimeRemaining() : match->getCurrentOpponentMatchTimeRemaining();
    label->setVisible(true);
    label->setString(getFormattedTime(secondsUp(remaining)));
}

// A label that is not null guarantees the callers a current match; they must ask here before
// reading the time.
engine::Label* PlayScreen::countdownLabel(const std::string& name) {
    auto* label = dynamic_cast<engine::Label*>(getObject(name));
    if (label && !MatchController::getInstance()->getCurrentMatch()) {
        // The match went away: the countdown stops.
        label->stopAllActions();
        return nullptr;
    }
    return label;
}

void PlayScreen::turnTimerEnded() {
    // The labels have actions of their own that would go on after the ring has finished, so
    // everything is stopped before the end of the turn is announced.
    stopTimer();
    Match* match = MatchController::getInstance()->getCurrentMatch();
    if (match && match->isValidAction(MatchAction::END_TURN_ON_TIMER))
        NotificationQueue::pushNotification(TURN_ENDED, nullptr, true);
}

void PlayScreen::matchTimerEnded() {
    stopTimer();
    Match* match = MatchController::getInstance()->getCurrentMatch();
    // Running out is announced only when the match allows it to end on the clock; otherwise the
    // timers just stop.
    if (match && match->isValidAction(MatchAction::END_MATCH_ON_CLOCK))
        NotificationQueue::pushNotification(MATCH_ENDED, nullptr, true);
}

void PlayScreen::stopTimer() {
    // Stops the movement only: the ring and the labels stay visible with their last values.
    // Stopping the ring also drops its pending ending.
    for (const char* name :
         {TIMER_RING, PLAYER_TURN_TIMER, OPPONENT_TURN_TIMER, PLAYER_MATCH_TIMER, OPPONENT_MATCH_TIMER})
        if (engine::Node* node = getObject(name))
            node->stopAllActions();
}

void PlayScreen::hideTimer() {
    if (engine::Node* ring = getObject(TIMER_RING))
        ring->setVisible(false);
}

void PlayScreen::animateTopBar(bool show) {
    if (!playerStatsLayer)
        return;
    statusBarHidden = !show;
    engine::Node* panel = getObject(STATS_PANEL);
    const float offset = DisplayHelper::getVerticalAlignOffset();
    // Hiding lifts the layer by the panel's height on top of the usual offset: with a height of 80
    // and an offset of 20 the bar rests at 20 when shown and at 100 when hidden.
    const float y = show ? offset : (panel ? panel->getContentSize().height : 0) + offset;
    slideLayer(playerStatsLayer, engine::Vec2(0, y), TOP_BAR_SLIDE, &statsBarPanelMoving);
}

// --- enabling ---

void PlayScreen::setEnabled(bool enabled) {
    // The base call comes first, so the settings per button below have the last word.
    GamePlayScreen::setEnabled(enabled);
    if (getObjectNames().empty())
        return;
    Match* match = MatchController::getInstance()->getCurrentMatch();
    // Enabling with a match narrows each button to what the match allows. Enabling without one
    // leaves these buttons and the table as the base call left them.
    if (enabled && match) {
        const bool play = match->isValidAction(MatchAction::PLAY_TURN);
        setMenuItemEnabled(getObject(CUE_SHOP_BUTTON), play);
        if (poolLayer)
            poolLayer->setEnabled(play);
        // One button serves both actions, so either of them enables it.
        setMenuItemEnabled(getObject(FORFEIT_BUTTON), match->isValidAction(MatchAction::FORFEIT) ||
                                                          match->isValidAction(MatchAction::DECLINE_CHALLENGE));
        setMenuItemEnabled(getObject(CHAT_BUTTON), match->isValidAction(MatchAction::CHAT));
        setMenuItemEnabled(getObject(REPLAY_BUTTON), match->isValidAction(MatchAction::REPLAY_LAST_MOVE));
        setMenuItemEnabled(getObject(FAVORITES_BUTTON), match->isValidAction(MatchAction::ADD_TO_WHITELIST));
        // The aim button stands for all three boost buttons: if it was not built, the others are
        // not touched.
        if (getObject(AIM_BUTTON)) {
            const bool boost = match->isValidAction(MatchAction::CHOOSE_GUIDELINE_BOOST);
            for (const char* name : {AIM_BUTTON, COLLIDE_BUTTON, REBOUND_BUTTON})
                setMenuItemEnabled(getObject(name), boost);
        }
    } else if (!enabled && poolLayer) {
        poolLayer->setEnabled(false);
    }
    if (auto* panel = dynamic_cast<BasicScreen*>(slider))
        panel->setEnabled(enabled);
}

void PlayScreen::setEnabledForTutorial(bool enabled) {
    // While a tip is visible the buttons stay off even when enabling, but the table follows the
    // argument alone.
    const bool buttons = enabled && !(currentTutorial && currentTutorial->isVisible());
    setMenuItemEnabled(getObject(CUE_SHOP_BUTTON), buttons);
    setMenuItemEnabled(getObject(MENU_BUTTON), buttons);
    if (poolLayer)
        poolLayer->setEnabled(enabled);
    if (getObject(AIM_BUTTON))
        for (const char* name : {AIM_BUTTON, COLLIDE_BUTTON, REBOUND_BUTTON})
            setMenuItemEnabled(getObject(name), buttons);
}

void PlayScreen::clearMessageLayer() {
    GamePlayScreen::clearMessageLayer();
    // Removing a message hands control back to the player, within what the match allows in
    // setEnabled().
    setEnabled(true);
}

void PlayScreen::toggleOptionsPopup() {
    // Before display() has built the popup there is nothing to find, and the call does nothing.
    if (engine::Node* popup = getOptionsPopup())
        popup->setVisible(!popup->isVisible());
}

engine::Node* PlayScreen::getOptionsPopup() const {
    return getChildByTag(OPTIONS_POPUP_TAG);
}

// --- rows, panels ---

void PlayScreen::updateStatsPanel(Match* match) {
    // The old balls are removed before the match is checked, so without a match both rows end up
    // empty instead of stale.
    removeObjects(PLAYER_BALL_SLOT);
    removeObjects(OPPONENT_BALL_SLOT);
    if (!match)
        return;
    // The match keeps its lists from the view of its current user. If that is not the player on
    // this device, the two lists are swapped, so the player's balls stay on the player's side.
    const bool mover = ServerRequest::getCurrentUser() == match->getCurrentUserId();
    const std::vector<int> player = mover ? match->getUserPocketedBalls() : match->getOpponentPocketedBalls();
    const std::vector<int> opponent = mover ? match->getOpponentPocketedBalls() : match->getUserPocketedBalls();
    showStatsRow(player, StatsBarPos::PLAYER);
    showStatsRow(opponent, StatsBarPos::OPPONENT);
}

void PlayScreen::hidePlayButtons() {
    if (poolLayer)
        poolLayer->hidePlayButtons();
}

void PlayScreen::displayOpponentTurnText() {
    Match* match = MatchController::getInstance()->getCurrentMatch();
    addObject(SCREEN_NAME, OPPONENTS_TURN_PANEL,
              getAlignedPos(layoutPoint(OPPONENTS_TURN_PANEL), static_cast<int>(Alignment::BOTTOM)), {}, nullptr);
    // An opponent missing from the registry, or a missing match, gives the localised text for an
    // unknown name.
    const BasicPlayer* opponent = match ? Player::getPlayer(match->getOpponentId()) : nullptr;
    const std::string name = opponent ? opponent->getName() : Localiser::getText("pos_opponent_unknown");
    addLocalisedLabel(SCREEN_NAME, OPPONENTS_TURN_TEXT,
                      getAlignedPos(layoutPoint(OPPONENTS_TURN_TEXT), static_cast<int>(Alignment::BOTTOM)), {name},
                      nullptr);
}

void PlayScreen::showBusy(const std::string& textName) {
    // A second call replaces the first panel, so at most one indicator is up and busy points to
    // it.
    hideBusy();
    busy = BusyIndicator::create(BUSY_RING_RADIUS, engine::Color4B(255, 255, 255, 255));
    if (!busy)
        return;
    // The indicator holds the panel and the text too, so that they show and hide with the ring.
    busy->setAnchorPoint(engine::Vec2::ZERO);
    addChild(busy, BUSY_Z);
    const engine::Vec2 at = getAlignedPos(layoutPoint(BUSY_POINT), static_cast<int>(Alignment::BOTTOM));
    engine::Node* panel = addObject(SCREEN_NAME, BUSY_PANEL, at, {}, busy);
    const float half = panel ? panel->getContentSize().width / 2 : 0;
    // Positions count from the panel's centre: with the point at x 400 and a panel 200 wide, the
    // ring sits at 400 - 100 + 30 = 330 and the text at 418.
    busy->getRing()->setPosition(at + engine::Vec2(-half + BUSY_RING_INSET, 0));
    if (engine::Label* label =
            addLocalisedLabel(SCREEN_NAME, textName, at + engine::Vec2(BUSY_TEXT_SHIFT, 0), {}, busy))
        setObject(BUSY_TEXT, label);
    busy->start();
}

void PlayScreen::hideBusy() {
    if (!busy)
        return;
    // The panel and the text are taken out by name while busy still exists as their parent;
    // afterwards the pointer is cleared, which makes a second call harmless.
    removeObject(BUSY_PANEL, busy);
    removeObject(BUSY_TEXT, busy);
    busy->removeFromParentAndCleanup(true);
    busy = nullptr;
}

void PlayScreen::showOpponentPlaying() {
    Match* match = MatchController::getInstance()->getCurrentMatch();
    const BasicPlayer* opponent = match ? Player::getPlayer(match->getOpponentId()) : nullptr;
    // Only a computer opponent gets the busy panel; a person's turn shows nothing here.
    if (opponent && opponent->isComputer())
        showBusy(COMPUTER_PLAYING_TEXT);
}

void PlayScreen::showSlider() {
    // The panel is built once per view; later calls return before the state is stored or a tip is
    // shown.
    if (slider)
        return;
    Slider* panel = Slider::create();
    addChild(panel, SLIDER_Z);
    // Set before showTutorial() runs, which looks at this field to choose the sliding-panel tip
    // over the foul tips.
    slider = panel;
    panel->init();
    align(panel, Alignment::BOTTOM_RIGHT);
    ScreenState::storeState(PlayCompletedScreenState::getInstance());
    showTutorial(false);
}

// --- tips ---

std::string PlayScreen::getTutorialName(HintStatus status) {
    const Hint* hint = findHint(status);
    return hint ? hint->name : "";
}

std::string PlayScreen::getTutorialTextName(HintStatus status) {
    const Hint* hint = findHint(status);
    return hint ? hint->text : "";
}

PoolTutorial* PlayScreen::getTutorial(HintStatus status) {
    // Returned with the reference from new, which the caller must release; showTutorial() keeps it
    // in currentTutorial.
    auto* tip = new PoolTutorial(TIP_GROUP, getTutorialName(status), TIP_LAYOUT);
    tip->addHintName("cmp_gameplay_tip_panel");
    tip->addHintName("loc_disable_tips");
    tip->addHintName(getTutorialTextName(status));
    return tip;
}

bool PlayScreen::showTutorial(bool ownTurn) {
    Match* match = MatchController::getInstance()->getCurrentMatch();
    std::vector<HintStatus> candidates;
    const bool panelShown = slider && slider->isVisible();
    // On the player's own turn the tips are about the shot to come. Otherwise a visible sliding
    // panel gets its own tip, and without one the tips explain fouls.
    if (ownTurn)
        candidates = {HintStatus::BREAKING,    HintStatus::GROUP_OPEN, HintStatus::BLACK_BALL,
                      HintStatus::STRIPE_BALL, HintStatus::SOLID_BALL, HintStatus::BALL_IN_HAND};
    else if (panelShown)
        candidates = {HintStatus::SLIDER};
    else
        candidates = {HintStatus::BLACK_BALL_FOUL_STRIPE, HintStatus::BLACK_BALL_FOUL_SOLID, HintStatus::CUE_BALL_FOUL,
                      HintStatus::EDGE_FOUL, HintStatus::WRONG_BALL_FOUL};
    // The first candidate that passes both checks is shown and ends the search, so the lists above
    // are in order of priority and one call shows at most one tip.
    for (HintStatus status : candidates) {
        // Every status in the lists above needs a row in HINTS, because the result is used
        // directly.
        const Hint* hint = findHint(status);
        if (!TutorialDeprecated::shouldShow(hint->name))
            continue;
        if (hint->action >= 0 && !(match && match->isValidAction(static_cast<MatchAction>(hint->action))))
            continue;
        // The previous tip's reference is given up just before the field takes the new one.
        if (currentTutorial)
            currentTutorial->release();
        currentTutorial = getTutorial(status);
        // The table and the buttons are switched off before the tip appears, so a tap on the tip
        // does not also play a shot.
        setEnabledForTutorial(false);
        currentTutorial->show(this, nullptr, true, nullptr);
        return true;
    }
    return false;
}

void PlayScreen::showTutorialWrapper(engine::Ref*) {
    // Removing the observer makes this a single reaction: later messages that finish do not bring
    // up another tip.
    engine::NotificationCenter::getInstance()->removeObserver(this, MESSAGE_ANIMATION_FINISHED);
    // The current state is stored before the tip opens, as showSlider() also does with its own
    // state.
    ScreenState::storeState(ScreenState::getCurrentState());
    showTutorial(true);
}

void PlayScreen::onExit() {
    // The tap-to-skip listener goes with the toolkit's exit, which drops the view's listeners.
    GamePlayScreen::onExit();
    // The aim stream is a child that exists only in some matches; it stops observing both players
    // once the view has left the screen.
    if (auto* stream = dynamic_cast<PlayMovementHandler*>(getChildByTag(AIM_STREAM_TAG))) {
        stream->stopObservingPlayer();
        stream->stopObservingOpponent();
    }
}

}  // namespace pool
