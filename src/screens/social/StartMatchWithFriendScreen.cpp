/*
 * Lays out the dialog for typing a user name or e-mail address and keeps its submit button in step
 * with the field. display() sets the starting state, with the button disabled and the cross and
 * refusal label hidden. From then on both a text change and an enabling of the dialog lead to
 * textChanged(), which decides whether the button may be pressed. The keyboard handlers move the
 * whole dialog up once and back down, with lifted_ pairing the two.
 */
#include "screens/social/StartMatchWithFriendScreen.h"

#include "core/Localiser.h"
#include "engine/ui/MenuItem.h"
#include "core/DisplayHelper.h"
#include "ui/CursorTextField.h"

namespace pool {

StartMatchWithFriendScreen* StartMatchWithFriendScreen::create() {
    auto* view = new StartMatchWithFriendScreen();
    view->autorelease();
    return view;
}

bool StartMatchWithFriendScreen::init() {
    return QuillmoorScreen::init(SCREEN_NAME, {}, false, true);
}

CursorTextField* StartMatchWithFriendScreen::getTextField() const {
    return dynamic_cast<CursorTextField*>(getObject(TEXT_FIELD));
}

void StartMatchWithFriendScreen::display() {
    addObjects(SCREEN_NAME, SCREEN_NAME, InitParams{}, this);
    CursorTextField* field = getTextField();
    const int fieldZ = field ? field->getLocalZOrder() : 0;
    if (field) {
        field->addPlaceholder(Localiser::getText(PLACEHOLDER_TEXT));
        field->setAlignment(engine::TextHAlignment::LEFT);
    }
    if (engine::Node* cross = getObject(INVALID_CROSS)) {
        // One above the field, so a field at z 5 puts the cross at 6 and does not cover it.
        cross->setLocalZOrder(fieldZ + 1);
        cross->setVisible(false);
    }
    if (auto* submit = dynamic_cast<engine::MenuItem*>(getObject(SUBMIT_BUTTON))) {
        submit->setEnabled(false);
        // Draw order counts among siblings, so the menu that holds the button has to be raised,
        // not the button itself.
        if (engine::Node* menu = submit->getParent())
            menu->setLocalZOrder(fieldZ + 1);
    }
    if (engine::Node* label = getObject(FAIL_LABEL))
        label->setVisible(false);
    QuillmoorScreen::display();
}

void StartMatchWithFriendScreen::onEnter() {
    QuillmoorScreen::onEnter();
    addListener(CursorTextField::TEXT_CHANGED, [this](engine::EventCustom* event) {
        textChanged(static_cast<CursorTextField*>(event->getUserData()));
    });
}

void StartMatchWithFriendScreen::setEnabled(bool enabled) {
    QuillmoorScreen::setEnabled(enabled);
    // The base call may have switched the submit button on, so its state is worked out again from
    // the text.
    if (enabled)
        textChanged(getTextField());
}

void StartMatchWithFriendScreen::textChanged(CursorTextField* field) {
    // The event names its sender, and changes in a field other than this dialog's own are ignored.
    if (!field || field != getTextField())
        return;
    if (auto* submit = dynamic_cast<engine::MenuItem*>(getObject(SUBMIT_BUTTON)))
        submit->setEnabled(!hasEmptyField(this));
}

void StartMatchWithFriendScreen::keyboardShown() {
    if (lifted_)
        return;
    QuillmoorScreen::keyboardShown();
    // Ten units of clearance are added. With a keyboard of 300 and the panel's bottom at 200, the
    // dialog rises by 310 - 200 = 110, less the vertical align offset.
    const float keyboard = static_cast<float>(DisplayHelper::getKeyboardHeight() + 10);
    const engine::Node* panel = getObject(PANEL);
    const float bottom = panel ? panel->getBoundingBox().getMinY() : keyboard;
    if (keyboard > bottom)
        setPositionY(getPositionY() + keyboard - bottom - DisplayHelper::getVerticalAlignOffset());
    // Set even when the panel was high enough to stay put, so repeated calls cannot lift the
    // dialog a second time.
    lifted_ = true;
}

void StartMatchWithFriendScreen::keyboardHidden() {
    if (!lifted_)
        return;
    // The resting position is taken to be 0, not a remembered value.
    if (getPositionY() != 0)
        setPositionY(0);
    lifted_ = false;
}

}  // namespace pool
