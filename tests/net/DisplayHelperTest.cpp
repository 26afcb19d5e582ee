/*
 * Checks how the pool game's display helper fits a 1280 by 720 design area to the Android window
 * and passes calls to and from the activity. Window size, diagonal and keyboard height are
 * answered by a registry of fake Java methods, and a test refits by registering new values and
 * then calling adjustScreenSize. The resulting scale and offsets also drive the keyboard height
 * and the web page rectangle, so those tests fit first. Reports coming from the activity are only
 * queued: keyboard changes wait for NotificationQueue::postAll, and the status bar refit waits for
 * the next engine frames.
 */
#include "core/DisplayHelper.h"

#include <gtest/gtest.h>

#include <map>
#include <thread>

#include "core/NotificationQueue.h"
#include "engine/base/Application.h"
#include "engine/base/Director.h"
#include "engine/base/GLView.h"
#include "engine/base/Log.h"
#include "engine/event/EventDispatcher.h"
#include "engine/event/EventListener.h"
#include "java/FakeJava.h"

namespace {

using engine::ResolutionPolicy;
using java::JavaRegistry;
using java::JValue;
using pool::DisplayHelper;

const std::string ACTIVITY = java::classPath("QMActivity");

// Fitting is skipped while the engine has no application, so the fixture needs this one to exist
// even though its callbacks do nothing.
class TestApplication : public engine::Application {
  public:
    bool applicationDidFinishLaunching() override { return true; }
    void applicationDidEnterBackground() override {}
    void applicationWillEnterForeground() override {}
};

class DisplayHelperTest : public ::testing::Test {
  protected:
    // Every expected number in the fixture's tests rests on this 1280 by 720 design size.
    void SetUp() override {
        engine::Director::getInstance()->setOpenGLView(engine::GLView::create("Pool"));
        DisplayHelper::init("com.quillmoor.pool", 1280, 720);
    }

    engine::GLView* view() { return engine::Director::getInstance()->getOpenGLView(); }

    // Only changes what the fake activity will answer. The view keeps its old fit until
    // adjustScreenSize or a status bar report makes the helper ask again.
    void setWindow(int32_t w, int32_t h) {
        java::registerValue(ACTIVITY, "getWindowWidth", "()I", w);
        java::registerValue(ACTIVITY, "getWindowHeight", "()I", h);
    }

    // Counts the custom events of a name as a view would see them.
    void listen(const std::string& name) {
        // The map creates a zero count on first access, so a name that was never raised also reads
        // as 0 in the expectations.
        engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(
            engine::EventListenerCustom::create(name, [this, name](engine::EventCustom*) { ++events[name]; }),
            1);
    }

    // Work handed to the GUI thread runs inside these frames, so a test that reports from
    // elsewhere must step before it looks at the result.
    void step(int frames = 1) {
        for (int i = 0; i < frames; ++i) engine::Director::getInstance()->stepFrame(1.0f / 60);
    }

    // As a member it is constructed before SetUp runs, so the application is there by the time the
    // helper is initialised.
    TestApplication app;
    std::map<std::string, int> events;
};

// The smaller of the two axis ratios becomes the scale for both axes. The design area then grows
// along the other axis to fill the window, and half of that growth is the align offset.
TEST_F(DisplayHelperTest, FitsTheDesignAreaToTheWindow) {
    struct Case {
        int32_t w, h;
        float designW, designH, horizontal, vertical;
        ResolutionPolicy policy;
    };
    // For 2560x1080 the ratios are 2 and 1.5, so the scale is 1.5, the design width 2560 / 1.5 =
    // 1706.67 and the offset (1706.67 - 1280) / 2 = 213.33. For 2048x1536 the scale is 1.6, the
    // height 960 and the offset 120. The window smaller than the design size is the row that
    // expects SHOW_ALL; the one of exactly the design size still expects NO_BORDER.
    const Case cases[] = {
        {1920, 1080, 1280, 720, 0, 0, ResolutionPolicy::NO_BORDER},
        {2560, 1080, 5120.0f / 3, 720, 640.0f / 3, 0, ResolutionPolicy::NO_BORDER},
        {2048, 1536, 1280, 960, 0, 120, ResolutionPolicy::NO_BORDER},
        {800, 480, 1280, 768, 0, 24, ResolutionPolicy::SHOW_ALL},
        {1280, 720, 1280, 720, 0, 0, ResolutionPolicy::NO_BORDER},
    };
    // The rows share one view, so each fit must overwrite the one before: the last row expects a
    // vertical offset of 0 right after a row that left 24.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        setWindow(c.w, c.h);
        DisplayHelper::adjustScreenSize();
        EXPECT_EQ(view()->getFrameSize(), engine::Size(float(c.w), float(c.h)));
        EXPECT_NEAR(view()->getDesignResolutionSize().width, c.designW, 1e-3);
        EXPECT_NEAR(view()->getDesignResolutionSize().height, c.designH, 1e-3);
        EXPECT_EQ(view()->getResolutionPolicy(), c.policy);
        EXPECT_NEAR(DisplayHelper::getHorizontalAlignOffset(), c.horizontal, 1e-3);
        EXPECT_NEAR(DisplayHelper::getVerticalAlignOffset(), c.vertical, 1e-3);
        // Both policies scale the axes alike: the design area keeps the window's aspect.
        EXPECT_NEAR(view()->getScaleX(), view()->getScaleY(), 1e-5);
        EXPECT_EQ(DisplayHelper::getWindowWidth(), float(c.w));
        EXPECT_EQ(DisplayHelper::getWindowHeight(), float(c.h));
    }
    // The intended size stays as given to init, however far the fitted design area grew in the
    // rows above.
    EXPECT_EQ(DisplayHelper::getIntendedResolutionSize(), engine::Size(1280, 720));
}

