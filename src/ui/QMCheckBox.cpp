/*
 * Adds labels and a change event to a two-entry toggle item, whose selected index is the one
 * record of the checked state. Taps come in through activate and code changes through setChecked;
 * both change the index first, then update the labels, and dispatch the event last, so listeners
 * see the new state.
 */
#include "ui/QMCheckBox.h"

#include "engine/base/Director.h"
#include "engine/event/EventDispatcher.h"
#include "engine/scene/Label.h"

namespace pool {

QMCheckBox* QMCheckBox::create(engine::Node* uncheckedNode, engine::Node* checkedNode,
                               const Callback& callback) {
    auto* box = new QMCheckBox();
    // The order is fixed: isChecked compares the index with 1, so the checked picture must come
    // second.
    std::vector<engine::MenuItem*> entries{engine::MenuItemSprite::create(uncheckedNode, nullptr),
                                           engine::MenuItemSprite::create(checkedNode, nullptr)};
    if (!box->initWithNormalSprite(callback, entries)) {
        box->release();
        return nullptr;
    }
    box->autorelease();
    return box;
}

bool QMCheckBox::initWithNormalSprite(const Callback& callback,
                                      const std::vector<engine::MenuItem*>& entries) {
    if (!initWithCallback(callback, entries))
        return false;
    uncheckedLabel_ = nullptr;
    checkedLabel_ = nullptr;
    pressedLabelTransparency_ = DEFAULT_PRESSED_TRANSPARENCY;
    disabledLabelTransparency_ = DEFAULT_DISABLED_TRANSPARENCY;
    return true;
}

void QMCheckBox::setUncheckedLabel(engine::Label* label) {
    uncheckedLabel_ = label;
    // A label takes on the box's present state when it is attached, so labels may be set before or
    // after setChecked.
    if (label)
        label->setVisible(!isChecked());
}

void QMCheckBox::setCheckedLabel(engine::Label* label) {
    checkedLabel_ = label;
    if (label)
        label->setVisible(isChecked());
}

void QMCheckBox::setChecked(bool checked) {
    if (checked == isChecked())
        return;
    setSelectedIndex(checked ? 1 : 0);
    updateLabelVisibility();
    dispatchStatusChanged();
}

void QMCheckBox::activate() {
    MenuItemToggle::activate();
    updateLabelVisibility();
    // The toggle has made the other label the current one, and that label may still carry the
    // shade of an earlier state.
    updateLabelColour();
    dispatchStatusChanged();
}

void QMCheckBox::updateLabelVisibility() {
    if (uncheckedLabel_)
        uncheckedLabel_->setVisible(!isChecked());
    if (checkedLabel_)
        checkedLabel_->setVisible(isChecked());
}

void QMCheckBox::updateLabelColour() {
    engine::Label* label = isChecked() ? checkedLabel_ : uncheckedLabel_;
    if (!label)
        return;
    const int shade = !isEnabled()   ? disabledLabelTransparency_
                      : isSelected() ? pressedLabelTransparency_
                                     : 255;
    // The shades are plain ints, and the cast keeps just the low 8 bits, so they must lie between
    // 0 and 255: 256 would come out as 0, which is black.
    const auto v = static_cast<uint8_t>(shade);
    label->setTextColor(engine::Color4B(v, v, v, 255));
}

void QMCheckBox::selected() {
    const bool wasSelected = isSelected();
    MenuItemToggle::selected();
    if (!wasSelected)
        updateLabelColour();
}

void QMCheckBox::unselected() {
    const bool wasSelected = isSelected();
    MenuItemToggle::unselected();
    if (wasSelected)
        updateLabelColour();
}

void QMCheckBox::setEnabled(bool enabled) {
    const bool wasEnabled = isEnabled();
    MenuItemToggle::setEnabled(enabled);
    if (wasEnabled != enabled)
        updateLabelColour();
}

void QMCheckBox::setVisible(bool visible) {
    MenuItemToggle::setVisible(visible);
    if (visible) {
        // Goes by the checked state rather than showing both labels, which would draw the two
        // texts together.
        updateLabelVisibility();
    } else {
        if (uncheckedLabel_)
            uncheckedLabel_->setVisible(false);
        if (checkedLabel_)
            checkedLabel_->setVisible(false);
    }
}

void QMCheckBox::dispatchStatusChanged() {
    // The event goes out through the shared dispatcher under one name for all boxes, so a listener
    // tells them apart by the user data.
    engine::Director::getInstance()->getEventDispatcher()->dispatchCustomEvent(STATUS_CHANGED, this);
}

}  // namespace pool
