#pragma once

#include <json/value.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>

#include "engine/base/Ref.h"
#include "engine/base/Types.h"
#include "engine/scene/Node.h"
#include "java/JniTypes.h"
#include "net/RequestStatus.h"

namespace pool {

class WebResponse;

// What a report of the Java layer carried.
struct InternalCallbackParams {
    RequestStatus status = RequestStatus::SUCCESS;
    std::string text;
};

// The game's client of the social network, whose SDK lives in the Java layer: the session
// (restored at start-up and checked against the network's graph interface), properties of the
// social user, permissions, posts, feed and invite dialogs, profile-picture addresses, the game's
// page, and the account operations with the game server (sign-in, link, unlink). One instance for
// the process. Every operation runs on the GUI thread; the Java layer's reports arrive on its own
// threads and are brought to the GUI thread through the callback queue.
class Facebook : public engine::Ref {
  public:
    using Callback = std::function<void(RequestStatus status, const std::string& text)>;
    using PermissionCallback = std::function<void(RequestStatus status)>;
    // Receives the game server's answer, null when no request was sent.
    using AccountCallback = std::function<void(RequestStatus status, WebResponse* response)>;

    static constexpr const char* USER_ID = "id";
    static constexpr const char* USER_FRIENDS = "user_friends";
    static constexpr const char* ME = "me";
    // The graph interface's answer for a token it no longer accepts.
    static constexpr int REVOKED_TOKEN_CODE = 190;
    // The profile check must not hang start-up or fill memory.
    static constexpr int GRAPH_TIMEOUT_SECONDS = 15;
    static constexpr size_t GRAPH_MAX_ANSWER_BYTES = 64 * 1024;

    // Texts shown by the account operations.
    static constexpr const char* MSG_LOGIN_FB = "msg_login_fb";
    static constexpr const char* MSG_LOGIN = "msg_login";
    static constexpr const char* MSG_LINK = "msg_user_link_facebook";
    static constexpr const char* MSG_UNLINK = "msg_user_unlink_facebook";
    static constexpr const char* MSG_LINK_FAILED = "msg_user_link_facebook_failed";
    static constexpr float ERROR_DIALOG_SECONDS = 5;

    static constexpr const char* LINK_PATH = "users/link_facebook";
    static constexpr const char* UNLINK_PATH = "users/unlink_facebook";

    static Facebook* getInstance();

    // --- session and user ---
    void init(const std::string& appId, const std::string& pageId);
    // The settings of the network's addresses: the graph interface's base (ending in "/") and the
    // base of its mobile pages.
    void setAddresses(const std::string& graphBaseUrl, const std::string& pageBaseUrl);
    bool isLoggedIn();
    // Empty when there is no social session.
    std::string getAccessToken();
    // Restores the session, then calls the callback (also when that failed; callers ask
    // isLoggedIn). A token the network rejects raises "authorisation_failed" instead.
    void relogin(const std::function<void()>& callback);
    void logout();
    std::string getUserProperty(const std::string& name);
    bool hasPermission(const std::string& name);
    void requestPermission(const std::string& name, const PermissionCallback& callback);

    // --- sharing ---
    void post(const std::string& message);
    void post(const char* message) { post(std::string(message)); }
    void post(const Json::Value& message);
    void publishFeedDialog(const std::string& name, const std::string& caption, const std::string& description,
                           const std::string& link, const std::string& picture);
    void publishFeedDialog(const Json::Value& feed);
    // Only the message reaches the invite dialog.
    void invite(const std::string& message, const std::string& link, const std::string& picture);
    std::string getAvatarPath(const std::string& userId, int size) const;
    std::string getAppPageUrl() const;
    void openAppPage();
    void addLikeButton(const std::string& name, const engine::Vec2& position);

    // --- account operations with the game server ---
    // Signs in to the game with the social account. SUCCESS with the sign-in answer; FAILED with
    // null without an access token, or with the answer when it carries an error.
    void login(const AccountCallback& callback);
    // Links the social account to the signed-in player. CANCELLED with null when the player
    // already has a social id.
    void link(const AccountCallback& callback);
    // Unlinks it; FAILED with the answer when the server refused.
    void unlink(const AccountCallback& callback);

    // --- reports of the Java layer (any thread) ---
    // Each answers the oldest operation still waiting for a report of its kind; a report that
    // finds none is dropped.
    void facebookSuccessDelegate(const std::string& text);
    void facebookFailedDelegate(const std::string& text);
    void facebookCancelledDelegate(const std::string& text);
    void facebookPermissionRequestedDelegate(bool granted);
    // Queues the callback and asks the GUI thread to run the queue. Any thread.
    void scheduleInternalCallback(const Callback& callback, const InternalCallbackParams& params);
    // GUI thread: runs the queued callbacks in arrival order.
    void executeInternalCallbacks();

    // The answer of the profile check.
    void completedGraphRequest(WebResponse* response, const std::function<void()>& callback);

    // For tests: operations still waiting for a report.
    size_t getPendingCount();
    static void resetForTests();

  private:
    // Which reports answer a waiting operation: the session's (success, failure, cancellation) or
    // a permission request's.
    enum class ReportKind { SESSION, PERMISSION };
    struct Pending {
        uint64_t id;
        ReportKind kind;
        Callback callback;
    };

    Facebook() = default;

    // Registers the wait, then calls the Java method; when that is missing no report can come,
    // so the wait is answered at once with FAILED.
    void waitForReport(ReportKind kind, const Callback& callback, const char* method, const std::string& argument,
                       bool hasArgument);
    void report(ReportKind kind, RequestStatus status, const std::string& text);
    void callJavaLogout();
    void clearUserProperties();

    void loginCompletion(const AccountCallback& callback, const engine::RefPtr<engine::Node>& view);
    void linkLoginCompletion(const AccountCallback& callback);
    void linkCompletion(WebResponse* response, const AccountCallback& callback);
    void unlinkCompletion(WebResponse* response, const AccountCallback& callback);

    std::string appId_;
    std::string pageId_;
    std::string graphBaseUrl_;
    std::string pageBaseUrl_;
    std::map<std::string, std::string> userProperties_;

    // Guards the waiting operations and the callback queue; never held while a callback runs.
    std::mutex mutex_;
    std::deque<Pending> pendingCallbacks_;
    std::deque<std::pair<Callback, InternalCallbackParams>> callbackQueue_;
    uint64_t nextPendingId_ = 1;
};

}  // namespace pool

extern "C" {
// Exported to the Java social-network adapter; called on its threads.
void Java_com_quillmoor_common_web_FacebookAdapter_facebookSuccessDelegate(JNIEnv* env, jclass clazz, jstring text);
void Java_com_quillmoor_common_web_FacebookAdapter_facebookFailedDelegate(JNIEnv* env, jclass clazz, jstring text);
void Java_com_quillmoor_common_web_FacebookAdapter_facebookCancelledDelegate(JNIEnv* env, jclass clazz,
                                                                              jstring text);
void Java_com_quillmoor_common_web_FacebookAdapter_facebookPermissionRequestedDelegate(JNIEnv* env, jclass clazz,
                                                                                        jboolean granted);
}
