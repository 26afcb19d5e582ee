/*
 * Checks the desktop answers to the static Java methods that the library calls by class path, name
 * and signature. A case registers the desktop implementations with the settings it needs, calls
 * through the callStatic functions, and then looks at the returned value, the recorded command
 * line or the captured log. The launcher in the settings only records its arguments, so no browser
 * starts. The locale cases change the process environment and restore it after each round.
 */
#include "java/desktop/DesktopJava.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <optional>

#include "engine/base/Log.h"
#include "java/FakeJava.h"
#include "java/JavaRegistry.h"

namespace {

const std::string ACTIVITY = java::classPath("QMActivity");
const std::string ANALYTICS = java::classPath("analytics/AnalyticsAdapter");

// Sets the locale variables for one case and puts the process's own values back afterwards.
class LocaleEnvironment {
  public:
    // Saves each variable and then removes it, so a case sees only what it sets itself. An unset
    // variable is kept as nullopt, apart from one that is set but empty.
    LocaleEnvironment() {
        for (const char* name : NAMES) {
            const char* v = std::getenv(name);
            // The value is copied before unsetenv(), which may invalidate the pointer from
            // getenv().
            saved_.push_back(v ? std::optional<std::string>(v) : std::nullopt);
            unsetenv(name);
        }
    }
    ~LocaleEnvironment() {
        // saved_ was filled in the order of NAMES, so the same index belongs to the same variable.
        for (size_t i = 0; i < std::size(NAMES); ++i) {
            if (saved_[i])
                setenv(NAMES[i], saved_[i]->c_str(), 1);
            else
                unsetenv(NAMES[i]);
        }
    }
    // Null leaves the variable unset, as the constructor left it. An empty string is really set,
    // which the case with two empty variables relies on.
    void set(const char* name, const char* value) {
        if (value)
            setenv(name, value, 1);
    }

  private:
    static constexpr const char* NAMES[] = {"LC_ALL", "LC_MESSAGES", "LANG"};
    std::vector<std::optional<std::string>> saved_;
};

std::string language() {
    return java::callStaticStringMethod(ACTIVITY, "getLanguage", "()Ljava/lang/String;");
}

TEST(DesktopJavaTest, LanguageComesFromTheLocaleEnvironment) {
    struct Case {
        const char *lcAll, *lcMessages, *lang, *expected;
    };
    // The encoding and the modifier are cut off, so "sr_RS@latin" gives "sr_RS". C and POSIX name
    // no language and give "en"; POSIX in LC_ALL does so even though LANG holds a usable German
    // locale, because the first non-empty variable decides.
    const Case cases[] = {
        {"en_GB.UTF-8", "de_DE.UTF-8", "fr_FR.UTF-8", "en_GB"},  // LC_ALL wins
        {nullptr, "de_DE.UTF-8", "fr_FR.UTF-8", "de_DE"},
        {"", "", "zh_CN.UTF-8", "zh_CN"},  // empty variables are skipped
        {nullptr, nullptr, "fr", "fr"},
        {nullptr, nullptr, "sr_RS@latin", "sr_RS"},
        {nullptr, nullptr, "C", "en"},
        {nullptr, nullptr, "C.UTF-8", "en"},
        {"POSIX", nullptr, "de_DE", "en"},
        {nullptr, nullptr, nullptr, "en"},
    };
    // Registered once, before any case changes the environment, so every call has to read the
    // variables anew instead of using a value taken at registration.
    java::registerDesktopImplementations({});
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.lcAll ? c.lcAll : "-") + " " + (c.lcMessages ? c.lcMessages : "-") + " " +
                     (c.lang ? c.lang : "-"));
        // Lives for one round of the loop, so its destructor restores the variables before the
        // next case.
        LocaleEnvironment env;
        env.set("LC_ALL", c.lcAll);
        env.set("LC_MESSAGES", c.lcMessages);
        env.set("LANG", c.lang);
        EXPECT_EQ(language(), c.expected);
    }
}

