/*
 * Leads from opening the screen to a challenge: check the link, ask for the permission if needed,
 * fetch the friends, hand them to the view, and send the challenge for the button pressed. Link
 * and friends answers are handled in two halves, a keep function that updates the model and a show
 * function that touches the screen; visit() ties the second to the current visit. The challenge
 * answer comes as a MatchController event instead, and challenging_ carries the friend's id from
 * the request to it. Leaving goes through back(), which refuses while the current screen is
 * disabled, so the failure paths enable the screen first.
 */
#include "screens/social/StartMatchWithFacebookScreenState.h"

#include "core/ConfigStore.h"
#include "core/Localiser.h"
#include "core/Singleton.h"
#include "core/StringHelper.h"
#include "engine/base/Director.h"
#include "engine/base/Scheduler.h"
#include "engine/ui/MenuItem.h"
#include "model/Match.h"
#include "model/MatchController.h"
#include "model/Player.h"
#include "net/Facebook.h"
#include "net/RefString.h"
#include "net/ServerRequest.h"
#include "net/WebResponse.h"
#include "net/platform/AnalyticsHelper.h"
#include "net/platform/PesterHelper.h"
#include "screens/menu/LeagueMatchesScreenState.h"
#include "screens/play/FlippingCoinScreenState.h"
#include "screens/play/StartMatchScreenState.h"
#include "screens/start/ConfigUpdateScreenState.h"
#include "model/MatchAction.h"
#include "ui/FailedResponse.h"