TEST_F(DisplayHelperTest, UnusableWindowSizeFitsToTheDesignSizeWithoutDividingByZero) {
    struct Case {
        int32_t w, h;
        bool registered;
    };
    // Either side being zero or negative is enough to reject the whole size. In the last row the
    // numbers serve only the trace, since the getters are removed and Java has no answer at all.
    const Case cases[] = {{0, 720, true}, {1280, 0, true}, {0, 0, true}, {-5, 400, true}, {0, 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + (c.registered ? "" : " missing"));
        // A previous good fit leaves offsets behind that the fallback must clear.
        setWindow(2048, 1536);
        DisplayHelper::adjustScreenSize();
        // The good fit leaves 120 here. Without this check the zero expected after the fallback
        // could pass on an offset that was never set.
        ASSERT_NE(DisplayHelper::getVerticalAlignOffset(), 0);
        if (c.registered) {
            setWindow(c.w, c.h);
        } else {
            JavaRegistry::getInstance().clear();
        }
        // Capturing starts after the good fit, so the message can only come from the second one.
        engine::LogCapture logs;
        DisplayHelper::adjustScreenSize();
        EXPECT_TRUE(logs.contains("fitting to the design size"));
        EXPECT_EQ(view()->getFrameSize(), engine::Size(1280, 720));
        EXPECT_EQ(view()->getDesignResolutionSize(), engine::Size(1280, 720));
        EXPECT_EQ(view()->getScaleX(), 1.0f);
        EXPECT_EQ(DisplayHelper::getVerticalAlignOffset(), 0);
        EXPECT_EQ(DisplayHelper::getHorizontalAlignOffset(), 0);
    }
}

// The line holds the window size first and then the frame size from before the fit. Reading the
// frame after it had been resized would print 1920 and 1080 twice.
TEST_F(DisplayHelperTest, LogsTheWindowAndPreviousFrameSizes) {
    view()->setFrameSize(640, 360);
    setWindow(1920, 1080);
    engine::LogCapture logs;
    DisplayHelper::adjustScreenSize();
    EXPECT_TRUE(logs.contains("winsize 1920.000000 1080.000000 640.000000 360.000000"));
}

// Uses no fixture, because the fixture's application member would make the fit go ahead.
TEST(DisplayHelperNoApplicationTest, NothingIsFittedBeforeTheEngineHasAnApplication) {
    engine::Director::getInstance()->setOpenGLView(engine::GLView::create("Pool"));
    DisplayHelper::init("com.quillmoor.pool", 1280, 720);
    // A fit to this window would give a vertical offset of 120, so the zero below shows that none
    // took place.
    java::registerValue(ACTIVITY, "getWindowWidth", "()I", int32_t(2048));
    java::registerValue(ACTIVITY, "getWindowHeight", "()I", int32_t(1536));
    DisplayHelper::adjustScreenSize();
    EXPECT_EQ(engine::Director::getInstance()->getOpenGLView()->getDesignResolutionSize(),
              engine::Size(0, 0));
    EXPECT_EQ(DisplayHelper::getVerticalAlignOffset(), 0);
    EXPECT_EQ(DisplayHelper::getIntendedResolutionSize(), engine::Size(0, 0));
    // The helper gives up before it even asks Java for the window size.
    EXPECT_TRUE(JavaRegistry::getInstance().calls().empty());
}