TEST(DesktopJavaTest, WindowSizeDiagonalAndFixedAnswers) {
    java::registerDesktopImplementations({});
    java::setDesktopWindowSize(1920, 1080);
    EXPECT_EQ(java::callStaticIntMethod(ACTIVITY, "getWindowWidth", "()I"), 1920);
    EXPECT_EQ(java::callStaticIntMethod(ACTIVITY, "getWindowHeight", "()I"), 1080);
    // The diagonal in pixels at 96 pixels per inch: 1920x1080 has about 2202.9 pixels, which gives
    // about 22.95 inches.
    EXPECT_NEAR(java::callStaticFloatMethod(ACTIVITY, "getDiagonalInches", "()F"),
                std::hypot(1920.0, 1080.0) / 96, 1e-4);
    // A size set after registration has to show in the next call. The diagonal is now about 1468.6
    // pixels, and divided by 96 that is 15.3.
    java::setDesktopWindowSize(1280, 720);
    EXPECT_EQ(java::callStaticIntMethod(ACTIVITY, "getWindowWidth", "()I"), 1280);
    EXPECT_NEAR(java::callStaticFloatMethod(ACTIVITY, "getDiagonalInches", "()F"), 15.3, 0.01);

    // The fallback of -1 differs from the expected 0, so the check fails if the method is not
    // registered. The phone call check below uses true for the same reason.
    EXPECT_EQ(java::callStaticIntMethod(ACTIVITY, "getKeyboardHeight", "()I", {}, -1), 0);
    EXPECT_TRUE(java::callStaticVoidMethod(ACTIVITY, "clearKeyboard", "()V"));
    EXPECT_EQ(java::callStaticIntMethod(ACTIVITY, "getStoreType", "()I"), 1);
    EXPECT_FALSE(java::callStaticBooleanMethod(ACTIVITY, "checkIncomingPhoneCall", "()Z", {}, true));
    EXPECT_TRUE(java::callStaticBooleanMethod(java::classPath("NetworkAdapter"), "isConnected", "()Z"));
}

// Collects both the launched command lines and the log, so a test can tell a page that was opened
// from one that was only mentioned.
class DesktopOpenTest : public ::testing::Test {
  protected:
    java::DesktopSettings settings(bool openExternal) {
        java::DesktopSettings s;
        s.openExternal = openExternal;
        s.appId = "com.quillmoor.pool";
        // The app id is joined straight onto this address, so the trailing slash has to be part of
        // the setting.
        s.storePageAddress = "https://store.example/app/";
        // The launcher writes into this fixture, so implementations registered with it may open
        // pages only while the fixture lives. Returning true reports a successful start.
        s.launcher = [this](const std::vector<std::string>& argv) {
            launched.push_back(argv);
            return true;
        };
        return s;
    }
    void openUrl(const std::string& url) {
        java::callStaticVoidMethod(ACTIVITY, "openUrl", "(Ljava/lang/String;)V", {url});
    }

    std::vector<std::vector<std::string>> launched;
    engine::LogCapture logs;
};

TEST_F(DesktopOpenTest, HeadlessRunsOnlyLogWhatTheyWouldOpen) {
    java::registerDesktopImplementations(settings(false));
    openUrl("https://example.org/page");
    java::callStaticVoidMethod(ACTIVITY, "showAppStore", "()V");
    EXPECT_TRUE(launched.empty());
    EXPECT_TRUE(logs.contains("would open https://example.org/page"));
    EXPECT_TRUE(logs.contains("would open https://store.example/app/com.quillmoor.pool"));
}

TEST_F(DesktopOpenTest, WebAddressesAndStorePagesGoToXdgOpenAsOneArgument) {
    java::registerDesktopImplementations(settings(true));
    // The space, the ampersand and $(id) must reach the launcher unchanged as one argument. A
    // shell in between would split the address or run the command in it.
    openUrl("https://example.org/a page?x=1&y=$(id)");
    // With an argument the method opens the page of that app; the overload without one uses appId
    // from the settings.
    java::callStaticVoidMethod(ACTIVITY, "showAppStore", "(Ljava/lang/String;)V",
                               {std::string("com.other.game")});
    java::callStaticVoidMethod(ACTIVITY, "showAppStore", "()V");
    using Argv = std::vector<std::string>;
    // An ASSERT, because the indexing below would run past the end of a shorter list.
    ASSERT_EQ(launched.size(), 3u);
    EXPECT_EQ(launched[0], (Argv{"xdg-open", "https://example.org/a page?x=1&y=$(id)"}));
    EXPECT_EQ(launched[1], (Argv{"xdg-open", "https://store.example/app/com.other.game"}));
    EXPECT_EQ(launched[2], (Argv{"xdg-open", "https://store.example/app/com.quillmoor.pool"}));
}

