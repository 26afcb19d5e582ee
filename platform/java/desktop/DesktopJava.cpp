#include "java/desktop/DesktopJava.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <thread>

#include "engine/base/Log.h"
#include "java/JavaRegistry.h"
#include "java/desktop/DesktopAds.h"
#include "java/desktop/DesktopPush.h"
#include "java/desktop/DesktopSocial.h"
#include "java/desktop/DesktopStore.h"

extern char** environ;

namespace java {

namespace {

const std::string ACTIVITY = std::string(PACKAGE) + "QMActivity";
const std::string NETWORK_ADAPTER = std::string(PACKAGE) + "NetworkAdapter";
const std::string ANALYTICS_ADAPTER = std::string(PACKAGE) + "analytics/AnalyticsAdapter";

// Pixels per inch of a desktop monitor, for the diagonal the game sizes its layout class by.
constexpr double DESKTOP_DPI = 96.0;
// The desktop came from no phone store; it plays as an installation from store 1.
constexpr int32_t DESKTOP_STORE_TYPE = 1;

// The push service, while one runs.
std::shared_ptr<DesktopPush> desktopPush;
// The simulated ad networks, while they run.
std::shared_ptr<DesktopAds> desktopAds;
// The sandbox store and social network, while registered.
std::shared_ptr<DesktopStore> desktopStore;
std::shared_ptr<DesktopSocial> desktopSocial;

std::mutex windowMutex;
int windowWidth = 0;
int windowHeight = 0;

void windowSize(int& width, int& height) {
    std::lock_guard<std::mutex> lock(windowMutex);
    width = windowWidth;
    height = windowHeight;
}

template <class T>
T argument(const JArgs& args, size_t index, T fallback) {
    if (index >= args.size())
        return fallback;
    if (const T* value = std::get_if<T>(&args[index]))
        return *value;
    return fallback;
}

std::string text(const JArgs& args, size_t index) {
    return argument<std::string>(args, index, "");
}

// "en_GB.UTF-8" and "sr_RS@latin" give "en_GB" and "sr_RS"; the portable locales mean English.
std::string languageFromLocale(std::string locale) {
    size_t end = locale.find_first_of(".@");
    if (end != std::string::npos)
        locale.erase(end);
    if (locale.empty() || locale == "C" || locale == "POSIX")
        return "en";
    return locale;
}

std::string environmentLanguage() {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (value && *value)
            return languageFromLocale(value);
    }
    return "en";
}

// One log line for a multi-line text (the styled JSON of analytics parameters).
std::string oneLine(const std::string& textValue) {
    std::string line;
    bool space = false;
    for (char c : textValue) {
        if (c == '\n' || c == '\r' || c == '\t' || c == ' ') {
            space = !line.empty();
            continue;
        }
        if (space)
            line += ' ';
        space = false;
        line += c;
    }
    return line;
}

// Only web addresses go to the browser: another scheme (a local file, an app link) or a text
// that xdg-open could take for an option must not reach it.
bool isWebAddress(const std::string& address) {
    auto startsWithNoCase = [&](const char* prefix) {
        size_t n = std::char_traits<char>::length(prefix);
        if (address.size() <= n)
            return false;
        for (size_t i = 0; i < n; ++i)
            if (std::tolower(static_cast<unsigned char>(address[i])) != prefix[i])
                return false;
        return true;
    };
    if (!startsWithNoCase("http://") && !startsWithNoCase("https://"))
        return false;
    for (char c : address)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            return false;
    return true;
}

bool spawnProgram(const std::vector<std::string>& argv) {
    std::vector<char*> raw;
    for (const std::string& a : argv) raw.push_back(const_cast<char*>(a.c_str()));
    raw.push_back(nullptr);
    pid_t pid = 0;
    int rc = posix_spawnp(&pid, raw[0], nullptr, nullptr, raw.data(), environ);
    if (rc != 0) {
        engine::log("desktop: could not start %s (error %d)", raw[0], rc);
        return false;
    }
    // Reap the opener when it ends so that it leaves no zombie behind.
    std::thread([pid] { waitpid(pid, nullptr, 0); }).detach();
    return true;
}

class Opener {
  public:
    explicit Opener(const DesktopSettings& settings) : settings_(settings) {}

