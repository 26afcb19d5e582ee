/*
 * Turns one finger's touch into the selection and activation of menu items. A touch that begins on
 * an item starts tracking, moves repeat the hit test and shift the selection, and the end or a
 * cancel clears both. tracking_ is separate from selectedItem_ because the finger may slide off
 * the items while the touch still belongs to the menu.
 */
#include "engine/ui/Menu.h"

#include "engine/base/Director.h"
#include "engine/event/EventDispatcher.h"
#include "engine/event/Touch.h"

namespace engine {

Menu::Menu() = default;

Menu* Menu::create() {
    return createWithArray({});
}

Menu* Menu::createWithArray(const std::vector<MenuItem*>& items) {
    auto* menu = new Menu();
    menu->initWithArray(items);
    menu->autorelease();
    return menu;
}

bool Menu::initWithArray(const std::vector<MenuItem*>& items) {
    setPosition(Vec2::ZERO);
    for (MenuItem* item : items)
        if (item)
            addChild(item);

    listener_ = RefPtr<EventListenerTouchOneByOne>(EventListenerTouchOneByOne::create());
    listener_->setSwallowTouches(true);
    listener_->onTouchBegan = [this](Touch* touch, Event* event) { return onTouchBegan(touch, event); };
    listener_->onTouchMoved = [this](Touch* touch, Event* event) { onTouchMoved(touch, event); };
    listener_->onTouchEnded = [this](Touch* touch, Event* event) { onTouchEnded(touch, event); };
    listener_->onTouchCancelled = [this](Touch* touch, Event* event) { onTouchCancelled(touch, event); };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener_.get(),
                                                                                          this);
    return true;
}

MenuItem* Menu::getItemAtLocation(const Vec2& worldPoint) const {
    const std::vector<Node*>& children = getChildren();
    // Front to back: later children draw over earlier ones.
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        auto* item = dynamic_cast<MenuItem*>(*it);
        if (!item || !item->isVisible() || !item->isEnabled())
            continue;
        // In the item's own space its box starts at (0, 0), whatever its anchor or position.
        Vec2 local = item->convertToNodeSpace(worldPoint);
        const Size& size = item->getContentSize();
        if (Rect(0, 0, size.width, size.height).containsPoint(local))
            return item;
    }
    return nullptr;
}

bool Menu::onTouchBegan(Touch* touch, Event*) {
    // While one touch is tracked a second finger is refused, so it cannot disturb the selection.
    if (tracking_ || !isVisible() || !enabled_ || !touch)
        return false;
    // isVisible on the menu does not tell whether a parent is hidden, so the chain is walked up to
    // the root.
    for (Node* ancestor = getParent(); ancestor; ancestor = ancestor->getParent())
        if (!ancestor->isVisible())
            return false;
    MenuItem* item = getItemAtLocation(touch->getLocation());
    if (!item)
        return false;
    tracking_ = true;
    selectedItem_ = RefPtr<MenuItem>(item);
    item->selected();
    return true;
}

void Menu::onTouchMoved(Touch* touch, Event*) {
    if (!tracking_ || !touch)
        return;
    MenuItem* current = getItemAtLocation(touch->getLocation());
    // Covers both the same item and still no item. Sliding off leaves the selection null with
    // tracking on, so sliding back selects again.
    if (current == selectedItem_.get())
        return;
    if (selectedItem_)
        selectedItem_->unselected();
    selectedItem_ = RefPtr<MenuItem>(current);
    if (current)
        current->selected();
}

void Menu::onTouchEnded(Touch* touch, Event* event) {
    if (!tracking_)
        return;
    // The activation may remove the menu.
    RefPtr<Menu> keep(this);
    // A last move to the lift position decides which item is activated; lifting outside the items
    // activates none.
    if (touch)
        onTouchMoved(touch, event);
    // The state is cleared before calling out, so if the callback removes the menu, onExit finds
    // nothing to cancel.
    RefPtr<MenuItem> item = selectedItem_;
    selectedItem_.reset();
    tracking_ = false;
    if (item) {
        item->unselected();
        item->activate();
    }
}

void Menu::onTouchCancelled(Touch*, Event*) {
    if (!tracking_)
        return;
    RefPtr<MenuItem> item = selectedItem_;
    selectedItem_.reset();
    tracking_ = false;
    if (item)
        item->unselected();
}

void Menu::onExit() {
    // Otherwise tracking_ would stay set and onTouchBegan would refuse touches after the menu
    // returns. The handler ignores both arguments, so null will do.
    if (tracking_)
        onTouchCancelled(nullptr, nullptr);
    Layer::onExit();
}

}  // namespace engine
