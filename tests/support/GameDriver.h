#pragma once

// The whole game as a person meets it on a fresh machine, driven by a test as a person plays it.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <httplib.h>

#include "server/Server.h"
// The resolver headers that the server's HTTP layer pulls in define DELETE, an HTTP method name
// of the engine.
#ifdef DELETE
#undef DELETE
#endif

#include "app/AppDelegate.h"
#include "app/ProcessReset.h"
#include "core/Database.h"
#include "core/Localiser.h"
#include "core/ScreenState.h"
#include "engine/base/Director.h"
#include "engine/event/EventDispatcher.h"
#include "engine/event/Event.h"
#include "engine/event/EventListener.h"
#include "engine/event/TouchInjector.h"
#include "engine/res/FileUtils.h"
#include "engine/scene/IMEDispatcher.h"
#include "engine/scene/ImageDecoder.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/scene/TextMeasurer.h"
#include "engine/sdl/SdlImageDecoder.h"
#include "engine/sdl/SdlPlatform.h"
#include "engine/sdl/SdlRenderer.h"
#include "engine/sdl/SdlTextMeasurer.h"
#include "engine/ui/MenuItem.h"
#include "java/desktop/DesktopJava.h"
#include "java/desktop/DesktopPush.h"
#include "net/ServerRequest.h"
#include "screens/menu/LeagueMatchesScreenState.h"
#include "screens/start/FirstScreen.h"
#include "screens/start/FirstScreenState.h"
#include "support/TempDir.h"
#include "ui/BasicScreen.h"

namespace pool::testing {

// The library started through its application delegate, as the desktop program starts it: the
// built application package, a fresh data folder, the desktop's Java layer (push, store, social
// sandbox), and the real game server in-process on a free loopback port with its database in a
// folder of its own. Frames are stepped by hand (1/60 s of game time each, with a short real
// pause so that loopback answers arrive); nothing is drawn except for screenshots, which the SDL
// renderer draws headless. Input goes in as on the phone: taps and drags through the engine's
// touch injector, text through the text-input dispatcher, the back key as a key event.
//
// Derived fixtures may change the server's settings in configure() before it starts, and call
// launch() again after relaunch() to play a second launch on the same data folder.
class GameDriver : public ::testing::Test {
  public:
    static constexpr float FRAME = 1.0f / 60.0f;

  protected:
    void SetUp() override {
        root_ = makeTempDir("game-driver") + "/";
        dataDir_ = root_ + "data/";
        std::filesystem::create_directories(dataDir_);
        startServer();

        engine::SdlPlatform::Settings settings;
        settings.headless = true;
        settings.paced = false;
        platform_ = std::make_unique<engine::SdlPlatform>(settings);
        ASSERT_TRUE(platform_->init()) << platform_->getError();
        engine::TextMeasurer::setCurrent(&measurer_);
        engine::ImageDecoder::setCurrent(&decoder_);
        if (platform_->getRenderer())
            renderer_ = std::make_unique<engine::SdlRenderer>(platform_->getRenderer(), measurer_);
        injector_ = std::make_unique<engine::TouchInjector>();
        launch();
    }

    void TearDown() override {
        stopGame();
        injector_.reset();
        renderer_.reset();
        engine::SpriteFrameCache::getInstance()->waitForLoader();
        engine::ImageDecoder::setCurrent(nullptr);
        engine::TextMeasurer::setCurrent(nullptr);
        platform_.reset();
        stopServer();
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }

    // The server's settings before it starts: the computer plays at once and always the same way.
    virtual void configure(server::Settings& settings) {
        settings.match.computerDelay = std::chrono::milliseconds(0);
        settings.match.seed = 7;
    }

