/*
 * Runs the login layer of the entry view: it sends the two fields and passes the answer on to the
 * sign-in steps or to the refusal. Enter leads from the e-mail to the password and from there to
 * login(), which the submit button reaches through execute(). execute() returns this to stay and
 * another controller to leave. The fields and buttons belong to the shared view and are looked up
 * by name at each use.
 */
#include "screens/start/LoginScreenState.h"

#include "core/Singleton.h"
#include "engine/ui/MenuItem.h"
#include "model/MatchController.h"
#include "net/ServerRequest.h"
#include "net/WebResponse.h"
#include "screens/start/FirstScreen.h"
#include "screens/start/FirstScreenState.h"
#include "screens/start/ForgotPasswordScreenState.h"
#include "ui/CursorTextField.h"

namespace pool {

LoginScreenState* LoginScreenState::getInstance() {
    static LoginScreenState* instance = nullptr;
    return refSingleton(instance, [] { return new LoginScreenState(); });
}

ScreenState* LoginScreenState::show() {
    engine::RefPtr<LoginScreenState> self(this);
    showEntryView(
        [self](FirstScreen* view) {
            if (CursorTextField* email = view->getTextField(FirstScreen::LOGIN_EMAIL_FIELD))
                email->setKeyEnterSelector([self](engine::Ref*) { self->keyEnterWrapperLoginPassword(); });
            if (CursorTextField* password = view->getTextField(FirstScreen::LOGIN_PASSWORD_FIELD))
                password->setKeyEnterSelector([self](engine::Ref*) { self->login(); });
            view->showLogin();
        },
        true);
    MatchController::getInstance()->forceInvalidate();
    return this;
}

ScreenState* LoginScreenState::execute(engine::MenuItem* item) {
    const std::string name = item ? item->getName() : "";
    if (name == FirstScreen::LOGIN_SUBMIT) {
        login();
    } else if (name == FirstScreen::BACK_BUTTON) {
        return back();
    } else if (name == FirstScreen::WIDE_BUTTON) {
        return ForgotPasswordScreenState::getInstance();
    }
    return this;
}

ScreenState* LoginScreenState::back() {
    BasicScreen* view = BasicScreen::getCurrentScreen();
    // Going back is refused while there is no view or its input is off; this controller then stays
    // the current one.
    if (!view || !view->isEnabled())
        return this;
    return FirstScreenState::getInstance();
}

void LoginScreenState::keyEnterWrapperLoginPassword() {
    moveKeyboard(FirstScreen::LOGIN_EMAIL_FIELD, FirstScreen::LOGIN_PASSWORD_FIELD);
}

void LoginScreenState::login() {
    // Enter in the password field bypasses the button, so its state is tested here for both ways
    // in.
    if (!isButtonEnabled(FirstScreen::LOGIN_SUBMIT))
        return;
    FirstScreen* view = getView();
    CursorTextField* email = view->getTextField(FirstScreen::LOGIN_EMAIL_FIELD);
    CursorTextField* password = view->getTextField(FirstScreen::LOGIN_PASSWORD_FIELD);
    if (!email || !password)
        return;
    showDialog(MSG_LOGIN, BasicScreen::WAIT_DIALOG, 0);
    password->closeKeyboard(nullptr);
    // The answer may arrive after this call has returned, so the callback holds a reference to the
    // controller.
    engine::RefPtr<LoginScreenState> self(this);
    ServerRequest::login(email->getText(), password->getText(),
                         [self](WebResponse* answer) { self->loginCompletion(answer); });
}

void LoginScreenState::loginCompletion(WebResponse* answer) {
    // A null answer counts as a refusal too. The guest and social sign-in ask for the current
    // season, while a login asks for the previous season and the favourites; both load the
    // players.
    if (answer && answer->getError().empty()) {
        SignInSteps steps;
        steps.players = true;
        steps.previousSeason = true;
        steps.favourites = true;
        applySignIn(answer, steps);
        return;
    }
    showRefusal(answer);
}

}  // namespace pool