TEST_F(DesktopOpenTest, OnlyWebAddressesAreOpened) {
    java::registerDesktopImplementations(settings(true));
    // The entries cover other schemes, a leading option dash, an empty string, a scheme without a
    // host and an address with a line break in it.
    for (const char* address : {"file:///etc/passwd", "--help", "javascript:alert(1)", "", "https://",
                                "http://example.org/\nsecond-line", "ftp://example.org"}) {
        SCOPED_TRACE(address);
        openUrl(address);
    }
    EXPECT_TRUE(launched.empty());
    // The scheme is matched without regard to case, so this one opens. It also shows that the
    // launcher was in place during the loop, where nothing reached it.
    openUrl("HTTP://EXAMPLE.ORG");
    EXPECT_EQ(launched.size(), 1u);
}

TEST_F(DesktopOpenTest, AppLinkFallsBackToTheBackupPage) {
    java::registerDesktopImplementations(settings(true));
    const std::string sig = "(Ljava/lang/String;Ljava/lang/String;)V";
    // The first call has an app link that is not a web address, so its backup is opened. The
    // second has a web address, so its backup is ignored, which makes two launches in all.
    java::callStaticVoidMethod(ACTIVITY, "openUrlWithBackup", sig,
                               {std::string("social://user?id=5"), std::string("https://social.example/5")});
    java::callStaticVoidMethod(ACTIVITY, "openUrlWithBackup", sig,
                               {std::string("https://first.example"), std::string("https://backup.example")});
    ASSERT_EQ(launched.size(), 2u);
    // Element 0 is the program and element 1 the address.
    EXPECT_EQ(launched[0][1], "https://social.example/5");
    EXPECT_EQ(launched[1][1], "https://first.example");
}

TEST_F(DesktopOpenTest, StorePagesWithoutAnAddressAreOnlyLogged) {
    java::DesktopSettings s = settings(true);
    // Opening is allowed here, but without a store address there is no page to build, so the log
    // names the app id instead.
    s.storePageAddress.clear();
    java::registerDesktopImplementations(s);
    java::callStaticVoidMethod(ACTIVITY, "showAppStore", "()V");
    EXPECT_TRUE(launched.empty());
    EXPECT_TRUE(logs.contains("no store page for \"com.quillmoor.pool\""));
}

TEST_F(DesktopOpenTest, WebPagesAndAnalyticsAreLoggedOneLineEach) {
    java::registerDesktopImplementations(settings(true));
    // The integers are position and size, so 1, 2, 3, 4 is logged as "1,2 3x4".
    java::callStaticVoidMethod(ACTIVITY, "showWebPage", "(Ljava/lang/String;IIII)V",
                               {std::string("https://example.org"), 1, 2, 3, 4});
    java::callStaticVoidMethod(ACTIVITY, "hideWebPage", "()V");
    EXPECT_TRUE(launched.empty());
    EXPECT_TRUE(logs.contains("web pages are not shown on the desktop (https://example.org at 1,2 3x4)"));

    // Drops the lines of the web page calls, so that the analytics lines can be counted exactly.
    logs.clear();
    java::callStaticVoidMethod(ANALYTICS, "log", "(ILjava/lang/String;)V", {1, std::string("five_ads")});
    // The JSON passed to the second event spans several lines. Each run of white space inside it
    // becomes one space, which keeps the event on a single log line.
    java::callStaticVoidMethod(ANALYTICS, "log", "(ILjava/lang/String;Ljava/lang/String;)V",
                               {2, std::string("menu"), std::string("{\n   \"button\" : \"btn_play\"\n}\n")});
    // The two numbers are logged but the text is not; the line says only that the value was set.
    java::callStaticVoidMethod(ANALYTICS, "setValue", "(IILjava/lang/String;)V",
                               {2, 12, std::string("ann@example.org")});
    std::vector<std::string> lines = logs.lines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_NE(lines[0].find("analytics: event 1 five_ads"), std::string::npos);
    EXPECT_NE(lines[1].find("analytics: event 2 menu { \"button\" : \"btn_play\" }"), std::string::npos);
    EXPECT_NE(lines[2].find("analytics: value 2 12 set"), std::string::npos) << lines[2];
    EXPECT_EQ(lines[2].find("example.org"), std::string::npos) << "a profile value is the player's own";
}

}  // namespace