    // Returns whether the address went to the browser.
    bool open(const std::string& address) const {
        if (!isWebAddress(address)) {
            engine::log("desktop: not a web address, not opened: %s", address.c_str());
            return false;
        }
        if (!settings_.openExternal) {
            engine::log("desktop: would open %s", address.c_str());
            return true;
        }
        std::vector<std::string> argv{"xdg-open", address};
        return settings_.launcher ? settings_.launcher(argv) : spawnProgram(argv);
    }

    void openStorePage(const std::string& appId) const {
        if (settings_.storePageAddress.empty() || appId.empty()) {
            engine::log("desktop: no store page for \"%s\" on the desktop", appId.c_str());
            return;
        }
        open(settings_.storePageAddress + appId);
    }

    const std::string& ownAppId() const { return settings_.appId; }

  private:
    DesktopSettings settings_;
};

}  // namespace

void setDesktopWindowSize(int width, int height) {
    std::lock_guard<std::mutex> lock(windowMutex);
    windowWidth = width;
    windowHeight = height;
}

void stopDesktopImplementations() {
    if (std::shared_ptr<DesktopPush> push = std::move(desktopPush))
        push->stop();
    if (std::shared_ptr<DesktopAds> ads = std::move(desktopAds))
        ads->stop();
    if (std::shared_ptr<DesktopStore> store = std::move(desktopStore))
        store->stop();
    if (std::shared_ptr<DesktopSocial> social = std::move(desktopSocial))
        social->stop();
}

std::shared_ptr<DesktopAds> getDesktopAds() {
    return desktopAds;
}

std::shared_ptr<DesktopStore> getDesktopStore() {
    return desktopStore;
}

std::string prepareDesktopStoreKey(const std::string& keyFile) {
    return DesktopStore::prepareKey(keyFile) ? keyFile + DesktopStore::PUBLIC_KEY_SUFFIX : "";
}

