/*
 * Keeps the description of an overlay (names, movement, fade) apart from the layer that show
 * builds from it. show sorts the layout's keys, lets the screen build the objects, then finds them
 * again by name to animate the arrows, fade the hint elements and record the buttons. The screen's
 * object registry is the link between the steps: hints are shown and hidden through it, and
 * removeLayer takes the names out before dropping the layer. Movement and fade are read while show
 * runs, so setting them later affects the next show.
 */
#include "ui/TutorialDeprecated.h"

#include "core/ConfigStore.h"
#include "engine/action/ActionInterval.h"
#include "engine/scene/Layer.h"
#include "engine/ui/MenuItem.h"
#include "ui/BasicScreen.h"

namespace pool {

namespace {

const engine::Vec2 MIDDLE(0.5f, 0.5f);

// The count is fixed at 3, so the prefix must be exactly three characters long. A shorter name
// compares unequal.
bool hasPrefix(const std::string& name, const char* prefix) {
    return name.compare(0, 3, prefix) == 0;
}

}  // namespace

TutorialDeprecated::TutorialDeprecated(const std::string& screenName, const std::string& hintName)
    : TutorialDeprecated(screenName, hintName, hintName) {}

TutorialDeprecated::TutorialDeprecated(const std::string& screenName, const std::string& hintName,
                                       const std::string& layoutName) {
    init(screenName, hintName, layoutName);
}

TutorialDeprecated::~TutorialDeprecated() = default;

bool TutorialDeprecated::shouldShow(const std::string& hintName) {
    return getConfigBool(hintName, true);
}

void TutorialDeprecated::setShouldShow(const std::string& hintName, bool show) {
    setConfigBool(hintName, show, true);
}

// Call it while no layer is up: removeLayer finds the registry names through the layout name
// replaced here.
bool TutorialDeprecated::init(const std::string& screen, const std::string& hint, const std::string& layout) {
    screenName = screen;
    hintName = hint;
    layoutName = layout;
    arrowMoveDuration = 0;
    arrowMoveDistance = engine::Vec2::ZERO;
    fadeDelay = 0;
    fadeDuration = 0;
    isValid = nullptr;
    isDismissable = true;
    return true;
}

// Adding a name again replaces its animate flag, but a default anchor or z-order leaves one
// recorded earlier in place.
void TutorialDeprecated::addArrowName(const std::string& name, bool animate, int zOrder, const engine::Vec2& anchor) {
    arrows[name] = animate;
    if (anchor.x != MIDDLE.x || anchor.y != MIDDLE.y)
        arrowAnchors[name] = anchor;
    if (zOrder != DEFAULT_ARROW_Z)
        arrowZOrders[name] = zOrder;
}

void TutorialDeprecated::addHintName(const std::string& name) {
    hintElements.insert(name);
}

// The predicate is asked only when the stored flag allows the overlay.
bool TutorialDeprecated::shouldShow() const {
    return shouldShow(hintName) && (!isValid || isValid());
}

bool TutorialDeprecated::show(BasicScreen* screen, engine::Node* parent, bool hintsVisible,
                              engine::ActionInterval* arrowAction) {
    if (!screen || !shouldShow())
        return false;
    // A layer still up from an earlier show would stay on the screen with nothing to take it off.
    removeLayer(screen);
    visible = true;
    layer = engine::Layer::create();

    InitParams params;
    std::set<std::string> items;
    // Arrows and hint elements are built but not recorded as items. Of the other keys, btn and chk
    // ones are built and recorded, and the rest are skipped: "btn_ok" becomes an item, "bg_panel"
    // is left out.
    for (const auto& [key, value] : screen->getLayoutPlist(layoutName)) {
        if (!arrows.count(key) && !hintElements.count(key)) {
            if (hasPrefix(key, "btn") || hasPrefix(key, "chk"))
                items.insert(key);
            else
                params.skip.insert(key);
        }
        // A tick skipped here is still in items, so its lookup at the end may record null;
        // itemName allows for that.
        if (!isDismissable && hasPrefix(key, "chk"))
            params.skip.insert(key);
    }
    screen->addObjects(screenName, layoutName, params, layer.get());
    (parent ? parent : screen)->addChild(layer.get(), OVERLAY_Z);

    for (const auto& [name, animate] : arrows) {
        engine::Node* object = screen->getObject(name);
        if (!object)
            continue;
        if (auto anchor = arrowAnchors.find(name); anchor != arrowAnchors.end())
            object->setAnchorPoint(anchor->second);
        if (auto z = arrowZOrders.find(name); z != arrowZOrders.end())
            object->setLocalZOrder(z->second);
        // Each arrow needs an action of its own, since an action runs on one target; hence the
        // clone.
        engine::ActionInterval* action = nullptr;
        if (arrowAction)
            action = arrowAction->clone();
        else if (arrowMoveDuration != 0)
            action = engine::Sequence::create(
                engine::MoveBy::create(arrowMoveDuration, arrowMoveDistance),
                engine::MoveBy::create(arrowMoveDuration, engine::Vec2::ZERO - arrowMoveDistance));
        if (animate && action)
            object->runAction(engine::RepeatForever::create(action));
    }
    for (const std::string& name : hintElements) {
        engine::Node* object = screen->getObject(name);
        if (!object)
            continue;
        // Runs after the arrows' loop, so a name in both sets ends with this z-order.
        object->setLocalZOrder(HINT_Z);
        // A delay of 0 means no fade at all, whatever the duration.
        if (fadeDelay > 0)
            object->runAction(
                engine::Sequence::create(engine::DelayTime::create(fadeDelay), engine::FadeOut::create(fadeDuration)));
    }
    if (!hintsVisible)
        setHintsVisible(screen, false);

    // The record keeps references and is cleared here, not in removeLayer, so itemName still knows
    // the items after hide.
    menuItems.clear();
    for (const std::string& name : items)
        menuItems[name] = dynamic_cast<engine::MenuItem*>(screen->getObject(name));
    return true;
}

void TutorialDeprecated::removeLayer(BasicScreen* screen) {
    if (!layer)
        return;
    // The registry's names of this layer's objects go with it; names a newer overlay took stay.
    if (screen)
        for (const auto& [name, value] : screen->getLayoutPlist(layoutName)) screen->removeObject(name, layer.get());
    // Clearing the pointer last makes a repeated call return at once.
    layer->stopAllActions();
    layer->removeFromParent();
    layer = nullptr;
}

void TutorialDeprecated::hide(BasicScreen* screen) {
    visible = false;
    removeLayer(screen);
}

void TutorialDeprecated::setHintsVisible(BasicScreen* screen, bool shown) {
    if (!screen)
        return;
    for (const std::string& name : hintElements)
        if (engine::Node* object = screen->getObject(name))
            object->setVisible(shown);
}

void TutorialDeprecated::showHints(BasicScreen* screen) {
    setHintsVisible(screen, true);
}

void TutorialDeprecated::hideHints(BasicScreen* screen) {
    setHintsVisible(screen, false);
}

bool TutorialDeprecated::isHintShown(BasicScreen* screen) const {
    if (hintElements.empty() || !screen)
        return false;
    engine::Node* first = screen->getObject(*hintElements.begin());
    return first && first->isVisible();
}

std::string TutorialDeprecated::itemName(engine::MenuItem* item) const {
    // The test for a null item keeps it from matching an entry recorded as null.
    for (const auto& [name, recorded] : menuItems)
        if (item && recorded.get() == item)
            return name;
    return "";
}

// The base has no controller to offer; a subclass overrides this and can tell the items apart with
// itemName.
ScreenState* TutorialDeprecated::execute(engine::MenuItem*) {
    return nullptr;
}

}  // namespace pool
