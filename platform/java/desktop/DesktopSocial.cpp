/*
 * Plays a social network for the game: sign-in, session, permissions and sign-out, with posts and
 * invitations only logged. Adapter calls answer from state under mutex_ or queue a job on
 * reporter_, whose one thread sends the requests and calls the exported callbacks in order. A
 * successful login stores the token, rewrites the session file, sends the friend requests and then
 * reports success. The constructor reads that file back, so a later run can start signed in. The
 * help desk and short message adapters registered at the end just write to the log.
 */
#include "java/desktop/DesktopSocial.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <utility>

#include "engine/base/Log.h"
#include "java/JavaRegistry.h"
#include "java/JniTypes.h"
#include "java/desktop/DesktopText.h"
#include "java/desktop/DesktopHttp.h"

// The library's exported social callbacks, called here as the phone's Java layer calls them.
extern "C" {
// The calls below pass plain C strings as jstring and null for env and clazz.
void Java_com_quillmoor_common_web_FacebookAdapter_facebookSuccessDelegate(JNIEnv* env, jclass clazz, jstring text);
void Java_com_quillmoor_common_web_FacebookAdapter_facebookFailedDelegate(JNIEnv* env, jclass clazz, jstring text);
void Java_com_quillmoor_common_web_FacebookAdapter_facebookPermissionRequestedDelegate(JNIEnv* env, jclass clazz,
                                                                                        jboolean granted);
}

