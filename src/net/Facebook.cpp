/*
 * Connects the game to the social network through static calls on a Java adapter class, plus one
 * direct web request that checks an existing session. An operation that awaits a report registers
 * its callback before calling Java. The report arrives through an exported function, takes the
 * oldest waiting entry of its kind and moves that callback to a second queue, which the GUI thread
 * drains. One mutex guards both queues and is released before a callback runs, so a callback may
 * start another operation. User properties are cached outside that mutex and belong to the GUI
 * thread.
 */
#include "net/Facebook.h"

#include <json/writer.h>

#include <utility>
#include <vector>

#include "core/NotificationQueue.h"
#include "core/Singleton.h"
#include "engine/base/Director.h"
#include "engine/base/Scheduler.h"
#include "java/JavaRegistry.h"
#include "net/WebRequest.h"
#include "net/WebResponse.h"
#include "core/DisplayHelper.h"

namespace pool {

namespace {

const std::string ADAPTER_CLASS = std::string(java::PACKAGE) + "web/FacebookAdapter";
const char* const STRING_ARGUMENT = "(Ljava/lang/String;)V";
const char* const FIELDS = "fields";
const char* const ACCESS_TOKEN = "access_token";
const char* const ERROR = "error";
const char* const CODE = "code";
const char* const MESSAGE = "message";

Facebook* instance = nullptr;
// The Java layer's reports may be the first to ask for the instance, on their own threads.
std::mutex instanceMutex;

// A property's value as text: the network sends ids as texts, but a number is taken as well.
std::string valueText(const Json::Value& value) {
    if (value.isString())
        return value.asString();
    if (value.isInt64())
        return std::to_string(value.asInt64());
    // Reached by whole numbers too large for a signed 64-bit value; the smaller ones were taken
    // above.
    if (value.isUInt64())
        return std::to_string(value.asUInt64());
    // Null, booleans, objects and the like give the empty text, which completedGraphRequest treats
    // as no id.
    return "";
}

}  // namespace

Facebook* Facebook::getInstance() {
    std::lock_guard<std::mutex> lock(instanceMutex);
    // Checked under the lock: two first calls at once could otherwise build two instances, and a
    // report could then look in the one that has no waiting operation.
    if (!instance)
        instance = new Facebook();
    return instance;
}

void Facebook::init(const std::string& appId, const std::string& pageId) {
    appId_ = appId;
    pageId_ = pageId;
}

void Facebook::setAddresses(const std::string& graphBaseUrl, const std::string& pageBaseUrl) {
    graphBaseUrl_ = graphBaseUrl;
    pageBaseUrl_ = pageBaseUrl;
}

bool Facebook::isLoggedIn() {
    return java::callStaticBooleanMethod(ADAPTER_CLASS, "isLoggedIn", "()Z");
}

std::string Facebook::getAccessToken() {
    return java::callStaticStringMethod(ADAPTER_CLASS, "getAccessToken", "()Ljava/lang/String;");
}

// Takes one of two paths. Without a session the Java layer tries to restore it and answers with a
// session report; with one, the current token is tested by asking the network for the user's id.
void Facebook::relogin(const std::function<void()>& callback) {
    if (!isLoggedIn()) {
        // Status and text are ignored, so success, failure and cancellation all continue with the
        // callback.
        waitForReport(ReportKind::SESSION, [callback](RequestStatus, const std::string&) {
            if (callback)
                callback();
        }, "relogin", "", false);
        return;
    }
    // The answer carries its own callback, so a login started meanwhile cannot take it.
    Json::Value params(Json::objectValue);
    params[FIELDS] = USER_ID;
    params[ACCESS_TOKEN] = getAccessToken();
    // Asks for the "id" field only. The handler looks up the instance when the answer arrives
    // instead of capturing this, which resetForTests may have released by then.
    WebRequest::request(
        graphBaseUrl_ + ME, {}, params, WebRequest::Method::GET,
        [callback](WebResponse* response) { Facebook::getInstance()->completedGraphRequest(response, callback); },
        WebResponseType::JSON, GRAPH_TIMEOUT_SECONDS, false, GRAPH_MAX_ANSWER_BYTES);
}

// Ends in one of three ways: a revoked token raises the event, any other failure just runs the
// callback, and a good answer caches the user's id before running it.
void Facebook::completedGraphRequest(WebResponse* response, const std::function<void()>& callback) {
    // The data may be read as a Json::Value only when the response type says JSON; otherwise
    // answer stays null and the checks below skip it.
    const Json::Value* answer =
        response && response->getType() == WebResponseType::JSON ? static_cast<const Json::Value*>(response->getData())
                                                                  : nullptr;
    if (!response || !response->getError().empty()) {
        if (answer && answer->isObject() && (*answer)[ERROR].isObject()) {
            const Json::Value& code = (*answer)[ERROR][CODE];
            // Only this code ends the session. A timeout or another error code falls through to
            // the callback, so a network problem alone does not sign the player out.
            if (code.isInt() && code.asInt() == REVOKED_TOKEN_CODE) {
                // The network no longer accepts the session: the state machine signs out.
                NotificationQueue::pushEvent(WebRequest::AUTHENTICATION_FAILED, nullptr, true);
                // The callback is not run on this path; the event takes its place, so callers
                // cannot rely on the callback after every relogin.
                return;
            }
        }
    } else if (answer && answer->isObject() && answer->isMember(USER_ID)) {
        std::string id = valueText((*answer)[USER_ID]);
        // An empty id is not stored, so it cannot overwrite one cached earlier.
        if (!id.empty())
            userProperties_[USER_ID] = id;
    }
    if (callback)
        callback();
}

void Facebook::logout() {
    // Without this, getUserProperty would go on returning the previous user's values after another
    // account signs in.
    clearUserProperties();
    callJavaLogout();
}

void Facebook::clearUserProperties() {
    userProperties_.clear();
}

void Facebook::callJavaLogout() {
    java::callStaticVoidMethod(ADAPTER_CLASS, "logout", "()V");
}

// Looks in the cache first, so an id stored by the profile check is returned without a Java call.
std::string Facebook::getUserProperty(const std::string& name) {
    auto it = userProperties_.find(name);
    if (it != userProperties_.end())
        return it->second;
    std::optional<java::JValue> answer = java::JavaRegistry::getInstance().call(
        ADAPTER_CLASS, "getUserProperty", "(Ljava/lang/String;)Ljava/lang/String;", {name});
    const std::string* value = answer ? std::get_if<std::string>(&*answer) : nullptr;
    // A failed call or a non-text answer is not cached, so the next request asks Java again. An
    // empty text that Java did return is cached like any other value.
    if (!value)
        return "";
    userProperties_[name] = *value;
    return *value;
}

bool Facebook::hasPermission(const std::string& name) {
    return java::callStaticBooleanMethod(ADAPTER_CLASS, "hasPermission", "(Ljava/lang/String;)Z", {name});
}

// Callers get only a status: a refusal arrives as FAILED, the same as a missing Java method.
void Facebook::requestPermission(const std::string& name, const PermissionCallback& callback) {
    waitForReport(ReportKind::PERMISSION, [callback](RequestStatus status, const std::string&) {
        if (callback)
            callback(status);
    }, "requestPermission", name, true);
}

void Facebook::post(const std::string& message) {
    Json::Value value(Json::objectValue);
    // Wrapped as an object with a "message" member, so the Java method gets JSON text from both
    // overloads.
    value[MESSAGE] = message;
    post(value);
}

void Facebook::post(const Json::Value& message) {
    java::callStaticVoidMethod(ADAPTER_CLASS, "post", STRING_ARGUMENT, {message.toStyledString()});
}

void Facebook::publishFeedDialog(const std::string& name, const std::string& caption, const std::string& description,
                                 const std::string& link, const std::string& picture) {
    Json::Value feed(Json::objectValue);
    feed["name"] = name;
    feed["caption"] = caption;
    feed["description"] = description;
    feed["link"] = link;
    feed["picture"] = picture;
    publishFeedDialog(feed);
}

void Facebook::publishFeedDialog(const Json::Value& feed) {
    java::callStaticVoidMethod(ADAPTER_CLASS, "publishFeedDialog", STRING_ARGUMENT, {feed.toStyledString()});
}

void Facebook::invite(const std::string& message, const std::string&, const std::string&) {
    java::callStaticVoidMethod(ADAPTER_CLASS, "invite", STRING_ARGUMENT, {message});
}

std::string Facebook::getAvatarPath(const std::string& userId, int size) const {
    const std::string side = std::to_string(size);
    // For user 42 and size 100 the base is followed by "42/picture?width=100&height=100".
    return graphBaseUrl_ + userId + "/picture?width=" + side + "&height=" + side;
}

std::string Facebook::getAppPageUrl() const {
    // Joined without a separator, so the base must already end where the page id begins.
    return pageBaseUrl_ + pageId_;
}

void Facebook::openAppPage() {
    DisplayHelper::openUrl(getAppPageUrl());
}

void Facebook::addLikeButton(const std::string&, const engine::Vec2&) {}

void Facebook::waitForReport(ReportKind kind, const Callback& callback, const char* method,
                             const std::string& argument, bool hasArgument) {
    uint64_t id;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // The entry is remembered by number rather than by position, because other threads may add
        // or remove entries while the lock is released for the Java call.
        id = nextPendingId_++;
        pendingCallbacks_.push_back(Pending{id, kind, callback});
    }
    // Registered before the call: the Java layer may report before the call returns.
    bool called = hasArgument ? java::callStaticVoidMethod(ADAPTER_CLASS, method, STRING_ARGUMENT, {argument})
                              : java::callStaticVoidMethod(ADAPTER_CLASS, method, "()V");
    if (called)
        return;
    // Stays empty if a report has already taken the entry, so the operation is not answered a
    // second time. When it is filled, the failure goes through the queue like a real report, and
    // the callback does not run inside this call.
    Callback waiting;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        for (auto it = pendingCallbacks_.begin(); it != pendingCallbacks_.end(); ++it)
            if (it->id == id) {
                waiting = std::move(it->callback);
                pendingCallbacks_.erase(it);
                // The erase invalidates the iterator, so the loop must stop here.
                break;
            }
    }
    // Without the method nothing would ever report, and the caller (start-up among them) would
    // wait for ever.
    if (waiting)
        scheduleInternalCallback(waiting, InternalCallbackParams{RequestStatus::FAILED, ""});
}

