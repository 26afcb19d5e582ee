#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "engine/base/Ref.h"
#include "engine/base/Types.h"
#include "java/JniTypes.h"

namespace pool {

// The bridge to the Java activity for the device's display: fits the 1280 x 720 design area to
// the window and publishes how far the visible area reaches beyond it, tells phones from tablets,
// tracks the on-screen keyboard, shows web pages and opens addresses and store pages. Static
// members only; the state lives for the process. GUI thread, except where a function says so.
class DisplayHelper {
  public:
    static constexpr const char* KEYBOARD_SHOWN = "keyboard_shown";
    static constexpr const char* KEYBOARD_HIDDEN = "keyboard_hidden";

    static void init(const std::string& appId, int32_t width, int32_t height);
    // Sets the engine view's frame to the window and its design resolution to the window's
    // aspect ratio covering the design size, then stores the alignment offsets.
    static void adjustScreenSize();

    // The design size given to init; (0, 0) while the engine has no application object.
    static engine::Size getIntendedResolutionSize();
    // Half the excess of the fitted design area over the design size, in design units.
    static float getVerticalAlignOffset() { return verticalAlignOffset; }
    static float getHorizontalAlignOffset() { return horizontalAlignOffset; }

    // The window size in pixels as the activity reports it; 0 when it can't be asked.
    static float getWindowWidth();
    static float getWindowHeight();
    // 0 for a diagonal of at least 10 inches, 1 for at least 7, 2 otherwise or when unknown.
    static int getDeviceType();
    static bool isTablet();

    // The keyboard's height in design units; 0 when it can't be asked.
    static int32_t getKeyboardHeight();
    static bool isKeyboardVisible() { return isKeyboardVisible2.load(); }
    // Any thread: records a change and queues "keyboard_shown" or "keyboard_hidden" for the GUI
    // thread; a report that repeats the known state raises nothing.
    static void keyboardStatusChanged(bool shown);
    static void clearKeyboard();

    // The rectangle is in design units.
    static void showWebPage(const std::string& url, int32_t x, int32_t y, int32_t width, int32_t height);
    static void hideWebPage();
    static void openUrl(const std::string& url);
    static void openUrlWithBackup(const std::string& url, const std::string& backupUrl);
    // The empty id opens this application's own page; flag is not used.
    static void openAppStore(const std::string& appId, bool flag);

    // Any thread: the first call fits the view once more on a coming frame of the GUI thread
    // (the status bar has changed the window); later calls do nothing.
    static void statusBarShown();

    // Back to the state of a fresh process: for tests.
    static void resetForTests();

  private:
    static inline std::string appId;
    static inline int32_t resolutionWidth = 0;
    static inline int32_t resolutionHeight = 0;
    static inline float verticalAlignOffset = 0;
    static inline float horizontalAlignOffset = 0;
    // Written by the activity's thread, read by the GUI thread.
    static inline std::atomic<bool> isKeyboardVisible2{false};
    static inline bool hasShownStatusBar = false;
};

// Runs the one deferred re-fit of the view: scheduled on the GUI thread's scheduler with itself as
// target, it unschedules itself on its first frame, re-fits and hands itself to the autorelease
// pool.
class DisplayHelperInternal : public engine::Ref {
  public:
    static constexpr const char* UPDATE_KEY = "display_helper_refit";

    // The scheduler's timer does not own its target: the creation reference is held until
    // update has run.
    static DisplayHelperInternal* createAndSchedule();
    void update(float dt);

  private:
    DisplayHelperInternal() = default;
};

}  // namespace pool

extern "C" {
// Exported to the Java activity; called on its thread.
void Java_com_quillmoor_common_QMActivity_keyboardStatusChanged(JNIEnv* env, jclass clazz, jboolean shown);
void Java_com_quillmoor_common_QMActivity_statusBarShown(JNIEnv* env, jclass clazz);
}