namespace java {

namespace {

const std::string ADAPTER = std::string(PACKAGE) + "web/FacebookAdapter";
const std::string FAQ_ADAPTER = std::string(PACKAGE) + "FaqAdapter";
const std::string SHORT_MESSAGE_ADAPTER = std::string(PACKAGE) + "web/TwitterAdapter";
// The JNI signature of a method that takes one String and returns nothing.
const char* const STRING_ARGUMENT = "(Ljava/lang/String;)V";
const char* const ACCESS_TOKEN = "access_token";
const char* const ID = "id";
const char* const NAME = "name";

// Arrays and plain values are refused because member() looks names up, which jsoncpp does not
// allow on them.
bool parseObject(const std::string& text, Json::Value& value) {
    return parseJson(text, value) && value.isObject();
}

// A missing member or one that is not a string gives an empty text, so an id sent as a number
// would read as empty.
std::string member(const Json::Value& object, const char* name) {
    return object[name].isString() ? object[name].asString() : "";
}

// One log line for a multi-line text (the styled JSON the game sends).
std::string oneLine(const std::string& value) {
    std::string line;
    // Only line breaks are dropped; indentation inside the text stays.
    for (char c : value)
        if (c != '\n' && c != '\r')
            line += c;
    return line;
}

// The desktop's user name as a profile name (3 to 20 letters, digits, "_", "." or "-").
std::string desktopProfileName() {
    const char* user = std::getenv("USER");
    std::string name;
    // Other characters are skipped, not replaced, and copying ends at 20 kept ones: "dev+1"
    // becomes "dev1". An unset USER reads as empty.
    for (const char* c = user ? user : ""; *c && name.size() < 20; ++c)
        if (std::isalnum(static_cast<unsigned char>(*c)) || *c == '_' || *c == '.' || *c == '-')
            name += *c;
    // The length is tested after the filtering. Both "jo" (2 characters) and "guest42" end up as
    // the fixed name.
    if (name.size() < 3 || name.rfind("guest", 0) == 0)
        return "DesktopPlayer";
    return name;
}

}  // namespace

DesktopSocial::DesktopSocial(DesktopSocialSettings settings) : settings_(std::move(settings)) {
    // Settled before any job can run. Afterwards settings_ is only read, so the reporter thread
    // uses it without the lock.
    if (settings_.profileName.empty())
        settings_.profileName = desktopProfileName();
    loadSession();
}

DesktopSocial::~DesktopSocial() {
    stop();
}

void DesktopSocial::stop() {
    // The flag goes up first because reporter_.stop() runs the queued jobs and joins the thread;
    // requests that hold the flag as their cancel can then end early.
    stopping_ = true;
    reporter_.stop();
}

bool DesktopSocial::isLoggedIn() {
    std::lock_guard<std::mutex> lock(mutex_);
    return !token_.empty();
}

std::string DesktopSocial::getAccessToken() {
    std::lock_guard<std::mutex> lock(mutex_);
    return token_;
}

// Returns at once; the outcome comes through one of the two callbacks on the reporter thread. A
// failed sign-in leaves an earlier session as it was.
void DesktopSocial::login() {
    reporter_.post([this] {
        Json::Value request(Json::objectValue);
        request[NAME] = settings_.profileName;
        const std::string body = compactJson(request);
        DesktopHttpRequest http;
        http.url = settings_.serverUrl + LOGIN_PATH;
        // Only a pointer is passed, so body must outlive the desktopHttp call.
        http.jsonBody = &body;
        http.cancel = &stopping_;
        DesktopHttpResult result = desktopHttp(http);
        Json::Value answer;
        // An empty token is a failure even with status 200, since an empty token_ means signed out
        // everywhere else here.
        if (result.status != 200 || !parseObject(result.body, answer) || member(answer, ACCESS_TOKEN).empty()) {
            engine::log("desktop social network: the sign-in as %s failed (%ld)", settings_.profileName.c_str(),
                        result.status);
            Java_com_quillmoor_common_web_FacebookAdapter_facebookFailedDelegate(nullptr, nullptr, "login failed");
            return;
        }
        {
            // The lock ends before the friend requests and the callback, so the getters are not
            // held up by the network and the game may call them from inside the callback.
            std::lock_guard<std::mutex> lock(mutex_);
            token_ = member(answer, ACCESS_TOKEN);
            profileId_ = member(answer, ID);
            profileName_ = member(answer, NAME);
            keepSession();
        }
        engine::log("desktop social network: signed in as %s", settings_.profileName.c_str());
        // Sent before the success report, so the requests have been tried when the game hears of
        // the sign-in. The token comes from the answer because a logout on another thread may
        // already have cleared token_.
        befriend(member(answer, ACCESS_TOKEN));
        Java_com_quillmoor_common_web_FacebookAdapter_facebookSuccessDelegate(nullptr, nullptr, "logged in");
    });
}

void DesktopSocial::befriend(const std::string& token) {
    for (const std::string& name : settings_.friendNames) {
        Json::Value request(Json::objectValue);
        request[ACCESS_TOKEN] = token;
        request[NAME] = name;
        request["plays"] = true;
        const std::string body = compactJson(request);
        DesktopHttpRequest http;
        http.url = settings_.serverUrl + FRIENDS_PATH;
        http.jsonBody = &body;
        http.cancel = &stopping_;
        const DesktopHttpResult result = desktopHttp(http);
        // A failure is only logged: the remaining names are still tried and the sign-in still
        // counts.
        if (result.status != 200)
            engine::log("desktop social network: %s is no friend (%ld)", name.c_str(), result.status);
    }
}

void DesktopSocial::relogin() {
    reporter_.post([this] {
        // Tested when the job runs, not when relogin is called, so a login queued earlier has
        // finished by then. Only the stored token is looked at; the server is not asked.
        if (isLoggedIn())
            Java_com_quillmoor_common_web_FacebookAdapter_facebookSuccessDelegate(nullptr, nullptr, "session restored");
        else
            Java_com_quillmoor_common_web_FacebookAdapter_facebookFailedDelegate(nullptr, nullptr, "no session");
    });
}

void DesktopSocial::logout() {
    std::string token;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // The swap empties token_ while keeping its value for the request below, and keepSession
        // then removes the file because the token is empty.
        token.swap(token_);
        profileId_.clear();
        profileName_.clear();
        permissions_.clear();
        keepSession();
    }
    // Without a token nobody was signed in, and the server has nothing to forget.
    if (token.empty())
        return;
    // The network forgets the token too, so a copy of it opens nothing any more.
    reporter_.post([this, token] {
        Json::Value request(Json::objectValue);
        request[ACCESS_TOKEN] = token;
        const std::string body = compactJson(request);
        DesktopHttpRequest http;
        http.url = settings_.serverUrl + LOGOUT_PATH;
        http.jsonBody = &body;
        http.cancel = &stopping_;
        // The answer is ignored because the local session is already gone, whatever the server
        // says.
        desktopHttp(http);
    });
}

// Knows "id" and "name"; another property, or either of these when signed out, gives an empty
// text.
std::string DesktopSocial::getUserProperty(const std::string& name) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (name == ID)
        return profileId_;
    if (name == NAME)
        return profileName_;
    return "";
}

bool DesktopSocial::hasPermission(const std::string& name) {
    std::lock_guard<std::mutex> lock(mutex_);
    return permissions_.count(name) > 0;
}

void DesktopSocial::requestPermission(const std::string& name) {
    bool granted;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // A sandbox player grants what the game asks for, once signed in.
        granted = !token_.empty();
        // Permissions are not part of the session file and logout clears them, so they must be
        // requested again after a restart or a new sign-in that follows a logout.
        if (granted)
            permissions_.insert(name);
    }
    // granted is captured by value, so the report gives the decision made at the call even if a
    // logout comes before the job runs.
    reporter_.post([granted] {
        Java_com_quillmoor_common_web_FacebookAdapter_facebookPermissionRequestedDelegate(nullptr, nullptr,
                                                                                           granted ? 1 : 0);
    });
}

void DesktopSocial::show(const char* what, const std::string& value) {
    engine::log("desktop social network: %s %s", what, oneLine(value).c_str());
}