namespace pool {

namespace {

constexpr int CUSTOM_EVENT = 1;

void hideCurrentDialog() {
    if (BasicScreen* current = BasicScreen::getCurrentScreen())
        current->hideDialog(0);
}

void enableCurrentView() {
    if (BasicScreen* current = BasicScreen::getCurrentScreen())
        current->setEnabled(true);
}

// The friends of a fetch that went through, else null.
const Json::Value* friendsReply(WebResponse* response) {
    // The pointer leads into the response's own JSON, not to a copy, so it must not be kept beyond
    // the response. A reply with an error text or the no-connection status gives null, as a null
    // response does.
    return response && response->getError().empty() && response->getStatusCode() != WebResponse::STATUS_NO_CONNECTION
               ? &response->getJson()
               : nullptr;
}

// What the players of the friends' answer tell is kept whatever screen is shown.
void keepFriends(WebResponse* response) {
    if (const Json::Value* reply = friendsReply(response))
        Player::updatePlayers(*reply, true);
}

}  // namespace

StartMatchWithFacebookScreenState* StartMatchWithFacebookScreenState::getInstance() {
    static StartMatchWithFacebookScreenState* instance = nullptr;
    return refSingleton(instance, [] { return new StartMatchWithFacebookScreenState(); });
}

void StartMatchWithFacebookScreenState::initView(StartMatchWithFacebookScreen* view) {
    view->init();
    // Follows init() directly, without waiting for the view's asynchronous load to finish.
    checkFacebookLinked();
}

ScreenState* StartMatchWithFacebookScreenState::execute(engine::MenuItem* item) {
    // A null item gives an empty name, which matches no button, so the state stays as it is.
    const std::string name = item ? item->getName() : "";
    if (name == BACK_BUTTON)
        return back();
    if (name == StartMatchWithFacebookScreen::INVITE_BUTTON) {
        invite();
    } else if (startsWith(name, StartMatchWithFacebookScreen::CHALLENGE_BUTTON)) {
        // The friend is taken from the button's user data, not parsed from its name; a button
        // without an id does nothing.
        if (auto* id = static_cast<RefString*>(item->getUserData()))
            startFacebook(id->getString());
    }
    return this;
}

ScreenState* StartMatchWithFacebookScreenState::back() {
    BasicScreen* current = BasicScreen::getCurrentScreen();
    // Returning this means no change of state. Code that has to leave regardless must enable the
    // screen before calling back().
    if (current && !current->isEnabled())
        return this;
    if (getStoredState() == StartMatchScreenState::getInstance())
        return StartMatchScreenState::getInstance();
    return LeagueMatchesScreenState::getInstance();
}

void StartMatchWithFacebookScreenState::didEnterForeground() {
    ScreenState::didEnterForeground();
    // Drops the pending timer that would hide the dialogs, so a dialog still waiting for an answer
    // is not taken down by it.
    if (BasicScreen* current = BasicScreen::getCurrentScreen())
        current->unschedule(BasicScreen::HIDE_ALL_DIALOGS_KEY);
    // The check reads the login two seconds later, so an answer that arrives within that time
    // still counts.
    engine::Director::getInstance()->getScheduler()->scheduleOnce(
        [this](float elapsed) { checkScreenValidity(elapsed); }, this, VALIDITY_SECONDS, VALIDITY_KEY);
}

void StartMatchWithFacebookScreenState::checkScreenValidity(float) {
    engine::Director::getInstance()->getScheduler()->unschedule(VALIDITY_KEY, this);
    // Either a social id on the player or an access token is enough to stay; only when both are
    // missing does the screen leave.
    const Player* player = Player::getCurrentPlayer();
    // Back from the social login without linking: nothing to show here.
    if ((!player || player->getFacebookId().empty()) && Facebook::getInstance()->getAccessToken().empty()) {
        // Has to come before back(), which would otherwise return this state while the screen is
        // disabled.
        enableCurrentView();
        changeState(back());
    }
}

void StartMatchWithFacebookScreenState::checkFacebookLinked() {
    Facebook* facebook = Facebook::getInstance();
    const Player* player = Player::getCurrentPlayer();
    // All three must hold: a current player, a social id on it, and a live login. A player with an
    // id but an expired login, for example, is logged out and linked anew.
    const bool linked = player && !player->getFacebookId().empty() && facebook->isLoggedIn();
    if (!linked) {
        facebook->logout();
        // The social login leaves the game; its return must not start the configuration refresh.
        ConfigUpdateScreenState::getInstance()->setShouldCheckUpdates(false);
        // The first callback updates the model whatever screen is shown; the second uses this
        // screen and runs only while the visit lasts.
        facebook->link(visit().complete([](RequestStatus, WebResponse* response) { keepLink(response); },
                                        [this](RequestStatus, WebResponse* response) { showLink(response); }));
        return;
    }
    if (facebook->hasPermission(FRIENDS_PERMISSION)) {
        fetchFacebookFriends();
        return;
    }
    // If the player was asked within the last two days, the check ends here with neither a request
    // nor a fetch.
    if (!PesterHelper::hasPesteredWithinDays(PERMISSION_PESTER_KEY, PERMISSION_PESTER_DAYS))
        requestPermissions();
}

void StartMatchWithFacebookScreenState::requestPermissions() {
    // Stored before the answer is known, so a refusal or a request that never returns also counts
    // as having asked.
    setConfigInt(PERMISSION_PESTER_KEY, PesterHelper::getToday(), true);
    Facebook::getInstance()->requestPermission(FRIENDS_PERMISSION, visit().complete([this](RequestStatus status) {
        // Success goes straight to the fetch without running the link check again. A status other
        // than these two leaves the screen untouched.
        if (status == RequestStatus::SUCCESS)
            fetchFacebookFriends();
        else if (status == RequestStatus::FAILED)
            hideCurrentDialog();
    }));
}

void StartMatchWithFacebookScreenState::linkFacebookCompletion(WebResponse* response) {
    keepLink(response);
    showLink(response);
}

void StartMatchWithFacebookScreenState::keepLink(WebResponse* response) {
    Facebook* facebook = Facebook::getInstance();
    if (response && response->getError().empty()) {
        if (Player* player = Player::getCurrentPlayer()) {
            // The name is emptied and the social id set locally; the update requested below then
            // brings the account's data from the server.
            player->setName("");
            player->setFacebookId(facebook->getUserProperty(Facebook::USER_ID));
        }
        MatchController::getInstance()->updateDataFromServer(nullptr);
        return;
    }
    // A failure that is not of the shown kind leaves the login alone, and showLink() stays silent
    // for it too. No response at all counts as a real failure in both.
    if (!response || FailedResponse::isShown(response))
        facebook->logout();
}

void StartMatchWithFacebookScreenState::showLink(WebResponse* response) {
    if (response && response->getError().empty()) {
        fetchFacebookFriends();
        // The fetch just started runs without a wait dialog.
        hideCurrentDialog();
        return;
    }
    if (response && !FailedResponse::isShown(response))
        return;
    enableCurrentView();
    FailedResponse::show(BasicScreen::getCurrentScreen(), response);
}

void StartMatchWithFacebookScreenState::fetchFacebookFriends() {
    if (BasicScreen* current = BasicScreen::getCurrentScreen())
        current->showDialog(Localiser::getText(FETCH_TEXT), BasicScreen::WAIT_DIALOG, 0, 0);
    Json::Value params(Json::objectValue);
    params["fb_access_token"] = Facebook::getInstance()->getAccessToken();
    ServerRequest::requestServer(FRIENDS_PATH, params, ServerRequest::Method::POST,
                                 visit().complete([](WebResponse* response) { keepFriends(response); },
                                                  [this](WebResponse* response) { showFriends(response); }));
}

// The order matters: showFriends() builds rows that look up every friend in the player model, and
// a player not yet stored there by keepFriends() would get no row.
void StartMatchWithFacebookScreenState::fetchFacebookFriendsCompletion(WebResponse* response) {
    keepFriends(response);
    showFriends(response);
}

void StartMatchWithFacebookScreenState::showFriends(WebResponse* response) {
    StartMatchWithFacebookScreen* view = getView();
    if (!view || !response)
        return;
    if (const Json::Value* reply = friendsReply(response)) {
        if (!friends_)
            friends_ = std::make_unique<std::vector<Json::Value>>();
        // Emptied first, so a second answer replaces the earlier friends instead of adding to
        // them. The view sorts this same vector, so getFriends() returns the displayed order.
        friends_->clear();
        // A reply that is no object, or has no array under "u", leaves the vector empty; the view
        // then gets an empty list and the wait dialog still closes.
        const Json::Value& players = reply->isObject() ? (*reply)["u"] : Json::Value::nullSingleton();
        if (players.isArray())
            for (const Json::Value& player : players) {
                // Only the two fields the rows need are copied. A missing "lp" is copied as null,
                // which the view sorts as 0 and shows without a time.
                Json::Value entry(Json::objectValue);
                entry["id"] = player["id"];
                entry["lp"] = player["lp"];
                friends_->push_back(entry);
            }
        view->listFriends(friends_.get());
        view->hideDialog(0);
        return;
    }
    if (!FailedResponse::isShown(response))
        return;
    // Enabled first because back(), called in the next statement, gives the state to leave to only
    // when the current screen is enabled.
    view->setEnabled(true);
    FailedResponse::showAfterChange(this, back(), FailedResponse::getText(*response), ERROR_SECONDS);
}

void StartMatchWithFacebookScreenState::invite() {
    AnalyticsHelper::log(CUSTOM_EVENT, INVITE_EVENT);
    Facebook::getInstance()->invite(Localiser::getText(INVITE_TEXT), INVITE_LINK, INVITE_PICTURE);
}

void StartMatchWithFacebookScreenState::startFacebook(const std::string& socialId) {
    // Registered before the request goes out, so the update it causes cannot be missed.
    visit().await(MatchController::HAS_UPDATED, [this](engine::Ref* object) { startFacebookCompletion(object); });
    challenging_ = socialId;
    if (BasicScreen* current = BasicScreen::getCurrentScreen())
        current->showDialog(Localiser::getText(START_TEXT), BasicScreen::WAIT_DIALOG, 0, 0);
    MatchController::getInstance()->startMatchWithFacebook(socialId);
}

void StartMatchWithFacebookScreenState::startFacebookCompletion(engine::Ref* object) {
    hideCurrentDialog();
    // The event carries a WebResponse when the challenge failed; with anything else the outcome is
    // read from the controller's current match.
    if (auto* response = dynamic_cast<WebResponse*>(object)) {
        FailedResponse::show(BasicScreen::getCurrentScreen(), response);
        return;
    }
    const Match* match = MatchController::getInstance()->getCurrentMatch();
    if (match && match->isValidAction(MatchAction::FLIP_COIN)) {
        changeState(FlippingCoinScreenState::getInstance());
        return;
    }
    // An invitation: the list stays, says so, and the friend cannot be challenged twice from it.
    StartMatchWithFacebookScreen* list = getView();
    if (!list)
        return;
    // challenging_ still holds the id set by startFacebook(). Disabling goes through the view's
    // set, so it lasts when the success dialog ends and the view is enabled again.
    list->disableFriend(challenging_);
    list->showDialog(Localiser::getText(INVITE_SENT_TEXT), BasicScreen::SUCCESS_DIALOG, INVITE_SENT_SECONDS, 0);
}

}  // namespace pool
