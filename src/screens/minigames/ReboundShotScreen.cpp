/*
 * Lays out the skill shot's table view and switches its moving parts on and off when told to.
 * display() builds the static pieces with the highlights hidden, displayBalls() binds a game and
 * adds prizes, balls and cue, and the marker then pulses until startSectionAnimation() swaps it
 * for a check of the cue ball's zone. That check reads the ball through game_, so it lights
 * nothing while no game is bound. The physics engine reports a pocketed cue ball through an
 * observer that lives from display() to onExit().
 */
#include "screens/minigames/ReboundShotScreen.h"

#include <algorithm>
#include <vector>

#include "core/Localiser.h"
#include "engine/action/ActionInterval.h"
#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/Sprite3D.h"
#include "model/Ball.h"
#include "model/Match.h"
#include "model/ReboundShotGame.h"
#include "model/EightBallGameRule.h"
#include "table/PoolLayer.h"
#include "ui/PoolTutorial.h"

namespace pool {

namespace {

const char* const BEGINNING_TEXT = "loc_gameplay_tip_text_15";
const char* const EDGE_TEXT = "loc_gameplay_tip_text_14";
const char* const TIP_PANEL = "cmp_gameplay_tip_panel";
const char* const TIP_DISABLE = "loc_disable_tips";
constexpr float FIRST_REWARD_TURN = 45.0f;

}  // namespace

ReboundShotScreen* ReboundShotScreen::create() {
    auto* view = new ReboundShotScreen();
    view->autorelease();
    return view;
}

// The view owns one reference to its latest tip, taken by new in showTip(), and gives it up here.
ReboundShotScreen::~ReboundShotScreen() {
    if (currentTip_)
        currentTip_->release();
}

bool ReboundShotScreen::init() {
    return MiniGameScreen::init(SCREEN_NAME);
}

// Returns null, with nothing registered or added, when the frame has no picture. The depth is used
// twice: as the picture's order inside the holder and as the holder's own Z position.
engine::Node* ReboundShotScreen::addHolder(const std::string& name, const std::string& frame, const engine::Vec2& at,
                                           int depth) {
    engine::Sprite* picture = engine::Sprite::createWithSpriteFrameName(frame + ".png");
    if (!picture)
        return nullptr;
    // A holder places its picture's centre at its own position (as the table's pictures are).
    engine::Sprite3D* holder = engine::Sprite3D::create();
    holder->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    holder->setPosition(at);
    holder->setContentSize(picture->getContentSize());
    holder->addChild(picture, depth);
    holder->setPositionZ(static_cast<float>(depth));
    setObject(name, holder);
    addChild(holder);
    return holder;
}

void ReboundShotScreen::display() {
    const engine::ValueMap& layout = getLayoutPlist(SCREEN_NAME);
    MiniGameScreen::display();

    addHolder(TABLE_OVERLAY, Localiser::getFilename(TABLE_OVERLAY), getPositionFromDict(layout, TABLE_OVERLAY),
              OVERLAY_DEPTH);
    // Only the tab and its button go through getAlignedPos with LEFT; the other pieces stand at
    // the layout's points unchanged.
    for (const char* name : {CUE_SHOP_TAB, CUE_SHOP_BUTTON})
        addObject(SCREEN_NAME, name, getAlignedPos(getPositionFromDict(layout, name), static_cast<int>(Alignment::LEFT)),
                  {}, this);
    if (engine::Node* button = getObject(CUE_SHOP_BUTTON))
        button->setLocalZOrder(CUE_SHOP_Z);

    // The layout's keys come in text order.
    std::vector<std::string> highlights;
    // rfind with start 0 can match only at the beginning of the key, so this is a prefix test that
    // does not search the rest of the string.
    for (const auto& [key, value] : layout)
        if (key.rfind(HIGHLIGHT_PREFIX, 0) == 0)
            highlights.push_back(key);
    std::sort(highlights.begin(), highlights.end());
    for (const std::string& key : highlights)
        if (engine::Node* holder = addHolder(key, key, getPositionFromDict(layout, key), HIGHLIGHT_DEPTH))
            holder->setVisible(false);

    addObject(SCREEN_NAME, RIGHT_EDGE, getPositionFromDict(layout, RIGHT_EDGE), {}, this);
    setSelectedSwitchButton(0);
    // The callback captures this as a bare pointer, so the registration has to end before the view
    // does; onExit() sees to that.
    Engine::getInstance().addObserver(this, [this](EngineEvent event, void*) { handleCueBallPocketed(event); });
}

void ReboundShotScreen::onExit() {
    Engine::getInstance().removeObserver(this);
    unschedule(HIGHLIGHT_KEY);
    highlighting_ = false;
    MiniGameScreen::onExit();
}

// Passing null is allowed: prizes and balls are left out, the marker still pulses, and
// animateHighlight() finds no match to read.
void ReboundShotScreen::displayBalls(ReboundShotGame* game) {
    game_ = game;
    displayRewards(game);
    PoolLayer* table = getPoolLayer();
    if (table && game && game->getReboundMatch()) {
        table->setShouldDisplayGuideline(false);
        table->displayBalls(game->getReboundMatch());
        table->displayCue(-2, PoolLayer::UNINITIALISED_CUE_ROTATION);
    }
    displayEdgeAnimation();
}

void ReboundShotScreen::displayRewards(MiniGame* game) {
    const std::vector<MiniGameConfig> configs = game ? game->getConfigs() : std::vector<MiniGameConfig>();
    const engine::ValueMap& layout = getLayoutPlist(SCREEN_NAME);
    // Over the overlay, at the layout's points: the holder draws its picture round its position,
    // so the labels go on the view itself, in the table's own points.
    // A prize the answer lacks, or one without values, shows nothing in its place.
    for (int i = 0; i < REWARD_COUNT && i < static_cast<int>(configs.size()); ++i) {
        const MiniGameConfig& config = configs[static_cast<size_t>(i)];
        if (config.values.empty())
            continue;
        const std::string text = std::to_string(config.values.front());
        // Each prize is written at two points whose names end in 2 and 1: prize 3 goes to
        // pos_rewards_32 and pos_rewards_31. Both labels carry the first of the prize's values.
        for (const char* end : {"2", "1"}) {
            const std::string name = REWARD_PREFIX + std::to_string(i) + end;
            const engine::Vec2 at = getPositionFromDict(layout, name);
            engine::Label* label = addLabel(text, at, SCREEN_NAME, name, this);
            if (!label)
                continue;
            setObject(name, label);
            // Only prize 0 is turned, its two labels in opposite directions: -45 degrees for the
            // end 2 and +45 for the end 1.
            if (i == 0)
                label->setRotation(end[0] == '2' ? -FIRST_REWARD_TURN : FIRST_REWARD_TURN);
        }
    }
    const engine::ValueMap& table = getLayoutPlist(PoolLayer::LAYOUT);
    // The counter moves on only when a label was made, so the registered names run without gaps:
    // pos_rewards_pocket_0, _1 and so on. They follow the order in which the layout is walked, not
    // the number in the pocket's key.
    int pocket = 0;
    for (const auto& [key, value] : table)
        if (key.rfind(POCKET_PREFIX, 0) == 0)
            if (engine::Label* label = addLabel("0", getPositionFromDict(table, key), SCREEN_NAME, POCKET_REWARD, this))
                setObject(std::string(POCKET_REWARD) + "_pocket_" + std::to_string(pocket++), label);
}

void ReboundShotScreen::displayEdgeAnimation() {
    engine::Node* edge = getObject(RIGHT_EDGE);
    if (!edge)
        return;
    // Stopping first keeps a repeated call from running two fades on the same node. One pulse
    // lasts 1.8 seconds: 0.8 down to opacity 77 and 1.0 back up to 255.
    edge->stopAllActions();
    edge->setVisible(true);
    edge->runAction(engine::RepeatForever::create(engine::Sequence::create(
        {engine::FadeTo::create(EDGE_FADE_OUT, EDGE_LOW_OPACITY), engine::FadeTo::create(EDGE_FADE_IN, 255)})));
}

void ReboundShotScreen::stopEdgeAnimation() {
    if (engine::Node* edge = getObject(RIGHT_EDGE)) {
        edge->stopAllActions();
        edge->setVisible(false);
    }
}

// May be called at each touch of the cushion during one shot. Hiding the marker again changes
// nothing, and highlighting_ keeps the frame callback from being scheduled twice.
void ReboundShotScreen::startSectionAnimation() {
    stopEdgeAnimation();
    if (highlighting_)
        return;
    highlighting_ = true;
    schedule([this](float delta) { animateHighlight(delta); }, 0, HIGHLIGHT_KEY);
}

// Stops following the ball but leaves the last zone lit, so the player still sees where it came to
// rest. Putting the light out takes showHighlight(-1).
void ReboundShotScreen::stopSectionAnimation() {
    unschedule(HIGHLIGHT_KEY);
    highlighting_ = false;
}

void ReboundShotScreen::animateHighlight(float) {
    Match* match = game_ ? game_->getReboundMatch() : nullptr;
    const std::vector<Ball*> balls = match ? match->getBalls() : std::vector<Ball*>();
    const size_t cue = static_cast<size_t>(EightBallGameRule::CUE_BALL_INDEX);
    if (balls.size() <= cue || !balls[cue])
        return;
    const cpVect p = balls[cue]->getPos();
    const int zone = ReboundTable::zoneOf(p.x, p.y, match->getMatchType());
    // Outside the zones the previous highlight stays as it was instead of going dark.
    if (zone != ReboundTable::NO_ZONE)
        showHighlight(zone);
}

// At most one zone is lit afterwards. A number that matches no index, such as -1, turns them all
// off.
void ReboundShotScreen::showHighlight(int zone) {
    for (int i = 0; i < ReboundTable::ZONE_COUNT; ++i)
        if (engine::Node* highlight = getObject(HIGHLIGHT_PREFIX + std::to_string(i)))
            highlight->setVisible(i == zone);
}

int ReboundShotScreen::getShownHighlight() const {
    for (int i = 0; i < ReboundTable::ZONE_COUNT; ++i)
        if (engine::Node* highlight = getObject(HIGHLIGHT_PREFIX + std::to_string(i)))
            if (highlight->isVisible())
                return i;
    return -1;
}

// A pocketed cue ball lies in no section, so both the following and the light end here, unlike at
// the normal end of a turn.
void ReboundShotScreen::handleCueBallPocketed(EngineEvent event) {
    if (event != EngineEvent::CUE_BALL_POCKETED)
        return;
    stopSectionAnimation();
    showHighlight(-1);
}

// Replaces the tip held before, so getTutorial() gives the newest one even if it could not be
// shown.
void ReboundShotScreen::showTip(const char* hintName, bool dismissable, const std::vector<const char*>& hints) {
    if (currentTip_)
        currentTip_->release();
    currentTip_ = new PoolTutorial(TIP_GROUP, hintName, TIP_LAYOUT);
    for (const char* hint : hints) currentTip_->addHintName(hint);
    currentTip_->setIsDismissable(dismissable);
    if (currentTip_->show(this, nullptr, true, nullptr)) {
        // The order matters: the whole view is disabled first and the tip's layer enabled after
        // it, which leaves the tip as the part that takes touches. If show() fails, the view keeps
        // its present state.
        setEnabled(false);
        setEnabledOnLayer(true, currentTip_->getLayer());
    }
}

void ReboundShotScreen::showBeginningTutorial() {
    showTip(PoolTutorial::REBOUND_BEGINING_HINT_NAME, true, {TIP_PANEL, TIP_DISABLE, BEGINNING_TEXT});
}

// Unlike the beginning tip, this one is not dismissable and has no entry for switching tips off.
void ReboundShotScreen::showEdgeTutorial() {
    showTip(PoolTutorial::REBOUND_RIGHT_EDGE_HINT_NAME, false, {TIP_PANEL, EDGE_TEXT});
}

}  // namespace pool
