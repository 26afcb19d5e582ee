/*
 * Connects the game's notification adapter to a long-poll loop against the game server. Asking for
 * the registration id reads or makes the id file, and a usable id starts the one poll thread,
 * which repeats poll, deliver and, after a failure, waitBeforeRetry until stop. Incoming payloads
 * are passed to the game on that thread, while the registration report gets a short-lived thread
 * of its own. mutex_ guards the id, both thread handles and the notification switches; the atomic
 * stopping_ also cancels a request in flight.
 */
#include "java/desktop/DesktopPush.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <json/reader.h>
#include <json/value.h>
#include <json/writer.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <random>
#include <utility>
#include <vector>

#include "engine/base/Log.h"
#include "java/JavaRegistry.h"
#include "java/JniTypes.h"
#include "java/desktop/DesktopHttp.h"

// The library's exported push callbacks, called here as the phone's Java layer calls them.
extern "C" {
// Declared by hand with C linkage, so the linker matches these by name alone and would not report
// a changed parameter list. The calls below pass null for env and clazz.
void Java_com_quillmoor_common_notification_NotificationAdapter_registrationComplete(JNIEnv* env,
                                                                                     jclass clazz);
void Java_com_quillmoor_common_notification_NotificationAdapter_notificationReceived(JNIEnv* env,
                                                                                     jclass clazz,
                                                                                     jstring payload);
}

namespace java {

namespace {

const std::string ADAPTER = std::string(PACKAGE) + "notification/NotificationAdapter";
const char* const MESSAGES = "messages";
constexpr long CONNECT_TIMEOUT_SECONDS = 10;
// Above the server's hold time (25 s), so a held poll is never cut short.
constexpr long POLL_TIMEOUT_SECONDS = 60;
constexpr size_t ID_RANDOM_BYTES = 32;
constexpr long UNAUTHORISED = 401;

// The prefix alone ("desktop-", 8 characters) fails the size test, while "desktop-4f" passes. The
// lambda takes unsigned char because isalnum is undefined for negative values.
bool isValidId(const std::string& id) {
    return id.size() > std::char_traits<char>::length(DesktopPush::ID_PREFIX) &&
           id.rfind(DesktopPush::ID_PREFIX, 0) == 0 &&
           std::all_of(id.begin(), id.end(), [](unsigned char c) { return std::isalnum(c) || c == '-'; });
}

// Adds two hex digits for each of 32 random bytes, so an id has 8 + 64 = 72 characters and passes
// isValidId. A byte 0xa7 becomes "a7": its high four bits pick the first digit, its low four the
// second.
std::string randomId() {
    std::random_device device;  // the system's cryptographic generator
    static const char* const HEX = "0123456789abcdef";
    std::string id = DesktopPush::ID_PREFIX;
    for (size_t i = 0; i < ID_RANDOM_BYTES; ++i) {
        unsigned int byte = device() & 0xffu;
        id += HEX[byte >> 4];
        id += HEX[byte & 0xf];
    }
    return id;
}

// The id is a credential (it opens the linked account), so only its owner may read the file.
bool writeIdFile(const std::string& path, const std::string& id) {
    // The mode given to open counts only when the file is created; the fchmod below also tightens
    // a file that already existed.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    std::string line = id + "\n";
    // A short write is a failure: a cut-off id could still pass isValidId on the next run, but it
    // would be a different id.
    bool written = ::write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size());
    ::fchmod(fd, 0600);
    // close stands first in the condition so that the descriptor is released even after a failed
    // write.
    return ::close(fd) == 0 && written;
}

// Only the first line counts. A missing or malformed file gives an empty string, on which
// loadOrCreateId makes a new id and startIfRegistered does not poll.
std::string readIdFile(const std::string& path) {
    std::ifstream in(path);
    std::string id;
    std::getline(in, id);
    return isValidId(id) ? id : "";
}

std::string text(const JArgs& args, size_t index) {
    if (index < args.size())
        if (const std::string* value = std::get_if<std::string>(&args[index]))
            return *value;
    return "";
}

// A missing argument or one of another type reads as false, so setPostNotificationEnabled would
// then record the channel as off.
bool flag(const JArgs& args, size_t index) {
    if (index < args.size())
        if (const bool* value = std::get_if<bool>(&args[index]))
            return *value;
    return false;
}

// Shared by all instances and never reset. deliver adds one after the callback has returned, so a
// counted payload has already been through it.
std::atomic<unsigned long long> handedOver{0};

}  // namespace

struct DesktopPush::PollResult {
    long status = -1;  // -1: no answer
    std::string body;
};

