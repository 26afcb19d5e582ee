#include "screens/start/AccountSettingsScreen.h"

#include <string>

#include "core/Localiser.h"
#include "engine/event/Event.h"
#include "engine/scene/Label.h"
#include "engine/ui/MenuItem.h"
#include "model/Player.h"
#include "core/DisplayHelper.h"
#include "ui/CursorTextField.h"

namespace pool {

namespace {

struct FieldText {
    const char* field;
    const char* placeholder;
    bool password;
};

// display() walks this table, so a row is all a further field needs to get its placeholder,
// alignment and masking.
const FieldText FIELDS[] = {
    {AccountSettingsScreen::USERNAME_FIELD, "loc_username", false},
    {AccountSettingsScreen::EMAIL_FIELD, "loc_email", false},
    {AccountSettingsScreen::PASSWORD_FIELD, "loc_password", true},
    {AccountSettingsScreen::REPEAT_PASSWORD_FIELD, "loc_repeat_password", true},
};

// A null node or one that is not a menu item is ignored, so the result of getObject() can be
// passed in unchecked.
void setItemEnabled(engine::Node* node, bool enabled) {
    if (auto* item = dynamic_cast<engine::MenuItem*>(node))
        item->setEnabled(enabled);
}

}  // namespace

AccountSettingsScreen* AccountSettingsScreen::create() {
    auto* view = new AccountSettingsScreen();
    view->autorelease();
    return view;
}

bool AccountSettingsScreen::init() {
    return QuillmoorScreen::init(SCREEN_NAME, {"avatar"}, true, true);
}

void AccountSettingsScreen::display() {
    const engine::ValueMap& layout = getLayoutPlist(SCREEN_NAME);
    Player* player = Player::getCurrentPlayer();
    InitParams params;
    // Only one of the two link labels is created: an empty id skips FACEBOOK_LOGOUT and leaves
    // FACEBOOK_CONNECT. The choice is made here once, so a changed link needs a new view to show.
    // The friends label is skipped because its count is not known yet.
    params.skip = {FRIENDS_PLAYING, player->getFacebookId().empty() ? FACEBOOK_LOGOUT : FACEBOOK_CONNECT};
    addObjects(SCREEN_NAME, params);
    setShown(PASSWORD_MISMATCH, false);
    setShown(PASSWORD_TOO_SHORT, false);
    for (const FieldText& text : FIELDS) {
        CursorTextField* field = getField(text.field);
        if (!field)
            continue;
        field->addPlaceholder(Localiser::getText(text.placeholder));
        field->setAlignment(engine::TextHAlignment::LEFT);
        // What is typed into the password fields is shown masked.
        if (text.password)
            field->setIsPasswordField(true);
    }
    // These come after addObjects(), since the fields have to exist before they can be filled.
    resetAccountDetails();
    updatePlayerName();
    addAvatar(player, getPositionFromDict(layout, AVATAR), AVATAR_Z, AVATAR_SIZE, nullptr);
    // The button is added by hand and registered under its name, so that getObject() can find it.
    if (engine::MenuItem* change = addButton(CHANGE_AVATAR_BUTTON, getPositionFromDict(layout, CHANGE_AVATAR_BUTTON),
                                             nullptr))
        setObject(CHANGE_AVATAR_BUTTON, change);
    align(TITLE, static_cast<int>(Alignment::TOP));
    QuillmoorScreen::display();
}

void AccountSettingsScreen::onEnter() {
    QuillmoorScreen::onEnter();
    addListener(CursorTextField::TEXT_CHANGED, [this](engine::EventCustom*) { textChanged(); });
    addListener(CursorTextField::KEYBOARD_OPENED, [this](engine::EventCustom* event) {
        // The cast is unchecked, so whoever sends this event must pass a CursorTextField or null
        // as its user data.
        keyboardOpened(static_cast<CursorTextField*>(event->getUserData()));
    });
}

// Null both when nothing has this name and when the object is not a text field.
CursorTextField* AccountSettingsScreen::getField(const char* name) const {
    return dynamic_cast<CursorTextField*>(getObject(name));
}

std::string AccountSettingsScreen::getFieldText(const char* name) const {
    CursorTextField* field = getField(name);
    // A missing field reads the same as an empty one.
    return field ? field->getText() : "";
}

void AccountSettingsScreen::setShown(const char* name, bool shown) {
    if (engine::Node* node = getObject(name))
        node->setVisible(shown);
}

// An empty address passes, because the e-mail is optional. Otherwise the first '@' needs at least
// one byte on each side: "a@b" passes with at = 1 and 2 < 3, "@b" fails with at = 0, and "a@"
// fails because 2 < 2 is false.
bool AccountSettingsScreen::isValidEmail(const std::string& email) {
    if (email.empty())
        return true;
    const size_t at = email.find('@');
    return at != std::string::npos && at >= 1 && at + 1 < email.size();
}

bool AccountSettingsScreen::canSaveAccount(const std::string& username, const std::string& email) {
    // Unchanged details keep the button off; a change to either one is enough.
    const bool changed = username != BasicPlayer::getUsername() || email != BasicPlayer::getEmail();
    return changed && isValidEmail(email);
}

bool AccountSettingsScreen::canSavePassword(const std::string& password, const std::string& repeated) {
    // size() counts bytes, not characters: in UTF-8, three letters of two bytes each already reach
    // the minimum of 6.
    return password.size() >= MIN_PASSWORD_BYTES && repeated == password;
}

void AccountSettingsScreen::setEnabled(bool enabled) {
    QuillmoorScreen::setEnabled(enabled);
    // The rules run after the base has enabled the view, so that they have the last word on the
    // two save buttons. They are skipped when disabling, and while the fields do not exist yet.
    if (!enabled || !getField(USERNAME_FIELD))
        return;
    setItemEnabled(getObject(SAVE_ACCOUNT_BUTTON),
                   canSaveAccount(getFieldText(USERNAME_FIELD), getFieldText(EMAIL_FIELD)));
    setItemEnabled(getObject(SAVE_PASSWORD_BUTTON),
                   canSavePassword(getFieldText(PASSWORD_FIELD), getFieldText(REPEAT_PASSWORD_FIELD)));
}

void AccountSettingsScreen::textChanged() {
    // The view is enabled for the side effect: it re-evaluates both save buttons against the new
    // text.
    setEnabled(true);
    const std::string password = getFieldText(PASSWORD_FIELD);
    const size_t length = password.size();
    // At most one label shows. An empty password shows neither, "abcd" (4 bytes) is too short, and
    // "abcdef" with "abc" as its repetition is a mismatch.
    setShown(PASSWORD_TOO_SHORT, length >= 1 && length < MIN_PASSWORD_BYTES);
    setShown(PASSWORD_MISMATCH, length >= MIN_PASSWORD_BYTES && getFieldText(REPEAT_PASSWORD_FIELD) != password);
}

void AccountSettingsScreen::keyboardOpened(CursorTextField* field) {
    if (!field)
        return;
    // A field of neither group leaves the pending button as it was.
    if (field == getField(USERNAME_FIELD) || field == getField(EMAIL_FIELD))
        keyboardSaveButton = getObject(SAVE_ACCOUNT_BUTTON);
    else if (field == getField(PASSWORD_FIELD) || field == getField(REPEAT_PASSWORD_FIELD))
        keyboardSaveButton = getObject(SAVE_PASSWORD_BUTTON);
}

void AccountSettingsScreen::keyboardShown() {
    if (isKeyboardShifted() || !keyboardSaveButton)
        return;
    // The view places itself: where it was, or lifted so that the save button of the group being
    // typed into clears the keyboard.
    const float before = getPositionY();
    // The base call may move the view too, so the position is read before it and restored after
    // it; the lift below is then reckoned from where the view stood.
    QuillmoorScreen::keyboardShown();
    setPositionY(before);
    const float keyboard = static_cast<float>(DisplayHelper::getKeyboardHeight()) + KEYBOARD_MARGIN;
    const float bottom = keyboardSaveButton->getBoundingBox().getMinY();
    // With a keyboard of 300 the limit is 320. If the button's bottom edge is at 120, and before
    // and the offset are 0, the view moves to 200, which puts that edge at 320. A button already
    // above the limit causes no lift.
    if (bottom < keyboard)
        setPositionY(keyboard + before - bottom - DisplayHelper::getVerticalAlignOffset());
    // Forgotten once used, so that the next lift needs a new keyboardOpened().
    keyboardSaveButton = nullptr;
}

void AccountSettingsScreen::keyboardHidden() {
    if (!isKeyboardShifted())
        return;
    QuillmoorScreen::keyboardHidden();
    // The view returns to its aligned resting position, not to a remembered one.
    setPositionY(DisplayHelper::getVerticalAlignOffset());
    updatePlayerName();
}

void AccountSettingsScreen::resetAccountDetails() {
    // The fields are found by name, so this serves both the first filling in display() and the
    // cancel button.
    if (CursorTextField* email = getField(EMAIL_FIELD))
        email->setInputString(BasicPlayer::getEmail());
    if (CursorTextField* username = getField(USERNAME_FIELD))
        username->setInputString(BasicPlayer::getUsername());
}

void AccountSettingsScreen::resetPasswordDetails() {
    for (const char* name : {PASSWORD_FIELD, REPEAT_PASSWORD_FIELD})
        if (CursorTextField* field = getField(name))
            field->setInputString("");
    setShown(PASSWORD_MISMATCH, false);
    setShown(PASSWORD_TOO_SHORT, false);
}

void AccountSettingsScreen::updatePlayerName() {
    const std::string name = Player::getCurrentPlayer()->getName();
    // An existing label is given the new text; a label is created and registered only when none is
    // found, so repeated calls do not stack names.
    if (auto* label = dynamic_cast<engine::Label*>(getObject(PLAYER_NAME))) {
        label->setString(name);
        return;
    }
    const engine::Vec2 at = getPositionFromDict(getLayoutPlist(SCREEN_NAME), PLAYER_NAME);
    if (engine::Label* label = addLabel(name, at, SCREEN_NAME, PLAYER_NAME, nullptr))
        setObject(PLAYER_NAME, label);
}

void AccountSettingsScreen::setFacebookFriendCount(int count) {
    // display() left this label out, so its place is read from the layout when the count arrives.
    const engine::Vec2 at = getPositionFromDict(getLayoutPlist(SCREEN_NAME), FRIENDS_PLAYING);
    if (engine::Label* label = addLocalisedLabel(SCREEN_NAME, FRIENDS_PLAYING, at, {std::to_string(count)}, nullptr))
        setObject(FRIENDS_PLAYING, label);
}

}  // namespace pool