// The token opens the player's sandbox profile, so only its owner may read the file.
void DesktopSocial::keepSession() {
    // The callers hold mutex_, because the token, id and name are read here.
    if (settings_.sessionFile.empty())
        return;
    if (token_.empty()) {
        std::remove(settings_.sessionFile.c_str());
        return;
    }
    Json::Value session(Json::objectValue);
    session[ACCESS_TOKEN] = token_;
    session[ID] = profileId_;
    session[NAME] = profileName_;
    const std::string body = compactJson(session);
    int fd = ::open(settings_.sessionFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    bool written = ::write(fd, body.data(), body.size()) == static_cast<ssize_t>(body.size());
    ::fchmod(fd, 0600);
    // close stands first so that it runs even after a failed write.
    if (::close(fd) != 0 || !written)
        engine::log("desktop social network: cannot keep the session in %s", settings_.sessionFile.c_str());
}

void DesktopSocial::loadSession() {
    if (settings_.sessionFile.empty())
        return;
    // Called from the constructor, before another thread can know the object, hence without the
    // lock. A missing or malformed file leaves the token empty, which means signed out.
    std::ifstream in(settings_.sessionFile);
    std::stringstream content;
    content << in.rdbuf();
    Json::Value session;
    if (!parseObject(content.str(), session))
        return;
    token_ = member(session, ACCESS_TOKEN);
    profileId_ = member(session, ID);
    profileName_ = member(session, NAME);
}

void registerFacebookAdapter(const std::shared_ptr<DesktopSocial>& social) {
    JavaRegistry& registry = JavaRegistry::getInstance();
    // Turns a member function without arguments or result into a registry method; the returned
    // lambda holds its own shared_ptr, so the service outlives the registration.
    auto voidCall = [social](void (DesktopSocial::*method)()) {
        return [social, method](const JArgs&) -> JValue {
            ((*social).*method)();
            return {};
        };
    };
    registry.registerMethod(ADAPTER, "isLoggedIn", "()Z", [social](const JArgs&) -> JValue { return social->isLoggedIn(); });
    registry.registerMethod(ADAPTER, "relogin", "()V", voidCall(&DesktopSocial::relogin));
    registry.registerMethod(ADAPTER, "login", "()V", voidCall(&DesktopSocial::login));
    registry.registerMethod(ADAPTER, "logout", "()V", voidCall(&DesktopSocial::logout));
    registry.registerMethod(ADAPTER, "getAccessToken", "()Ljava/lang/String;",
                            [social](const JArgs&) -> JValue { return social->getAccessToken(); });
    registry.registerMethod(ADAPTER, "getUserProperty", "(Ljava/lang/String;)Ljava/lang/String;",
                            [social](const JArgs& a) -> JValue { return social->getUserProperty(textArgument(a, 0)); });
    registry.registerMethod(ADAPTER, "hasPermission", "(Ljava/lang/String;)Z",
                            [social](const JArgs& a) -> JValue { return social->hasPermission(textArgument(a, 0)); });
    registry.registerMethod(ADAPTER, "requestPermission", STRING_ARGUMENT, [social](const JArgs& a) -> JValue {
        social->requestPermission(textArgument(a, 0));
        return {};
    });
    // Each name is a string literal, so the pointer captured by the lambda stays valid after the
    // loop.
    for (const char* method : {"post", "publishFeedDialog", "invite"})
        registry.registerMethod(ADAPTER, method, STRING_ARGUMENT, [social, method](const JArgs& a) -> JValue {
            social->show(method, textArgument(a, 0));
            return {};
        });
}

// These lambdas capture nothing, so the adapters work without a DesktopSocial.
void registerHelpDeskAndShortMessageAdapters() {
    JavaRegistry& registry = JavaRegistry::getInstance();
    registry.registerMethod(FAQ_ADAPTER, "showFaq", "(Ljava/lang/String;Ljava/lang/String;)V",
                            [](const JArgs& a) -> JValue {
                                // The second argument goes through oneLine so that a multi-line
                                // text stays one log entry.
                                engine::log("desktop help desk: FAQ section \"%s\" for %s", textArgument(a, 0).c_str(),
                                            oneLine(textArgument(a, 1)).c_str());
                                return {};
                            });
    registry.registerMethod(FAQ_ADAPTER, "showConversation", STRING_ARGUMENT, [](const JArgs& a) -> JValue {
        engine::log("desktop help desk: conversation with support for %s", oneLine(textArgument(a, 0)).c_str());
        return {};
    });
    registry.registerMethod(SHORT_MESSAGE_ADAPTER, "post", STRING_ARGUMENT, [](const JArgs& a) -> JValue {
        engine::log("desktop short messages: post \"%s\"", oneLine(textArgument(a, 0)).c_str());
        return {};
    });
}

}  // namespace java
