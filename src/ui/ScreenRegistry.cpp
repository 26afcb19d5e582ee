/*
 * Tracks the one view on screen in a process-wide pointer and keeps ViewHost's current view in
 * step with it. makeCurrent silences the outgoing view before switching, and forget clears the
 * pointer when that view goes away.
 */
#include "ui/ScreenRegistry.h"

#include "core/NodeHelper.h"
#include "engine/base/Director.h"
#include "engine/event/NotificationCenter.h"
#include "ui/BasicScreen.h"

namespace pool {

namespace {
constexpr float STANDARD_ANIMATION_INTERVAL = 0.03f;

BasicScreen* currentScreen = nullptr;
float defaultAnimationInterval = STANDARD_ANIMATION_INTERVAL;
}  // namespace

BasicScreen* ScreenRegistry::getCurrent() {
    return currentScreen;
}

void ScreenRegistry::makeCurrent(BasicScreen* view) {
    // Only the view on screen runs timers and observers.
    if (currentScreen && currentScreen != view) {
        currentScreen->unscheduleAllCallbacks();
        currentScreen->unscheduleUpdate();
        engine::NotificationCenter::getInstance()->removeAllObservers(currentScreen);
    }
    currentScreen = view;
    ViewHost::setCurrent(view);
    engine::Director::getInstance()->setAnimationInterval(defaultAnimationInterval);
}

void ScreenRegistry::forget(const BasicScreen* view) {
    // A newer view may have taken over already; a late call for the old one must not clear it.
    if (currentScreen != view)
        return;
    currentScreen = nullptr;
    ViewHost::setCurrent(nullptr);
}

bool ScreenRegistry::isOnScreen(const engine::Node* node) {
    return node && (node == currentScreen || isAncestor(node, currentScreen));
}

void ScreenRegistry::setDefaultFrameRate(int rate) {
    // A rate of 60 gives about 0.0167 s, applied at the next makeCurrent; zero and negative rates
    // keep the earlier interval.
    if (rate > 0)
        defaultAnimationInterval = 1.0f / static_cast<float>(rate);
}

float ScreenRegistry::getDefaultAnimationInterval() {
    return defaultAnimationInterval;
}

void ScreenRegistry::resetForTests() {
    currentScreen = nullptr;
    ViewHost::setCurrent(nullptr);
    defaultAnimationInterval = STANDARD_ANIMATION_INTERVAL;
}

}  // namespace pool
