// The account operations of the social-network client: signing in to the game with the social
// account, linking it to the signed-in player and unlinking it. GUI thread.
#include <json/value.h>

#include "core/Localiser.h"
#include "core/ViewHost.h"
#include "engine/scene/Node.h"
#include "net/BasicPlayer.h"
#include "net/Facebook.h"
#include "net/ServerRequest.h"
#include "net/WebResponse.h"

namespace pool {

namespace {

const char* const ID = "id";
const char* const FB_ACCESS_TOKEN = "fb_access_token";

void showWaiting(const char* text) {
    if (ViewHost* view = ViewHost::getCurrent())
        view->showDialog(Localiser::getText(text), ViewHost::WAIT_DIALOG, 0, 0);
}

void showLinkFailed() {
    if (ViewHost* view = ViewHost::getCurrent())
        view->showDialog(Localiser::getText(Facebook::MSG_LINK_FAILED), ViewHost::ERROR_DIALOG,
                         Facebook::ERROR_DIALOG_SECONDS, 0);
}

bool failed(WebResponse* response) {
    return !response || !response->getError().empty();
}

}  // namespace

void Facebook::login(const AccountCallback& callback) {
    // The view is kept, so that a failed login can hand it back to the player.
    ViewHost* host = ViewHost::getCurrent();
    engine::RefPtr<engine::Node> view(host ? host->asNode() : nullptr);
    showWaiting(MSG_LOGIN_FB);
    if (host)
        host->setEnabled(false);
    // A cancelled or failed social login ends here too: the token tells.
    waitForReport(ReportKind::SESSION, [this, callback, view](RequestStatus, const std::string&) {
        loginCompletion(callback, view);
    }, "login", "", false);
}

void Facebook::loginCompletion(const AccountCallback& callback, const engine::RefPtr<engine::Node>& view) {
    auto giveViewBack = [view] {
        if (auto* host = dynamic_cast<ViewHost*>(view.get()))
            host->setEnabled(true);
    };
    const std::string token = getAccessToken();
    if (token.empty()) {
        showLinkFailed();
        giveViewBack();
        if (callback)
            callback(RequestStatus::FAILED, nullptr);
        return;
    }
    showWaiting(MSG_LOGIN);
    ServerRequest::signupFacebook(token, [callback, giveViewBack](WebResponse* response) {
        // A refused sign-in is a failure; the caller reads the answer's error text.
        if (failed(response)) {
            giveViewBack();
            if (callback)
                callback(RequestStatus::FAILED, response);
            return;
        }
        if (callback)
            callback(RequestStatus::SUCCESS, response);
    });
}

void Facebook::link(const AccountCallback& callback) {
    showWaiting(MSG_LOGIN_FB);
    waitForReport(ReportKind::SESSION, [this, callback](RequestStatus, const std::string&) {
        linkLoginCompletion(callback);
    }, "login", "", false);
}

void Facebook::linkLoginCompletion(const AccountCallback& callback) {
    const std::string token = getAccessToken();
    if (token.empty()) {
        showLinkFailed();
        clearUserProperties();
        callJavaLogout();
        if (callback)
            callback(RequestStatus::FAILED, nullptr);
        return;
    }
    BasicPlayer* player = BasicPlayer::getCurrentPlayer();
    if (player && !player->getFacebookId().empty()) {
        if (ViewHost* view = ViewHost::getCurrent())
            view->hideDialog(0);
        if (callback)
            callback(RequestStatus::CANCELLED, nullptr);
        return;
    }
    showWaiting(MSG_LINK);
    Json::Value params(Json::objectValue);
    params[ID] = ServerRequest::getCurrentUser();
    params[FB_ACCESS_TOKEN] = token;
    ServerRequest::requestServer(LINK_PATH, params, ServerRequest::Method::POST,
                                 [this, callback](WebResponse* response) { linkCompletion(response, callback); });
}

void Facebook::linkCompletion(WebResponse* response, const AccountCallback& callback) {
    if (failed(response)) {
        clearUserProperties();
        callJavaLogout();
        if (callback)
            callback(RequestStatus::FAILED, response);
        return;
    }
    if (callback)
        callback(RequestStatus::SUCCESS, response);
}

void Facebook::unlink(const AccountCallback& callback) {
    showWaiting(MSG_UNLINK);
    ServerRequest::requestServer(UNLINK_PATH, Json::Value(), ServerRequest::Method::POST,
                                 [this, callback](WebResponse* response) { unlinkCompletion(response, callback); });
}

void Facebook::unlinkCompletion(WebResponse* response, const AccountCallback& callback) {
    // A refused unlink leaves the account linked: the player keeps the social id and session.
    if (failed(response)) {
        if (callback)
            callback(RequestStatus::FAILED, response);
        return;
    }
    clearUserProperties();
    callJavaLogout();
    if (BasicPlayer* player = BasicPlayer::getCurrentPlayer())
        player->setFacebookId("");
    if (callback)
        callback(RequestStatus::SUCCESS, response);
}

}  // namespace pool
