/*
 * Keeps the enabled and selected flags of pressable nodes and turns an activation into a callback.
 * The sprite variant derives from these flags which child image is visible, so it updates the flag
 * first and the images second. The toggle variant shows one entry of a list at a time, passes
 * presses on to it, and steps to the next entry before the callback runs.
 */
#include "engine/ui/MenuItem.h"

#include "engine/base/Log.h"

namespace engine {

namespace {
constexpr int NORMAL_TAG = 1;
constexpr int SELECTED_TAG = 2;
constexpr int DISABLED_TAG = 3;
// The toggle finds its shown entry by this tag, so no other child of a toggle may carry it.
constexpr int CURRENT_ITEM_TAG = 0xc0c05001;
}  // namespace

// ---- MenuItem ----

MenuItem* MenuItem::create(const Callback& callback) {
    auto* item = new MenuItem();
    item->callback_ = callback;
    item->autorelease();
    return item;
}

void MenuItem::activate() {
    if (!enabled_)
        return;
    // A copy and a reference: the callback may replace itself or remove the item.
    RefPtr<MenuItem> keep(this);
    if (Callback callback = callback_)
        callback(this);
}

void MenuItem::selected() {
    selected_ = true;
}

void MenuItem::unselected() {
    selected_ = false;
}

void MenuItem::setEnabled(bool enabled) {
    enabled_ = enabled;
}

Rect MenuItem::rect() const {
    return getBoundingBox();
}

// ---- MenuItemSprite ----

MenuItemSprite* MenuItemSprite::create(Node* normal, Node* selected, Node* disabled,
                                       const Callback& callback) {
    auto* item = new MenuItemSprite();
    item->initWithNormalSprite(normal, selected, disabled, callback);
    item->autorelease();
    return item;
}

MenuItemSprite* MenuItemSprite::create(Node* normal, Node* selected, const Callback& callback) {
    return create(normal, selected, nullptr, callback);
}

bool MenuItemSprite::initWithNormalSprite(Node* normal, Node* selected, Node* disabled,
                                          const Callback& callback) {
    setCallback(callback);
    setNormalImage(normal);
    setSelectedImage(selected);
    setDisabledImage(disabled);
    return true;
}

// slot refers to one of the three image members, so assigning it updates that member, and its
// address later tells which tag to use.
void MenuItemSprite::replaceImage(Node*& slot, Node* image) {
    // Setting the present image again must stop here, or the parent check below would reject it
    // with a log message.
    if (image == slot)
        return;
    // This also catches one node passed for two images: the second slot stays null and the normal
    // image is shown in its place.
    if (image && image->getParent()) {
        log("MenuItemSprite: an image that already has a parent cannot be used");
        return;
    }
    if (slot)
        removeChild(slot, true);
    slot = image;
    if (image) {
        // Images fill the item from its lower-left corner.
        image->setAnchorPoint(Vec2::ZERO);
        image->setPosition(Vec2::ZERO);
        int tag = &slot == &normal_ ? NORMAL_TAG : &slot == &selectedImage_ ? SELECTED_TAG : DISABLED_TAG;
        addChild(image, 0, tag);
    }
    updateImagesVisibility();
}

void MenuItemSprite::setNormalImage(Node* image) {
    replaceImage(normal_, image);
    // The size comes from normal_ rather than image, because replaceImage may have refused the new
    // one and kept the old.
    setContentSize(normal_ ? normal_->getContentSize() : Size::ZERO);
}

void MenuItemSprite::setSelectedImage(Node* image) {
    replaceImage(selectedImage_, image);
}

void MenuItemSprite::setDisabledImage(Node* image) {
    replaceImage(disabled_, image);
}

void MenuItemSprite::updateImagesVisibility() {
    // Exactly one image shows: disabled beats selected beats normal, each falling back to normal.
    Node* shown = normal_;
    // A disabled item without a disabled image shows the normal one, even if it is still flagged
    // as selected.
    if (!isEnabled() && disabled_)
        shown = disabled_;
    else if (isEnabled() && isSelected() && selectedImage_)
        shown = selectedImage_;
    for (Node* image : {normal_, selectedImage_, disabled_})
        if (image)
            image->setVisible(image == shown);
}

void MenuItemSprite::selected() {
    MenuItem::selected();
    updateImagesVisibility();
}

void MenuItemSprite::unselected() {
    MenuItem::unselected();
    updateImagesVisibility();
}

void MenuItemSprite::setEnabled(bool enabled) {
    if (enabled == isEnabled())
        return;
    MenuItem::setEnabled(enabled);
    updateImagesVisibility();
}

// ---- MenuItemToggle ----

MenuItemToggle* MenuItemToggle::createWithCallback(const Callback& callback,
                                                   const std::vector<MenuItem*>& items) {
    auto* toggle = new MenuItemToggle();
    toggle->initWithCallback(callback, items);
    toggle->autorelease();
    return toggle;
}

MenuItemToggle::~MenuItemToggle() {
    // Balances the retain in addSubItem.
    for (MenuItem* item : subItems_) item->release();
}

bool MenuItemToggle::initWithCallback(const Callback& callback, const std::vector<MenuItem*>& items) {
    setCallback(callback);
    for (MenuItem* item : items) addSubItem(item);
    if (!subItems_.empty())
        setSelectedIndex(0);
    return true;
}

void MenuItemToggle::addSubItem(MenuItem* item) {
    if (!item)
        return;
    // Entries that are not shown have no parent to hold them, so the toggle keeps its own
    // reference to each.
    item->retain();
    subItems_.push_back(item);
    if (!hasShownItem_)
        setSelectedIndex(0);
}

MenuItem* MenuItemToggle::getSelectedItem() const {
    // The range check yields null for a toggle without entries, where the index is still 0.
    return selectedIndex_ < subItems_.size() ? subItems_[selectedIndex_] : nullptr;
}

void MenuItemToggle::setSelectedIndex(unsigned int index) {
    if (index >= subItems_.size()) {
        log("MenuItemToggle: no entry %u of %zu", index, subItems_.size());
        return;
    }
    // selectedIndex_ starts at 0, so without hasShownItem_ the first request for entry 0 would
    // look like no change and nothing would be shown.
    if (hasShownItem_ && index == selectedIndex_)
        return;
    // The old entry only leaves the tree; the reference in subItems_ keeps it alive to be shown
    // again.
    if (Node* current = getChildByTag(CURRENT_ITEM_TAG))
        removeChild(current, false);
    selectedIndex_ = index;
    hasShownItem_ = true;
    MenuItem* item = subItems_[index];
    addChild(item, 0, CURRENT_ITEM_TAG);
    Size size = item->getContentSize();
    setContentSize(size);
    // Items are anchored at their middle, so a 40 by 20 entry placed at (20, 10) fills the toggle
    // exactly.
    item->setPosition(size.width / 2, size.height / 2);
}

void MenuItemToggle::activate() {
    // Checked here as well as in the base class, because the step to the next entry comes before
    // the base call.
    if (!isEnabled())
        return;
    // With three entries the index runs 0, 1, 2, 0. Stepping first lets the callback read the new
    // index.
    if (!subItems_.empty())
        setSelectedIndex((selectedIndex_ + 1) % static_cast<unsigned int>(subItems_.size()));
    MenuItem::activate();
}

void MenuItemToggle::selected() {
    MenuItem::selected();
    if (MenuItem* item = getSelectedItem())
        item->selected();
}

// Must come before activate, as Menu does it: after the step getSelectedItem returns another
// entry, and the pressed one would stay selected.
void MenuItemToggle::unselected() {
    MenuItem::unselected();
    if (MenuItem* item = getSelectedItem())
        item->unselected();
}

void MenuItemToggle::setEnabled(bool enabled) {
    if (enabled == isEnabled())
        return;
    MenuItem::setEnabled(enabled);
    // Entries out of view are changed too, so that they have the right look when their turn comes.
    for (MenuItem* item : subItems_) item->setEnabled(enabled);
}

}  // namespace engine
