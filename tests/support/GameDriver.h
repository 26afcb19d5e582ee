#pragma once

// The whole game as a person meets it on a fresh machine, driven by a test as a person plays it.

#include <gtest/gtest.h>

#include <json/reader.h>
#include <json/value.h>
#include <json/writer.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <cstdio>
#include <functional>
#include <map>
#include <typeinfo>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <httplib.h>

#include "server/MatchStore.h"
#include "server/Server.h"
// The resolver headers that the server's HTTP layer pulls in define DELETE, an HTTP method name
// of the engine.
#ifdef DELETE
#undef DELETE
#endif

#include "app/AppDelegate.h"
#include "app/ProcessReset.h"
#include "core/ConfigStore.h"
#include "core/Database.h"
#include "core/Localiser.h"
#include "ui/ScreenState.h"
#include "engine/base/Director.h"
#include "engine/base/Scheduler.h"
#include "engine/event/Event.h"
#include "engine/event/EventDispatcher.h"
#include "engine/event/EventListener.h"
#include "engine/event/NotificationCenter.h"
#include "engine/event/TouchInjector.h"
#include "engine/net/HttpClient.h"
#include "engine/res/FileUtils.h"
#include "engine/scene/IMEDispatcher.h"
#include "engine/scene/ImageDecoder.h"
#include "engine/scene/Label.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite3D.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/scene/TextMeasurer.h"
#include "engine/ui/MenuItem.h"
#include "host/DesktopGame.h"
#include "java/desktop/DesktopJava.h"
#include "java/desktop/DesktopPush.h"
#include "java/desktop/DesktopReporter.h"
#include "java/desktop/DesktopSigner.h"
#include "model/Ball.h"
#include "model/Match.h"
#include "model/MatchController.h"
#include "model/WallClock.h"
#include "net/ServerRequest.h"
#include "net/WebResponse.h"
#include "physics/Engine.h"
#include "physics/GameConfig.h"
#include "physics/PhysicalObject.h"
#include "screens/competition/LevelUpDialogScreenState.h"
#include "screens/menu/CustomiseAccountScreenState.h"
#include "screens/menu/GeneralTutorialScreen.h"
#include "screens/menu/GeneralTutorialScreenState.h"
#include "screens/menu/LeagueMatchesScreenState.h"
#include "screens/menu/PesterScreenState.h"
#include "screens/menu/SpinTutorialScreen.h"
#include "screens/menu/SpinTutorialScreenState.h"
#include "screens/play/FlippingCoinScreen.h"
#include "screens/play/FlippingCoinScreenState.h"
#include "screens/play/LiveMatchPlayScreenState.h"
#include "screens/play/MatchOverScreen.h"
#include "screens/play/MatchOverScreenState.h"
#include "screens/play/PlayScreen.h"
#include "screens/play/PlayScreenState.h"
#include "screens/play/ReplayOpponentScreenState.h"
#include "screens/play/ReplayScreenState.h"
#include "screens/start/FirstScreen.h"
#include "screens/start/EntryViewState.h"
#include "screens/start/FirstScreenState.h"
#include "support/TempDir.h"
#include "model/Move.h"
#include "table/PoolLayer.h"
#include "ui/BasicScreen.h"
#include "ui/CursorTextField.h"
#include "ui/PoolTutorial.h"
#include "ui/ScrollableLayer.h"

namespace pool::testing {

// The game started and stepped by the desktop program's own loop (host::DesktopGame, headless):
// the built application package, a fresh data folder, the desktop's Java layer (push, store,
// social sandbox), and the real game server in-process on a free loopback port with its database
// in a folder of its own. The test steps the loop frame by frame. While the game awaits the
// server (an answer in flight, the computer's turn under way, a push on its way) the loop runs as
// in the window: each frame gets the time measured since the previous one and is paced by the
// animation interval, so the game's own time-outs see the server's real speed. While it awaits
// nothing from outside, frames run back to back, each 1/60 s of game time, and each waits first
// for the game's own work on other threads (sheets, merges, database batches). Waits count that
// game time only, so a build slowed many times (the thread checker) waits as long in game time
// as a fast one. Nothing is drawn except for screenshots, which the SDL renderer draws headless.
// Input goes in as on the phone: taps and drags through the engine's touch injector, text
// through the text-input dispatcher, the back key as a key event.
//
// Derived fixtures may change the server's settings in configure() before it starts, and call
// launch() again after relaunch() to play a second launch on the same data folder.
class GameDriver : public ::testing::Test {
  public:
    static constexpr float FRAME = 1.0f / 60.0f;
    // Seconds of real time the server may keep the game waiting in one go (see until).
    static constexpr double AWAIT_LIMIT = 120;

    // The game's wall clock (turn clocks, the finger's speed on the table) reads game time: a
    // finger moved a step a frame is as fast on a slow machine as on a fast one. A fixture that
    // sets its own in SetUp keeps it until a relaunch.
    GameDriver() { followGameTimeOnTheWallClock(); }

  protected:
    void SetUp() override {
        root_ = makeTempDir("game-driver") + "/";
        dataDir_ = root_ + "data/";
        std::filesystem::create_directories(dataDir_);
        startServer();
        injector_ = std::make_unique<engine::TouchInjector>();
        launch();
    }

    void TearDown() override {
        stopGame();
        injector_.reset();
        stopServer();
        resetWallClockForTests();
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }

    // The server's settings before it starts: the computer plays at once and always the same way.
    virtual void configure(server::Settings& settings) {
        settings.match.computerDelay = std::chrono::milliseconds(0);
        settings.match.seed = 7;
    }

    // The game's settings before it starts (the simulated ad networks, for one).
    virtual void configureGame(host::DesktopGame::Settings&) {}
    std::string adKeyFile() const { return root_ + "ad-signing.key"; }

    // Starts the game as the desktop program does; the splash controller is current afterwards.
    void launch() {
        host::DesktopGame::Settings settings;
        settings.assetsDir = assetsDir();
        settings.dataDir = dataDir_;
        settings.serverUrl = baseUrl;
        settings.statusUrl = baseUrl + "status";
        settings.storeKeyFile = root_ + "store-signing.key";
        settings.adKeyFile = adKeyFile();
        settings.headless = true;
        settings.paced = false;
        settings.fixedStep = true;
        settings.draw = false;
        settings.sound = false;
        settings.sleep = [](unsigned int) {};
        // Views tell presses apart, and scrolled rows measure the finger's speed, by game time,
        // which the driver steps: frames run back to back far quicker than a finger moves.
        BasicScreen::setClock([this] { return gameMicroseconds_.load(); });
        ScrollableLayer::setClock([this] { return gameMicroseconds_.load(); });
        configureGame(settings);
        game_ = std::make_unique<host::DesktopGame>(settings);
        launched_ = true;
        lastPressTime_ = -1;
        ASSERT_TRUE(game_->start()) << game_->getError();
    }