    // Starts the game as the desktop program does; the splash controller is current afterwards.
    void launch() {
        engine::FileUtils::getInstance()->setSearchPaths({assetsDir()});
        engine::FileUtils::getInstance()->setWritablePath(dataDir_);
        java::DesktopSettings javaSettings;
        javaSettings.pushServerUrl = baseUrl;
        javaSettings.pushIdFile = dataDir_ + "push-id";
        javaSettings.storeKeyFile = root_ + "store-signing.key";
        javaSettings.storeOwnedFile = dataDir_ + "store-owned.json";
        javaSettings.socialServerUrl = baseUrl;
        javaSettings.socialSessionFile = dataDir_ + "social-session";
        java::registerDesktopImplementations(javaSettings);
        java::setDesktopWindowSize(1280, 720);
        AppSettings appSettings;
        appSettings.serverBaseUrl = baseUrl;
        appSettings.serverStatusUrl = baseUrl + "status";
        // Views tell presses apart by game time, which the driver steps: in real time the frames
        // between two presses pass far quicker than the debounce.
        BasicScreen::setClock([] {
            return static_cast<int64_t>(engine::Director::getInstance()->getTotalFrames()) * 1000000 / 60;
        });
        app_ = std::make_unique<AppDelegate>(appSettings, [](unsigned int) {});
        ASSERT_TRUE(app_->applicationDidFinishLaunching());
        launched_ = true;
        lastPressFrame_ = 0;
    }

    // Ends the running game as the desktop program's exit does and returns every singleton to a
    // fresh process, keeping the data folder and the server: the next launch() is a second launch.
    void relaunch() {
        stopGame();
        resetProcessStateForTests();
        launch();
    }

    // --- time ---

    void frames(int count) {
        for (int i = 0; i < count; ++i)
            step();
    }

    void seconds(float duration) { frames(static_cast<int>(duration / FRAME + 0.5f)); }

    // Steps frames until the condition holds: false once maxSeconds have passed both in game time
    // and in real time. Answers of the server (the computer's turn included) take real time, and a
    // busy machine gives fewer frames a second, so neither clock alone bounds a wait.
    bool until(const std::function<bool()>& condition, float maxSeconds = 30.0f) {
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(static_cast<long>(maxSeconds * 1000));
        for (float waited = 0; !condition(); waited += FRAME) {
            if (waited > maxSeconds && std::chrono::steady_clock::now() > deadline)
                return false;
            step();
        }
        return true;
    }

    // Watches for a controller's word that its screen is shown ("state_change_completed"), from
    // its making on: made before the change it waits for, so that an earlier view still current
    // while the next one loads is never taken for the new one.
    class ShownWatch {
      public:
        explicit ShownWatch(ScreenState* state) {
            listener_ = engine::EventListenerCustom::create(
                ScreenState::STATE_CHANGE_COMPLETED,
                [this, state](engine::EventCustom* event) { seen_ = seen_ || event->getUserData() == state; });
            dispatcher()->addEventListenerWithFixedPriority(listener_, 1);
        }
        ~ShownWatch() { dispatcher()->removeEventListener(listener_); }
        ShownWatch(const ShownWatch&) = delete;
        ShownWatch& operator=(const ShownWatch&) = delete;
        bool seen() const { return seen_; }

      private:
        static engine::EventDispatcher* dispatcher() { return engine::Director::getInstance()->getEventDispatcher(); }
        engine::EventListenerCustom* listener_ = nullptr;
        bool seen_ = false;
    };

    // Changes to the controller and waits until it says its own screen is shown and takes input.
    bool enter(ScreenState* next, float maxSeconds = 30.0f) {
        ShownWatch watch(next);
        ScreenState::changeState(next);
        return until([&] { return watch.seen() && view() && view()->isEnabled(); }, maxSeconds);
    }

    // Waits until the computer has played every turn it was due and each push the server queued
    // for the signed-in player has reached the game and been posted: a push that came later would
    // move the screen under a test that looks at a table meanwhile.
    bool settlePushes(float maxSeconds = 30.0f) {
        server_->waitForComputer();
        const long long user = ServerRequest::getCurrentUser();
        const bool arrived = until(
            [&] { return java::desktopPushPayloadsHandedOver() >= server_->pushQueue().queuedCount(user); },
            maxSeconds);
        frames(2);
        return arrived;
    }

    // Until the current screen has that name (the view's name, as controllers record it).
    bool untilScreen(const std::string& name, float maxSeconds = 30.0f) {
        return until([&] { return screen() == name; }, maxSeconds);
    }

    // Until start-up has led to the entry screen and its view takes input: where a test that signs
    // in and opens screens by itself starts, so that start-up's own routing cannot take the screen
    // from under it.
    bool untilStartedUp() {
        return until([] {
            return state() == FirstScreenState::getInstance() && screen() == FirstScreen::SCREEN_NAME && view() &&
                   view()->isRunning() && view()->isEnabled();
        });
    }

