/*
 * Takes the address from the reset layer to the server and carries the outcome over to the login
 * layer. The Enter key and the submit button both end in send(), and sendCompletion() leaves the
 * message to a waiter on the login controller, so that it appears after the change and not on the
 * layer being left.
 */
#include "screens/start/ForgotPasswordScreenState.h"

#include "core/Localiser.h"
#include "core/Singleton.h"
#include "engine/ui/MenuItem.h"
#include "net/ServerRequest.h"
#include "net/WebResponse.h"
#include "screens/start/FirstScreen.h"
#include "screens/start/LoginScreenState.h"
#include "ui/CursorTextField.h"
#include "ui/FailedResponse.h"

namespace pool {

ForgotPasswordScreenState* ForgotPasswordScreenState::getInstance() {
    static ForgotPasswordScreenState* instance = nullptr;
    // The constructor is private, so refSingleton is given a lambda made inside the class, which
    // may call it.
    return refSingleton(instance, [] { return new ForgotPasswordScreenState(); });
}

ScreenState* ForgotPasswordScreenState::show() {
    engine::RefPtr<ForgotPasswordScreenState> self(this);
    showEntryView(
        [self](FirstScreen* view) {
            if (CursorTextField* email = view->getTextField(FirstScreen::RESET_EMAIL_FIELD))
                email->setKeyEnterSelector([self](engine::Ref*) { self->send(); });
            view->showForgotPassword();
        },
        false);
    return this;
}

ScreenState* ForgotPasswordScreenState::execute(engine::MenuItem* item) {
    const std::string name = item ? item->getName() : "";
    if (name == FirstScreen::RESET_SUBMIT)
        send();
    else if (name == FirstScreen::BACK_BUTTON)
        return back();
    return this;
}

ScreenState* ForgotPasswordScreenState::back() {
    BasicScreen* view = BasicScreen::getCurrentScreen();
    if (!view || !view->isEnabled())
        return this;
    return LoginScreenState::getInstance();
}

void ForgotPasswordScreenState::send() {
    // The Enter key gets here without the button, so the button's state is tested for both ways
    // in.
    if (!isButtonEnabled(FirstScreen::RESET_SUBMIT))
        return;
    CursorTextField* email = getView()->getTextField(FirstScreen::RESET_EMAIL_FIELD);
    if (!email)
        return;
    email->closeKeyboard(nullptr);
    showDialog(MSG_RESET, BasicScreen::WAIT_DIALOG, 0);
    engine::RefPtr<ForgotPasswordScreenState> self(this);
    ServerRequest::forgotPassword(email->getText(), [self](WebResponse* answer) { self->sendCompletion(answer); });
}

void ForgotPasswordScreenState::sendCompletion(WebResponse* answer) {
    // Whatever the answer, the login layer comes back; the outcome is told there.
    engine::RefPtr<WebResponse> kept(answer);
    ScreenState* login = LoginScreenState::getInstance();
    // The waiter may run after this method has returned, so kept holds a reference to the answer
    // until then. The screen is looked up when the waiter runs, and a null answer leads to the
    // login layer without a message.
    observeStateChange(login, [kept] {
        BasicScreen* view = BasicScreen::getCurrentScreen();
        if (!view || !kept)
            return;
        if (kept->getError().empty())
            view->showDialog(Localiser::getText(MSG_RESET_SENT), BasicScreen::SUCCESS_DIALOG, RESULT_SECONDS, 0);
        else
            FailedResponse::show(view, kept.get());
    });
    changeState(login);
}

}  // namespace pool