DesktopPush::DesktopPush(DesktopPushSettings settings) : settings_(std::move(settings)) {
    // curl's global set-up is not thread-safe: done here, on the host's thread, before any poll.
    curl_global_init(CURL_GLOBAL_DEFAULT);
}

DesktopPush::~DesktopPush() {
    stop();
}

std::string DesktopPush::registrationId() {
    std::string id;
    {
        // The lock covers the file access too, so two threads asking at once cannot make two ids.
        // It ends before startPolling, which takes the same non-recursive mutex. After a failure
        // id_ stays empty and the next call tries again.
        std::lock_guard<std::mutex> lock(mutex_);
        if (id_.empty())
            id_ = loadOrCreateId();
        id = id_;
    }
    if (!id.empty())
        startPolling(id);
    return id;
}

void DesktopPush::attemptRegistration() {
    if (registrationId().empty()) {
        engine::log("desktop push: no registration (the id cannot be kept in %s)", settings_.idFile.c_str());
        return;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    // Tested under the lock that stop() holds while setting the flag, so no reporter starts after
    // stop() has taken the handles.
    if (stopping_)
        return;
    if (reporter_.joinable())
        reporter_.join();
    // The phone's push service reports on a thread of its own, never inside the call.
    reporter_ = std::thread([] {
        Java_com_quillmoor_common_notification_NotificationAdapter_registrationComplete(nullptr, nullptr);
    });
}

// Reads an id but never makes one, so a first run sends no poll until the game asks for its
// registration.
void DesktopPush::startIfRegistered() {
    std::string id;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (id_.empty())
            id_ = readIdFile(settings_.idFile);
        id = id_;
    }
    if (!id.empty())
        startPolling(id);
}

void DesktopPush::stop() {
    // The handles are swapped into locals and joined without the lock, because the poll thread
    // takes mutex_ in waitBeforeRetry and a join under the lock could deadlock. A second call
    // finds empty handles and joins nothing.
    std::thread poller, reporter;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Set under mutex_ so that the wake cannot fall between waitBeforeRetry's test of the flag
        // and its sleep, which would cost a full retry delay.
        stopping_ = true;
        poller.swap(poller_);
        reporter.swap(reporter_);
    }
    wake_.notify_all();
    if (poller.joinable())
        poller.join();
    if (reporter.joinable())
        reporter.join();
}

bool DesktopPush::isPostNotificationEnabled(const std::string& channel) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = channels_.find(channel);
    // A channel that was never set counts as enabled.
    return it == channels_.end() || it->second;
}

void DesktopPush::setPostNotificationEnabled(const std::string& channel, bool enabled) {
    std::lock_guard<std::mutex> lock(mutex_);
    channels_[channel] = enabled;
}

bool DesktopPush::isSoundEnabled() {
    std::lock_guard<std::mutex> lock(mutex_);
    return sound_;
}

void DesktopPush::setSoundEnabled(bool enabled) {
    std::lock_guard<std::mutex> lock(mutex_);
    sound_ = enabled;
}

// The caller holds mutex_. An id that could not be written in full is not given out, since the
// next run would not find it again.
std::string DesktopPush::loadOrCreateId() {
    std::string id = readIdFile(settings_.idFile);
    if (!id.empty())
        return id;
    id = randomId();
    return writeIdFile(settings_.idFile, id) ? id : "";
}

void DesktopPush::startPolling(const std::string& id) {
    std::lock_guard<std::mutex> lock(mutex_);
    // joinable() stays true until stop() takes the handle, so a service starts at most one poll
    // thread, with the id of the first successful call.
    if (stopping_ || poller_.joinable() || settings_.serverUrl.empty())
        return;
    // Set before the thread exists, so that a late true cannot overwrite the false run() stores at
    // its end.
    polling_ = true;
    poller_ = std::thread([this, id] { run(id); });
}

void DesktopPush::run(std::string id) {
    // The last failing status, 0 after a success. Of the answers -1, -1, 401, -1 the first and
    // fourth are logged: the second is a repeat, and the 401 is quiet but still replaces the
    // remembered value.
    long lastFailure = 0;
    while (!stopping_) {
        PollResult result = poll(id);
        if (stopping_)
            break;
        // A held poll that ends answers the next one at once; anything else waits a little, so a
        // server answering nonsense is not asked in a tight loop.
        if (result.status == 200 && deliver(result.body)) {
            lastFailure = 0;
            continue;
        }
        // Said once per kind of failure. A device not linked yet (401, the usual state between the
        // first poll and the sign-in's link) keeps polling quietly.
        if (result.status != lastFailure && result.status != UNAUTHORISED)
            engine::log("desktop push: poll answered %ld; polling again every %lld ms", result.status,
                        static_cast<long long>(settings_.retryDelay.count()));
        lastFailure = result.status;
        if (!waitBeforeRetry())
            break;
    }
    polling_ = false;
}