    // Until the named object is on screen (see isShown).
    bool untilShown(const std::string& name, float maxSeconds = 30.0f) {
        return until([&] { return isShown(name); }, maxSeconds);
    }

    // Until the match list's own view is shown and takes touches (its refresh answered).
    bool untilMatchList(float maxSeconds = 30.0f) {
        return until([] { return showsMatchList() && view()->isEnabled(); }, maxSeconds);
    }

    // --- what is on screen ---

    static std::string screen() { return ScreenState::getCurrentScreenName(); }
    static ScreenState* state() { return ScreenState::getCurrentState(); }
    static BasicScreen* view() { return BasicScreen::getCurrentScreen(); }
    // The match list is current and its own view shown (the list layer on the loaded main menu),
    // a dialog over it or not.
    static bool showsMatchList() {
        return state() == LeagueMatchesScreenState::getInstance() && LeagueMatchesScreenState::getLayer();
    }

    // The named node of the running scene: the one shown if several carry the name, else the
    // first found; null when none.
    static engine::Node* object(const std::string& name) {
        engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
        if (!scene)
            return nullptr;
        std::vector<engine::Node*> found;
        collect(scene, name, found);
        for (engine::Node* node : found)
            if (shownChain(node))
                return node;
        return found.empty() ? nullptr : found.front();
    }

    // Visible along its whole chain of parents up to the running scene.
    static bool isShown(const std::string& name) {
        engine::Node* node = object(name);
        return node && shownChain(node);
    }

    // The names of every shown node of the running scene, for failure messages.
    static std::string shownNames() {
        std::string names;
        engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
        if (scene)
            listShown(scene, names);
        return names;
    }

    // --- input ---

    // Presses the named button as a finger does, at its centre on screen, no sooner after the
    // last press than a person could (the views' debounce); fails when it is missing, hidden or
    // disabled. The frames of the press run.
    ::testing::AssertionResult press(const std::string& name) {
        const unsigned debounceFrames = static_cast<unsigned>(BasicScreen::DEBOUNCE_SECONDS / FRAME) + 2;
        while (engine::Director::getInstance()->getTotalFrames() < lastPressFrame_ + debounceFrames)
            step();
        engine::Node* node = object(name);
        if (!node)
            return ::testing::AssertionFailure() << "no " << name << " on " << screen() << "; shown:" << shownNames();
        if (!shownChain(node))
            return ::testing::AssertionFailure() << name << " is hidden on " << screen();
        if (auto* item = dynamic_cast<engine::MenuItem*>(node); item && !item->isEnabled())
            return ::testing::AssertionFailure() << name << " is disabled on " << screen();
        tap(centreOf(node));
        lastPressFrame_ = engine::Director::getInstance()->getTotalFrames();
        return ::testing::AssertionSuccess();
    }

    // The node's centre in design points.
    static engine::Vec2 centreOf(const engine::Node* node) {
        const engine::Size size = node->getContentSize();
        return node->convertToWorldSpace({size.width / 2, size.height / 2});
    }

    void tap(const engine::Vec2& point) {
        injector_->began(0, point);
        step();
        injector_->ended(0, point);
        step();
    }

    // A finger put down at from, moved in steps (a frame each) to to, and lifted.
    void drag(const engine::Vec2& from, const engine::Vec2& to, int steps = 12) {
        injector_->began(0, from);
        step();
        for (int i = 1; i <= steps; ++i) {
            injector_->moved(0, from + (to - from) * (static_cast<float>(i) / steps));
            step();
        }
        injector_->ended(0, to);
        step();
    }

    // Taps the named text field (which takes the keyboard) and types the text into it.
    ::testing::AssertionResult type(const std::string& fieldName, const std::string& text) {
        ::testing::AssertionResult pressed = press(fieldName);
        if (!pressed)
            return pressed;
        engine::IMEDispatcher* ime = engine::IMEDispatcher::getInstance();
        if (!ime->isAnyDelegateAttached())
            return ::testing::AssertionFailure() << fieldName << " did not take the keyboard";
        ime->dispatchInsertText(text);
        step();
        return ::testing::AssertionSuccess();
    }