TEST_F(DisplayHelperTest, DeviceTypeFromTheDiagonal) {
    struct Case {
        float inches;
        int type;
        bool tablet;
    };
    // The values sit on and just under each bound: 10 inches and up is type 0, 7 and up is type 1,
    // anything less is type 2. Types 0 and 1 count as tablets.
    const Case cases[] = {{10.0f, 0, true}, {12.9f, 0, true},  {9.99f, 1, true},
                          {7.0f, 1, true},  {6.99f, 2, false}, {0.0f, 2, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.inches);
        java::registerValue(ACTIVITY, "getDiagonalInches", "()F", c.inches);
        EXPECT_EQ(DisplayHelper::getDeviceType(), c.type);
        EXPECT_EQ(DisplayHelper::isTablet(), c.tablet);
    }
    // With no method to ask, the result is the same as for a diagonal of 0 inches: type 2, not a
    // tablet.
    JavaRegistry::getInstance().clear();
    EXPECT_EQ(DisplayHelper::getDeviceType(), 2);
    EXPECT_FALSE(DisplayHelper::isTablet());
}

TEST_F(DisplayHelperTest, KeyboardHeightInDesignUnitsTruncated) {
    EXPECT_EQ(DisplayHelper::getKeyboardHeight(), 0);  // can't be asked
    // The same 500 pixels are read under two fits, so the change in the result comes from the
    // scale alone: 500 / 1.6 = 312.5 and 500 / 0.625 = 800.
    java::registerValue(ACTIVITY, "getKeyboardHeight", "()I", int32_t(500));
    setWindow(2048, 1536);  // 1.6 pixels per design unit
    DisplayHelper::adjustScreenSize();
    EXPECT_EQ(DisplayHelper::getKeyboardHeight(), 312);  // 312.5
    setWindow(800, 480);                                 // 0.625 pixels per design unit
    DisplayHelper::adjustScreenSize();
    EXPECT_EQ(DisplayHelper::getKeyboardHeight(), 800);
}

TEST_F(DisplayHelperTest, KeyboardReportsRaiseOneQueuedEventPerChange) {
    listen(DisplayHelper::KEYBOARD_SHOWN);
    listen(DisplayHelper::KEYBOARD_HIDDEN);
    EXPECT_FALSE(DisplayHelper::isKeyboardVisible());

    // The keyboard starts hidden, so this report changes nothing. Of the two that follow only the
    // first is a change, which leaves one event in the queue.
    DisplayHelper::keyboardStatusChanged(false);  // already hidden
    DisplayHelper::keyboardStatusChanged(true);
    DisplayHelper::keyboardStatusChanged(true);
    EXPECT_TRUE(DisplayHelper::isKeyboardVisible());
    EXPECT_EQ(events[DisplayHelper::KEYBOARD_SHOWN], 0);  // queued, not dispatched at once
    pool::NotificationQueue::postAll();
    EXPECT_EQ(events[DisplayHelper::KEYBOARD_SHOWN], 1);
    EXPECT_EQ(events[DisplayHelper::KEYBOARD_HIDDEN], 0);

    // The activity reports on its own thread through the exported callback.
    std::thread activity([] {
        Java_com_quillmoor_common_QMActivity_keyboardStatusChanged(nullptr, nullptr, 0);
        Java_com_quillmoor_common_QMActivity_keyboardStatusChanged(nullptr, nullptr, 0);
        Java_com_quillmoor_common_QMActivity_keyboardStatusChanged(nullptr, nullptr, 2);  // any non-zero
    });
    // Joining first makes sure all three reports are in before the queue is emptied on this
    // thread.
    activity.join();
    pool::NotificationQueue::postAll();
    // Shown to hidden, hidden again, then shown: one event for each of the two changes. The shown
    // count is 2 because it still includes the one from the first half.
    EXPECT_EQ(events[DisplayHelper::KEYBOARD_HIDDEN], 1);
    EXPECT_EQ(events[DisplayHelper::KEYBOARD_SHOWN], 2);
    EXPECT_TRUE(DisplayHelper::isKeyboardVisible());
}

