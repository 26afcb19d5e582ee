/*
 * Keeps a button's text shade, or whatever its state callback paints, in step with the pressed and
 * enabled states. The state overrides share one pattern: read the old state, let the base class
 * change it, then refresh through updateLabelColour if it differed.
 */
#include "ui/QMButton.h"

#include "engine/scene/Label.h"

namespace pool {

QMButton* QMButton::create(engine::Node* normal, engine::Node* pressed, engine::Node* disabled,
                           const Callback& activateCallback, const StateCallback& stateCallback) {
    auto* button = new QMButton();
    if (!button->initWithNormalSprite(normal, pressed, disabled, activateCallback, stateCallback)) {
        button->release();
        return nullptr;
    }
    button->autorelease();
    return button;
}

QMButton* QMButton::create(engine::Node* normal, engine::Node* pressed, const Callback& activateCallback,
                           const StateCallback& stateCallback) {
    return create(normal, pressed, nullptr, activateCallback, stateCallback);
}

bool QMButton::initWithNormalSprite(engine::Node* normal, engine::Node* pressed, engine::Node* disabled,
                                    const Callback& activateCallback, const StateCallback& stateCallback) {
    if (!MenuItemSprite::initWithNormalSprite(normal, pressed, disabled, activateCallback))
        return false;
    // Stored after the base init, so a state change during that init reaches no callback.
    stateCallback_ = stateCallback;
    return true;
}

void QMButton::updateLabelColour() {
    if (!label_) {
        // The label takes precedence: once one is set, the state callback is no longer told.
        if (stateCallback_)
            stateCallback_(this);
        return;
    }
    // Disabled wins over pressed, so a button disabled while held down shows 128 and not 176.
    const uint8_t shade = !isEnabled() ? DISABLED_SHADE : isSelected() ? PRESSED_SHADE : 255;
    label_->setTextColor(engine::Color4B(shade, shade, shade, 255));
}

void QMButton::selected() {
    // Read before the base call, which changes the state; read afterwards, the old value would be
    // lost and no change could be seen.
    const bool wasSelected = isSelected();
    MenuItemSprite::selected();
    if (!wasSelected)
        updateLabelColour();
}

void QMButton::unselected() {
    const bool wasSelected = isSelected();
    MenuItemSprite::unselected();
    if (wasSelected)
        updateLabelColour();
}

void QMButton::setEnabled(bool enabled) {
    const bool wasEnabled = isEnabled();
    MenuItemSprite::setEnabled(enabled);
    if (wasEnabled != enabled)
        updateLabelColour();
}

void QMButton::setVisible(bool visible) {
    MenuItemSprite::setVisible(visible);
    if (label_)
        label_->setVisible(visible);
}

}  // namespace pool