void registerDesktopImplementations(const DesktopSettings& settings) {
    JavaRegistry& registry = JavaRegistry::getInstance();
    auto opener = std::make_shared<Opener>(settings);

    if (!settings.pushServerUrl.empty()) {
        stopDesktopImplementations();
        DesktopPushSettings pushSettings;
        pushSettings.serverUrl = settings.pushServerUrl;
        pushSettings.idFile = settings.pushIdFile;
        desktopPush = std::make_shared<DesktopPush>(pushSettings);
        registerNotificationAdapter(desktopPush);
        // A desktop that registered in an earlier run listens from the start, as a phone does.
        desktopPush->startIfRegistered();
    }

    if (desktopAds)
        desktopAds->stop();
    desktopAds = std::make_shared<DesktopAds>(settings.ads);
    registerAdAdapters(desktopAds);
    if (!settings.storeKeyFile.empty()) {
        DesktopStoreSettings storeSettings;
        storeSettings.keyFile = settings.storeKeyFile;
        storeSettings.ownedFile = settings.storeOwnedFile;
        if (!settings.appId.empty())
            storeSettings.packageName = settings.appId;
        desktopStore = std::make_shared<DesktopStore>(storeSettings);
        registerPurchaseAdapter(desktopStore);
    }
    if (!settings.socialServerUrl.empty()) {
        desktopSocial = std::make_shared<DesktopSocial>(
            DesktopSocialSettings{settings.socialServerUrl, settings.socialProfileName, settings.socialSessionFile});
        registerFacebookAdapter(desktopSocial);
    }
    registerHelpDeskAndShortMessageAdapters();

    registry.registerMethod(ACTIVITY, "getLanguage", "()Ljava/lang/String;",
                            [](const JArgs&) -> JValue { return environmentLanguage(); });
    registry.registerMethod(ACTIVITY, "getWindowWidth", "()I", [](const JArgs&) -> JValue {
        int w, h;
        windowSize(w, h);
        return int32_t(w);
    });
    registry.registerMethod(ACTIVITY, "getWindowHeight", "()I", [](const JArgs&) -> JValue {
        int w, h;
        windowSize(w, h);
        return int32_t(h);
    });
    registry.registerMethod(ACTIVITY, "getDiagonalInches", "()F", [](const JArgs&) -> JValue {
        int w, h;
        windowSize(w, h);
        return float(std::hypot(double(w), double(h)) / DESKTOP_DPI);
    });
    // A desktop types on a physical keyboard: no on-screen keyboard covers the game, and there is
    // no keyboard edit box whose input could be cleared.
    registry.registerMethod(ACTIVITY, "getKeyboardHeight", "()I",
                            [](const JArgs&) -> JValue { return int32_t(0); });
    registry.registerMethod(ACTIVITY, "clearKeyboard", "()V", [](const JArgs&) -> JValue { return {}; });

    registry.registerMethod(
        ACTIVITY, "showWebPage", "(Ljava/lang/String;IIII)V", [](const JArgs& a) -> JValue {
            engine::log("desktop: web pages are not shown on the desktop (%s at %d,%d %dx%d)",
                        text(a, 0).c_str(), argument<int32_t>(a, 1, 0), argument<int32_t>(a, 2, 0),
                        argument<int32_t>(a, 3, 0), argument<int32_t>(a, 4, 0));
            return {};
        });
    registry.registerMethod(ACTIVITY, "hideWebPage", "()V", [](const JArgs&) -> JValue {
        engine::log("desktop: web pages are not shown on the desktop (hide)");
        return {};
    });
    registry.registerMethod(ACTIVITY, "openUrl", "(Ljava/lang/String;)V", [opener](const JArgs& a) -> JValue {
        opener->open(text(a, 0));
        return {};
    });
    registry.registerMethod(ACTIVITY, "openUrlWithBackup", "(Ljava/lang/String;Ljava/lang/String;)V",
                            [opener](const JArgs& a) -> JValue {
                                // The first address is usually an app link, which a desktop has
                                // no app for: then the backup page opens.
                                if (!opener->open(text(a, 0)))
                                    opener->open(text(a, 1));
                                return {};
                            });
    registry.registerMethod(ACTIVITY, "showAppStore", "(Ljava/lang/String;)V",
                            [opener](const JArgs& a) -> JValue {
                                opener->openStorePage(text(a, 0));
                                return {};
                            });
    registry.registerMethod(ACTIVITY, "showAppStore", "()V", [opener](const JArgs&) -> JValue {
        opener->openStorePage(opener->ownAppId());
        return {};
    });

    registry.registerMethod(ACTIVITY, "getStoreType", "()I",
                            [](const JArgs&) -> JValue { return DESKTOP_STORE_TYPE; });
    registry.registerMethod(ACTIVITY, "checkIncomingPhoneCall", "()Z",
                            [](const JArgs&) -> JValue { return false; });
    // The desktop plays against a server on this machine; whether that server answers is the game
    // client's to find out, so the link itself always counts as up.
    registry.registerMethod(NETWORK_ADAPTER, "isConnected", "()Z",
                            [](const JArgs&) -> JValue { return true; });

    registry.registerMethod(ANALYTICS_ADAPTER, "log", "(ILjava/lang/String;)V", [](const JArgs& a) -> JValue {
        engine::log("analytics: event %d %s", argument<int32_t>(a, 0, 0), text(a, 1).c_str());
        return {};
    });
    registry.registerMethod(ANALYTICS_ADAPTER, "log", "(ILjava/lang/String;Ljava/lang/String;)V",
                            [](const JArgs& a) -> JValue {
                                engine::log("analytics: event %d %s %s", argument<int32_t>(a, 0, 0),
                                            text(a, 1).c_str(), oneLine(text(a, 2)).c_str());
                                return {};
                            });
    // The values are the player's profile (the user id, the e-mail address): the line names the
    // property only, so that no personal data reaches the log.
    registry.registerMethod(ANALYTICS_ADAPTER, "setValue", "(IILjava/lang/String;)V",
                            [](const JArgs& a) -> JValue {
                                engine::log("analytics: value %d %d set", argument<int32_t>(a, 0, 0),
                                            argument<int32_t>(a, 1, 0));
                                return {};
                            });
}

}  // namespace java
