/*
 * Lays out the entry view as four layers over one panel (e-mail, login, sign-up, password reset),
 * switches between them by visibility and judges what is typed. A text change, or a change to one
 * of the later three layers, ends in setEnabled(true), which runs the check of the visible layer;
 * that check sets the submit button, crosses and messages from the fields. Marks set directly by
 * the showInvalid methods therefore last only until the next check. Objects are found by name, and
 * the name of the wide button is pointed at the button of the layer in use. While the keyboard is
 * open, the view is lifted to clear it.
 */
#include "screens/start/FirstScreen.h"

#include "core/Localiser.h"
#include "engine/event/Event.h"
#include "engine/scene/Layer.h"
#include "engine/ui/MenuItem.h"
#include "core/DisplayHelper.h"
#include "ui/CursorTextField.h"

namespace pool {

namespace {

const char* const HEADING = "loc_first_screen_sign_in";
// The crosses are numbered through the layers: 1 on the first, 2 and 3 on login, 4 to 6 on
// sign-up, 7 on reset. The e-mail messages have their own count from 1 to 4, so cross 4 belongs to
// e-mail message 3.
const char* const FIRST_CROSS = "cmp_invalid_cross_1";
const char* const FIRST_EMAIL_ERROR = "loc_invalid_email_1";
const char* const LOGIN_EMAIL_CROSS = "cmp_invalid_cross_2";
const char* const LOGIN_EMAIL_ERROR = "loc_invalid_email_2";
const char* const LOGIN_PASSWORD_CROSS = "cmp_invalid_cross_3";
const char* const LOGIN_PASSWORD_ERROR = "loc_invalid_password";
const char* const SIGN_UP_EMAIL_CROSS = "cmp_invalid_cross_4";
const char* const SIGN_UP_EMAIL_ERROR = "loc_invalid_email_3";
const char* const USERNAME_CROSS = "cmp_invalid_cross_5";
const char* const USERNAME_ERROR = "loc_username_exists";
const char* const SIGN_UP_PASSWORD_CROSS = "cmp_invalid_cross_6";
const char* const SIGN_UP_PASSWORD_ERROR = "loc_password_too_short";
const char* const RESET_HEADING = "loc_forgot_password";
const char* const RESET_CROSS = "cmp_invalid_cross_7";
const char* const RESET_EMAIL_ERROR = "loc_invalid_email_4";

// These three are text keys for the Localiser, not names of objects in the layout like the
// constants above.
const char* const EMAIL_PLACEHOLDER = "loc_email";
const char* const PASSWORD_PLACEHOLDER = "loc_password";
const char* const USERNAME_PLACEHOLDER = "loc_username";

// A null layer counts as hidden, so setEnabled() passes over it.
bool visible(const engine::Node* layer) {
    return layer && layer->isVisible();
}

void setLayerShown(engine::Node* layer, bool shown) {
    if (layer)
        layer->setVisible(shown);
}

}  // namespace

FirstScreen* FirstScreen::create() {
    auto* view = new FirstScreen();
    view->autorelease();
    return view;
}

// Needs at least one byte on both sides of the first '@'. "a@b" has at = 1 and 2 < 3, so it
// passes; "@b" fails with at = 0, and "a@" fails because 2 < 2 is false. Nothing else about the
// address is checked here.
bool FirstScreen::isValidEmail(const std::string& text) {
    const size_t at = text.find('@');
    return at != std::string::npos && at >= 1 && at + 1 < text.size();
}

// Counts bytes, not characters: a letter stored in two bytes counts twice towards the minimum.
bool FirstScreen::isValidPassword(const std::string& text) {
    return text.size() >= MIN_PASSWORD_BYTES;
}

bool FirstScreen::init() {
    return QuillmoorScreen::init(SCREEN_NAME, {}, true, true);
}

void FirstScreen::display() {
    addObjects(SCREEN_NAME, InitParams());
    activeTextField = nullptr;
    if (engine::Node* panel = getObject(PANEL))
        panelZ = panel->getLocalZOrder();

    firstLayer = addLayer(FIRST_LAYOUT, panelZ + 1);
    // Fetched before the login layout is added, because that layout has a button of the same name,
    // which the same call returns further down.
    guestButton = getButton(WIDE_BUTTON);
    if (CursorTextField* email = getTextField(EMAIL_FIELD)) {
        email->addPlaceholder(Localiser::getText(EMAIL_PLACEHOLDER));
        email->setAlignment(engine::TextHAlignment::LEFT);
    }
    setButtonEnabled(EMAIL_SUBMIT, false);
    placeMenuOver(EMAIL_SUBMIT, EMAIL_FIELD);
    placeOver(FIRST_CROSS, EMAIL_FIELD);
    setShown(FIRST_CROSS, false);
    setShown(FIRST_EMAIL_ERROR, false);
    setShown(BACK_BUTTON, false);

    loginLayer = addLayer(LOGIN_LAYOUT, panelZ + 1);
    forgotPasswordButton = getButton(WIDE_BUTTON);
    for (const char* name : {LOGIN_EMAIL_FIELD, LOGIN_PASSWORD_FIELD})
        if (CursorTextField* field = getTextField(name)) {
            // Compares pointers, not text. This works because name was copied from the very
            // constant it is compared with; a name built elsewhere with the same letters could
            // fail the test.
            field->addPlaceholder(Localiser::getText(name == LOGIN_EMAIL_FIELD ? EMAIL_PLACEHOLDER
                                                                               : PASSWORD_PLACEHOLDER));
            field->setAlignment(engine::TextHAlignment::LEFT);
        }
    setButtonEnabled(LOGIN_SUBMIT, false);
    placeMenuOver(LOGIN_SUBMIT, LOGIN_PASSWORD_FIELD);
    placeOver(LOGIN_EMAIL_CROSS, LOGIN_EMAIL_FIELD);
    placeOver(LOGIN_PASSWORD_CROSS, LOGIN_PASSWORD_FIELD);
    for (const char* name : {LOGIN_EMAIL_CROSS, LOGIN_PASSWORD_CROSS, LOGIN_EMAIL_ERROR, LOGIN_PASSWORD_ERROR})
        setShown(name, false);
    setLayerShown(loginLayer, false);

    signUpLayer = addLayer(SIGN_UP_LAYOUT, panelZ + 1);
    if (CursorTextField* email = getTextField(SIGN_UP_EMAIL_FIELD)) {
        // The address is only displayed on this layer. It gets no placeholder, and
        // checkSignUpLayer() and showSignUp() lock the field again.
        email->setEnabled(false);
        email->setAlignment(engine::TextHAlignment::LEFT);
    }
    if (CursorTextField* username = getTextField(SIGN_UP_USERNAME_FIELD)) {
        username->addPlaceholder(Localiser::getText(USERNAME_PLACEHOLDER));
        username->setAlignment(engine::TextHAlignment::LEFT);
    }
    if (CursorTextField* password = getTextField(SIGN_UP_PASSWORD_FIELD)) {
        password->addPlaceholder(Localiser::getText(PASSWORD_PLACEHOLDER));
        password->setAlignment(engine::TextHAlignment::LEFT);
    }
    setButtonEnabled(SIGN_UP_SUBMIT, false);
    placeMenuOver(SIGN_UP_SUBMIT, SIGN_UP_EMAIL_FIELD);
    placeOver(SIGN_UP_EMAIL_CROSS, SIGN_UP_EMAIL_FIELD);
    placeOver(USERNAME_CROSS, SIGN_UP_USERNAME_FIELD);
    placeOver(SIGN_UP_PASSWORD_CROSS, SIGN_UP_PASSWORD_FIELD);
    for (const char* name : {SIGN_UP_EMAIL_CROSS, USERNAME_CROSS, SIGN_UP_PASSWORD_CROSS, SIGN_UP_EMAIL_ERROR,
                             USERNAME_ERROR, SIGN_UP_PASSWORD_ERROR})
        setShown(name, false);
    setLayerShown(signUpLayer, false);

    forgotPasswordLayer = addLayer(FORGOT_PASSWORD_LAYOUT, panelZ + 1);
    if (CursorTextField* email = getTextField(RESET_EMAIL_FIELD)) {
        email->setAlignment(engine::TextHAlignment::LEFT);
        email->addPlaceholder(Localiser::getText(EMAIL_PLACEHOLDER));
    }
    placeOver(RESET_CROSS, RESET_EMAIL_FIELD);
    setShown(RESET_EMAIL_ERROR, false);
    setShown(RESET_CROSS, false);
    setLayerShown(forgotPasswordLayer, false);

    for (const char* name : {FIRST_EMAIL_ERROR, LOGIN_EMAIL_ERROR, LOGIN_PASSWORD_ERROR, SIGN_UP_EMAIL_ERROR,
                             USERNAME_ERROR, SIGN_UP_PASSWORD_ERROR})
        if (engine::Node* message = getObject(name))
            message->setLocalZOrder(panelZ + 1);
    for (const char* name : {LOGIN_PASSWORD_FIELD, SIGN_UP_PASSWORD_FIELD})
        if (CursorTextField* field = getTextField(name))
            field->setIsPasswordField(true);
    // The wide button's name was last looked up for the login layer; the view starts on the first
    // layer, so the name has to lead to that layer's button again.
    nameWideButtonOf(firstLayer);

    QuillmoorScreen::display();
}

// The objects are registered under the screen's name but have the layer as parent. They can
// therefore be found with getObject() whichever layer is showing, while hiding the layer hides
// them together.
engine::Layer* FirstScreen::addLayer(const std::string& layout, int z) {
    engine::Layer* layer = engine::Layer::create();
    addChild(layer, z);
    addObjects(SCREEN_NAME, layout, InitParams(), layer);
    return layer;
}

void FirstScreen::onEnter() {
    QuillmoorScreen::onEnter();
    addListener(CursorTextField::TEXT_CHANGED, [this](engine::EventCustom* event) {
        textChanged(static_cast<engine::Ref*>(event->getUserData()));
    });
    addListener(CursorTextField::KEYBOARD_OPENED, [this](engine::EventCustom* event) {
        keyboardOpened(static_cast<engine::Ref*>(event->getUserData()));
    });
}

// The sender does not matter: enabling the view again runs the check of the visible layer, which
// reads its fields anew.
void FirstScreen::textChanged(engine::Ref* /*sender*/) {
    setEnabled(true);
}

// A sender that is not a text field leaves activeTextField null, and keyboardShown() then skips
// the limit at the top of the screen.
void FirstScreen::keyboardOpened(engine::Ref* sender) {
    activeTextField = dynamic_cast<CursorTextField*>(sender);
}

void FirstScreen::setEnabled(bool enabled) {
    QuillmoorScreen::setEnabled(enabled);
    // The wide button that the name does not stand for now follows the view as well.
    for (engine::MenuItem* button : {guestButton, forgotPasswordButton})
        if (button)
            button->setEnabled(enabled);
    // The checks run only on enabling. They set the submit buttons from the fields' contents and
    // would turn one on again in a view that has just been disabled.
    if (!enabled)
        return;
    if (visible(firstLayer))
        checkFirstLayer();
    else if (visible(loginLayer))
        checkLoginLayer();
    else if (visible(signUpLayer))
        checkSignUpLayer();
    else if (visible(forgotPasswordLayer))
        checkForgotPasswordLayer();
}

// The submit button follows validity alone, the mark also needs an edited field. An untouched
// empty field gives valid = false and marked = false: the button is off, but the heading stays.
// After typing "bob", marked is true and the cross and message take the heading's place.
void FirstScreen::checkFirstLayer() {
    CursorTextField* field = getTextField(EMAIL_FIELD);
    if (!field)
        return;
    const bool valid = isValidEmail(field->getText());
    const bool marked = !valid && field->hasBeenEdited();
    setShown(HEADING, !marked);
    setShown(FIRST_CROSS, marked);
    setShown(FIRST_EMAIL_ERROR, marked);
    setButtonEnabled(EMAIL_SUBMIT, valid);
}

// The fields are marked separately, while the button needs both to be valid. With "a@b" and an
// edited password that is too short, only the password gets its cross and the button stays off.
void FirstScreen::checkLoginLayer() {
    CursorTextField* email = getTextField(LOGIN_EMAIL_FIELD);
    CursorTextField* password = getTextField(LOGIN_PASSWORD_FIELD);
    if (!email || !password)
        return;
    const bool emailValid = isValidEmail(email->getText());
    const bool passwordValid = isValidPassword(password->getText());
    const bool emailMarked = !emailValid && email->hasBeenEdited();
    const bool passwordMarked = !passwordValid && password->hasBeenEdited();
    setShown(LOGIN_EMAIL_CROSS, emailMarked);
    setShown(LOGIN_EMAIL_ERROR, emailMarked);
    setShown(LOGIN_PASSWORD_CROSS, passwordMarked);
    setShown(LOGIN_PASSWORD_ERROR, passwordMarked);
    setButtonEnabled(LOGIN_SUBMIT, emailValid && passwordValid);
}

void FirstScreen::checkSignUpLayer() {
    CursorTextField* email = getTextField(SIGN_UP_EMAIL_FIELD);
    CursorTextField* password = getTextField(SIGN_UP_PASSWORD_FIELD);
    if (!email || !password)
        return;
    // Locked on each check, since setEnabled() has just enabled the whole view through the base
    // class.
    email->setEnabled(false);
    const bool emailValid = isValidEmail(email->getText());
    const bool passwordValid = isValidPassword(password->getText());
    const bool emailMarked = !emailValid && email->hasBeenEdited();
    const bool passwordMarked = !passwordValid && password->hasBeenEdited();
    setShown(SIGN_UP_EMAIL_ERROR, emailMarked);
    setShown(SIGN_UP_EMAIL_CROSS, emailMarked);
    setShown(SIGN_UP_PASSWORD_ERROR, passwordMarked);
    setShown(SIGN_UP_PASSWORD_CROSS, passwordMarked);
    // Only the server judges the user name.
    setShown(USERNAME_ERROR, false);
    setShown(USERNAME_CROSS, false);
    setButtonEnabled(SIGN_UP_SUBMIT, emailValid && passwordValid);
}

void FirstScreen::checkForgotPasswordLayer() {
    CursorTextField* email = getTextField(RESET_EMAIL_FIELD);
    if (!email)
        return;
    // Marked whether or not it was edited: the field comes filled from the login layer.
    const bool valid = isValidEmail(email->getText());
    setButtonEnabled(RESET_SUBMIT, valid);
    setShown(RESET_CROSS, !valid);
    setShown(RESET_EMAIL_ERROR, !valid);
    if (valid)
        setShown(RESET_HEADING, true);
}

// Goes one step back: from the reset layer to login, where the back button stays, and from the
// others to the first layer, where it goes.
void FirstScreen::showFirstScreen() {
    if (visible(forgotPasswordLayer)) {
        setLayerShown(forgotPasswordLayer, false);
        setLayerShown(loginLayer, true);
        nameWideButtonOf(loginLayer);
    } else {
        setShown(BACK_BUTTON, false);
        setLayerShown(loginLayer, false);
        setLayerShown(signUpLayer, false);
        setLayerShown(firstLayer, true);
        nameWideButtonOf(firstLayer);
    }
    // The texts stay, but count as untouched, so that an unfinished entry is not marked as soon as
    // its layer is shown again. The first layer's field is cleared on leaving it, in showLogin()
    // and showSignUp(). No check runs here; marks change with the next setEnabled(true).
    for (const char* name : {LOGIN_EMAIL_FIELD, LOGIN_PASSWORD_FIELD, SIGN_UP_USERNAME_FIELD, SIGN_UP_PASSWORD_FIELD})
        clearEdited(name);
}

void FirstScreen::showLogin() {
    clearEdited(EMAIL_FIELD);
    setShown(BACK_BUTTON, true);
    setLayerShown(forgotPasswordLayer, false);
    setLayerShown(signUpLayer, false);
    setLayerShown(firstLayer, false);
    setLayerShown(loginLayer, true);
    nameWideButtonOf(loginLayer);
    if (CursorTextField* password = getTextField(LOGIN_PASSWORD_FIELD))
        password->openKeyboard();
    // Comes after the layers are switched, because the check is chosen by visibility; called
    // earlier, it would judge the layer being left.
    setEnabled(true);
}

// Hides only the first layer, so the login and reset layers must be hidden already. setEnabled()
// looks at login before sign-up and would check the wrong one otherwise.
void FirstScreen::showSignUp() {
    clearEdited(EMAIL_FIELD);
    setShown(BACK_BUTTON, true);
    setLayerShown(firstLayer, false);
    setLayerShown(signUpLayer, true);
    if (CursorTextField* email = getTextField(SIGN_UP_EMAIL_FIELD))
        email->setEnabled(false);
    if (CursorTextField* username = getTextField(SIGN_UP_USERNAME_FIELD))
        username->openKeyboard();
    setEnabled(true);
}

// Carries the address typed at login over to the reset field, or an empty text when the login
// field is missing. Only the login layer is hidden, so this is meant to be called from there.
void FirstScreen::showForgotPassword() {
    CursorTextField* loginEmail = getTextField(LOGIN_EMAIL_FIELD);
    const std::string email = loginEmail ? loginEmail->getText() : "";
    setShown(BACK_BUTTON, true);
    setLayerShown(loginLayer, false);
    setLayerShown(forgotPasswordLayer, true);
    if (CursorTextField* field = getTextField(RESET_EMAIL_FIELD))
        field->setInputString(email);
    setEnabled(true);
}

// Sets the marked state of checkFirstLayer() whatever the text is, so an address that passes
// isValidEmail() can be marked as well.
void FirstScreen::showInvalidEmail() {
    setButtonEnabled(EMAIL_SUBMIT, false);
    setShown(HEADING, false);
    setShown(FIRST_CROSS, true);
    setShown(FIRST_EMAIL_ERROR, true);
}

// The visible layer decides what the refusal means: the password at login, the user name at
// sign-up. On the other two layers nothing is marked.
void FirstScreen::showInvalidPasswordOrUserName() {
    if (visible(loginLayer)) {
        setShown(LOGIN_PASSWORD_ERROR, true);
        setShown(LOGIN_PASSWORD_CROSS, true);
    } else if (visible(signUpLayer)) {
        setShown(USERNAME_ERROR, true);
        setShown(USERNAME_CROSS, true);
    }
}

void FirstScreen::keyboardShown() {
    // A second call while the view is shifted must not run on, or before would hold the lifted
    // position and the view would climb further.
    if (isKeyboardShifted() || getCurrentScreen() != this)
        return;
    const float before = getPositionY();
    QuillmoorScreen::keyboardShown();
    // The view places itself: where it was, or lifted so that the panel clears the keyboard.
    setPositionY(before);
    engine::Node* panel = getObject(PANEL);
    if (!panel)
        return;
    const float keyboard = static_cast<float>(DisplayHelper::getKeyboardHeight()) + KEYBOARD_MARGIN;
    const float bottom = panel->getBoundingBox().getMinY();
    if (bottom >= keyboard)
        return;
    // With the panel's bottom at 100, keyboard at 300 and both before and the align offset at 0, y
    // is 200: the panel's bottom lands exactly on the keyboard plus margin.
    float y = keyboard + before - bottom - DisplayHelper::getVerticalAlignOffset();
    const float height = getContentSize().height;
    if (activeTextField) {
        // The field being typed into must not leave the top of the screen.
        const float top = activeTextField->getBoundingBox().getMaxY();
        // With y = 200, a field top at 900 and a height of 1000, the sum of 1100 is too high; y
        // becomes 100 less the margin. The field stays in sight, even if the panel's lower part is
        // then covered.
        if (y + top >= height)
            y = height - top - KEYBOARD_MARGIN;
    }
    setPositionY(y);
}

void FirstScreen::keyboardHidden() {
    if (!isKeyboardShifted())
        return;
    QuillmoorScreen::keyboardHidden();
    // The view returns to the align offset, its resting place, and not to a position remembered
    // from keyboardShown().
    const float offset = DisplayHelper::getVerticalAlignOffset();
    if (getPositionY() != offset)
        setPositionY(offset);
}

// Gives null both for an unknown name and for an object of another type, as getButton() does, so
// callers test the result before using it.
CursorTextField* FirstScreen::getTextField(const std::string& name) const {
    return dynamic_cast<CursorTextField*>(getObject(name));
}

engine::MenuItem* FirstScreen::getButton(const std::string& name) const {
    return dynamic_cast<engine::MenuItem*>(getObject(name));
}

void FirstScreen::setShown(const std::string& name, bool shown) {
    if (engine::Node* node = getObject(name))
        node->setVisible(shown);
}

void FirstScreen::setButtonEnabled(const std::string& name, bool enabled) {
    if (engine::MenuItem* button = getButton(name))
        button->setEnabled(enabled);
}

void FirstScreen::placeOver(const std::string& name, const std::string& field) {
    engine::Node* node = getObject(name);
    engine::Node* under = getObject(field);
    if (node && under)
        node->setLocalZOrder(under->getLocalZOrder() + 1);
}

// Raises the button's parent, not the button: the button's own order counts only among that
// parent's children and would not bring it above the field.
void FirstScreen::placeMenuOver(const std::string& button, const std::string& field) {
    engine::Node* item = getObject(button);
    engine::Node* under = getObject(field);
    if (item && under && item->getParent())
        item->getParent()->setLocalZOrder(under->getLocalZOrder() + 1);
}

void FirstScreen::clearEdited(const std::string& field) {
    if (CursorTextField* text = getTextField(field))
        text->setHasBeenEdited(false);
}

// For the sign-up and reset layers there is no button to set, so the name keeps leading to the one
// set last.
void FirstScreen::nameWideButtonOf(engine::Layer* layer) {
    engine::MenuItem* button = layer == firstLayer ? guestButton : layer == loginLayer ? forgotPasswordButton : nullptr;
    if (button)
        setObject(WIDE_BUTTON, button);
}

}  // namespace pool