    // Ends the running game as the desktop program's exit does and returns every singleton to a
    // fresh process, keeping the data folder and the server: the next launch() is a second launch.
    void relaunch() {
        stopGame();
        resetProcessStateForTests();
        followGameTimeOnTheWallClock();
        launch();
    }

    // --- time ---

    void frames(int count) {
        for (int i = 0; i < count; ++i)
            step();
    }

    // Frames until that much game time has passed.
    void seconds(float duration) {
        const double end = gameTime() + duration - FRAME / 2;
        while (gameTime() < end)
            step();
    }

    // Steps frames until the condition holds: false once maxSeconds of game time have passed in
    // frames that awaited nothing from outside. Frames that await the server (see the class) do
    // not count: its answers and the computer's turns take the time they take, however slow the
    // build. Only a server that keeps the game waiting for AWAIT_LIMIT in one go, in real time,
    // ends the wait too (its own transfer time-outs are longer).
    bool until(const std::function<bool()>& condition, float maxSeconds = 30.0f) {
        const double start = idleTime_;
        double awaitedSince = -1;
        while (!condition()) {
            if (idleTime_ - start > maxSeconds)
                return false;
            if (!awaitsServer()) {
                awaitedSince = -1;
            } else if (awaitedSince < 0) {
                awaitedSince = realSeconds();
            } else if (realSeconds() - awaitedSince > AWAIT_LIMIT) {
                ADD_FAILURE() << "the server kept the game waiting for " << AWAIT_LIMIT << " s";
                return false;
            }
            step();
        }
        return true;
    }

    // An answer of the server is on its way, the computer is playing its turn, a push the server
    // queued for the signed-in player has not reached the game yet, or a desktop stand-in (the
    // store, the social network) still has a report to deliver.
    bool awaitsServer() const {
        if (engine::HttpClient::getInstance()->getUnansweredCount() > 0 || !server_->isComputerIdle() ||
            java::DesktopReporter::inFlight() > 0)
            return true;
        const long long user = ServerRequest::getCurrentUser();
        return user > 0 && java::desktopPushPayloadsHandedOver() < server_->pushQueue().queuedCount(user);
    }

    // Game time since the launch, and the part of it in which nothing outside was awaited.
    double gameTime() const { return static_cast<double>(gameMicroseconds_.load()) / 1e6; }
    std::chrono::microseconds gameElapsed() const { return std::chrono::microseconds(gameMicroseconds_.load()); }
    // The server's clock of deadlines on the game's time: the server then counts a live turn as
    // long as the game shows it, however quickly the frames run (from configure()).
    void serverClockOnGameTime(server::Settings& settings) {
        settings.clock = [this] { return std::chrono::steady_clock::time_point() + std::chrono::hours(1000) + gameElapsed(); };
    }
    double idleTime() const { return idleTime_; }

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

