#include "ui/BasicScreen.h"

#include <utility>

#include "core/NotificationQueue.h"
#include "core/ScreenState.h"
#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/base/Scheduler.h"
#include "engine/event/EventDispatcher.h"
#include "engine/event/EventListener.h"
#include "engine/event/NotificationCenter.h"
#include "engine/scene/Scene.h"

namespace pool {

namespace {
constexpr int VIEW_Z_ORDER = 50000;
constexpr int VIEW_TAG = 314159;
constexpr float STANDARD_ANIMATION_INTERVAL = 0.03f;
constexpr int STANDARD_SCALE_TYPE = 1;

BasicScreen* currentScreen = nullptr;
int scaleType = STANDARD_SCALE_TYPE;
float defaultAnimationInterval = STANDARD_ANIMATION_INTERVAL;
}  // namespace

BasicScreen* BasicScreen::create(const std::string& screenName) {
    auto* view = new BasicScreen(screenName);
    view->autorelease();
    return view;
}

BasicScreen::BasicScreen(std::string screenName) : screenName_(std::move(screenName)) {}

BasicScreen::~BasicScreen() {
    if (currentScreen == this)
        currentScreen = nullptr;
}

BasicScreen* BasicScreen::getCurrentScreen() {
    return currentScreen;
}

void BasicScreen::setScaleType(int type) {
    scaleType = type;
}

int BasicScreen::getScaleType() {
    return scaleType;
}

void BasicScreen::setDefaultFrameRate(int rate) {
    if (rate > 0)
        defaultAnimationInterval = 1.0f / static_cast<float>(rate);
}

float BasicScreen::getDefaultAnimationInterval() {
    return defaultAnimationInterval;
}

std::string BasicScreen::getScreenName() const {
    return screenName_;
}

void BasicScreen::showAsScene() {
    engine::Director* director = engine::Director::getInstance();
    screen_ = true;
    // The previous screen gets no timers, updates or notifications from here on, even while it
    // stays on display until the new scene replaces it.
    if (currentScreen && currentScreen != this) {
        director->getScheduler()->unscheduleAllForTarget(currentScreen);
        engine::NotificationCenter::getInstance()->removeAllObservers(currentScreen);
    }
    currentScreen = this;
    director->setAnimationInterval(defaultAnimationInterval);

    engine::Scene* scene = engine::Scene::create();
    scene->addChild(this, VIEW_Z_ORDER, VIEW_TAG);
    if (director->getRunningScene())
        director->replaceScene(scene);
    else
        director->runWithScene(scene);
    scheduleUpdate();
    setEnabled(true);
}

void BasicScreen::showDialog(const std::string& text, const std::string& kind, float duration, float delay) {
    lastDialog_ = Dialog{text, kind, duration, delay};
    ++dialogCount_;
    engine::log("Dialog %s on %s: \"%s\" for %.1f s", kind.c_str(), screenName_.c_str(), text.c_str(),
                static_cast<double>(duration));
}

const BasicScreen::Dialog* BasicScreen::getLastDialog() const {
    return dialogCount_ > 0 ? &lastDialog_ : nullptr;
}

void BasicScreen::setEnabled(bool enabled) {
    enabled_ = enabled;
}

void BasicScreen::update(float) {
    NotificationQueue::postAll();
}

void BasicScreen::onEnter() {
    engine::Layer::onEnter();
    addOnKeyReleasedListener();
}

void BasicScreen::onExit() {
    engine::Director::getInstance()->getScheduler()->unscheduleAllForTarget(this);
    engine::NotificationCenter::getInstance()->removeAllObservers(this);
    engine::Director::getInstance()->getEventDispatcher()->removeEventListenersForTarget(this, false);
    engine::Layer::onExit();
}

void BasicScreen::addEventListener(engine::EventListener* listener) {
    engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener,
                                                                                                  this);
}

void BasicScreen::addOnKeyReleasedListener() {
    if (!screen_)
        return;
    engine::EventListenerKeyboard* listener = engine::EventListenerKeyboard::create();
    listener->onKeyReleased = [this](engine::EventKeyboard::KeyCode keyCode, engine::Event*) {
        onKeyReleased(keyCode);
    };
    addEventListener(listener);
}

void BasicScreen::onKeyReleased(engine::EventKeyboard::KeyCode keyCode) {
    if (keyCode != engine::EventKeyboard::KeyCode::KEY_BACK)
        return;
    ScreenState* current = ScreenState::getCurrentState();
    if (!current)
        return;
    ScreenState* next = current->back();
    if (next && next != ScreenState::getCurrentState())
        ScreenState::changeState(next);
}

void BasicScreen::resetForTests() {
    currentScreen = nullptr;
    scaleType = STANDARD_SCALE_TYPE;
    defaultAnimationInterval = STANDARD_ANIMATION_INTERVAL;
}

}  // namespace pool
