#include "net/ServerRequest.h"

#include <utility>

#include "core/ConfigStore.h"
#include "core/Localiser.h"
#include "core/NotificationQueue.h"
#include "core/Singleton.h"
#include "core/StringHelper.h"
#include "core/ToString.h"
#include "engine/base/Log.h"
#include "net/BasicPlayer.h"
#include "net/WebResponse.h"
#include "net/platform/AnalyticsHelper.h"
#include "net/platform/DeviceNotificationHelper.h"
#include "net/platform/PlatformHelper.h"

namespace pool {

namespace {

const char* const CONTENT_TYPE_HEADER = "Content-Type: application/json";
const char* const ACCEPT_HEADER = "Accept: application/json";
const char* const API = "api";
const char* const AUTH_TOKEN = "auth_token";
const char* const ERROR_TEXT_PREFIX = "error_";
const char* const ERROR_SEPARATOR = ", ";
const char* const STATUS = "status";
const char* const STATUS_UP = "up";

// Account calls and their members.
const char* const SIGN_UP_GUEST_PATH = "users/sign_up_guest";
const char* const SIGN_UP_PATH = "users/sign_up";
const char* const SIGN_IN_FACEBOOK_PATH = "users/sign_in_facebook";
const char* const SIGN_IN_PATH = "users/sign_in";
const char* const SIGN_IN_WITH_DEVICE_PATH = "users/sign_in_with_device_reg_id";
const char* const RESET_PASSWORD_PATH = "users/reset_password/";
const char* const LINK_DEVICE_PATH = "users/link_device";
const char* const CHECK_SESSION_PATH = "check_session";
const char* const USER = "user";
const char* const USERNAME = "username";
const char* const EMAIL = "email";
const char* const PASSWORD = "password";
const char* const PASSWORD_CONFIRMATION = "password_confirmation";
const char* const LANGUAGE = "language";
const char* const LOGIN = "login";
const char* const FB_ACCESS_TOKEN = "fb_access_token";
const char* const DEVICE_REG_ID = "device_reg_id";
const char* const REG_ID = "reg_id";
const char* const DEVICE_TYPE = "type";
const char* const ID = "id";
const char* const SIGN_IN_FAILED_TEXT = "msg_login_failed";

// Analytics: the user's id and e-mail address as properties of destination 1.
constexpr int ANALYTICS_DESTINATION = 1;
constexpr int USER_ID_PROPERTY = 11;
constexpr int EMAIL_PROPERTY = 12;
// The push service behind the device link: 1 for Google's (also on Samsung devices), 2 for
// Amazon's.
constexpr int DEVICE_TYPE_GOOGLE = 1;
constexpr int DEVICE_TYPE_AMAZON = 2;

int version = 0;
std::string baseUrl;
std::string webMaintenanceLink;
bool useSsl = false;
int currentUser = ServerRequest::NO_USER;
std::string session;
// The status-document response of the last "server_maintenance", kept alive for its receivers
// (which may run frames later) until the next one replaces it.
WebResponse* maintenanceResponse = nullptr;

void raise(const char* event, void* userData = nullptr) {
    NotificationQueue::pushEvent(event, userData, false);
}

std::string textMember(const Json::Value& object, const char* name) {
    const Json::Value& value = object[name];
    return value.isString() ? value.asString() : "";
}

// The JSON data of a response, or null.
const Json::Value* jsonOf(WebResponse* response) {
    if (!response || response->getType() != WebResponseType::JSON)
        return nullptr;
    return static_cast<const Json::Value*>(response->getData());
}

bool isCode(const Json::Value& value) {
    return value.type() == Json::intValue || value.type() == Json::uintValue;
}

// The localised text of one server error code; an element that is no integer has none.
std::string codeText(const Json::Value& code) {
    if (!isCode(code))
        return "";
    std::string digits =
        code.type() == Json::uintValue ? toString(code.asLargestUInt()) : toString(code.asLargestInt());
    return Localiser::getText(ERROR_TEXT_PREFIX + digits);
}

}  // namespace

bool isServerUnreachable(long status) {
    switch (status) {
        case WebResponse::STATUS_NO_CONNECTION:
        case 404:
        case 500:
        case 502:
        case 503:
        case 504:
            return true;
        default:
            return false;
    }
}

void ServerRequest::init(int apiVersion, const std::string& base, const std::string& statusUrl, bool ssl) {
    version = apiVersion;
    baseUrl = base;
    webMaintenanceLink = statusUrl;
    useSsl = ssl;
    int registeredVersion = version;
    try {
        currentUser = getConfigInt(USER_KEY, NO_USER);
        session = getConfigStr(SESSION_KEY, "");
        registeredVersion = getConfigInt(REGISTERED_VERSION_KEY, version);
    } catch (const std::string& error) {
        // Without its database the game starts signed out rather than not at all.
        engine::log("Could not read the stored session: %s", error.c_str());
        currentUser = NO_USER;
        session.clear();
    }
    if (registeredVersion != version && isLoggedIn()) {
        if (DeviceNotificationHelper* bridge = DeviceNotificationHelper::getInstance())
            bridge->registerDevice(updateRegistrationId);
    }
}

ServerRequest::ServerRequest(const std::string& path, const Json::Value& params, Method method)
    : path_(path), params_(params), method_(method) {}

void ServerRequest::setCallBack(const Callback& callback) {
    callback_ = callback;
}

void ServerRequest::requestServer(const std::string& path, const Json::Value& params, Method method,
                                  const Callback& callback) {
    auto* request = new ServerRequest(path, params, method);
    request->setCallBack(callback);
    request->execute();
    // From here the exchange in flight keeps the request alive until its reply has been handled.
    request->release();
}

void ServerRequest::requestServer(const std::string& path, int id, const Json::Value& params, Method method,
                                  const Callback& callback) {
    requestServer(path + "/" + toString(id), params, method, callback);
}

void ServerRequest::execute() {
    ++attempts_;
    std::vector<std::string> headers{CONTENT_TYPE_HEADER, ACCEPT_HEADER};
    // Written into the call's own parameters, so that a re-send carries them unchanged.
    if (!params_.isObject())
        params_ = Json::Value(Json::objectValue);
    if (!session.empty())
        params_[AUTH_TOKEN] = session;
    params_[API] = version;
    WebRequest::request(
        baseUrl + path_, headers, params_, method_,
        [self = engine::RefPtr<ServerRequest>(this)](WebResponse* response) {
            self->completedRequest(response);
        },
        WebResponseType::JSON, timeout_, useSsl);
}

void ServerRequest::completedRequest(WebResponse* response) {
    long status = response->getStatusCode();
    if (status == 401 && isLoggedIn()) {
        raise(WebRequest::AUTHENTICATION_FAILED);
    } else if (isServerUnreachable(status)) {
        // Either sent again or handed over to the status document; the caller hears nothing now.
        attemptRetry();
        return;
    } else if (status == WebResponse::STATUS_TIMED_OUT) {
        raise(SERVER_UNREACHABLE);
    }
    if (response->getData() && !response->getError().empty())
        setError(response, jsonOf(response));
    Callback callback = std::move(callback_);
    if (callback)
        callback(response);
}

void ServerRequest::attemptRetry() {
    // Only reads are safe to repeat; a write might have reached the server.
    if (method_ == Method::GET && attempts_ < MAX_SENDS) {
        execute();
        return;
    }
    checkMaintenance(true);
}

void ServerRequest::setError(WebResponse* response, const Json::Value* json) {
    if (!response || !json || !json->isObject())
        return;
    const Json::Value& error = (*json)[ERROR];
    if (error.isNull())
        return;
    std::string text;
    if (error.isArray()) {
        for (Json::ArrayIndex i = 0; i < error.size(); ++i) {
            if (i > 0)
                text += ERROR_SEPARATOR;
            text += codeText(error[i]);
        }
    } else if (isCode(error)) {
        text = codeText(error);
    } else if (error.isString()) {
        text = error.asString();
    }
    // A failed reply must keep a non-empty error text.
    response->setError(text.empty() ? " " : text);
}

void ServerRequest::checkMaintenance(bool afterFailure) {
    engine::RefPtr<ServerRequest> request(new ServerRequest("", Json::Value(), Method::GET));
    request->release();  // the creation reference: the RefPtr and then the exchange hold it
    request->afterFailure_ = afterFailure;
    // No framing: neither "api" nor the session token goes to the status document.
    WebRequest::request(
        webMaintenanceLink, {}, Json::Value(), Method::GET,
        [request](WebResponse* response) { request->completedCheckMaintenance(response); },
        WebResponseType::JSON, WebRequest::NO_TIMEOUT, false);
}

void ServerRequest::completedCheckMaintenance(WebResponse* response) {
    const Json::Value* document = jsonOf(response);
    if (!response->getError().empty() || !document) {
        raise(SERVER_UNREACHABLE);
    } else {
        // A document that is not an object, or whose status is not a text, names no status and
        // counts as not up.
        const Json::Value* status = document->isObject() ? &(*document)[STATUS] : nullptr;
        if (status && status->isString() && status->asString() == STATUS_UP) {
            raise(afterFailure_ ? SERVER_UNREACHABLE : SERVER_UP);
        } else {
            response->retain();
            if (maintenanceResponse)
                maintenanceResponse->release();
            maintenanceResponse = response;
            raise(SERVER_MAINTENANCE, response);
        }
    }
}

void ServerRequest::compareVersion(int minimum) {
    raise(version >= minimum ? VERSION_VALID : UPDATE_REQUIRED);
}

void ServerRequest::checkSession() {
    if (isLoggedIn())
        requestServer(CHECK_SESSION_PATH, currentUser, Json::Value(), Method::PUT, nullptr);
}

int ServerRequest::getVersion() {
    return version;
}

std::string ServerRequest::getBaseUrl() {
    return baseUrl;
}

std::string ServerRequest::getStatusUrl() {
    return webMaintenanceLink;
}

int ServerRequest::getCurrentUser() {
    return currentUser;
}

bool ServerRequest::isLoggedIn() {
    return currentUser != NO_USER;
}

void ServerRequest::signIn(const std::string& path, const Json::Value& params, const Callback& callback) {
    auto* request = new ServerRequest(path, params, Method::POST);
    // The central handling runs first; this closure then stores the session. It holds the request
    // by a plain pointer: the request owns the closure, and the exchange keeps the request alive.
    request->setCallBack(
        [request, callback](WebResponse* response) { request->completedLogin(response, callback); });
    request->execute();
    request->release();
}

void ServerRequest::signupGuest(const Callback& callback) {
    Json::Value params;
    params[USER][LANGUAGE] = Localiser::getCurrentLanguage();
    signIn(SIGN_UP_GUEST_PATH, params, callback);
}

void ServerRequest::signup(const std::string& username, const std::string& email, const std::string& password,
                           const Callback& callback) {
    Json::Value params;
    Json::Value& user = params[USER];
    user[USERNAME] = username;
    user[PASSWORD] = password;
    user[PASSWORD_CONFIRMATION] = password;
    user[EMAIL] = email;
    user[LANGUAGE] = Localiser::getCurrentLanguage();
    signIn(SIGN_UP_PATH, params, callback);
}

void ServerRequest::signupFacebook(const std::string& accessToken, const Callback& callback) {
    Json::Value params;
    params[USER][FB_ACCESS_TOKEN] = accessToken;
    params[USER][LANGUAGE] = Localiser::getCurrentLanguage();
    signIn(SIGN_IN_FACEBOOK_PATH, params, callback);
}

void ServerRequest::login(const std::string& loginName, const std::string& password,
                          const Callback& callback) {
    Json::Value params;
    params[LOGIN] = loginName;
    params[PASSWORD] = password;
    params[LANGUAGE] = Localiser::getCurrentLanguage();
    signIn(SIGN_IN_PATH, params, callback);
}

void ServerRequest::loginWithDeviceRegId(const Callback& callback) {
    // Only the answer brings a user back. The stored token still goes along, and a 401 for it
    // raises nothing, because nobody counts as signed in meanwhile.
    currentUser = NO_USER;
    Json::Value params;
    params[DEVICE_REG_ID] = DeviceNotificationHelper::getRegistrationId();
    signIn(SIGN_IN_WITH_DEVICE_PATH, params, callback);
}

void ServerRequest::forgotPassword(const std::string& email, const Callback& callback) {
    Json::Value params;
    params[EMAIL] = email;
    requestServer(RESET_PASSWORD_PATH, params, Method::POST, callback);
}

void ServerRequest::completedLogin(WebResponse* response, const Callback& callback) {
    if (!response->getError().empty()) {
        setError(response, jsonOf(response));
        if (callback)
            callback(response);
        return;
    }
    const Json::Value* data = jsonOf(response);
    Json::Value reply = data && data->isObject() ? *data : Json::Value(Json::objectValue);
    const Json::Value& id = reply[ID];
    // A reply that names no user signs nobody in: taking it as user 0 would store a session for
    // an account that does not exist.
    if (!id.isInt()) {
        // Never empty, so the callback cannot take the failure for a success.
        std::string text = Localiser::getText(SIGN_IN_FAILED_TEXT);
        response->setError(text.empty() ? SIGN_IN_FAILED_TEXT : text);
        if (callback)
            callback(response);
        return;
    }
    currentUser = id.asInt();
    session = textMember(reply, AUTH_TOKEN);
    std::string email = textMember(reply, EMAIL);
    if (endsWith(email, PLACEHOLDER_EMAIL_SUFFIX))
        email.clear();
    std::string username = textMember(reply, USERNAME);

    setConfigInt(USER_KEY, currentUser, true);
    setConfigStr(SESSION_KEY, session, true);
    BasicPlayer::setEmail(email);
    BasicPlayer::setUsername(username);
    AnalyticsHelper::setValue(ANALYTICS_DESTINATION, USER_ID_PROPERTY, toString(currentUser));
    AnalyticsHelper::setValue(ANALYTICS_DESTINATION, EMAIL_PROPERTY, email);
    if (callback)
        callback(response);

    std::string registrationId = DeviceNotificationHelper::getRegistrationId();
    if (!registrationId.empty())
        updateRegistrationId(registrationId);
    else if (DeviceNotificationHelper* bridge = DeviceNotificationHelper::getInstance())
        bridge->registerDevice(updateRegistrationId);
}

void ServerRequest::updateRegistrationId(std::string regId) {
    if (!isLoggedIn())
        return;
    Json::Value params;
    params[REG_ID] = regId;
    switch (getStoreType()) {
        case STORE_GOOGLE:
        case STORE_SAMSUNG:
            params[DEVICE_TYPE] = DEVICE_TYPE_GOOGLE;
            break;
        case STORE_AMAZON:
            params[DEVICE_TYPE] = DEVICE_TYPE_AMAZON;
            break;
        case STORE_UNKNOWN:
            break;
    }
    requestServer(LINK_DEVICE_PATH, currentUser, params, Method::PUT, nullptr);
    // One below the API version, so that every later start while signed in links again.
    setConfigInt(REGISTERED_VERSION_KEY, version - 1, true);
}

void ServerRequest::logout() {
    currentUser = NO_USER;
    session.clear();
    setConfigInt(USER_KEY, NO_USER, true);
    setConfigStr(SESSION_KEY, "", true);
}

void ServerRequest::setCurrentUserForTests(int userId) {
    currentUser = userId;
}

void ServerRequest::resetForTests() {
    version = 0;
    baseUrl.clear();
    webMaintenanceLink.clear();
    useSsl = false;
    currentUser = NO_USER;
    session.clear();
    if (WebResponse* response = maintenanceResponse) {
        maintenanceResponse = nullptr;
        response->release();
    }
    WebRequest::resetForTests();
}

namespace {
const StaticReset processReset(ResetLayer::SERVICES, &ServerRequest::resetForTests);
}  // namespace

}  // namespace pool