// Searches from the front, the oldest entry. With a session, a permission and another session
// operation waiting, a permission report takes the second and leaves both session entries in
// order.
void Facebook::report(ReportKind kind, RequestStatus status, const std::string& text) {
    Callback callback;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        for (auto it = pendingCallbacks_.begin(); it != pendingCallbacks_.end(); ++it)
            if (it->kind == kind) {
                callback = std::move(it->callback);
                pendingCallbacks_.erase(it);
                break;
            }
    }
    // Called after the block above has ended: scheduleInternalCallback locks the same mutex, which
    // is not recursive.
    if (callback)
        scheduleInternalCallback(callback, InternalCallbackParams{status, text});
}

void Facebook::facebookSuccessDelegate(const std::string& text) {
    report(ReportKind::SESSION, RequestStatus::SUCCESS, text);
}

void Facebook::facebookFailedDelegate(const std::string& text) {
    report(ReportKind::SESSION, RequestStatus::FAILED, text);
}

void Facebook::facebookCancelledDelegate(const std::string& text) {
    report(ReportKind::SESSION, RequestStatus::CANCELLED, text);
}

void Facebook::facebookPermissionRequestedDelegate(bool granted) {
    report(ReportKind::PERMISSION, granted ? RequestStatus::SUCCESS : RequestStatus::FAILED, "");
}