    // The phone's back key, pressed and released.
    void back() {
        engine::EventKeyboard down(engine::EventKeyboard::KeyCode::KEY_BACK, true);
        engine::Director::getInstance()->getEventDispatcher()->dispatchEvent(&down);
        engine::EventKeyboard up(engine::EventKeyboard::KeyCode::KEY_BACK, false);
        engine::Director::getInstance()->getEventDispatcher()->dispatchEvent(&up);
        step();
    }

    // --- pictures ---

    // Draws the current frame and saves it as <build>/tests/screenshots/<name>; returns the path,
    // empty when no picture could be drawn (the failure is reported).
    std::string screenshot(const std::string& name) {
        if (!renderer_) {
            ADD_FAILURE() << "no renderer for screenshots";
            return "";
        }
        const std::filesystem::path folder =
            std::filesystem::read_symlink("/proc/self/exe").parent_path() / "screenshots";
        std::filesystem::create_directories(folder);
        const std::string path = (folder / name).string();
        renderer_->install();
        platform_->setScreenshotPath(path);
        platform_->run(1);
        platform_->setScreenshotPath("");
        engine::Director::getInstance()->setDrawHook(nullptr);
        if (!platform_->wasScreenshotWritten()) {
            ADD_FAILURE() << "no screenshot " << name << ": " << platform_->getError();
            return "";
        }
        return path;
    }

    // --- the parts behind the screens ---

    server::Server& server() { return *server_; }
    const std::string& dataDir() const { return dataDir_; }
    engine::TouchInjector& touches() { return *injector_; }

    std::string baseUrl;

  private:
    static std::string assetsDir() {
        // <build>/tests/<suite> -> <build>/assets
        return (std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() / "assets").string() +
               "/";
    }

    void startServer() {
        server::Settings settings;
        settings.databasePath = root_ + "server.db";
        settings.pushHold = std::chrono::milliseconds(300);
        settings.passwordCost = server::PasswordCost::lowest();  // the real cost makes every sign-up slow
        settings.log = [](const std::string&) {};
        // The sandbox store's key: its public half lets the server check purchases.
        settings.purchaseKeyFile = java::prepareDesktopStoreKey(root_ + "store-signing.key");
        configure(settings);
        server_ = std::make_unique<server::Server>(settings);
        ASSERT_GT(server_->bind(), 0);
        serverThread_ = std::thread([this] { server_->listen(); });
        baseUrl = "http://127.0.0.1:" + std::to_string(server_->port()) + "/";
        // Stopping a server that has not started listening would leave it listening for ever.
        httplib::Client probe("127.0.0.1", server_->port());
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!probe.Get("/status") && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }

    void stopServer() {
        if (server_)
            server_->stop();
        if (serverThread_.joinable())
            serverThread_.join();
        server_.reset();
    }

    void stopGame() {
        if (!launched_)
            return;
        launched_ = false;
        java::stopDesktopImplementations();
        Database::getInstance()->close();
        Localiser::stop();
        app_.reset();
    }

    void step() {
        engine::Director::getInstance()->stepFrame(FRAME);
        // Loopback answers and the push poll arrive on their own threads.
        std::this_thread::sleep_for(std::chrono::microseconds(300));
    }

    static void collect(engine::Node* node, const std::string& name, std::vector<engine::Node*>& found) {
        if (node->getName() == name)
            found.push_back(node);
        for (engine::Node* child : node->getChildren())
            collect(child, name, found);
    }

    static void listShown(engine::Node* node, std::string& names) {
        if (!node->isVisible())
            return;
        if (!node->getName().empty())
            names += " " + node->getName();
        for (engine::Node* child : node->getChildren())
            listShown(child, names);
    }

    static bool shownChain(const engine::Node* node) {
        for (; node; node = node->getParent())
            if (!node->isVisible())
                return false;
        return true;
    }

    std::string root_;
    std::string dataDir_;
    std::unique_ptr<server::Server> server_;
    std::thread serverThread_;
    std::unique_ptr<engine::SdlPlatform> platform_;
    engine::SdlTextMeasurer measurer_;
    engine::SdlImageDecoder decoder_;
    std::unique_ptr<engine::SdlRenderer> renderer_;
    std::unique_ptr<engine::TouchInjector> injector_;
    std::unique_ptr<AppDelegate> app_;
    bool launched_ = false;
    unsigned lastPressFrame_ = 0;
};

}  // namespace pool::testing
