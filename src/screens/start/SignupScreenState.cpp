/*
 * Runs the sign-up form in the entry view. show() wires the Enter keys so that the user name leads
 * to the password and the password submits; the submit button ends in the same signup(). That
 * reads the three fields and sends them, and signupCompletion() hands a good answer to the shared
 * sign-in steps or shows the refusal.
 */
#include "screens/start/SignupScreenState.h"

#include "core/Singleton.h"
#include "engine/ui/MenuItem.h"
#include "model/MatchController.h"
#include "net/ServerRequest.h"
#include "net/WebResponse.h"
#include "screens/start/FirstScreen.h"
#include "screens/start/FirstScreenState.h"
#include "ui/CursorTextField.h"

namespace pool {

SignupScreenState* SignupScreenState::getInstance() {
    static SignupScreenState* instance = nullptr;
    return refSingleton(instance, [] { return new SignupScreenState(); });
}

ScreenState* SignupScreenState::show() {
    // The key handlers stored in the text fields hold this reference, so the state they call lives
    // at least as long as they do.
    engine::RefPtr<SignupScreenState> self(this);
    showEntryView(
        [self](FirstScreen* view) {
            if (CursorTextField* username = view->getTextField(FirstScreen::SIGN_UP_USERNAME_FIELD))
                username->setKeyEnterSelector([self](engine::Ref*) { self->keyEnterWrapperSignUpPassword(); });
            if (CursorTextField* password = view->getTextField(FirstScreen::SIGN_UP_PASSWORD_FIELD))
                password->setKeyEnterSelector([self](engine::Ref*) { self->signup(); });
            view->showSignUp();
        },
        true);
    MatchController::getInstance()->forceInvalidate();
    return this;
}

ScreenState* SignupScreenState::execute(engine::MenuItem* item) {
    // A null item gives an empty name, which matches neither button, and the state stays as it is.
    const std::string name = item ? item->getName() : "";
    if (name == FirstScreen::SIGN_UP_SUBMIT)
        signup();
    else if (name == FirstScreen::BACK_BUTTON)
        return back();
    return this;
}

ScreenState* SignupScreenState::back() {
    BasicScreen* view = BasicScreen::getCurrentScreen();
    if (!view || !view->isEnabled())
        return this;
    // The keyboard is closed before the entry controller takes over; with no view or a disabled
    // one the call ends above and the player stays here.
    view->closeKeyboard();
    return FirstScreenState::getInstance();
}

void SignupScreenState::keyEnterWrapperSignUpPassword() {
    moveKeyboard(FirstScreen::SIGN_UP_USERNAME_FIELD, FirstScreen::SIGN_UP_PASSWORD_FIELD);
}

void SignupScreenState::signup() {
    // The Enter key of the password field gets here without the button, so the button's state is
    // checked here and holds for both ways.
    if (!isButtonEnabled(FirstScreen::SIGN_UP_SUBMIT))
        return;
    FirstScreen* view = getView();
    CursorTextField* email = view->getTextField(FirstScreen::SIGN_UP_EMAIL_FIELD);
    CursorTextField* username = view->getTextField(FirstScreen::SIGN_UP_USERNAME_FIELD);
    CursorTextField* password = view->getTextField(FirstScreen::SIGN_UP_PASSWORD_FIELD);
    // The request needs all three texts, and the check comes before the wait dialog, so that a
    // form without one of the fields does not leave the dialog standing.
    if (!email || !username || !password)
        return;
    showDialog(MSG_CREATE, BasicScreen::WAIT_DIALOG, 0);
    password->closeKeyboard(nullptr);
    engine::RefPtr<SignupScreenState> self(this);
    ServerRequest::signup(username->getText(), email->getText(), password->getText(),
                          [self](WebResponse* answer) { self->signupCompletion(answer); });
}

void SignupScreenState::signupCompletion(WebResponse* answer) {
    // A null answer counts as a failure and goes to showRefusal() like one that carries an error.
    if (answer && answer->getError().empty()) {
        SignInSteps steps;
        steps.registrationMethod = EMAIL_METHOD;
        applySignIn(answer, steps);
        return;
    }
    showRefusal(answer);
}

}  // namespace pool