void Facebook::scheduleInternalCallback(const Callback& callback, const InternalCallbackParams& params) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Queued before the GUI thread is asked to run, since a run that came first would find
        // nothing. Each entry requests its own run; if one run handles two entries, the next finds
        // the queue empty and returns.
        callbackQueue_.emplace_back(callback, params);
    }
    engine::Director::getInstance()->getScheduler()->runOnGuiThread(
        [] { Facebook::getInstance()->executeInternalCallbacks(); });
}

void Facebook::executeInternalCallbacks() {
    // Takes one entry per turn and unlocks before calling it. A callback queued while another runs
    // is picked up by this same loop.
    for (;;) {
        std::pair<Callback, InternalCallbackParams> entry;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (callbackQueue_.empty())
                return;
            entry = std::move(callbackQueue_.front());
            callbackQueue_.pop_front();
        }
        if (entry.first)
            entry.first(entry.second.status, entry.second.text);
    }
}

size_t Facebook::getPendingCount() {
    std::lock_guard<std::mutex> lock(mutex_);
    return pendingCallbacks_.size();
}

void Facebook::resetForTests() {
    Facebook* client = nullptr;
    {
        std::lock_guard<std::mutex> lock(instanceMutex);
        // Detached under the lock and released outside it. The next getInstance builds a new
        // instance with empty queues and no addresses, so init and setAddresses must be called
        // again.
        std::swap(client, instance);
    }
    if (client)
        client->release();
}

namespace {
const StaticReset processReset(ResetLayer::SERVICES, &Facebook::resetForTests);
}  // namespace

}  // namespace pool

extern "C" {

// The exported names spell out the Java package, class and method, which is how the Java runtime
// finds them; renaming either side alone breaks the link.
void Java_com_quillmoor_common_web_FacebookAdapter_facebookSuccessDelegate(JNIEnv*, jclass, jstring text) {
    // A null Java text becomes the empty text before it reaches the delegate.
    pool::Facebook::getInstance()->facebookSuccessDelegate(text ? text : "");
}

void Java_com_quillmoor_common_web_FacebookAdapter_facebookFailedDelegate(JNIEnv*, jclass, jstring text) {
    pool::Facebook::getInstance()->facebookFailedDelegate(text ? text : "");
}

void Java_com_quillmoor_common_web_FacebookAdapter_facebookCancelledDelegate(JNIEnv*, jclass, jstring text) {
    pool::Facebook::getInstance()->facebookCancelledDelegate(text ? text : "");
}

void Java_com_quillmoor_common_web_FacebookAdapter_facebookPermissionRequestedDelegate(JNIEnv*, jclass,
                                                                                        jboolean granted) {
    pool::Facebook::getInstance()->facebookPermissionRequestedDelegate(granted != 0);
}
}
