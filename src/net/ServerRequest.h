#pragma once

#include <json/value.h>

#include <functional>
#include <string>

#include "engine/base/Ref.h"
#include "net/WebRequest.h"

namespace pool {

class WebResponse;

// The one way the game talks to its server: frames every call (address, header lines, "api",
// "auth_token", JSON parameters), sends it through the HTTP exchange, and handles centrally what
// no screen should: re-sends of unreachable reads, the server status document, lost sessions and
// localised server error codes. Its statics hold the session. A request object is kept alive by
// its exchange in flight until its reply has been handled. GUI thread only.
class ServerRequest : public engine::Ref {
  public:
    static constexpr int NO_USER = -1;
    static constexpr int TIMEOUT_SECONDS = 30;
    // Sends of one GET that found the server unreachable, the first included.
    static constexpr int MAX_SENDS = 3;

    // Events the server client raises through the notification queue.
    static constexpr const char* SERVER_MAINTENANCE = "server_maintenance";
    static constexpr const char* SERVER_UP = "server_up";
    static constexpr const char* SERVER_UNREACHABLE = "server_unreachable";
    static constexpr const char* UPDATE_REQUIRED = "update_required";
    static constexpr const char* VERSION_VALID = "version_valid";
    // The reply member with the server's error codes.
    static constexpr const char* ERROR = "error";

    // Configuration keys of the session.
    static constexpr const char* USER_KEY = "user";
    static constexpr const char* SESSION_KEY = "session";
    static constexpr const char* REGISTERED_VERSION_KEY = "registered-version";

    // Accounts without an e-mail address of their own carry one ending in this; the game never
    // stores or shows it.
    static constexpr const char* PLACEHOLDER_EMAIL_SUFFIX = "@guest.invalid";

    using Method = WebRequest::Method;
    using Callback = std::function<void(WebResponse* response)>;

    // Start-up: the API version, the base address (ending in "/"), the status document's address
    // and whether calls name the CA file. Restores a stored session and, when the device was last
    // linked under another API version, asks the push bridge to register it again.
    static void init(int version, const std::string& baseUrl, const std::string& statusUrl, bool useSsl);

    ServerRequest(const std::string& path, const Json::Value& params, Method method);
    void setCallBack(const Callback& callback);

    // What every subsystem calls. The callback (may be empty) runs on the GUI thread, except for a
    // call that ends in the status-document check (an unreachable server), which calls nothing.
    static void requestServer(const std::string& path, const Json::Value& params, Method method,
                              const Callback& callback);
    // The same for path + "/" + id.
    static void requestServer(const std::string& path, int id, const Json::Value& params, Method method,
                              const Callback& callback);

    void execute();
    void completedRequest(WebResponse* response);
    void attemptRetry();

    // Rewrites a failed reply's error text from its "error" member (localised codes).
    static void setError(WebResponse* response, const Json::Value* json);

    // Fetches the server status document; afterFailure when it follows a failed call.
    static void checkMaintenance(bool afterFailure);
    void completedCheckMaintenance(WebResponse* response);
    // Raises "version_valid" when the API version is at least minimum, else "update_required".
    static void compareVersion(int minimum);
    static void checkSession();

    static int getVersion();
    static std::string getBaseUrl();
    static std::string getStatusUrl();
    static int getCurrentUser();
    static bool isLoggedIn();

    // Account calls. The sign-in style calls need a callback; by the time it runs after a
    // success the session is stored.
    static void signupGuest(const Callback& callback);
    static void signup(const std::string& username, const std::string& email, const std::string& password,
                       const Callback& callback);
    static void signupFacebook(const std::string& accessToken, const Callback& callback);
    static void login(const std::string& login, const std::string& password, const Callback& callback);
    // Signs in again with the device's push registration id. The user id is dropped (in memory)
    // first.
    static void loginWithDeviceRegId(const Callback& callback);
    static void forgotPassword(const std::string& email, const Callback& callback);
    // Links the device's push registration id to the signed-in user (no callback).
    static void updateRegistrationId(std::string regId);
    static void logout();
    // The shared completion of the sign-in style calls.
    void completedLogin(WebResponse* response, const Callback& callback);

    // For tests: the signed-in user without a sign-in, and a fresh process.
    static void setCurrentUserForTests(int userId);
    static void resetForTests();

  private:
    ~ServerRequest() override = default;

    static void signIn(const std::string& path, const Json::Value& params, const Callback& callback);

    std::string path_;
    Json::Value params_;
    Method method_;
    Callback callback_;
    int timeout_ = TIMEOUT_SECONDS;
    int attempts_ = 0;
    bool afterFailure_ = false;
};

// True for the statuses that mean the server could not be reached: -1, 404, 500, 502, 503, 504.
bool isServerUnreachable(long status);

}  // namespace pool
