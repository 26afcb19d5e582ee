// The guideline-boost panel of the table views: the three boosts with the counts the player owns,
// the one chosen for the shot, and the slide out of the cue's way.
#include <cmath>

#include "core/NodeHelper.h"
#include "engine/action/ActionInstant.h"
#include "engine/action/ActionInterval.h"
#include "engine/scene/Label.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Sprite.h"
#include "model/Match.h"
#include "model/PackageHelper.h"
#include "model/Player.h"
#include "core/DisplayHelper.h"
#include "screens/play/GamePlayScreen.h"
#include "table/PoolLayer.h"

namespace pool {

namespace {

// One boost kind: its images, its button, its count label.
struct BoostKind {
    BoostType type;
    const char* selected;
    const char* unselected;
    const char* button;
    const char* amount;
};

// The loops that build and refresh the panel run over this table. The type's number is compared
// with the guideline type of the shot, so a further kind needs a row here and also a wider range
// than the 0 to 2 tested in updateBoostButtons.
const BoostKind KINDS[] = {
    {BoostType::EXTENDED, "cmp_aim_selected", "cmp_aim_unselected", GamePlayScreen::AIM_BUTTON,
     GamePlayScreen::AIM_AMOUNT},
    {BoostType::TWO_BALL, "cmp_collide_selected", "cmp_collide_unselected", GamePlayScreen::COLLIDE_BUTTON,
     GamePlayScreen::COLLIDE_AMOUNT},
    {BoostType::REBOUND, "cmp_rebound_selected", "cmp_rebound_unselected", GamePlayScreen::REBOUND_BUTTON,
     GamePlayScreen::REBOUND_AMOUNT},
};

const engine::Color3B WHITE{255, 255, 255};
const engine::Color3B GREY{128, 128, 128};

}  // namespace

void GamePlayScreen::buildBoostPanel() {
    boostLayer = engine::Layer::create();
    addChild(boostLayer, BOOST_Z);
    addObjects(BOOST_SCREEN, BOOST_LAYOUT, InitParams(), boostLayer);
    engine::Node* panel = getObject(BOOST_PANEL);
    // Both state images of a kind go one step above the panel's background, since they share its
    // layer and could otherwise be drawn beneath it.
    const int z = panel ? panel->getLocalZOrder() : 0;
    for (const BoostKind& kind : KINDS)
        for (const char* image : {kind.selected, kind.unselected})
            if (engine::Node* node = getObject(image))
                node->setLocalZOrder(z + 1);
}

// Works in two passes: the count labels first, then the images, buttons and label colours. A
// guideline type that is neither 0 to 2 nor the standard one still refreshes the labels but leaves
// the second pass undone.
void GamePlayScreen::updateBoostButtons(int guidelineType, bool hideAmounts, bool practice) {
    // Taken once before the loop, because the first pass through it creates this very label.
    // Tested inside the loop, it would turn true after the first kind and the other two labels
    // would never be made.
    const bool labelsExist = getObject(AIM_AMOUNT) != nullptr;
    const engine::ValueMap& layout = getLayoutPlist(BOOST_LAYOUT);
    for (const BoostKind& kind : KINDS) {
        const int count = Player::getBoosts(kind.type, practice);
        if (hideAmounts) {
            if (engine::Node* label = getObject(kind.amount))
                label->setVisible(false);
            // While amounts are hidden, no label is created or given new text; the next call that
            // shows them does both.
            continue;
        }
        if (labelsExist) {
            if (auto* label = dynamic_cast<engine::Label*>(getObject(kind.amount)))
                label->setString(getBoostDescription(count));
        } else if (engine::Label* label = addLabel(getBoostDescription(count), getPositionFromDict(layout, kind.amount),
                                                   SCREEN_NAME, kind.amount, boostLayer)) {
            setObject(kind.amount, label);
        }
        if (engine::Node* label = getObject(kind.amount))
            label->setVisible(true);
    }

    const bool chosen = guidelineType >= 0 && guidelineType <= 2;
    if (!chosen && guidelineType != Match::STANDARD_GUIDELINE)
        return;
    auto show = [this](const char* name, bool visible) {
        if (engine::Node* node = getObject(name))
            node->setVisible(visible);
    };
    // With the standard guideline and counts of 2, 0 and 1, the first and third kinds show their
    // buttons and white labels, the second its unselected image and a grey label. Once the second
    // is chosen, it shows its selected image, the others their unselected ones, and no button
    // remains.
    for (const BoostKind& kind : KINDS) {
        const bool isChosen = chosen && static_cast<int>(kind.type) == guidelineType;
        const bool owned = Player::getBoosts(kind.type, practice) > 0;
        show(kind.selected, isChosen);
        show(kind.unselected, chosen ? !isChosen : !owned);
        // Only one boost can be spent on a shot, and the choice cannot be undone here.
        show(kind.button, !chosen && owned);
        if (!hideAmounts)
            if (engine::Node* label = getObject(kind.amount))
                label->setColor((chosen ? isChosen : owned) ? WHITE : GREY);
    }
    // The guideline is redrawn on the table of the current screen, which need not be this object;
    // the cast gives null when that screen is not a table view.
    if (chosen)
        if (auto* screen = dynamic_cast<GamePlayScreen*>(getCurrentScreen()))
            if (PoolLayer* table = screen->getPoolLayer())
                table->displayGuideline();
}

bool GamePlayScreen::getCueSegment(engine::Vec2* from, engine::Vec2* to) const {
    engine::Sprite* cue = poolLayer ? poolLayer->getCue() : nullptr;
    if (!cue)
        return false;
    const engine::Vec2 p = cue->getPosition();
    const float length = cue->getContentSize().width;
    // The rotation is in degrees and the sine is subtracted, so a positive angle turns the line
    // downwards: a cue of length 100 at (200, 150) with rotation 90 ends at (200, 50).
    const float r = cue->getRotation() * 3.14159265f / 180.0f;
    *from = p;
    *to = engine::Vec2(p.x + length * std::cos(r), p.y - length * std::sin(r));
    return true;
}

bool GamePlayScreen::segmentCrosses(const engine::Vec2& from, const engine::Vec2& to,
                                    std::initializer_list<const char*> names) const {
    bool crossed = false;
    // Names without an object are skipped, and after the first hit no further box is tested. An
    // empty list gives false.
    for (const char* name : names)
        if (engine::Node* node = getObject(name))
            crossed = crossed || isSegmentIntersectRectangle(node->getBoundingBox(), from, to);
    return crossed;
}

// A call during a slide is dropped, not queued, so the caller has to ask again afterwards for the
// panel to follow a cue that has moved meanwhile.
void GamePlayScreen::slideClear(bool crossed, bool hidden, bool moving, const std::function<void(bool)>& animate) {
    if (crossed) {
        if (!hidden && !moving)
            animate(false);
    } else if (hidden && !moving) {
        animate(true);
    }
}

void GamePlayScreen::keepLeftSidePanelClear(bool crossed) {
    slideClear(crossed, isLeftSidePanelHidden(), isMovingLeftSidePanel(),
               [this](bool show) { animateLeftSidePanel(show); });
}

void GamePlayScreen::animateLeftSidePanel(bool show) {
    if (!boostLayer)
        return;
    // Set as the slide starts, so it tells where the panel is heading; boostPanelMoving tells
    // whether it has arrived.
    boostPanelHidden = !show;
    engine::Node* panel = getObject(BOOST_PANEL);
    const float width = panel ? panel->getContentSize().width : 0;
    const float h = DisplayHelper::getHorizontalAlignOffset();
    // With a width of 80 and an offset of 10, the layer rests at x = -10 when shown and at x = -90
    // when hidden.
    slideLayer(boostLayer, show ? engine::Vec2(-h, 0) : engine::Vec2(-width - h, 0), SIDE_PANEL_SLIDE,
               &boostPanelMoving);
}

void GamePlayScreen::slideLayer(engine::Node* layer, const engine::Vec2& target, float seconds, bool* moving) {
    // Stopping the earlier slide also drops its closing callback, which would otherwise clear the
    // flag halfway through the new one. The callback writes through a raw pointer, so the flag
    // must outlive the action.
    layer->stopAllActions();
    *moving = true;
    layer->runAction(engine::Sequence::create(engine::MoveTo::create(seconds, target),
                                              engine::CallFunc::create([moving] { *moving = false; })));
}

// Switches visibility only: the position and boostPanelHidden stay as they are, and sliding the
// panel back in does not make it visible again.
void GamePlayScreen::hideLeftSidePanel() {
    if (boostLayer)
        boostLayer->setVisible(false);
}

}  // namespace pool
