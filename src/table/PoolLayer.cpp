/*
 * Builds the table view, converts between table units and display points, and takes the view down
 * again. display lays out the spin selector and the sliding right panel and collects the names of
 * the table pictures; addTable needs those names, so it comes after. addTable also measures the
 * table picture to set displayScale, which the position conversions share. onExit detaches the
 * view from the physics engine and gives up the match and the guideline, leaving the destructor to
 * release what is still held.
 */
#include "table/PoolLayer.h"

#include <cmath>

#include "core/Localiser.h"
#include "engine/action/ActionInstant.h"
#include "engine/action/ActionInterval.h"
#include "engine/base/Director.h"
#include "engine/event/EventDispatcher.h"
#include "engine/scene/ClippingNode.h"
#include "engine/scene/Layer.h"
#include "engine/ui/Menu.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/Sprite3D.h"
#include "model/Ball.h"
#include "model/Match.h"
#include "core/DisplayHelper.h"
#include "net/platform/PlatformHelper.h"
#include "net/platform/SoundHelper.h"
#include "physics/GameConfig.h"
#include "table/Guideline.h"
#include "model/MatchAction.h"
#include "model/MatchState.h"
#include "model/Move.h"
#include "ui/TileLayer.h"

namespace pool {

namespace {
constexpr int TABLE_DEPTH = 99;
constexpr int POCKET_DEPTH = -499;
constexpr int POCKET_Z = 94;
constexpr float FLOOR_GLOBAL_Z = -500;
constexpr int BALL_DEPTH = 102;
// Above SPIN_SELECTOR_Z, so the side panel draws over the spin selector; both are direct children
// of this view.
constexpr int RIGHT_PANEL_Z = 105;
constexpr int SPIN_SELECTOR_Z = 102;
}  // namespace

PoolLayer::PoolLayer() : BasicScreen(SCREEN) {}

PoolLayer::~PoolLayer() {
    dropBodyObservers();
    // The map owns its sprites through plain pointers, so they are deleted here and not released.
    for (auto& [number, sprite] : ballSprites) delete sprite;
    // onExit sets guideline and match to null after releasing them, so these references are given
    // up once whichever way the view ends. The touch listener's reference is released only here.
    if (guideline)
        guideline->release();
    if (match)
        match->release();
    if (touchListener)
        touchListener->release();
}

PoolLayer* PoolLayer::create() {
    PoolLayer* layer = new PoolLayer();
    if (!layer->init()) {
        // Deleted directly because the layer is not yet in the autorelease pool; on success the
        // caller gets an autoreleased layer it must retain or add to a parent.
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

bool PoolLayer::init() {
    // A neutral scale until addTable measures the table; toPhysicalPos divides by it, so it must
    // not be zero.
    displayScale = 1.0f;
    return BasicScreen::init(SCREEN, {"balls"}, false, false);
}

engine::Vec2 PoolLayer::layoutPoint(const std::string& name) {
    return getPositionFromDict(getLayoutPlist(LAYOUT), name);
}

void PoolLayer::display() {
    for (const char* sound : {"cue_to_ball_1.mp3", "ball_to_ball_1.mp3", "ball_to_rail_1.mp3", "ball_to_pocket_2.mp3"})
        preloadSound(sound);

    InitParams params;
    // These are left out of the general pass because they are built separately: the controls below
    // go into layers of their own, and the table pictures are made by addTable. Without the skip
    // they would appear twice.
    params.skip = {"btn_cue", "btn_chat", "cmp_table", "cmp_table_pockets", "cmp_table_shadow", "cmp_power_bar",
                   "cmp_power_bar_panel", "cmp_power_bar_tab", "cmp_power_bar_sml", "cmp_power_bar_panel_sml",
                   "cmp_power_bar_tab_sml", "cmp_cue_tab", "cmp_cue_tab_ball", "cmp_cue_spin_target",
                   "cmp_cueball_target", "cmp_cueball_target_shadow", "cmp_cueball_target_outer",
                   "cmp_cueball_target_inner", "cmp_cueball_target_spot", "loc_cueball_spin",
                   // Made by their first use: the drag's large ball, the shown ball in hand's hand.
                   "cmp_cueball_large", "cmp_hand_icon"};
    tableObjectNames.insert("cmp_table");
    // rfind from position 0 is a prefix test. "cmp_table_pockets" does not match, lacking the last
    // underscore, so it is skipped above but not handed to addTable. The loop must end before
    // addObjects reads the skip set.
    for (const auto& [key, value] : getLayoutPlist(LAYOUT))
        if (key.rfind("cmp_table_pocket_", 0) == 0) {
            params.skip.insert(key);
            tableObjectNames.insert(key);
        }
    addObjects(SCREEN, LAYOUT, params, this);
    isReplay = false;
    isBreakingAreaShown = false;

    // The cue tab and the power bar share this parent, so animateRightSidePanel slides them and
    // hideRightSidePanelLayer hides them together.
    rightSidePanelLayer = engine::Layer::create();
    addChild(rightSidePanelLayer, RIGHT_PANEL_Z);
    cueTabLayer = engine::Layer::create();
    rightSidePanelLayer->addChild(cueTabLayer);
    engine::Node* tab = addObject(SCREEN, "cmp_cue_tab", layoutPoint("cmp_cue_tab"), {}, cueTabLayer);
    engine::Node* tabBall = addObject(SCREEN, "cmp_cue_tab_ball", layoutPoint("cmp_cue_tab_ball"), {}, cueTabLayer);
    engine::Node* target = addObject(SCREEN, "cmp_cue_spin_target", layoutPoint("cmp_cue_spin_target"), {}, cueTabLayer);
    if (tab && tabBall)
        tabBall->setLocalZOrder(tab->getLocalZOrder() + 1);
    if (tabBall && target)
        target->setLocalZOrder(tabBall->getLocalZOrder() + 1);

    spinSelectorLayer = engine::Layer::create();
    addChild(spinSelectorLayer, SPIN_SELECTOR_Z);
    engine::Node* shadow = addObject(SCREEN, "cmp_cueball_target_shadow", layoutPoint("cmp_cueball_target_shadow"),
                                     {}, spinSelectorLayer);
    addObject(SCREEN, "cmp_cueball_target", layoutPoint("cmp_cueball_target"), {}, spinSelectorLayer);
    // The shadow's order is the base for this layer: the label goes one above it and the rings two
    // above. Without a shadow they count from 0.
    const int shadowZ = shadow ? shadow->getLocalZOrder() : 0;
    const struct {
        const char* name;
        int opacity;
    } rings[] = {{"cmp_cueball_target_outer", 77}, {"cmp_cueball_target_inner", 153}, {"cmp_cueball_target_spot", 255}};
    // Opacities are out of 255: the outer ring shows at about 30 percent, the inner at 60, and the
    // spot in full.
    for (const auto& ring : rings)
        if (engine::Node* node = addObject(SCREEN, ring.name, layoutPoint(ring.name), {}, spinSelectorLayer)) {
            node->setLocalZOrder(shadowZ + 2);
            node->setOpacity(static_cast<uint8_t>(ring.opacity));
        }
    if (engine::Node* label = addLocalisedLabel(LAYOUT, "loc_cueball_spin", layoutPoint("loc_cueball_spin"), {},
                                                spinSelectorLayer))
        label->setLocalZOrder(shadowZ + 1);
    spinSelectorLayer->setVisible(false);

    powerBarLayer = engine::Layer::create();
    rightSidePanelLayer->addChild(powerBarLayer);
    const bool tablet = DisplayHelper::isTablet();
    const std::string suffix = tablet ? "" : "_sml";
    // The chosen names are kept because later lookups need them; animateRightSidePanel finds the
    // tab by powerBarTabName to get its width.
    powerBarName = "cmp_power_bar" + suffix;
    powerBarPanelName = "cmp_power_bar_panel" + suffix;
    powerBarTabName = "cmp_power_bar_tab" + suffix;
    powerArrowsStartName = "pos_power_arrows_offset_1" + suffix;
    powerArrowsEndName = "pos_power_arrows_offset_2" + suffix;
    engine::Node* bar = addObject(SCREEN, powerBarName, layoutPoint(powerBarName), {}, powerBarLayer);
    engine::Node* panel = addObject(SCREEN, powerBarPanelName, layoutPoint(powerBarPanelName), {}, powerBarLayer);
    engine::Node* barTab = addObject(SCREEN, powerBarTabName, layoutPoint(powerBarTabName), {}, powerBarLayer);
    engine::Sprite* arrows = addImage("cmp_power_arrows", layoutPoint(powerArrowsStartName), powerBarLayer);
    if (arrows)
        setObject("cmp_power_arrows", arrows);
    // Clipping needs all four nodes; if one is missing, the others stay plain children of the
    // power bar layer.
    if (bar && panel && barTab && arrows) {
        // The bar and its arrows show only inside the panel's shape.
        bar->retain();
        arrows->retain();
        // Removing a node drops its parent's reference, so the retain above keeps it alive until
        // the clipping node holds it. Passing false leaves its actions and callbacks in place.
        bar->removeFromParentAndCleanup(false);
        arrows->removeFromParentAndCleanup(false);
        panel->setLocalZOrder(barTab->getLocalZOrder() + 1);
        panel->retain();
        panel->removeFromParentAndCleanup(false);
        // The panel becomes the stencil: its shape decides where the bar and the arrows are
        // visible.
        engine::ClippingNode* clip = engine::ClippingNode::create(panel);
        panel->release();
        clip->addChild(bar);
        clip->addChild(arrows);
        bar->setLocalZOrder(arrows->getLocalZOrder() + 1);
        powerBarLayer->addChild(clip, arrows->getLocalZOrder() + 1);
        bar->release();
        arrows->release();
    }
    hideNode("cmp_white_area");
    // The pattern the rings on the balls are made from.
    hideNode("cmp_ball_highlight");

    align(rightSidePanelLayer, Alignment::RIGHT);
    // Looked up by tag first so that a menu already present is used and no second one is added.
    if (!getChildByTag(MENU_TAG)) {
        engine::Menu* menu = engine::Menu::create();
        menu->setPosition(engine::Vec2::ZERO);
        addChild(menu, MENU_Z_ORDER, MENU_TAG);
    }

    // Registered under this, the key onExit uses to remove it; the callback captures the view and
    // must not outlive it.
    Engine::getInstance().addObserver(this, [this](EngineEvent event, void* data) { handleEngineEvent(event, data); });
    // The user data pointer carries the guideline type itself, not an address, so it is cast back
    // to a number and must never be dereferenced.
    addListener(Match::GUIDELINE_UPDATED, [this](engine::EventCustom* event) {
        updateGuideline(static_cast<int>(reinterpret_cast<intptr_t>(event->getUserData())));
    });

    isSpinSpotEnabled = isPowerBarEnabled = isMovingCueEnabled = isMovingBallEnabled = isSpinSelectorEnabled = true;
    isPlaying_ = false;
    BasicScreen::display();
}

void PoolLayer::pulseInOppositePhase(engine::Node* first, engine::Node* second, uint8_t high, uint8_t low) {
    if (!first || !second)
        return;
    first->stopAllActions();
    second->stopAllActions();
    first->runAction(engine::RepeatForever::create(
        engine::Sequence::create(engine::FadeTo::create(1.0f, high), engine::FadeTo::create(0.7f, low))));
    second->runAction(engine::RepeatForever::create(
        engine::Sequence::create(engine::FadeTo::create(0.7f, low), engine::FadeTo::create(1.0f, high))));
}

void PoolLayer::hideNode(const std::string& name) {
    if (engine::Node* node = getObject(name))
        node->setVisible(false);
}

int PoolLayer::tableZ() const {
    engine::Node* table = getObject("cmp_table");
    return table ? table->getLocalZOrder() : 0;
}

void PoolLayer::addTable() {
    for (const std::string& name : tableObjectNames) {
        engine::Sprite* picture = engine::Sprite::createWithSpriteFrameName(Localiser::getFilename(name) + ".png");
        if (!picture)
            continue;
        const bool table = name == "cmp_table";
        const int depth = table ? TABLE_DEPTH : POCKET_DEPTH;
        // The holder carries the depth and the picture sits inside it under INNER_TAG. The content
        // size is copied from the picture because tableBox measures the holder, and with it every
        // position conversion.
        engine::Sprite3D* holder = engine::Sprite3D::create();
        holder->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
        holder->setPosition(layoutPoint(name));
        holder->setContentSize(picture->getContentSize());
        holder->setPositionZ(static_cast<float>(depth));
        holder->addChild(picture, depth, INNER_TAG);
        setObject(name, holder);
        addChild(holder);
    }
    // Each corner is turned by its index: 0, 90, 180 and 270 degrees.
    for (int i = 0; i < 4; ++i)
        if (engine::Node* corner = getObject("cmp_table_pocket_corner_" + std::to_string(i)))
            corner->setRotation(static_cast<float>(i) * 90.0f);
    if (engine::Node* middle = getObject("cmp_table_pocket_middle_1"))
        middle->setScaleY(-1);
    for (const std::string& name : getObjectNames()) {
        if (name.rfind("cmp_table_pocket_", 0) == 0)
            getObject(name)->setLocalZOrder(POCKET_Z);
        else if (name.rfind("cmp_floor_tile01_", 0) == 0)
            getObject(name)->setGlobalZOrder(FLOOR_GLOBAL_Z);
    }
    if (TileLayer* floor = TileLayer::create("cmp_floor_tile"))
        addChild(floor);
    const engine::Rect box = tableBox();
    const double extent = EIGHT_BALL_CONFIG.table_size_1;
    // The scale comes from the height inside the borders and serves both axes. A box 560 points
    // high with a border of 30 and an extent of 250 gives (560 - 60) / 250 = 2.
    if (extent > 0)
        displayScale = static_cast<float>((box.getMaxY() - box.getMinY() - 2 * BORDER) / extent);
}

engine::Rect PoolLayer::tableBox() const {
    engine::Node* table = getObject("cmp_table");
    return table ? table->getBoundingBox() : engine::Rect();
}

// Scales, then shifts by the inner corner of the table: with scale 2, a box starting at x = 100
// and a border of 30, table x 50 lands at 230. It follows the picture's current box, so results go
// stale if the table moves.
engine::Vec2 PoolLayer::toDisplayPos(cpVect p) const {
    const engine::Rect box = tableBox();
    const double scale = displayScale;
    return engine::Vec2(static_cast<float>(p.x * scale + (static_cast<double>(box.getMinX()) + BORDER)),
                        static_cast<float>(p.y * scale + (static_cast<double>(box.getMinY()) + BORDER)));
}

// The inverse of toDisplayPos: in the same example 230 gives (230 - 130) / 2 = 50. This one works
// in floats, so a round trip can differ in the last digits.
cpVect PoolLayer::toPhysicalPos(const engine::Vec2& d) const {
    const engine::Rect box = tableBox();
    const float x = (d.x - (box.getMinX() + BORDER)) / displayScale;
    const float y = (d.y - (box.getMinY() + BORDER)) / displayScale;
    return cpv(x, y);
}

float PoolLayer::toDisplayAngle(float radians) {
    // Turns the other way round and starts half a turn off: 0 gives 180, pi/2 gives 90 and pi
    // gives 0. Nothing is wrapped, so -pi/2 gives 270. toPhysicalAngle undoes it.
    return radians * -57.29578f + 180;
}

float PoolLayer::toPhysicalAngle(float degrees) {
    return (180 - degrees) * 0.017453292f;
}

engine::Vec2 PoolLayer::calculateShadowPos(const engine::Vec2& d) const {
    engine::Node* table = getObject("cmp_table");
    if (!table)
        return d;
    const engine::Vec2 m = table->getPosition();
    const engine::Size s = table->getContentSize();
    // Pushes the shadow away from the table's middle in proportion to the distance: none at the
    // centre, 5 points at the picture's edge (10 times one half). This relies on the centred
    // anchor addTable sets, which makes the position the middle.
    return engine::Vec2(d.x + 10 * (d.x - m.x) / s.width, d.y + 10 * (d.y - m.y) / s.height);
}

void PoolLayer::animateRightSidePanel(bool out) {
    if (!rightSidePanelLayer)
        return;
    // Stopping a running slide also drops its final callback, so the moving flag is set again here
    // and cleared by the new slide alone.
    rightSidePanelLayer->stopAllActions();
    isRightSidePanelMoving = true;
    // Records the target at once, so during the 0.3 seconds it already tells where the panel is
    // going.
    isRightSidePanelOut = out;
    float x = DisplayHelper::getHorizontalAlignOffset();
    if (out)
        if (engine::Node* tab = getObject(powerBarTabName))
            x += tab->getContentSize().width;
    rightSidePanelLayer->runAction(engine::Sequence::create(
        engine::MoveTo::create(0.3f, engine::Vec2(x, 0)),
        engine::CallFunc::create([this] { isRightSidePanelMoving = false; })));
}

void PoolLayer::hideRightSidePanelLayer() {
    if (rightSidePanelLayer)
        rightSidePanelLayer->setVisible(false);
}

void PoolLayer::setIsReplay(bool replay) {
    isReplay = replay;
    // Leaving replay mode does not bring the panel back; it stays hidden until something else
    // shows it.
    if (replay)
        hideRightSidePanelLayer();
}

void PoolLayer::setEnabled(bool enabled) {
    BasicScreen::setEnabled(enabled);
    // The table's touch listener is switched separately from what the base class handles, so both
    // must follow the same flag.
    if (touchListener)
        touchListener->setEnabled(enabled);
}

void PoolLayer::hidePlayButtons() {
    if (spinSelectorLayer)
        spinSelectorLayer->setVisible(false);
    hideRightSidePanelLayer();
    hideNode(STICK);
    // Only takes the listener out of the dispatcher; the pointer and its reference stay until the
    // destructor, so setEnabled can still use it.
    if (touchListener)
        engine::Director::getInstance()->getEventDispatcher()->removeEventListener(touchListener);
}

void PoolLayer::onExit() {
    if (touchListener)
        engine::Director::getInstance()->getEventDispatcher()->removeEventListener(touchListener);
    stopHighlightAnimation();
    Engine::getInstance().removeObserver(this);
    if (match) {
        // The observers go while the match is still held, since releasing it first could free the
        // balls they are attached to.
        removeBallObservers();
        dropBodyObservers();
        match->release();
        match = nullptr;
    }
    if (guideline) {
        // Two references end here: the parent's by the removal and the view's own by the release.
        // Setting the pointer to null keeps the destructor from releasing again.
        guideline->removeFromParent();
        guideline->release();
        guideline = nullptr;
    }
    BasicScreen::onExit();
}

}  // namespace pool
