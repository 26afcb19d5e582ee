/*
 * Fits the game's design area to the Android window and passes keyboard, web page, link and store
 * requests to the activity. Calls go down to QMActivity as static Java calls; the activity reports
 * back through the exported C functions at the end. The size stored by init feeds each fit, so it
 * has to be set before adjustScreenSize runs. The first status bar report schedules one more fit
 * on the GUI thread, through a helper object that removes itself after running.
 */
#include "core/DisplayHelper.h"

#include <algorithm>

#include "core/NotificationQueue.h"
#include "core/Singleton.h"
#include "engine/base/Application.h"
#include "engine/base/Director.h"
#include "engine/base/GLView.h"
#include "engine/base/Log.h"
#include "engine/base/Scheduler.h"
#include "java/JavaRegistry.h"

namespace pool {

namespace {

// Joined without a separator, so PACKAGE has to end with its own.
const std::string ACTIVITY = std::string(java::PACKAGE) + "QMActivity";

constexpr float TABLET_INCHES = 7.0f;
constexpr float LARGE_TABLET_INCHES = 10.0f;

// The re-fit scheduled by statusBarShown that has not run yet (GUI thread only).
DisplayHelperInternal* pendingRefit = nullptr;

engine::GLView* openGLView() {
    return engine::Director::getInstance()->getOpenGLView();
}

// Lower numbers mean larger screens, and each limit belongs to the larger class: 10.0 inches gives
// 0, 7.0 gives 1, 6.9 gives 2.
int deviceTypeFor(float inches) {
    if (inches >= LARGE_TABLET_INCHES)
        return 0;
    if (inches >= TABLET_INCHES)
        return 1;
    return 2;
}

}  // namespace

// Only stores the values; the view changes at the next adjustScreenSize. With both sides still 0
// that fit would ask for a 0 x 0 design area.
void DisplayHelper::init(const std::string& id, int32_t width, int32_t height) {
    appId = id;
    resolutionWidth = width;
    resolutionHeight = height;
}

void DisplayHelper::adjustScreenSize() {
    if (!engine::Application::getInstance())
        return;
    engine::GLView* view = openGLView();
    if (!view) {
        engine::log("DisplayHelper: no view to fit");
        return;
    }
    float w = getWindowWidth();
    float h = getWindowHeight();
    engine::Size frame = view->getFrameSize();
    engine::log("winsize %f %f %f %f", w, h, frame.width, frame.height);

    float designWidth = float(resolutionWidth);
    float designHeight = float(resolutionHeight);
    if (w <= 0 || h <= 0) {
        // The fit divides by both sides: a window the activity can't measure is drawn as the
        // design area itself, with no excess to align by.
        engine::log("DisplayHelper: window size %f x %f unusable, fitting to the design size", w, h);
        view->setFrameSize(designWidth, designHeight);
        view->setDesignResolutionSize(designWidth, designHeight, engine::ResolutionPolicy::SHOW_ALL);
        verticalAlignOffset = 0;
        horizontalAlignOffset = 0;
        return;
    }

    view->setFrameSize(w, h);
    // The larger ratio makes the window-shaped area cover the whole design. Design 960 x 640 in a
    // 1920 x 1080 window: max(0.5, 0.593) = 0.593, so the area is about 1138 x 640.
    float s = std::max(designWidth / w, designHeight / h);
    view->setDesignResolutionSize(
        w * s, h * s,
        w < designWidth ? engine::ResolutionPolicy::SHOW_ALL : engine::ResolutionPolicy::NO_BORDER);
    // Read back from the view, so the offsets follow the size it settled on. Each is half the
    // excess: 1138 wide against 960 gives about 89 horizontally, and 0 vertically.
    engine::Size fitted = view->getDesignResolutionSize();
    verticalAlignOffset = (fitted.height - designHeight) * 0.5f;
    horizontalAlignOffset = (fitted.width - designWidth) * 0.5f;
}

// The size given to init, not the enlarged area that adjustScreenSize hands to the view.
engine::Size DisplayHelper::getIntendedResolutionSize() {
    if (!engine::Application::getInstance())
        return engine::Size(0, 0);
    return engine::Size(float(resolutionWidth), float(resolutionHeight));
}

float DisplayHelper::getWindowWidth() {
    return float(java::callStaticIntMethod(ACTIVITY, "getWindowWidth", "()I"));
}

float DisplayHelper::getWindowHeight() {
    return float(java::callStaticIntMethod(ACTIVITY, "getWindowHeight", "()I"));
}

int DisplayHelper::getDeviceType() {
    return deviceTypeFor(java::callStaticFloatMethod(ACTIVITY, "getDiagonalInches", "()F"));
}

bool DisplayHelper::isTablet() {
    return getDeviceType() <= 1;
}

int32_t DisplayHelper::getKeyboardHeight() {
    float pixels = float(java::callStaticIntMethod(ACTIVITY, "getKeyboardHeight", "()I"));
    engine::GLView* view = openGLView();
    // Without a view (or a scale) there are no design units to convert to: pixels stand for them.
    float scale = view && view->getScaleY() > 0 ? view->getScaleY() : 1.0f;
    // The fraction is dropped: 500 pixels at scale 1.5 give 333.
    return int32_t(pixels / scale);
}

void DisplayHelper::keyboardStatusChanged(bool shown) {
    // exchange, so that two reports racing on the activity's thread still raise one event.
    if (isKeyboardVisible2.exchange(shown) == shown)
        return;
    NotificationQueue::pushEvent(shown ? KEYBOARD_SHOWN : KEYBOARD_HIDDEN, nullptr, false);
}

void DisplayHelper::clearKeyboard() {
    java::callStaticVoidMethod(ACTIVITY, "clearKeyboard", "()V");
}

void DisplayHelper::showWebPage(const std::string& url, int32_t x, int32_t y, int32_t width, int32_t height) {
    engine::GLView* view = openGLView();
    if (!view) {
        engine::log("DisplayHelper: no view to place the web page %s on", url.c_str());
        return;
    }
    float sx = view->getScaleX();
    float sy = view->getScaleY();
    float designHeight = view->getDesignResolutionSize().height;
    // The page's top is worked out from its bottom edge: y = 0 puts that edge at the design
    // height. With design height 640, height 400 and y = 0, the top is 240 before scaling by sy.
    java::callStaticVoidMethod(
        ACTIVITY, "showWebPage", "(Ljava/lang/String;IIII)V",
        {url, int32_t(float(x) * sx), int32_t((float(y) + designHeight - float(height)) * sy),
         int32_t(float(width) * sx), int32_t(float(height) * sy)});
}

void DisplayHelper::hideWebPage() {
    java::callStaticVoidMethod(ACTIVITY, "hideWebPage", "()V");
}

void DisplayHelper::openUrl(const std::string& url) {
    java::callStaticVoidMethod(ACTIVITY, "openUrl", "(Ljava/lang/String;)V", {url});
}

void DisplayHelper::openUrlWithBackup(const std::string& url, const std::string& backupUrl) {
    java::callStaticVoidMethod(ACTIVITY, "openUrlWithBackup", "(Ljava/lang/String;Ljava/lang/String;)V",
                               {url, backupUrl});
}

// An empty id selects the Java overload without parameters; the signature string has to match the
// arguments passed.
void DisplayHelper::openAppStore(const std::string& id, bool /*flag*/) {
    if (id.empty()) {
        java::callStaticVoidMethod(ACTIVITY, "showAppStore", "()V");
    } else {
        java::callStaticVoidMethod(ACTIVITY, "showAppStore", "(Ljava/lang/String;)V", {id});
    }
}

void DisplayHelper::statusBarShown() {
    // The scheduler belongs to the GUI thread, so the first-call check and the scheduling run there.
    engine::Director::getInstance()->getScheduler()->runOnGuiThread([] {
        if (hasShownStatusBar)
            return;
        hasShownStatusBar = true;
        pendingRefit = DisplayHelperInternal::createAndSchedule();
    });
}

void DisplayHelper::resetForTests() {
    if (pendingRefit) {
        // Unscheduled before the release, because the scheduled lambda holds a bare pointer to the
        // helper. The release gives up the creation reference that update would otherwise have
        // given up.
        engine::Director::getInstance()->getScheduler()->unschedule(DisplayHelperInternal::UPDATE_KEY,
                                                                    pendingRefit);
        pendingRefit->release();
        pendingRefit = nullptr;
    }
    appId.clear();
    resolutionWidth = 0;
    resolutionHeight = 0;
    verticalAlignOffset = 0;
    horizontalAlignOffset = 0;
    isKeyboardVisible2 = false;
    hasShownStatusBar = false;
}

namespace {
const StaticReset processReset(ResetLayer::SERVICES, &DisplayHelper::resetForTests);
}  // namespace

// The caller gets the pointer without a reference of its own: the creation reference lasts until
// update or resetForTests drops it.
DisplayHelperInternal* DisplayHelperInternal::createAndSchedule() {
    auto* helper = new DisplayHelperInternal();
    engine::Director::getInstance()->getScheduler()->schedule([helper](float dt) { helper->update(dt); },
                                                              helper, 0, false, UPDATE_KEY);
    return helper;
}

void DisplayHelperInternal::update(float /*dt*/) {
    // Unscheduling with the same key and target makes this a single run. Clearing pendingRefit
    // keeps a later resetForTests from releasing the helper a second time.
    engine::Director::getInstance()->getScheduler()->unschedule(UPDATE_KEY, this);
    if (pendingRefit == this)
        pendingRefit = nullptr;
    DisplayHelper::adjustScreenSize();
    // Deferred rather than released at once, since the scheduler's callback is still running on
    // this object.
    autorelease();
}

}  // namespace pool

extern "C" {

// The exported name spells the Java package, class and method, so lookup by name breaks if either
// side is renamed alone.
void Java_com_quillmoor_common_QMActivity_keyboardStatusChanged(JNIEnv* /*env*/, jclass /*clazz*/,
                                                                jboolean shown) {
    pool::DisplayHelper::keyboardStatusChanged(shown != 0);
}

void Java_com_quillmoor_common_QMActivity_statusBarShown(JNIEnv* /*env*/, jclass /*clazz*/) {
    pool::DisplayHelper::statusBarShown();
}
}
