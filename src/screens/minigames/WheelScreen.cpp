/*
 * Lays out the prize wheel's view and moves the peg while the wheel turns. displayWheel places the
 * peg, the wheel node and the coin amounts from the layout; displayRewards then hangs the prize
 * labels and icons on the node, so it must come second. Both share node_, which stays null until
 * displayWheel has run, or when the wheel picture is missing. Between startPeg and stopPeg,
 * movePeg reads the node's direction and velocity and turns the peg to match.
 */
#include "screens/minigames/WheelScreen.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"
#include "model/Wheel.h"
#include "core/DisplayHelper.h"
#include "screens/minigames/WheelNode.h"
#include "table/PoolLayer.h"

namespace pool {

namespace {

constexpr double RADIANS_PER_DEGREE = 3.14159265358979323846 / 180;
constexpr int SECTORS = 12;

// A short value list reads as zeros, so callers need no length check.
int valueAt(const MiniGameConfig& config, size_t i) {
    return i < config.values.size() ? config.values[i] : 0;
}

// The sector's text: the amount its prize shows.
std::string rewardText(const MiniGameConfig& config) {
    // Type 1 shows the first non-zero of values 0 to 2 and falls back to value 3, even if that is
    // 0: {0, 0, 5, 2} gives "5", {0, 0, 0, 2} gives "2". Type 3 does the same one value shorter.
    switch (config.rewardType) {
        case 0:
            return std::to_string(valueAt(config, 0));
        case 1:
            for (size_t i = 0; i < 3; ++i)
                if (valueAt(config, i) != 0)
                    return std::to_string(valueAt(config, i));
            return std::to_string(valueAt(config, 3));
        case 3:
            for (size_t i = 0; i < 2; ++i)
                if (valueAt(config, i) != 0)
                    return std::to_string(valueAt(config, i));
            return std::to_string(valueAt(config, 2));
        default:
            return "";
    }
}

}  // namespace

WheelScreen* WheelScreen::create() {
    auto* view = new WheelScreen();
    view->autorelease();
    return view;
}

bool WheelScreen::init() {
    return MiniGameScreen::init(SCREEN_NAME);
}

void WheelScreen::display() {
    MiniGameScreen::display();
    if (PoolLayer* table = getPoolLayer())
        table->hideRightSidePanelLayer();
    setSelectedSwitchButton(1);
}

void WheelScreen::setEnabled(bool enabled) {
    MiniGameScreen::setEnabled(enabled);
    if (node_)
        node_->setEnabled(enabled);
}

void WheelScreen::displayWheel(Wheel* wheel) {
    setLocalZOrderOffset(PEG, PEG_Z_OFFSET);
    addObjects(SCREEN_NAME, SCREEN_NAME, InitParams(), this);
    const engine::ValueMap& layout = getLayoutPlist(SCREEN_NAME);
    if (engine::Node* peg = getObject(PEG)) {
        const engine::Vec2 p = getPositionFromDict(layout, PEG_POINT);
        const engine::Rect box = peg->getBoundingBox();
        // The anchor is the pivot as a fraction of the peg's box, so the peg turns about the
        // layout's point: with a box from x 100 to 140 and the point at x 110, the anchor x is
        // 0.25. An empty box would divide by zero and keeps its anchor.
        if (box.size.width > 0 && box.size.height > 0)
            peg->setAnchorPoint(engine::Vec2((p.x - box.getMinX()) / box.size.width, (p.y - box.getMinY()) / box.size.height));
        peg->setPosition(p);
    }
    node_ = WheelNode::create(wheel);
    if (node_) {
        node_->setPosition(getPositionFromDict(layout, WHEEL_POINT));
        addChild(node_, WHEEL_Z);
    }
    if (engine::Node* centre = getObject(CENTRE))
        centre->setLocalZOrder(WHEEL_Z);
    if (engine::Node* background = getObject(BACKGROUND))
        background->setLocalZOrder(BACKGROUND_Z);
    std::vector<int> coins;
    if (MiniGame* game = MiniGame::getCurrentMiniGame())
        for (const MiniGameConfig& config : game->getConfigs())
            if (config.rewardType == 0)
                coins.push_back(valueAt(config, 0));
    // Ascending order puts the smallest amount in slot 0: 500, 50, 100 become 50, 100, 500. Equal
    // amounts each take a slot. The loop ends at the first slot the layout lacks, which leaves out
    // the largest amounts.
    std::sort(coins.begin(), coins.end());
    for (size_t i = 0; i < coins.size(); ++i) {
        const std::string name = COIN_PREFIX + std::to_string(i);
        if (!layout.count(name))
            break;
        if (engine::Label* label = addLabel(coins[i], getPositionFromDict(layout, name), SCREEN_NAME, COIN_TEXT, this))
            setObject(name, label);
    }
}

void WheelScreen::displayRewards(MiniGame* game) {
    if (!node_ || !game)
        return;
    const std::vector<MiniGameConfig> configs = game->getConfigs();
    // The wheel's centre in the node's own space, because the labels and icons are the node's
    // children and turn with it.
    const engine::Vec2 w = node_->convertToNodeSpace(convertToWorldSpace(getPositionFromDict(getLayoutPlist(SCREEN_NAME), WHEEL_POINT)));
    const engine::Vec2 offset(DisplayHelper::getHorizontalAlignOffset(), DisplayHelper::getVerticalAlignOffset());
    // Sectors without a prize in the answer show nothing.
    for (int a = 0; a < SECTORS && a < static_cast<int>(configs.size()); ++a) {
        const MiniGameConfig& config = configs[static_cast<size_t>(a)];
        // Sector centres lie 30 degrees apart, clockwise from 15 degrees right of the top. Theta
        // runs the other way, from the x axis: sector 0 is at 75, sector 3 at -15. The turn is 90
        // - theta (15 and 105), so each text's top points outward.
        const double theta = (75.0 - 30.0 * a) * RADIANS_PER_DEGREE;
        const engine::Vec2 along(static_cast<float>(std::cos(theta)), static_cast<float>(std::sin(theta)));
        const float turn = 30.0f * static_cast<float>(a) + 15.0f;
        const std::string name = REWARD_PREFIX + std::to_string(a);
        if (engine::Label* label = addLabel(rewardText(config), w + along * LABEL_RADIUS + offset, SCREEN_NAME, name, node_)) {
            label->setRotation(turn);
            setObject(name, label);
        }
        if (engine::Sprite* icon = addImage(ICON_PREFIX + std::to_string(config.rewardType), w + along * ICON_RADIUS + offset, node_)) {
            icon->setLocalZOrder(101);
            icon->setRotation(turn);
        }
    }
}

void WheelScreen::startPeg() {
    schedule([this](float delta) { movePeg(delta); }, 0, PEG_KEY);
}

void WheelScreen::movePeg(float delta) {
    engine::Node* peg = getObject(PEG);
    if (!peg || !node_)
        return;
    const float direction = static_cast<float>(node_->getSpinDirection());
    // The velocity measured along the spin: positive while the wheel moves its own way, whichever
    // way that is.
    const float v = node_->getCurrentVelocity() * direction;
    if (v < 0) {
        peg->setRotation(0);
        return;
    }
    // Lean is how far the peg already tilts against the spin, as a positive angle. Turning
    // clockwise at 200 with delta 0.05, a peg at -10 has lean 10, the step is capped at 140 x 0.05
    // = 7, and it goes to -17. With no direction the result is 0.
    const float lean = -direction * peg->getRotation();
    peg->setRotation(-direction * (std::min(v, PEG_SPEED) * delta + lean));
    // The test uses the lean from before this step, so a peg that passes 20 degrees is drawn there
    // for one frame and snaps upright on the next.
    if (lean >= PEG_FLICK)
        peg->setRotation(0);
}

void WheelScreen::stopPeg() {
    unschedule(PEG_KEY);
    if (engine::Node* peg = getObject(PEG))
        peg->setRotation(0);
}

}  // namespace pool