DesktopPush::PollResult DesktopPush::poll(const std::string& id) {
    DesktopHttpRequest request;
    // No "/" is added, so the base address must end in one. The part after it reads
    // "push/poll?api=20&device_reg_id=desktop-...".
    request.url = settings_.serverUrl + POLL_PATH + "?api=" + std::to_string(API_VERSION) +
                  "&device_reg_id=" + desktopEscape(id);
    request.connectTimeoutSeconds = CONNECT_TIMEOUT_SECONDS;
    request.timeoutSeconds = POLL_TIMEOUT_SECONDS;
    request.cancel = &stopping_;
    DesktopHttpResult answer = desktopHttp(request);
    PollResult result;
    result.status = answer.status;
    result.body = std::move(answer.body);
    return result;
}

bool DesktopPush::deliver(const std::string& body) {
    Json::CharReaderBuilder reader;
    std::unique_ptr<Json::CharReader> parser(reader.newCharReader());
    Json::Value answer;
    std::string errors;
    bool parsed = false;
    try {
        parsed = parser->parse(body.data(), body.data() + body.size(), &answer, &errors);
    } catch (const Json::Exception&) {
        // Nesting deeper than the reader's stack limit.
    }
    // isObject comes first because jsoncpp does not allow a lookup by name in an array or a plain
    // value. An empty list is a good answer and leads straight to the next poll.
    if (!parsed || !answer.isObject() || !answer[MESSAGES].isArray()) {
        engine::log("desktop push: the poll's answer holds no message list");
        return false;
    }
    Json::StreamWriterBuilder writer;
    writer["indentation"] = "";
    for (const Json::Value& payload : answer[MESSAGES]) {
        // Payloads left when a stop comes are not handed over; run() then ends at its own test of
        // the flag.
        if (stopping_)
            return true;
        std::string textPayload = Json::writeString(writer, payload);
        Java_com_quillmoor_common_notification_NotificationAdapter_notificationReceived(nullptr, nullptr,
                                                                                        textPayload.c_str());
        ++handedOver;
    }
    return true;
}

bool DesktopPush::waitBeforeRetry() {
    std::unique_lock<std::mutex> lock(mutex_);
    // The predicate returns at once when the flag is already set and ignores spurious wake-ups.
    wake_.wait_for(lock, settings_.retryDelay, [this] { return stopping_.load(); });
    return !stopping_;
}

// The lambdas that use the service each hold a shared_ptr to it, so it lives at least as long as
// the registry keeps them.
void registerNotificationAdapter(const std::shared_ptr<DesktopPush>& push) {
    JavaRegistry& registry = JavaRegistry::getInstance();
    registry.registerMethod(ADAPTER, "getRegistrationId", "()Ljava/lang/String;",
                            [push](const JArgs&) -> JValue { return push->registrationId(); });
    registry.registerMethod(ADAPTER, "attemptRegistration", "()V", [push](const JArgs&) -> JValue {
        push->attemptRegistration();
        return {};
    });
    // A desktop shows no notifications, so there are none to remove.
    registry.registerMethod(ADAPTER, "dismissNotifications", "()V",
                            [](const JArgs&) -> JValue { return {}; });
    registry.registerMethod(
        ADAPTER, "isPostNotificationEnabled", "(Ljava/lang/String;)Z",
        [push](const JArgs& a) -> JValue { return push->isPostNotificationEnabled(text(a, 0)); });
    registry.registerMethod(ADAPTER, "setPostNotificationEnabled", "(Ljava/lang/String;Z)V",
                            [push](const JArgs& a) -> JValue {
                                push->setPostNotificationEnabled(text(a, 0), flag(a, 1));
                                return {};
                            });
    registry.registerMethod(ADAPTER, "setNotificationSoundEnabled", "(Z)V", [push](const JArgs& a) -> JValue {
        push->setSoundEnabled(flag(a, 0));
        return {};
    });
    registry.registerMethod(ADAPTER, "isNotificationSoundEnabled", "()Z",
                            [push](const JArgs&) -> JValue { return push->isSoundEnabled(); });
}

unsigned long long desktopPushPayloadsHandedOver() {
    return handedOver.load();
}

}  // namespace java