    // Until the computer has played every turn it was due and each push the server queued for the
    // signed-in player has reached the game and been posted: a push that came later would move the
    // screen under a test that looks at a table meanwhile.
    bool settlePushes(float maxSeconds = 30.0f) {
        const long long user = ServerRequest::getCurrentUser();
        const bool arrived = until(
            [&] {
                return server_->isComputerIdle() &&
                       java::desktopPushPayloadsHandedOver() >= server_->pushQueue().queuedCount(user);
            },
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

    // The entry screen, as start-up leads a player whom nobody signed in there and the menu's logout
    // does; the entry view built for this visit is running (the one before may still be on screen).
    bool enterFirstScreen() {
        ScreenState::changeState(FirstScreenState::getInstance());
        return until([] {
            FirstScreen* entry = EntryViewState::getView();
            return entry && entry->isRunning() && isShown(FirstScreen::EMAIL_FIELD);
        });
    }
    bool untilState(ScreenState* next) {
        return until([next] { return state() == next; });
    }
    // The text of the named field of the current view.
    static std::string text(const char* field) {
        auto* node = dynamic_cast<CursorTextField*>(object(field));
        return node ? node->getText() : "(no field)";
    }

    // A new guest from the entry screen's guest button, who has seen the gameplay tutorial, led on
    // to the prompt chain.
    void enterAsGuest() {
        ASSERT_TRUE(untilScreen("splash_screen"));
        ScreenState::changeState(FirstScreenState::getInstance());
        ASSERT_TRUE(until([] {
            FirstScreen* entry = EntryViewState::getView();
            return entry && entry->isRunning() && isShown(FirstScreen::WIDE_BUTTON);
        }));
        seconds(0.5f);
        setConfigBool(GeneralTutorialScreenState::HAS_SHOWN_KEY, true, false);
        ASSERT_TRUE(press(FirstScreen::WIDE_BUTTON));
        ASSERT_TRUE(until([] { return state() == PesterScreenState::getInstance(); })) << "on " << screen();
    }

    // Signed up as a guest through the server client, as the first screen's guest button does.
    bool signUp() {
        bool done = false;
        ServerRequest::signupGuest([&done](WebResponse*) { done = true; });
        return until([&] { return done; }) && ServerRequest::isLoggedIn();
    }

    // Until the coin toss runs over its table; the toss's dialog, or null when it never came.
    FlippingCoinScreen* untilToss() {
        FlippingCoinScreen* toss = nullptr;
        until([&] {
            toss = dynamic_cast<FlippingCoinScreen*>(
                view() ? view()->getDialogLayer(FlippingCoinScreen::DIALOG_LAYER_NAME) : nullptr);
            return state() == FlippingCoinScreenState::getInstance() && toss && toss->getCoin();
        });
        return state() == FlippingCoinScreenState::getInstance() && toss && toss->getCoin() ? toss : nullptr;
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

    // True when a label of the running scene shows exactly this text, visible along its chain.
    static bool isTextShown(const std::string& text) {
        engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
        return scene && showsText(scene, text);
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
        while (lastPressTime_ >= 0 && gameTime() < lastPressTime_ + BasicScreen::DEBOUNCE_SECONDS + 2 * FRAME)
            step();
        engine::Node* node = object(name);
        if (!node)
            return ::testing::AssertionFailure() << "no " << name << " on " << screen() << "; shown:" << shownNames();
        if (!shownChain(node))
            return ::testing::AssertionFailure() << name << " is hidden on " << screen();
        if (auto* item = dynamic_cast<engine::MenuItem*>(node); item && !item->isEnabled())
            return ::testing::AssertionFailure() << name << " is disabled on " << screen();
        tap(centreOf(node));
        lastPressTime_ = gameTime();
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

    // --- the gameplay tutorial ---

    // Plays the gameplay tutorial through as a new player does, once its first step is up: the
    // cue ball dragged onto the target mark, the cue turned round it to the shown direction, the
    // power bar pulled until the ball drops, then free shots at the balls left (aimed at the pocket
    // each lies best for) and, from the tutorial list, a tap on the congratulation. Each step is
    // reported by name as it comes up. True once the tutorial has handed over to another screen.
    ::testing::AssertionResult playGameplayTutorial(const std::function<void(const std::string&)>& onStep = {}) {
        using Status = GeneralTutorialStatus;
        auto tutorial = [] { return GeneralTutorialScreenState::getView(); };
        auto reached = [&](Status status) {
            return until([&] {
                GeneralTutorialScreen* v = tutorial();
                return v && v->getPoolLayer() && v->isEnabled() && v->getStatus() == status;
            });
        };
        auto report = [&](const char* step) {
            if (onStep)
                onStep(step);
        };
        if (!reached(Status::PLACE))
            return ::testing::AssertionFailure() << "no tutorial on " << screen();
        report("place");
        {
            PoolLayer* table = tutorial()->getPoolLayer();
            engine::Node* target = tutorial()->getObject(GeneralTutorialScreen::TARGET);
            drag(worldOf(table->getBallSprite(0)->ball), worldOf(target));
        }
        if (!reached(Status::AIM))
            return ::testing::AssertionFailure() << "the cue ball did not reach the target";
        report("aim");
        {
            // Round the cue ball clockwise, a little more than the shown direction asks.
            const engine::Vec2 centre = worldOf(tutorial()->getPoolLayer()->getBallSprite(0)->ball);
            injector_->began(0, centre + engine::Vec2(200, 0));
            step();
            for (int i = 1; i <= 12 && tutorial()->getStatus() == Status::AIM; ++i) {
                const float a = -55.0f * static_cast<float>(i) / 12 * 3.14159265f / 180;
                injector_->moved(0, centre + engine::Vec2(std::cos(a), std::sin(a)) * 200);
                step();
            }
            injector_->ended(0, centre);
            step();
        }
        if (!reached(Status::POWER))
            return ::testing::AssertionFailure() << "the cue did not turn to the shown direction";
        report("power");
        for (int tries = 0; tries < 3 && tutorial()->getStatus() == Status::POWER; ++tries)
            if (!strikeOnTutorialTable(300))
                return ::testing::AssertionFailure() << "the power strike did not end";
        if (!reached(Status::FREE_HIT))
            return ::testing::AssertionFailure() << "the power strike potted nothing";
        report("free_hit");
        for (int shots = 0; shots < 30 && tutorial() && tutorial()->getStatus() == Status::FREE_HIT; ++shots) {
            aimTutorialShot();
            if (!strikeOnTutorialTable(260))
                return ::testing::AssertionFailure() << "a free shot did not end";
        }
        if (tutorial() && reached(Status::CONGRATULATION)) {
            report("congratulation");
            tap({500, 300});
        }
        if (!until([&] { return !tutorial(); }))
            return ::testing::AssertionFailure() << "the tutorial did not end; on " << screen();
        return ::testing::AssertionSuccess();
    }

    // Plays the spin tutorial through, once its first step is up: for each kind of spin the cue
    // tab tapped to open the selector, the spot dragged past the target's edge, the power bar
    // pulled to the section's mark (again after a miss); the last shot aimed at the black ball;
    // a tap on the congratulation. Each step is reported by name as it comes up. True once the
    // tutorial has handed over to another screen.
    ::testing::AssertionResult playSpinTutorial(const std::function<void(const std::string&)>& onStep = {}) {
        using Status = SpinTutorialStatus;
        auto view = [] { return SpinTutorialScreenState::getView(); };
        auto reached = [&](Status status) {
            return until([&] {
                SpinTutorialScreen* v = view();
                return v && v->getPoolLayer() && v->isEnabled() && v->getStatus() == status;
            });
        };
        auto report = [&](const std::string& step) {
            if (onStep)
                onStep(step);
        };
        struct Section {
            const char* name;
            Status open, move, shot;
            engine::Vec2 toward;  // where the spot goes from the selector's centre
        };
        const Section sections[] = {
            {"side", Status::SIDE_OPEN, Status::SIDE_MOVE, Status::SIDE_SHOT, {-1, 0}},
            {"backward", Status::BACKWARD_OPEN, Status::BACKWARD_MOVE, Status::BACKWARD_SHOT, {0, -1}},
            {"forward", Status::FORWARD_OPEN, Status::FORWARD_MOVE, Status::FORWARD_SHOT_1, {0, 1}},
        };
        for (const Section& section : sections) {
            for (int tries = 0; tries < 3; ++tries) {
                if (tries > 0 && !(view() && view()->getStatus() == section.open))
                    break;  // on to the next section
                if (!reached(section.open))
                    return ::testing::AssertionFailure() << "no " << section.name << " section on " << screen();
                report(std::string(section.name) + "_open");
                tap(centreOf(view()->getPoolLayer()->getObject("cmp_cue_tab")));
                if (!reached(section.move))
                    return ::testing::AssertionFailure() << "the selector did not open for " << section.name;
                report(std::string(section.name) + "_move");
                const engine::Vec2 centre = centreOf(view()->getPoolLayer()->getObject("cmp_cueball_target"));
                drag(centre, centre + section.toward * 200);
                if (!reached(section.shot))
                    return ::testing::AssertionFailure() << "the spot was not taken for " << section.name;
                report(std::string(section.name) + "_shot");
                if (!strikeOnTutorialTable(pullFor(section.shot)))
                    return ::testing::AssertionFailure() << "the " << section.name << " shot did not end";
            }
        }
        for (int tries = 0; tries < 3 && view() && view()->getStatus() == Status::FORWARD_SHOT_2; ++tries) {
            if (!reached(Status::FORWARD_SHOT_2))
                break;
            report("last_shot");
            aimTutorialShot(8);
            if (!strikeOnTutorialTable(pullFor(Status::FORWARD_SHOT_2)))
                return ::testing::AssertionFailure() << "the last shot did not end";
        }
        if (!reached(Status::CONGRATULATION))
            return ::testing::AssertionFailure() << "no congratulation; step "
                                                 << (view() ? static_cast<int>(view()->getStatus()) : -1);
        report("congratulation");
        tap({500, 300});
        if (!until([&] { return !view(); }))
            return ::testing::AssertionFailure() << "the tutorial did not end; on " << screen();
        return ::testing::AssertionSuccess();
    }

    // How far to pull the power bar for the step's shot: down to its power mark.
    float pullFor(SpinTutorialStatus step) {
        SpinTutorialScreen* v = SpinTutorialScreenState::getView();
        PoolLayer* table = v ? v->getPoolLayer() : nullptr;
        engine::Node* bar = table ? table->getObject(table->getPowerBarName()) : nullptr;
        engine::Node* mark = v ? v->getObject(SpinTutorialScreen::getPowerMarkName(step)) : nullptr;
        if (!bar || !mark)
            return 200;
        return worldOf(bar).y + bar->getBoundingBox().size.height / 2 - worldOf(mark).y;
    }

    // Leaves the gameplay tutorial by its skip button, once its first step is up.
    ::testing::AssertionResult skipGameplayTutorial() {
        if (!until([] {
                GeneralTutorialScreen* v = GeneralTutorialScreenState::getView();
                return v && v->getPoolLayer() && v->isEnabled();
            }))
            return ::testing::AssertionFailure() << "no tutorial on " << screen();
        return press(GeneralTutorialScreen::SKIP_BUTTON);
    }

    // --- pictures ---

    // Draws the current frame and saves it as <build>/tests/screenshots/<name>; returns the path,
    // empty when no picture could be drawn (the failure is reported).
    std::string screenshot(const std::string& name) {
        const std::filesystem::path folder =
            std::filesystem::read_symlink("/proc/self/exe").parent_path() / "screenshots";
        std::filesystem::create_directories(folder);
        const std::string path = (folder / name).string();
        if (!game_->screenshot(path)) {
            ADD_FAILURE() << "no screenshot " << name << ": " << game_->getError();
            return "";
        }
        return path;
    }

    // --- another player ---

    // A second player of the local server, beside the one the game signs in.
    struct OtherPlayer {
        int id = 0;  // 0 when the sign-up failed
        std::string token;
        std::string name;
    };

    // Signs another guest up over plain HTTP.
    OtherPlayer signUpOtherPlayer() {
        httplib::Client client("127.0.0.1", server().port());
        auto reply = client.Post("/users/sign_up_guest", R"({"api": 20, "user": {"language": "en"}})",
                                 "application/json");
        OtherPlayer player;
        Json::Value account;
        if (!reply || reply->status != 200 || !Json::Reader().parse(reply->body, account))
            return player;
        player.id = account["id"].asInt();
        player.token = account["auth_token"].asString();
        player.name = account["username"].asString();
        return player;
    }

    // A request of that player ("PUT", else POST), its session and the client's version added to
    // the body; the answer read as JSON (null when none came or it is no JSON), its status in
    // status when asked for (0 without an answer).
    Json::Value asOtherPlayer(const OtherPlayer& player, const std::string& method, const std::string& path,
                              Json::Value body = Json::Value(), int* status = nullptr) {
        httplib::Client client("127.0.0.1", server().port());
        body["api"] = 20;
        body["auth_token"] = player.token;
        const std::string text = Json::FastWriter().write(body);
        auto reply = method == "PUT" ? client.Put(path.c_str(), text, "application/json")
                                     : client.Post(path.c_str(), text, "application/json");
        if (status)
            *status = reply ? reply->status : 0;
        Json::Value answer;
        if (reply)
            Json::Reader().parse(reply->body, answer);
        return answer;
    }

    // --- a match played through the screens ---

    // The own turn's table once it waits for the player's shot: the play controller (the
    // turn-based one unless another is given) current with its own view up and enabled, no
    // answer, simulation or message pending, the power bar on screen and the side panel at rest;
    // null otherwise.
    static PlayScreen* tableAwaitingShot(PlayScreenState* turn = PlayScreenState::getInstance()) {
        auto* play = dynamic_cast<PlayScreen*>(view());
        if (state() != turn || !play || !play->isEnabled() || turn->isUpdating() ||
            turn->getPendingCompletions() > 0 || turn->getPendingMessages() > 0 || !turn->getWorkingMatch())
            return nullptr;
        PoolLayer* table = play->getPoolLayer();
        if (!table || !table->isTurnReady() || !table->getCue() || table->isRightSidePanelSliding() ||
            table->isRightSidePanelShiftedOut() || !isShown(table->getPowerBarTabName()))
            return nullptr;
        return play;
    }

    // The ball an own shot goes for: the one nearest the cue ball of the player's group (any but
    // the eight while the table is open), the eight once the group is cleared; 0 without a turn.
    // The turn-based own turn's working copy unless another turn's match is given.
    static int chooseTarget(const Match* match = PlayScreenState::getInstance()->getWorkingMatch()) {
        const Ball* cueBall = match ? match->getCueBall() : nullptr;
        if (!cueBall)
            return 0;
        const int group = match->getBallGroup(ServerRequest::getCurrentUser());
        const bool open = match->isOpen() || group == 0;
        int chosen = 0;
        double nearest = 0;
        for (const Ball* ball : match->getBalls()) {
            const int number = ball->getBallNum();
            if (number == 0 || number == 8 || ball->isPocketed() || ball->isRemoved() ||
                (!open && !match->belongsToGroup(number, group)))
                continue;
            const double dx = ball->getPos().x - cueBall->getPos().x, dy = ball->getPos().y - cueBall->getPos().y;
            if (chosen == 0 || dx * dx + dy * dy < nearest) {
                chosen = number;
                nearest = dx * dx + dy * dy;
            }
        }
        return chosen != 0 ? chosen : 8;
    }

    // An own shot at the given ball, played as a person plays it: a finger swept round the cue
    // ball on the table until the cue points at the ball's centre (a sweep turns the cue by less
    // than the finger's angle when the finger is slow, so it is swept again for what is left),
    // then the power bar pulled down and let go. Fails when no shot is awaited, the ball is not
    // on the table, the cue does not come round or the strike does not start.
    ::testing::AssertionResult playShotAt(int ballNumber) {
        PlayScreen* play = tableAwaitingShot();
        if (!play)
            return ::testing::AssertionFailure() << "no shot awaited on " << screen();
        PlayScreenState* turn = PlayScreenState::getInstance();
        return strikeAt(play->getPoolLayer(), ballNumber, [&] {
            return !play->getPoolLayer()->isTurnReady() || turn->isUpdating() || turn->getPendingCompletions() > 0;
        });
    }

    // The same on any table view that waits for a shot: the cue swept round to the ball, the
    // power bar pulled; `started` tells that the strike is under way.
    ::testing::AssertionResult strikeAt(PoolLayer* table, int ballNumber, const std::function<bool()>& started) {
        BallSprite* cueBall = table->getBallSprite(0);
        BallSprite* target = table->getBallSprite(ballNumber);
        if (!cueBall || !cueBall->ball || !target || !target->ball || !target->ball->isVisible())
            return ::testing::AssertionFailure() << "ball " << ballNumber << " is not on the table";
        auto onScreen = [](const engine::Node* node) { return node->getParent()->convertToWorldSpace(node->getPosition()); };
        auto degrees = [](const engine::Vec2& v) { return std::atan2(v.y, v.x) * 57.29578f; };
        auto wrapped = [](float angle) { return std::remainder(angle, 360.0f); };
        float left = 0;
        for (int sweep = 0; sweep < 10; ++sweep) {
            const engine::Vec2 from = onScreen(cueBall->ball);
            // Where the cue ball goes: the cue lies behind it, turned by its rotation.
            const float aimed = 180 - table->getCue()->getRotation();
            left = wrapped(degrees(onScreen(target->ball) - from) - aimed);
            if (std::fabs(left) < AIM_TOLERANCE)
                break;
            // From the cue ball towards the middle of the screen, so the finger comes down on
            // the table and not on a button or the power bar.
            const float start = degrees(engine::Vec2(640, 360) - from);
            const int steps = std::max(2, static_cast<int>(std::ceil(std::fabs(left) / 12.0f)));
            auto at = [&](float angle) {
                const float r = angle / 57.29578f;
                return from + engine::Vec2(std::cos(r), std::sin(r)) * AIM_RADIUS;
            };
            injector_->began(0, at(start));
            step();
            for (int i = 1; i <= steps; ++i) {
                injector_->moved(0, at(start + left * static_cast<float>(i) / static_cast<float>(steps)));
                step();
            }
            injector_->ended(0, at(start + left));
            step();
            // The side panel slides back once the cue no longer crosses it.
            if (!until([table] { return !table->isRightSidePanelSliding() && !table->isRightSidePanelShiftedOut(); }, 5))
                return ::testing::AssertionFailure() << "the side panel stays out";
        }
        if (std::fabs(left) >= AIM_TOLERANCE)
            return ::testing::AssertionFailure() << "the cue is " << left << " degrees off ball " << ballNumber;
        engine::Node* tab = table->getObject(table->getPowerBarTabName());
        const engine::Vec2 pull = centreOf(tab);
        drag(pull, pull + engine::Vec2(0, -160));
        if (!until(started, 5))
            return ::testing::AssertionFailure() << "the strike at ball " << ballNumber << " did not start";
        return ::testing::AssertionSuccess();
    }

    // The result popup of the current match is up and enabled.
    static bool isResultShown() {
        BasicScreen* popup = view() ? view()->getDialogLayer(MatchOverScreen::DIALOG_LAYER_NAME) : nullptr;
        return state() == MatchOverScreenState::getInstance() && popup && popup->isEnabled() &&
               isShown(MatchOverScreen::CLOSE_BUTTON);
    }

    // Plays the current match on through the screens until its result popup is up: own shots at
    // chooseTarget(), the tips read and closed, the opponent's turns waited for and replayed, as
    // the game routes them. Either side may win. Fails, saying where the game stands, after
    // maxShots own shots or when no move, screen or controller changes for a minute of game time
    // that awaited nothing from the server (see until).
    ::testing::AssertionResult playMatchToEnd(int maxShots = 80) {
        MatchController* controller = MatchController::getInstance();
        const int matchId = controller->getCurrentMatchId();
        auto moves = [controller, matchId] {
            const Match* match = controller->getMatch(matchId);
            return match ? match->getLastMoveNum() : -1;
        };
        auto tipToClose = [] { return isPressable(TutorialDeprecated::CLOSE_BUTTON) && !isResultShown(); };
        // Every shot's rest, own or replayed, is compared with the server's decision.
        RestWatch rests;
        int shots = 0;
        double movedAt = idleTime();
        while (!isResultShown()) {
            const ScreenState* before = state();
            const BasicScreen* shownBefore = view();
            const int movesBefore = moves();
            const size_t restsBefore = rests.restCount();
            bool ready = until([&] { return isResultShown() || tipToClose() || tableAwaitingShot(); }, 10);
            if (ready && tipToClose()) {
                // The press waits out the debounce first, in which the tip may go by itself.
                ready = press(TutorialDeprecated::CLOSE_BUTTON);
            } else if (ready && tableAwaitingShot()) {
                if (++shots > maxShots)
                    return ::testing::AssertionFailure() << "no result after " << maxShots << " own shots";
                ::testing::AssertionResult played = playWatchedShotAt(chooseTarget(), rests);
                if (!played)
                    return played << " (own shot " << shots << ")";
            }
            if (::testing::AssertionResult same = restsAsServerDecided(rests, false); !same)
                return same;
            // A long replay or a slow answer is fine as long as the game moves on (a replayed shot
            // coming to rest counts).
            if (ready || state() != before || view() != shownBefore || moves() != movesBefore ||
                rests.restCount() != restsBefore)
                movedAt = idleTime();
            if (idleTime() - movedAt >= 60)
                return ::testing::AssertionFailure() << "the match stands still on " << screen() << " ("
                                                     << typeid(*state()).name() << ") after " << shots
                                                     << " own shots, move " << moves() << "; shown:" << shownNames();
        }
        if (::testing::AssertionResult same = restsAsServerDecided(rests, true); !same)
            return same;
        return ::testing::AssertionSuccess() << shots << " own shots";
    }

    // The named button is on screen and takes presses.
    static bool isPressable(const std::string& name) {
        auto* item = dynamic_cast<engine::MenuItem*>(object(name));
        return item && item->isEnabled() && isShown(name);
    }


    // --- the way home ---

    // Closes the prompts the chain opens on the way to the main menu (the customise-account
    // prompt, the level-up dialog), each reported by name before it is closed, until the main
    // menu takes presses.
    ::testing::AssertionResult throughPromptChain(const std::function<void(const std::string&)>& onPrompt = {}) {
        for (int steps = 0; steps < 8; ++steps) {
            if (!until([] {
                    return isPressable("btn_challenge") || isPressable(CustomiseAccountScreenState::CLOSE_BUTTON) ||
                           isPressable(LevelUpDialogScreenState::CLOSE_BUTTON);
                }))
                return ::testing::AssertionFailure() << "on " << screen() << " (" << typeid(*state()).name()
                                                     << "); shown:" << shownNames();
            const char* close = nullptr;
            if (isPressable(CustomiseAccountScreenState::CLOSE_BUTTON)) {
                if (onPrompt)
                    onPrompt("prompt-customise-account");
                close = CustomiseAccountScreenState::CLOSE_BUTTON;
            } else if (isPressable(LevelUpDialogScreenState::CLOSE_BUTTON)) {
                if (onPrompt)
                    onPrompt("level-up");
                close = LevelUpDialogScreenState::CLOSE_BUTTON;
            } else {
                return ::testing::AssertionSuccess();
            }
            if (::testing::AssertionResult pressed = press(close); !pressed)
                return pressed;
        }
        return ::testing::AssertionFailure() << "the prompt chain does not end";
    }

    // Until the own turn's table waits for a shot, the gameplay tips closed on the way; notes in
    // listShown whether the match list came up meanwhile.
    bool untilOwnTurn(float maxSeconds = 60, bool* listShown = nullptr) {
        return until(
            [&] {
                if (listShown)
                    *listShown = *listShown || showsMatchList();
                if (isPressable(TutorialDeprecated::CLOSE_BUTTON) && !isResultShown())
                    press(TutorialDeprecated::CLOSE_BUTTON);
                return tableAwaitingShot() != nullptr;
            },
            maxSeconds);
    }

    // --- what the table draws against what the server decided ---

    // Where the server's record puts every ball once move afterMove of the match has been played
    // (0: the rack before the break): the start of the next move, or the match's own balls when
    // afterMove is its last; none while the server has not played that far.
    struct DecidedBalls {
        server::BallLayout balls{};
        // The move was a foul: the next player has the cue ball in hand and places it anew.
        bool cueBallInHand = false;
    };
    std::optional<DecidedBalls> serverBallsAfter(long long matchId, int afterMove) {
        server::Database database(serverDatabasePath());
        server::MatchStore store(database);
        const std::optional<server::MatchRecord> record = store.findMatch(matchId);
        if (!record || record->lastMoveNum < afterMove)
            return std::nullopt;
        DecidedBalls decided;
        if (afterMove > 0) {
            const std::vector<server::MoveRecord> move = store.moves(matchId, afterMove, afterMove);
            decided.cueBallInHand = !move.empty() && move.front().foul != 0;
        }
        if (record->lastMoveNum == afterMove) {
            decided.balls = record->balls;
            return decided;
        }
        const std::vector<server::MoveRecord> next = store.moves(matchId, afterMove + 1, afterMove + 1);
        if (next.empty())
            return std::nullopt;
        decided.balls = next.front().start;
        return decided;
    }

    // One ball as a table shows it at one moment: its sprite, the table's copy that the aim and the
    // guideline read, and its body in the physics that a shot meets.
    struct BallOnTable {
        bool drawn = false;  // the sprite is shown along its whole chain
        cpVect at{0, 0};     // the sprite's centre in table units
        bool solid = false;  // the table's copy is on the table (the aim meets it)
        cpVect kept{0, 0};
        bool inPhysics = false;  // its body is on the table
        cpVect body{0, 0};
    };
    struct TableBalls {
        std::string where;  // the screen and the turn, for failure messages
        long long matchId = 0;
        int afterMove = 0;
        std::vector<BallOnTable> balls;
    };

    // What the table shows of its balls now, said to stand after the match's move afterMove.
    static TableBalls ballsOnTable(PoolLayer* table, long long matchId, int afterMove, const std::string& where) {
        TableBalls seen;
        seen.where = where;
        seen.matchId = matchId;
        seen.afterMove = afterMove;
        seen.balls.resize(server::BALL_COUNT);
        Match* match = table ? table->getMatch() : nullptr;
        for (int number = 0; number < server::BALL_COUNT && table; ++number) {
            BallOnTable& ball = seen.balls[static_cast<size_t>(number)];
            if (BallSprite* sprite = table->getBallSprite(number); sprite && sprite->ball) {
                ball.drawn = shownChain(sprite->ball);
                ball.at = table->toPhysicalPos(sprite->ball->getPosition());
            }
            if (match)
                for (const Ball* kept : match->getBalls())
                    if (kept->getBallNum() == number) {
                        ball.solid = !kept->isPocketed() && !kept->isRemoved();
                        ball.kept = kept->getPos();
                    }
        }
        for (const auto& object : Engine::getInstance().getObjects()) {
            if (!object->isType(PhysicalObject::BALL) || !object->getShape())
                continue;
            const int number = object->getProperty(PhysicalObject::PROPERTY_BALL_NUMBER);
            if (number < 0 || number >= server::BALL_COUNT)
                continue;
            BallOnTable& ball = seen.balls[static_cast<size_t>(number)];
            ball.inPhysics = object->getProperty(PhysicalObject::PROPERTY_REMOVED) == 0 &&
                             object->getProperty(PhysicalObject::PROPERTY_POCKETED) == 0;
            ball.body = cpBodyGetPosition(cpShapeGetBody(object->getShape()));
        }
        return seen;
    }

    // Every ball the server's record has on the table is drawn where it puts it, with the table's
    // copy and its body there too; no ball it has off the table is drawn, aimed at or in the
    // physics. A cue ball off the table is the next player's ball in hand, drawn where it will be
    // placed, and is not compared (nor is it after a foul, for the same reason). Fails too while
    // the server has not played that far.
    ::testing::AssertionResult asServerDecided(const TableBalls& seen) {
        const std::optional<DecidedBalls> decided = serverBallsAfter(seen.matchId, seen.afterMove);
        if (!decided)
            return ::testing::AssertionFailure() << seen.where << ": the server has no move " << seen.afterMove
                                                 << " of match " << seen.matchId;
        const double tolerance = std::max(0.05, EIGHT_BALL_CONFIG.ball_radius * 0.05);
        auto near = [tolerance](cpVect a, const server::TablePoint& b) {
            return std::fabs(a.x - b.x) <= tolerance && std::fabs(a.y - b.y) <= tolerance;
        };
        std::ostringstream wrong;
        for (int number = 0; number < server::BALL_COUNT; ++number) {
            const server::TablePoint& p = decided->balls[static_cast<size_t>(number)];
            const BallOnTable& ball = seen.balls[static_cast<size_t>(number)];
            if (number == 0 && decided->cueBallInHand)
                continue;
            if (server::isOffTable(p)) {
                if (number == 0)
                    continue;
                if (ball.drawn)
                    wrong << " ball " << number << " is potted but drawn at (" << ball.at.x << ", " << ball.at.y << ");";
                if (ball.solid)
                    wrong << " ball " << number << " is potted but the aim meets it;";
                if (ball.inPhysics)
                    wrong << " ball " << number << " is potted but its body is on the table;";
                continue;
            }
            if (!ball.drawn)
                wrong << " ball " << number << " is missing (the server has it at (" << p.x << ", " << p.y << "));";
            else if (!near(ball.at, p))
                wrong << " ball " << number << " is drawn at (" << ball.at.x << ", " << ball.at.y
                      << ") where the server has (" << p.x << ", " << p.y << ");";
            if (!ball.solid || !near(ball.kept, p))
                wrong << " ball " << number << " stands at (" << ball.kept.x << ", " << ball.kept.y
                      << ") for the aim;";
            if (!ball.inPhysics || !near(ball.body, p))
                wrong << " ball " << number << " has its body at (" << ball.body.x << ", " << ball.body.y << ");";
        }
        if (!wrong.str().empty())
            return ::testing::AssertionFailure() << seen.where << ", after move " << seen.afterMove << ":"
                                                 << wrong.str();
        return ::testing::AssertionSuccess();
    }

    // The check at once: the table shows every ball where the server's record puts it after the
    // move, and no potted ball.
    ::testing::AssertionResult tableAsServerDecided(PoolLayer* table, long long matchId, int afterMove,
                                                    const std::string& where) {
        return asServerDecided(ballsOnTable(table, matchId, afterMove, where));
    }

    // Records what the table shows whenever a shot on it comes to rest, own or replayed, for a
    // later comparison with the server's record (the server decides an own shot after the table
    // has run it). GUI thread; lives while a match is played.
    class RestWatch {
      public:
        RestWatch() {
            auto* center = engine::NotificationCenter::getInstance();
            center->addObserver(&target_, [this](engine::Ref*) { rested(false); }, PoolLayer::COMPLETED_TURN);
            center->addObserver(&target_, [this](engine::Ref*) { rested(true); }, PoolLayer::COMPLETED_REPLAY);
        }
        ~RestWatch() { engine::NotificationCenter::getInstance()->removeAllObservers(&target_); }
        RestWatch(const RestWatch&) = delete;
        RestWatch& operator=(const RestWatch&) = delete;

        // The move the own shot under way becomes (the one before it plus one).
        void ownShotComing(int moveNum) { ownMove_ = moveNum; }
        std::vector<TableBalls>& seen() { return seen_; }
        // Every rest recorded so far: a replay that runs on moves the game on.
        size_t restCount() const { return restCount_; }
        // The opponent's moves that its turn's replay showed more than once.
        const std::vector<int>& shownTwice() const { return shownTwice_; }

      private:
        void rested(bool replay) {
            auto* table = dynamic_cast<GamePlayScreen*>(view());
            int move = 0;
            std::string where;
            if (replay) {
                auto* replaying = dynamic_cast<ReplayScreenState*>(state());
                if (!replaying || !replaying->getCurrentMove())
                    return;
                move = replaying->getCurrentMove()->getMoveNum();
                where = std::string("replay (") + typeid(*replaying).name() + ")";
                // The opponent's turn is replayed once: a second showing of a move is a replay the
                // player did not ask for.
                if (replaying == ReplayOpponentScreenState::getInstance() && !opponentMovesShown_.insert(move).second)
                    shownTwice_.push_back(move);
            } else {
                if (ownMove_ <= 0)
                    return;
                move = ownMove_;
                ownMove_ = 0;
                where = "own shot";
            }
            const int matchId = MatchController::getInstance()->getCurrentMatchId();
            ++restCount_;
            if (table)
                seen_.push_back(ballsOnTable(table->getPoolLayer(), matchId, move, where));
        }
        struct Target : engine::Ref {};
        Target target_;
        int ownMove_ = 0;
        size_t restCount_ = 0;
        std::vector<TableBalls> seen_;
        std::set<int> opponentMovesShown_;
        std::vector<int> shownTwice_;
    };

    // Records what the own live turn's timer shows as each own turn comes up, by match and the
    // move it follows: the least it shows over the turn's first frames, so that a first frame
    // that has not caught up with the clock yet counts too. Runs each frame on the engine's
    // scheduler (GUI thread); lives while a match is played.
    class LiveTurnWatch {
      public:
        static constexpr int FIRST_FRAMES = 10;
        LiveTurnWatch() { scheduler()->schedule([this](float) { look(); }, this, 0, false, KEY); }
        ~LiveTurnWatch() { scheduler()->unschedule(KEY, this); }
        LiveTurnWatch(const LiveTurnWatch&) = delete;
        LiveTurnWatch& operator=(const LiveTurnWatch&) = delete;

        // Seconds shown first, by (match id, move number before the turn).
        const std::map<std::pair<int, int>, int>& shown() const { return shown_; }
        // The seconds the own turn's timer shows now, -1 while it shows none.
        static int ownTurnSeconds() {
            auto* label = dynamic_cast<engine::Label*>(object(PlayScreen::PLAYER_TURN_TIMER));
            int minutes = 0, secs = 0;
            if (!label || !isShown(PlayScreen::PLAYER_TURN_TIMER) ||
                std::sscanf(label->getString().c_str(), "%d:%d", &minutes, &secs) != 2)
                return -1;
            return minutes * 60 + secs;
        }

      private:
        static constexpr const char* KEY = "live_turn_watch";
        static engine::Scheduler* scheduler() { return engine::Director::getInstance()->getScheduler(); }
        void look() {
            LiveMatchPlayScreenState* own = LiveMatchPlayScreenState::getInstance();
            const Match* turn = own->getWorkingMatch();
            const int seconds = ownTurnSeconds();
            if (state() != own || !turn || !dynamic_cast<PlayScreen*>(view()) || seconds < 0)
                return;
            const std::pair<int, int> key{turn->getId(), turn->getLastMoveNum()};
            int& frames = framesSeen_[key];
            if (frames >= FIRST_FRAMES)
                return;
            auto [it, added] = shown_.emplace(key, seconds);
            if (!added)
                it->second = std::min(it->second, seconds);
            ++frames;
        }
        std::map<std::pair<int, int>, int> shown_;
        std::map<std::pair<int, int>, int> framesSeen_;
    };

    // Compares every recorded rest the server has played as far as, and drops it; with all set,
    // one that the server has not played yet fails too.
    ::testing::AssertionResult restsAsServerDecided(RestWatch& watch, bool all) {
        if (!watch.shownTwice().empty())
            return ::testing::AssertionFailure() << "the opponent's move " << watch.shownTwice().front()
                                                 << " was replayed twice";
        std::vector<TableBalls>& seen = watch.seen();
        for (auto it = seen.begin(); it != seen.end();) {
            if (!all && !serverBallsAfter(it->matchId, it->afterMove)) {
                ++it;
                continue;
            }
            ::testing::AssertionResult same = asServerDecided(*it);
            it = seen.erase(it);
            if (!same)
                return same;
        }
        return ::testing::AssertionSuccess();
    }

    // The own shot on the table awaiting it, checked as a player sees it: before the strike every
    // ball stands where the server's record puts it; from the frame after the strike the cue ball
    // moves; where the balls come to rest is recorded in the watch for the server's decision.
    ::testing::AssertionResult playWatchedShotAt(int ballNumber, RestWatch& watch) {
        PlayScreen* play = tableAwaitingShot();
        if (!play)
            return ::testing::AssertionFailure() << "no shot awaited on " << screen();
        PoolLayer* table = play->getPoolLayer();
        const Match* match = PlayScreenState::getInstance()->getWorkingMatch();
        const int matchId = match->getId();
        const int before = match->getLastMoveNum();
        ::testing::AssertionResult ready = tableAsServerDecided(table, matchId, before, "own turn");
        if (!ready)
            return ready;
        // Aiming turns the cue only: the cue ball stands where it stood before the strike, and
        // moves from the frames after the strike's announcement.
        BallSprite* cueBall = table->getBallSprite(0);
        const engine::Vec2 from = cueBall->ball->getPosition();
        // The cue runs up to the ball first; the shot starts when it meets it, which the table
        // announces (at the next frame).
        bool hit = false;
        engine::EventDispatcher* events = engine::Director::getInstance()->getEventDispatcher();
        engine::EventListenerCustom* hits =
            engine::EventListenerCustom::create(PoolLayer::HAS_HIT, [&hit](engine::EventCustom*) { hit = true; });
        events->addEventListenerWithFixedPriority(hits, 1);
        watch.ownShotComing(before + 1);
        ::testing::AssertionResult played = playShotAt(ballNumber);
        const bool struck = played && until([&hit] { return hit; }, 2);
        events->removeEventListener(hits);
        if (!played)
            return played;
        if (!struck)
            return ::testing::AssertionFailure() << "the cue never meets the cue ball";
        // Within a few frames of game time (a frame stepped while the shot's answer is awaited
        // may take less than one step of the simulation).
        const bool moved = until([&] {
            const engine::Vec2 to = cueBall->ball->getPosition();
            return std::fabs(from.x - to.x) + std::fabs(from.y - to.y) >= 0.01f;
        }, 3 * FRAME);
        if (!moved)
            return ::testing::AssertionFailure() << "the cue ball stands still after the strike";
        return ::testing::AssertionSuccess();
    }

    static constexpr float AIM_RADIUS = 90.0f;
    static constexpr float AIM_TOLERANCE = 0.5f;

    // --- the parts behind the screens ---

    server::Server& server() { return *server_; }
    // The server's database file, for reading what it decided.
    std::string serverDatabasePath() const { return root_ + "server.db"; }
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
        settings.databasePath = serverDatabasePath();
        settings.pushHold = std::chrono::milliseconds(300);
        settings.passwordCost = server::PasswordCost::lowest();  // the real cost makes every sign-up slow
        settings.log = [](const std::string&) {};
        // The sandbox store's key: its public half lets the server check purchases.
        settings.purchaseKeyFile = java::prepareDesktopStoreKey(root_ + "store-signing.key");
        // The simulated ad network's key: its public half lets the server check rewarded videos.
        if (java::DesktopSigner::prepareKey(adKeyFile()))
            settings.adRewardKeyFile = adKeyFile() + java::DesktopSigner::PUBLIC_KEY_SUFFIX;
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
        game_->stop();
        game_.reset();
    }

    // Started at the real time of the first launch, on by the game time since.
    void followGameTimeOnTheWallClock() {
        if (startedAt_.tv_sec == 0)
            gettimeofday(&startedAt_, nullptr);
        setWallClockForTests([this] {
            const int64_t micros = startedAt_.tv_usec + gameMicroseconds_.load();
            return timeval{startedAt_.tv_sec + static_cast<time_t>(micros / 1000000),
                           static_cast<suseconds_t>(micros % 1000000)};
        });
    }

    static double realSeconds() {
        return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    }

    // One pass of the game's loop, timed as the class says.
    void step() {
        const bool awaiting = awaitsServer();
        engine::SdlPlatform& loop = game_->platform();
        loop.setTiming(awaiting, !awaiting);
        const double before = loop.getGameTime();
        loop.stepFrame();
        gameMicroseconds_ += static_cast<int64_t>((loop.getGameTime() - before) * 1e6);
        if (awaiting)
            return;
        idleTime_ += engine::SdlPlatform::FIXED_STEP;
        // Pushes, sheets and database batches arrive on threads of their own.
        std::this_thread::yield();
    }

    static engine::Vec2 worldOf(const engine::Node* node) {
        return node->getParent()->convertToWorldSpace(node->getPosition());
    }

    // The view of whichever tutorial is current, else null.
    static TutorialTableScreen* tutorialView() {
        if (TutorialTableScreen* general = GeneralTutorialScreenState::getView())
            return general;
        return SpinTutorialScreenState::getView();
    }

    // The power bar of the tutorial's table pulled down and let go; true once the balls have
    // stopped (the view takes input again) or the tutorial has moved on.
    bool strikeOnTutorialTable(float pull) {
        TutorialTableScreen* v = tutorialView();
        PoolLayer* table = v ? v->getPoolLayer() : nullptr;
        engine::Node* tab = table ? table->getObject(table->getPowerBarTabName()) : nullptr;
        if (!tab)
            return false;
        const engine::Vec2 start = centreOf(tab);
        drag(start, start + engine::Vec2(0, -pull));
        if (!until([] {
                TutorialTableScreen* now = tutorialView();
                return !now || !now->isEnabled();
            }, 3))
            return false;
        return until([] {
            TutorialTableScreen* now = tutorialView();
            return !now || now->isEnabled();
        }, 60);
    }

    // The cue of the tutorial's table aimed by a tap at the ghost ball of an object ball (the one
    // numbered, else any) and the pocket with the smallest cut.
    void aimTutorialShot(int number = -1) {
        TutorialTableScreen* v = tutorialView();
        Match* match = v ? v->getPracticeMatch() : nullptr;
        PoolLayer* table = v ? v->getPoolLayer() : nullptr;
        if (!match || !table || !match->getCueBall())
            return;
        const cpVect c = match->getCueBall()->getPos();
        const double r = EIGHT_BALL_CONFIG.ball_radius;
        double best = -2;
        cpVect ghost = c;
        for (Ball* ball : match->getBalls()) {
            if (ball->getBallNum() == 0 || ball->isPocketed() || (number != -1 && ball->getBallNum() != number))
                continue;
            const cpVect b = ball->getPos();
            const double toBall = std::hypot(b.x - c.x, b.y - c.y);
            for (const Pocket& pocket : EIGHT_BALL_CONFIG.pockets) {
                const double toPocket = std::hypot(pocket.x - b.x, pocket.y - b.y);
                const double cut = ((b.x - c.x) * (pocket.x - b.x) + (b.y - c.y) * (pocket.y - b.y)) / (toBall * toPocket);
                if (cut > best) {
                    best = cut;
                    ghost = cpv(b.x - (pocket.x - b.x) / toPocket * 2 * r, b.y - (pocket.y - b.y) / toPocket * 2 * r);
                }
            }
        }
        tap(table->convertToWorldSpace(table->toDisplayPos(ghost)));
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

    static bool showsText(const engine::Node* node, const std::string& text) {
        if (!node->isVisible())
            return false;
        if (auto* label = dynamic_cast<const engine::Label*>(node); label && label->getString() == text)
            return true;
        for (const engine::Node* child : node->getChildren())
            if (showsText(child, text))
                return true;
        return false;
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
    std::unique_ptr<host::DesktopGame> game_;
    std::unique_ptr<engine::TouchInjector> injector_;
    bool launched_ = false;
    double lastPressTime_ = -1;
    double idleTime_ = 0;
    // Game time over every launch of the test; read by the game's clocks on any thread.
    std::atomic<int64_t> gameMicroseconds_{0};
    timeval startedAt_{};
};

}  // namespace pool::testing