TEST_F(DisplayHelperTest, StatusBarReportRefitsOnceOnTheGuiThread) {
    setWindow(1920, 1080);
    std::thread activity([] { Java_com_quillmoor_common_QMActivity_statusBarShown(nullptr, nullptr); });
    activity.join();
    // A second report before any frame has run must not queue a second fit.
    DisplayHelper::statusBarShown();
    EXPECT_TRUE(JavaRegistry::getInstance().callsTo("getWindowWidth").empty());  // not on the caller's thread

    // More frames than one fit needs, so that a second fit would have time to show up in the call
    // count.
    step(3);
    EXPECT_EQ(JavaRegistry::getInstance().callsTo("getWindowWidth").size(), 1u);
    EXPECT_EQ(view()->getDesignResolutionSize(), engine::Size(1280, 720));

    // Later reports do nothing, whatever the window does.
    setWindow(2048, 1536);
    // A refit to this window would move the vertical offset to 120; it stays 0.
    DisplayHelper::statusBarShown();
    step(3);
    EXPECT_EQ(JavaRegistry::getInstance().callsTo("getWindowWidth").size(), 1u);
    EXPECT_EQ(DisplayHelper::getVerticalAlignOffset(), 0);
}

TEST_F(DisplayHelperTest, WebPageRectangleInPixels) {
    JavaRegistry::getInstance().registerMethod(ACTIVITY, "showWebPage", "(Ljava/lang/String;IIII)V",
                                               [](const java::JArgs&) { return JValue{}; });
    // The y is flipped within the fitted height of 768. Using the intended 720 instead would give
    // (50 + 720 - 300) * 0.625 = 293.75, so the expected 323 tells the two apart.
    setWindow(800, 480);  // 0.625 pixels per design unit, design height 768
    DisplayHelper::adjustScreenSize();
    DisplayHelper::showWebPage("https://example.org/news", 100, 50, 400, 300);
    auto calls = JavaRegistry::getInstance().callsTo("showWebPage");
    ASSERT_EQ(calls.size(), 1u);
    // x 62.5, y (50 + 768 - 300) * 0.625 = 323.75, width 250, height 187.5: each truncated.
    EXPECT_EQ(calls[0].args, (java::JArgs{std::string("https://example.org/news"), 62, 323, 250, 187}));
}

TEST_F(DisplayHelperTest, BridgeCallsReachTheirJavaMethods) {
    using java::JArgs;
    // The signature is compared as well as the name, because showAppStore exists both without
    // arguments and with a package name.
    struct Case {
        const char* name;
        std::function<void()> call;
        std::string method, signature;
        JArgs args;
    };
    const Case cases[] = {
        {"own store page", [] { DisplayHelper::openAppStore("", false); }, "showAppStore", "()V", {}},
        {"other store page",
         [] { DisplayHelper::openAppStore("com.other.game", true); },
         "showAppStore",
         "(Ljava/lang/String;)V",
         {std::string("com.other.game")}},
        {"url",
         [] { DisplayHelper::openUrl("https://social.example/page"); },
         "openUrl",
         "(Ljava/lang/String;)V",
         {std::string("https://social.example/page")}},
        {"url with backup",
         [] { DisplayHelper::openUrlWithBackup("app://u", "https://u"); },
         "openUrlWithBackup",
         "(Ljava/lang/String;Ljava/lang/String;)V",
         {std::string("app://u"), std::string("https://u")}},
        {"clear keyboard", [] { DisplayHelper::clearKeyboard(); }, "clearKeyboard", "()V", {}},
        {"hide web page", [] { DisplayHelper::hideWebPage(); }, "hideWebPage", "()V", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.call();  // missing: nothing happens
        EXPECT_TRUE(JavaRegistry::getInstance().calls().empty());

        // Only this row's method is registered, and unregistered calls are not recorded, so a call
        // with another name or signature would leave the list empty.
        java::registerValue(ACTIVITY, c.method, c.signature, JValue{});
        c.call();
        auto calls = JavaRegistry::getInstance().calls();
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].method, c.method);
        EXPECT_EQ(calls[0].signature, c.signature);
        EXPECT_EQ(calls[0].args, c.args);
        // Drops the registered method along with the recorded calls, so the next row again starts
        // with its method missing.
        JavaRegistry::getInstance().clear();
    }
}

}  // namespace
