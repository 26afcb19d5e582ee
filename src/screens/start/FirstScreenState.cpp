/*
 * Drives the first layer of the entry view: it ends the running session, shows the layer and turns
 * the player's choice into a server request. show() either signs out first or goes straight to
 * showView(), which wires the Enter key to the same checkEmail() that the submit button reaches
 * through execute(). The completion methods hand over to the login or sign-up controller, or start
 * the sign-in steps. email and registrationMethod carry the player's choice across to them, and
 * visit tells a pending sign-out whether it still counts.
 */
#include "screens/start/FirstScreenState.h"

#include <json/value.h>

#include <memory>

#include "core/Singleton.h"
#include "engine/ui/MenuItem.h"
#include "model/MatchController.h"
#include "net/Facebook.h"
#include "net/ServerRequest.h"
#include "net/WebRequest.h"
#include "net/WebResponse.h"
#include "screens/start/FirstScreen.h"
#include "screens/start/LoginScreenState.h"
#include "screens/start/SignupScreenState.h"
#include "ui/CursorTextField.h"
#include "ui/FailedResponse.h"

namespace pool {

namespace {
FirstScreenState* instance = nullptr;

const char* const MSG_EMAIL_CHECK = "msg_login_email_check";
const char* const MSG_GUEST = "msg_login_guest";

// Gives the answer's JSON when it is an object, else null. The type is tested before the cast
// because static_cast checks nothing at run time, and the object test matters because jsoncpp does
// not allow a key look-up in, say, an array.
const Json::Value* dataOf(WebResponse* answer) {
    if (!answer || answer->getType() != WebResponseType::JSON)
        return nullptr;
    const auto* data = static_cast<const Json::Value*>(answer->getData());
    return data && data->isObject() ? data : nullptr;
}
}  // namespace

FirstScreenState* FirstScreenState::getInstance() {
    return refSingleton(instance, [] { return new FirstScreenState(); });
}

ScreenState* FirstScreenState::show() {
    // With the entry view already up, as on the way back from the login layer, the sign-out is
    // skipped and the layer is just switched. Any other screen stops taking input first, since the
    // sign-out may have to wait.
    if (getCurrentScreenName() != FirstScreen::SCREEN_NAME || !getView()) {
        if (BasicScreen* current = BasicScreen::getCurrentScreen())
            current->setEnabled(false);
        signOut([this] { showView(); });
    } else {
        showView();
    }
    MatchController::getInstance()->forceInvalidate();
    return this;
}

void FirstScreenState::signOut(const std::function<void()>& next) {
    // Worked through from visit 0: this call takes 1 and the first finish() raises it to 2, so a
    // later one finds 2 against its own 1 and does nothing. Several events can end the wait, and a
    // newer sign-out outdates an older one in the same way.
    const int thisVisit = ++visit;
    engine::RefPtr<FirstScreenState> self(this);
    // Finished within show() (nothing was queued) this controller is not current yet.
    auto inShow = std::make_shared<bool>(true);
    auto finish = [self, thisVisit, next, inShow] {
        if (self->visit != thisVisit || (!*inShow && getCurrentState() != self.get()))
            return;
        ++self->visit;
        if (!*inShow)
            addListeners(self.get());
        MatchController::getInstance()->logout();
        next();
    };
    if (!ServerRequest::isLoggedIn()) {
        finish();
        return;
    }
    // A lost session must not cost the player the shots still queued: they go out with the
    // session still held, and the sign-out (which empties the queue) waits for their answers.
    // Meanwhile a refused session changes nothing, and a send that the server client abandons
    // (it then reports the server as unreachable) ends the wait instead of leaving this screen.
    removeListener(WebRequest::AUTHENTICATION_FAILED);
    addListener(ServerRequest::SERVER_UNREACHABLE, [finish](engine::EventCustom*) { finish(); });
    addListener(ServerRequest::SERVER_UP, [finish](engine::EventCustom*) { finish(); });
    MatchController::getInstance()->sendQueuedShots(finish);
    // True when the shots were settled inside the call above: finish() has then moved visit on but
    // left the listeners, changed for the wait, to this line. Clearing inShow afterwards makes a
    // later finish() demand that this controller is current.
    if (*inShow && self->visit != thisVisit)
        addListeners(this);
    *inShow = false;
}

void FirstScreenState::showView() {
    engine::RefPtr<FirstScreenState> self(this);
    showEntryView(
        [self](FirstScreen* view) {
            if (CursorTextField* field = view->getTextField(FirstScreen::EMAIL_FIELD))
                field->setKeyEnterSelector([self](engine::Ref*) { self->checkEmail(); });
            view->showFirstScreen();
        },
        true);
}

ScreenState* FirstScreenState::execute(engine::MenuItem* item) {
    const std::string name = item ? item->getName() : "";
    if (name == FirstScreen::EMAIL_SUBMIT)
        checkEmail();
    else if (name == FirstScreen::WIDE_BUTTON)
        signupGuest();
    else if (name == FirstScreen::SOCIAL_BUTTON)
        facebook();
    return this;
}

void FirstScreenState::checkEmail() {
    FirstScreen* view = getView();
    engine::MenuItem* submit = view ? view->getButton(FirstScreen::EMAIL_SUBMIT) : nullptr;
    CursorTextField* field = view ? view->getTextField(FirstScreen::EMAIL_FIELD) : nullptr;
    // The Enter key leads here too, so the button's state is what holds back an e-mail that fails
    // the layer's check.
    if (!submit || !submit->isEnabled() || !field)
        return;
    field->closeKeyboard(nullptr);
    showDialog(MSG_EMAIL_CHECK, BasicScreen::WAIT_DIALOG, 0);
    email = field->getText();
    Json::Value params(Json::objectValue);
    params[EMAIL] = email;
    engine::RefPtr<FirstScreenState> self(this);
    ServerRequest::requestServer(EMAIL_CHECK_PATH, params, ServerRequest::Method::GET,
                                 [self](WebResponse* answer) { self->checkEmailCompletion(answer); });
}

void FirstScreenState::checkEmailCompletion(WebResponse* answer) {
    hideDialog();
    if (!answer || !answer->getError().empty()) {
        if (FailedResponse::isShown(answer))
            if (FirstScreen* view = getView())
                view->showInvalidEmail();
        return;
    }
    const Json::Value* data = dataOf(answer);
    const Json::Value none;
    // On a const value jsoncpp answers a missing key with a null value instead of adding it, so an
    // absent or non-boolean entry falls through to the sign-up. none has to outlive the references
    // bound to it.
    const Json::Value& exists = data ? (*data)[EXISTS] : none;
    const std::string checked = email;
    if (exists.isBool() && exists.asBool()) {
        ScreenState* login = LoginScreenState::getInstance();
        // The waiter is registered before the change of controller and holds its own copy of the
        // address, so a later change of email does not reach it.
        observeStateChange(login, [checked] { fill(FirstScreen::LOGIN_EMAIL_FIELD, checked); });
        changeState(login);
        return;
    }
    const Json::Value& proposed = data ? (*data)[USERNAME] : none;
    const std::string username = proposed.isString() ? proposed.asString() : "";
    ScreenState* signup = SignupScreenState::getInstance();
    observeStateChange(signup, [checked, username] {
        fill(FirstScreen::SIGN_UP_EMAIL_FIELD, checked);
        fill(FirstScreen::SIGN_UP_USERNAME_FIELD, username);
    });
    changeState(signup);
}

void FirstScreenState::signupGuest() {
    showDialog(MSG_GUEST, BasicScreen::WAIT_DIALOG, 0);
    if (BasicScreen* view = BasicScreen::getCurrentScreen())
        view->setEnabled(false);
    registrationMethod = GUEST;
    engine::RefPtr<FirstScreenState> self(this);
    ServerRequest::signupGuest(
        [self](WebResponse* answer) { self->signupOrLoginCompletion(answer, RequestStatus::SUCCESS); });
}

void FirstScreenState::facebook() {
    registrationMethod = FACEBOOK;
    engine::RefPtr<FirstScreenState> self(this);
    Facebook::getInstance()->login(
        [self](RequestStatus status, WebResponse* answer) { self->signupOrLoginCompletion(answer, status); });
}

void FirstScreenState::signupOrLoginCompletion(WebResponse* answer, RequestStatus status) {
    if (!answer) {
        // Without an answer the status decides: FAILED leaves the dialog as it is, any other
        // status hides it. A guest sign-up passes SUCCESS, so a missing answer there takes the
        // wait dialog down.
        if (status != RequestStatus::FAILED)
            hideDialog();
        return;
    }
    if (answer->getError().empty()) {
        SignInSteps steps;
        steps.players = true;
        steps.currentSeason = true;
        steps.registrationMethod = registrationMethod;
        applySignIn(answer, steps);
        return;
    }
    const FailedResponse::Options refusal{.shown = FailedResponse::Shown::HANDLED_OR_401};
    if (!FailedResponse::isShown(answer, refusal.shown))
        return;
    // The refusal is told on the first layer, which the player sees, and the layer is given back
    // when the message goes; nothing is marked on the layers behind it.
    hideDialog();
    FailedResponse::show(BasicScreen::getCurrentScreen(), answer, refusal);
}

}  // namespace pool
