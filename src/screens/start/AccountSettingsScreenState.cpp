#include "screens/start/AccountSettingsScreenState.h"

#include <json/value.h>

#include <array>
#include <string>

#include "core/Localiser.h"
#include "core/Singleton.h"
#include "core/ToString.h"
#include "engine/ui/MenuItem.h"
#include "model/MatchController.h"
#include "model/Player.h"
#include "net/Facebook.h"
#include "net/ServerRequest.h"
#include "net/WebResponse.h"
#include "screens/menu/PesterScreenState.h"
#include "screens/shop/AvatarScreenState.h"
#include "screens/start/AccountSettingsScreen.h"
#include "ui/CursorTextField.h"
#include "ui/FailedResponse.h"

namespace pool {

namespace {

using View = AccountSettingsScreen;

constexpr const char* BACK_BUTTON = "btn_back";
constexpr const char* USERNAME = "username";
constexpr const char* EMAIL = "email";
constexpr const char* PASSWORD = "password";
constexpr const char* IDS = "ids";
constexpr const char* FB_ACCESS_TOKEN = "fb_access_token";
constexpr const char* FRIENDS = "u";
// The order is shared: installEnterKeys() pairs these entries with its actions by index, and
// refreshScreen() saves and restores the texts by the same index.
const std::array<const char*, 4> FIELDS = {View::USERNAME_FIELD, View::EMAIL_FIELD, View::PASSWORD_FIELD,
                                           View::REPEAT_PASSWORD_FIELD};

// A missing response counts as a failure, just like one with an error text.
bool succeeded(const WebResponse* response) {
    return response && response->getError().empty();
}

// The data is taken as JSON without a runtime check, so this may only be used for responses that
// carry JSON. The result is null without a response.
const Json::Value* dataOf(WebResponse* response) {
    return response ? static_cast<const Json::Value*>(response->getData()) : nullptr;
}

// False also when the view or the button is missing. A true result therefore proves that getView()
// is not null, which both update methods rely on.
bool isSaveEnabled(const char* button) {
    View* view = AccountSettingsScreenState::getView();
    auto* item = view ? dynamic_cast<engine::MenuItem*>(view->getObject(button)) : nullptr;
    return item && item->isEnabled();
}

void showWait(const char* text) {
    // The dialog goes to whichever screen is current, not necessarily the account settings view.
    if (BasicScreen* view = BasicScreen::getCurrentScreen())
        view->showDialog(Localiser::getText(text), BasicScreen::WAIT_DIALOG, 0, 0);
}

void showSuccess(const char* text) {
    if (BasicScreen* view = BasicScreen::getCurrentScreen())
        view->showDialog(Localiser::getText(text), BasicScreen::SUCCESS_DIALOG,
                         AccountSettingsScreenState::RESULT_SECONDS, 0);
}

}  // namespace

AccountSettingsScreenState* AccountSettingsScreenState::getInstance() {
    static AccountSettingsScreenState* instance = nullptr;
    return refSingleton(instance, [] { return new AccountSettingsScreenState(); });
}

void AccountSettingsScreenState::hideDialog() {
    if (BasicScreen* view = BasicScreen::getCurrentScreen())
        view->hideDialog(0);
}

ScreenState* AccountSettingsScreenState::show() {
    ScreenController::show();
    if (BasicScreen* current = BasicScreen::getCurrentScreen())
        current->setEnabled(true);
    return this;
}

void AccountSettingsScreenState::initView(View* view) {
    view->enterCallback = [this] { viewEntered(); };
    view->init();
}

void AccountSettingsScreenState::viewEntered() {
    // There are three cases. Without a linked id the server is asked for the user's details; with
    // an id equal to that of the current social login the friends are fetched; with an id that
    // differs from the login nothing is requested, since the access token would not belong to the
    // linked account.
    BasicPlayer* player = Player::getCurrentPlayer();
    const std::string facebookId = player->getFacebookId();
    if (facebookId.empty())
        checkPriorFacebookLink();
    else if (facebookId == Facebook::getInstance()->getUserProperty(Facebook::USER_ID))
        getFriendsFromFacebook();
    installEnterKeys();
}

void AccountSettingsScreenState::installEnterKeys() {
    View* view = getView();
    if (!view)
        return;
    // Enter moves from the user name to the e-mail and from the password to its repetition; in the
    // second field of each pair it saves. The entries must stay in the order of FIELDS.
    const std::array<void (AccountSettingsScreenState::*)(), 4> actions = {
        &AccountSettingsScreenState::keyEnterWrapperUsername, &AccountSettingsScreenState::updateAccount,
        &AccountSettingsScreenState::keyEnterWrapperPassword, &AccountSettingsScreenState::updatePassword};
    // The action is copied into the lambda, because the array is local and gone by the time Enter
    // is pressed.
    for (size_t i = 0; i < FIELDS.size(); ++i)
        if (CursorTextField* field = view->getField(FIELDS[i]))
            field->setKeyEnterSelector([this, action = actions[i]](engine::Ref*) { (this->*action)(); });
}

ScreenState* AccountSettingsScreenState::back() {
    BasicScreen* view = BasicScreen::getCurrentScreen();
    // A disabled view keeps the player here, since returning this state changes nothing.
    if (view && !view->isEnabled())
        return this;
    // Every way in stores where to go back to; a way in that did not goes home.
    ScreenState* stored = getStoredState();
    // A stored state equal to this one would make going back lead nowhere, so it is treated like a
    // missing one.
    return stored && stored != this ? stored : PesterScreenState::getInstance();
}

ScreenState* AccountSettingsScreenState::execute(engine::MenuItem* item) {
    const std::string name = item ? item->getName() : "";
    View* view = getView();
    if (name == BACK_BUTTON)
        return back();
    // Cancelling only puts the field texts back; no request is made.
    if (name == View::CANCEL_ACCOUNT_BUTTON) {
        if (view)
            view->resetAccountDetails();
    } else if (name == View::SAVE_ACCOUNT_BUTTON) {
        updateAccount();
    } else if (name == View::CANCEL_PASSWORD_BUTTON) {
        if (view)
            view->resetPasswordDetails();
    } else if (name == View::SAVE_PASSWORD_BUTTON) {
        updatePassword();
    } else if (name == View::CHANGE_AVATAR_BUTTON) {
        // Recorded before the switch, while this is still the current state, so that the avatar
        // screen can return here.
        AvatarScreenState::getInstance()->storeCurrentStateAsPreviousState(nullptr);
        return AvatarScreenState::getInstance();
    } else if (name == View::FACEBOOK_BUTTON) {
        // One button does both jobs. The test is the one display() uses to choose the label, so
        // label and action agree.
        if (Player::getCurrentPlayer()->getFacebookId().empty())
            linkFacebook();
        else
            unlinkFacebook();
    }
    return this;
}

// --- user name, e-mail and password ---

void AccountSettingsScreenState::updateAccount() {
    // The Enter key gets here without a press on the button, so the button's state is checked
    // again; this holds Enter to the same rules. It also guarantees that the view used below
    // exists.
    if (!isSaveEnabled(View::SAVE_ACCOUNT_BUTTON))
        return;
    View* view = getView();
    view->closeKeyboard();
    showWait(MSG_UPDATE_DETAILS);
    Json::Value params(Json::objectValue);
    params[USERNAME] = view->getFieldText(View::USERNAME_FIELD);
    const std::string email = view->getFieldText(View::EMAIL_FIELD);
    // An empty e-mail is left out of the request rather than sent as an empty value, so a request
    // with only a new user name stays possible.
    if (!email.empty())
        params[EMAIL] = email;
    ServerRequest::requestServer(USERS_PATH, ServerRequest::getCurrentUser(), params, ServerRequest::Method::PUT,
                                 [this](WebResponse* response) { updateAccountCompletion(response); });
}

void AccountSettingsScreenState::updatePassword() {
    if (!isSaveEnabled(View::SAVE_PASSWORD_BUTTON))
        return;
    View* view = getView();
    view->closeKeyboard();
    showWait(MSG_UPDATE_PASSWORD);
    Json::Value params(Json::objectValue);
    // Only the password itself is sent; the save button is enabled only if the repetition matched.
    params[PASSWORD] = view->getFieldText(View::PASSWORD_FIELD);
    ServerRequest::requestServer(USERS_PATH, ServerRequest::getCurrentUser(), params, ServerRequest::Method::PUT,
                                 [this](WebResponse* response) { updatePasswordCompletion(response); });
}

void AccountSettingsScreenState::updateAccountCompletion(WebResponse* response) {
    // The wait dialog goes first, because hiding it after the next dialog is shown could take the
    // result message down with it.
    hideDialog();
    if (!succeeded(response)) {
        FailedResponse::show(BasicScreen::getCurrentScreen(), response);
        return;
    }
    showSuccess(MSG_DETAILS_UPDATED);
    View* view = getView();
    if (!view)
        return;
    const std::string username = view->getFieldText(View::USERNAME_FIELD);
    const std::string email = view->getFieldText(View::EMAIL_FIELD);
    // A linked social-network account names the player; without one the user name does.
    Player* player = Player::getCurrentPlayer();
    if (player->getFacebookId().empty()) {
        player->setName(username);
        player->save(true);
    }
    if (!email.empty())
        BasicPlayer::setEmail(email);
    else if (CursorTextField* field = view->getField(View::EMAIL_FIELD))
        // No e-mail was sent, so the stored one stays: the field says so rather than suggesting
        // it was removed.
        field->setInputString(BasicPlayer::getEmail());
    // Once the new user name is stored, canSaveAccount() compares against it, so the same text no
    // longer counts as a change. updatePlayerName() comes last because it reads the name that
    // setName() may have changed above.
    BasicPlayer::setUsername(username);
    view->updatePlayerName();
}

void AccountSettingsScreenState::updatePasswordCompletion(WebResponse* response) {
    hideDialog();
    if (!succeeded(response)) {
        FailedResponse::show(BasicScreen::getCurrentScreen(), response);
        return;
    }
    showSuccess(MSG_PASSWORD_UPDATED);
    if (View* view = getView()) {
        for (const char* name : {View::PASSWORD_FIELD, View::REPEAT_PASSWORD_FIELD})
            if (CursorTextField* field = view->getField(name))
                field->setInputString("");
        // Enabling re-evaluates the save buttons: with 0 bytes in the password field, below the
        // minimum of 6, the password button goes off again.
        view->setEnabled(true);
    }
}

void AccountSettingsScreenState::keyEnterWrapperUsername() {
    if (View* view = getView())
        if (CursorTextField* field = view->getField(View::EMAIL_FIELD))
            field->openKeyboard();
}

void AccountSettingsScreenState::keyEnterWrapperPassword() {
    if (View* view = getView())
        if (CursorTextField* field = view->getField(View::REPEAT_PASSWORD_FIELD))
            field->openKeyboard();
}

// --- the social-network account ---

void AccountSettingsScreenState::linkFacebook() {
    Facebook::getInstance()->link([this](RequestStatus status, WebResponse* response) {
        // A cancelled login ends here without a message; other outcomes go on, even with a null
        // response.
        if (status != RequestStatus::CANCELLED)
            linkFacebookCompletion(response);
    });
}

void AccountSettingsScreenState::linkFacebookCompletion(WebResponse* response) {
    // A failed social login told the player itself and sent nothing.
    if (!response)
        return;
    hideDialog();
    if (!succeeded(response)) {
        FailedResponse::show(BasicScreen::getCurrentScreen(), response);
        return;
    }
    Player* player = Player::getCurrentPlayer();
    // The id is stored before the details are fetched, because the view built after that fetch
    // picks its link label by it.
    player->setFacebookId(Facebook::getInstance()->getUserProperty(Facebook::USER_ID));
    MatchController::getInstance()->updateDataFromServer(nullptr);
    fetchPlayerDetails(false);
    getFriendsFromFacebook();
    player->setAvatar(nullptr);
}

void AccountSettingsScreenState::unlinkFacebook() {
    showWait(MSG_UNLINK);
    ServerRequest::requestServer(UNLINK_PATH, Json::Value(), ServerRequest::Method::POST,
                                 [this](WebResponse* response) { unlinkFacebookCompletion(response); });
}

void AccountSettingsScreenState::unlinkFacebookCompletion(WebResponse* response) {
    // Only an unlink the server made clears the link here; a refused one leaves the account linked.
    if (!succeeded(response)) {
        hideDialog();
        FailedResponse::show(BasicScreen::getCurrentScreen(), response);
        return;
    }
    // Login and id are cleared before the fetch, so that a rebuild after a failed fetch already
    // shows the account as unlinked.
    Facebook::getInstance()->logout();
    Player::getCurrentPlayer()->setFacebookId("");
    // The wait dialog stays until the screen is rebuilt.
    fetchPlayerDetails(true);
}

// The flag matters only if the fetch fails: after an unlink the view may still have to be rebuilt,
// while after a link it is left as it is.
void AccountSettingsScreenState::fetchPlayerDetails(bool afterUnlink) {
    Json::Value params(Json::objectValue);
    // The endpoint gets a list even for one player: append() turns the new, null member into an
    // array, so user 42 gives {"ids": ["42"]}.
    params[IDS].append(toString(ServerRequest::getCurrentUser()));
    ServerRequest::requestServer(PLAYER_DETAILS_PATH, params, ServerRequest::Method::GET,
                                 [this, afterUnlink](WebResponse* response) {
                                     fetchPlayerDetailsCompletion(response, afterUnlink);
                                 });
}

void AccountSettingsScreenState::fetchPlayerDetailsCompletion(WebResponse* response, bool afterUnlink) {
    if (!succeeded(response)) {
        // After an unlink the account is unlinked whatever this answer says: the screen comes back
        // in that state. Statuses the central handling takes stay with it.
        if (afterUnlink && FailedResponse::isShown(response))
            refreshScreen();
        return;
    }
    // A successful answer without data leaves the stored player alone, but the view is still
    // rebuilt.
    if (const Json::Value* data = dataOf(response))
        Player::updatePlayers(*data, true);
    refreshScreen();
    // This runs after the update, so it judges the new record. It must also follow
    // refreshScreen(), which hides the current dialog and would otherwise take down the wait
    // dialog this check puts up.
    if (Player::getCurrentPlayer()->getFacebookId().empty())
        checkPriorFacebookLink();
}

void AccountSettingsScreenState::checkPriorFacebookLink() {
    showWait(MSG_FETCH_DETAILS);
    ServerRequest::requestServer(USER_DETAILS_PATH, Json::Value(Json::objectValue), ServerRequest::Method::GET,
                                 [this](WebResponse* response) { checkPriorFacebookLinkCompletion(response); });
}

void AccountSettingsScreenState::checkPriorFacebookLinkCompletion(WebResponse*) {
    hideDialog();
}

void AccountSettingsScreenState::getFriendsFromFacebook() {
    Json::Value params(Json::objectValue);
    // The friends are requested through the game's own server, which is given the access token for
    // it.
    params[FB_ACCESS_TOKEN] = Facebook::getInstance()->getAccessToken();
    ServerRequest::requestServer(FRIENDS_PATH, params, ServerRequest::Method::POST,
                                 [this](WebResponse* response) { updateFriendCount(response); });
}

void AccountSettingsScreenState::updateFriendCount(WebResponse* response) {
    const Json::Value* data = succeeded(response) ? dataOf(response) : nullptr;
    View* view = getView();
    // A failed or unusable answer is dropped without a message, and the view stays without a new
    // count. The object test has to come before the lookup by key, which JsonCpp does not allow on
    // arrays or plain values.
    if (!data || !view || !data->isObject())
        return;
    const Json::Value& friends = (*data)[FRIENDS];
    // A missing key yields a null value, which is no array and so counts as 0; an array of three
    // entries gives 3.
    view->setFacebookFriendCount(friends.isArray() ? static_cast<int>(friends.size()) : 0);
}

void AccountSettingsScreenState::refreshScreen() {
    hideDialog();
    // The typed texts are read before the new view is created, so that a rebuild does not cost the
    // player unsaved input. If another screen is current they stay empty.
    std::array<std::string, 4> texts;
    if (View* current = getView())
        for (size_t i = 0; i < FIELDS.size(); ++i) texts[i] = current->getFieldText(FIELDS[i]);
    View* view = View::create();
    // This callback stands in for viewEntered(), so that a rebuild does not start the friends or
    // details requests again. The texts are captured by value because they outlive this call, and
    // the Enter keys are installed anew because the new view has new fields.
    view->enterCallback = [this, texts] {
        if (View* shown = getView())
            for (size_t i = 0; i < FIELDS.size(); ++i)
                if (CursorTextField* field = shown->getField(FIELDS[i]))
                    field->setInputString(texts[i]);
        installEnterKeys();
    };
    view->init();
    view->setEnabled(true);
}

}  // namespace pool
