/*
 * Drives the ScreenState machine with counting controllers and checks which controller is current,
 * which listeners it holds and which screen name is kept. Tests move the machine with
 * changeState(), with events sent through NotificationQueue or with key events, then read the
 * probes' counters. Network status comes from a value registered with the java registry, and a
 * peer on loopback answers the relogin requests. The current, stored and registered controllers
 * are reached through static calls, so they are shared state, and tests register the controllers
 * they need before raising an event.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/LocaliserFixture.h"
#include "core/NotificationQueue.h"
#include "ui/ScreenState.h"
#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/event/Event.h"
#include "engine/event/EventDispatcher.h"
#include "java/FakeJava.h"
#include "java/JavaRegistry.h"
#include "net/ServerRequest.h"
#include "net/TestPeer.h"
#include "net/platform/DeviceNotificationHelper.h"
#include "screens/start/FirstScreenState.h"
#include "ui/BasicScreen.h"

namespace pool {
namespace {

// A controller that counts what the state machine asks of it and shows a placeholder view with
// the name it is given (none when the name is empty).
class ProbeState : public ScreenState {
  public:
    explicit ProbeState(std::string viewName) : viewName_(std::move(viewName)) {}

    ScreenState* show() override {
        ++shows;
        // Read before a view is put up, so it holds the name as it was when show() was entered.
        nameSeenByShow = getCurrentScreenName();
        if (!viewName_.empty())
            BasicScreen::create(viewName_)->showAsScene();
        // The controller returned here becomes the current one, without a show() of its own.
        return redirect ? redirect : this;
    }
    // Without a backResult the base class decides, which for the back key means ending the
    // application.
    ScreenState* back() override { return backResult ? backResult : ScreenState::back(); }
    void didEnterForeground() override { ++foregrounds; }
    // Called when the listeners are built, so the count tells a rebuild from a change that was
    // ignored.
    void addCustomObservers() override { ++customObserverCalls; }

    using Observer::hasListener;

    int shows = 0;
    int foregrounds = 0;
    int customObserverCalls = 0;
    std::string nameSeenByShow;
    // Null makes show() return the probe itself.
    ScreenState* redirect = nullptr;
    ScreenState* backResult = nullptr;

  private:
    std::string viewName_;
};

// Leaves out "network_status_changed", which a controller holds only if listening was on when its
// listeners were built.
const std::vector<std::string> STANDARD_LISTENERS = {"authorisation_failed", "app_opened_from_notification",
                                                     "server_maintenance",   "server_up",
                                                     "server_unreachable",   "update_required",
                                                     "version_valid"};

class ScreenStateTest : public testing::LocaliserFixture {
  protected:
    // Drops the reference that new gave the test for each probe, before the base fixture tears
    // down.
    void TearDown() override {
        for (ProbeState* state : probes_) state->release();
        LocaliserFixture::TearDown();
    }

    // With the default empty name the probe puts up no view, which is enough for tests that look
    // at controllers alone.
    ProbeState* probe(const std::string& viewName = "") {
        probes_.push_back(new ProbeState(viewName));
        return probes_.back();
    }

    // The true has the event delivered inside the call, so a test can check the outcome on the
    // next line without NotificationQueue::postAll().
    static void raise(const char* event, void* userData = nullptr) {
        NotificationQueue::pushEvent(event, userData, true);
    }

    // Changes only the answer to "are we connected"; nobody is told until a test raises an event.
    static void setConnected(bool connected) {
        java::registerValue(java::classPath("NetworkAdapter"), "isConnected", "()Z", connected);
    }

    static std::vector<std::string> screenViewsLogged() {
        std::vector<std::string> names;
        // Keeps the calls with two arguments whose first is 2, and takes the name from the second.
        // The size is tested first so that the indexing stays in range.
        for (const auto& call : java::JavaRegistry::getInstance().callsTo("log"))
            if (call.args.size() == 2 && std::get<int32_t>(call.args[0]) == 2)
                names.push_back(std::get<std::string>(call.args[1]));
        return names;
    }

    static void pressKey(engine::EventKeyboard::KeyCode code) {
        engine::EventKeyboard event(code, false);
        // The event lives on the stack, so it has to be handled before this returns; the tests
        // rely on that and check the effect straight away.
        engine::Director::getInstance()->getEventDispatcher()->dispatchEvent(&event);
    }

    std::vector<ProbeState*> probes_;
};

TEST_F(ScreenStateTest, ChangingToTheCurrentControllerNeedsForceShow) {
    ProbeState* a = probe("screen_a");
    // Null is accepted and leaves no current controller, which gives the test a known start.
    ScreenState::changeState(nullptr);
    EXPECT_EQ(ScreenState::getCurrentState(), nullptr);

    ScreenState::changeState(a);
    // Already current, so this is ignored: no second show() and no new listeners.
    ScreenState::changeState(a);
    EXPECT_EQ(a->shows, 1);
    EXPECT_EQ(a->customObserverCalls, 1);
    EXPECT_EQ(ScreenState::getCurrentScreenName(), "screen_a");

    // Good for one change: the flag is cleared again by the change it forces.
    a->setShouldForceShow(true);
    ScreenState::changeState(a);
    EXPECT_EQ(a->shows, 2);
    EXPECT_EQ(a->customObserverCalls, 2) << "listeners rebuilt";
    EXPECT_EQ(a->nameSeenByShow, "") << "the screen name is emptied before show()";
    EXPECT_FALSE(a->shouldForceShow());
    EXPECT_EQ(ScreenState::getCurrentScreenName(), "screen_a");
    for (const std::string& name : STANDARD_LISTENERS) EXPECT_TRUE(a->hasListener(name)) << name;
}

TEST_F(ScreenStateTest, OnlyTheCurrentControllerHoldsTheStandardListeners) {
    ProbeState* a = probe();
    ProbeState* b = probe();
    ScreenState::changeState(a);
    // The change takes the listeners from a as well as giving them to b, so an event reaches one
    // controller and not both.
    ScreenState::changeState(b);

    for (const std::string& name : STANDARD_LISTENERS) {
        EXPECT_FALSE(a->hasListener(name)) << name;
        EXPECT_TRUE(b->hasListener(name)) << name;
    }
    EXPECT_TRUE(b->hasListener("network_status_changed")) << "listening is on in a fresh process";
    ScreenState::setShouldListentoNetworkChange(false);
    // The setting is applied as the listeners are built, so it takes a change of controller to see
    // it.
    ScreenState::changeState(a);
    EXPECT_FALSE(a->hasListener("network_status_changed"));
}

TEST_F(ScreenStateTest, AControllerWhoseShowReturnsAnotherMakesThatOneCurrent) {
    ProbeState* a = probe();
    ProbeState* b = probe();
    a->redirect = b;

    // The listeners are attached to a, but b is what show() returned, so b ends up current with
    // none of the standard listeners.
    ScreenState::changeState(a);
    EXPECT_EQ(ScreenState::getCurrentState(), b);
    EXPECT_TRUE(a->hasListener("server_up")) << "the listeners went to the controller passed in";
    EXPECT_FALSE(b->hasListener("server_up"));
    EXPECT_EQ(b->shows, 0);
}

TEST_F(ScreenStateTest, ScreenNamesComeFromNamedViewsOnly) {
    // Gives the analytics call an entry in the registry, where screenViewsLogged() later finds the
    // calls.
    java::registerValue("com/quillmoor/common/analytics/AnalyticsAdapter", "log", "(ILjava/lang/String;)V",
                        {});
    ProbeState* named = probe("screen_a");
    ProbeState* unnamed = probe("");
    ProbeState* alsoUnnamed = probe("");

    ScreenState::changeState(named);
    // This probe shows nothing, so the view of screen_a stays up and is logged a second time.
    ScreenState::changeState(unnamed);
    EXPECT_EQ(ScreenState::getCurrentScreenName(), "screen_a") << "no view of its own: the name stays";
    // Replaces the named view by one without a name; the next change therefore logs nothing, and
    // the log ends at two entries.
    BasicScreen::create("")->showAsScene();
    ScreenState::changeState(alsoUnnamed);
    EXPECT_EQ(ScreenState::getCurrentScreenName(), "screen_a") << "a view without a name: the name stays";
    EXPECT_EQ(screenViewsLogged(), (std::vector<std::string>{"screen_a", "screen_a"}))
        << "the named view is still the current one for the second change";
}

TEST_F(ScreenStateTest, AWaitSurvivesLeavingTheWaitingControllerAndIgnoresOtherControllers) {
    ProbeState* waiter = probe();
    ProbeState* awaited = probe();
    ProbeState* other = probe();
    int calls = 0;
    ScreenState::changeState(waiter);
    // The wait is a listener on the waiter for STATE_CHANGE_COMPLETED. Unlike the standard
    // listeners, it stays when another controller becomes current.
    waiter->observeStateChange(awaited, [&] { ++calls; });
    ScreenState::changeState(awaited);
    EXPECT_FALSE(waiter->hasListener("server_up"));
    EXPECT_TRUE(waiter->hasListener(ScreenState::STATE_CHANGE_COMPLETED));

    // The event has the same name whoever posts it, so the waiter has to compare the sender with
    // the controller it waits for.
    other->postStateChangedNotification();
    EXPECT_EQ(calls, 0);
    awaited->postStateChangedNotification();
    EXPECT_EQ(calls, 1);
    // A wait answers once: its listener is gone after the first match, and a second post finds
    // nobody.
    awaited->postStateChangedNotification();
    EXPECT_EQ(calls, 1) << "the wait has ended";
    EXPECT_FALSE(waiter->hasListener(ScreenState::STATE_CHANGE_COMPLETED));
}

TEST_F(ScreenStateTest, AWaitEndsSilentlyWhenTheWaitingControllerBecomesCurrentAgain) {
    ProbeState* waiter = probe();
    ProbeState* awaited = probe();
    int calls = 0;
    ScreenState::changeState(awaited);
    waiter->observeStateChange(awaited, [&] { ++calls; });
    // Becoming current rebuilds the waiter's listeners, and the wait is dropped with the old ones.
    // The callback is not run, then or later.
    ScreenState::changeState(waiter);
    awaited->postStateChangedNotification();
    EXPECT_EQ(calls, 0);
}

TEST_F(ScreenStateTest, NetworkChangesReachControllersOnlyWhileListeningIsOn) {
    ProbeState* game = probe();
    ProbeState* networkDown = probe();
    ScreenState::setScreenState(ScreenState::NETWORK_DOWN_STATE, networkDown);
    setConnected(false);

    ScreenState::setShouldListentoNetworkChange(false);
    ScreenState::changeState(game);
    // The device is offline and a network-down controller is registered, yet game was given no
    // listener for the event, so nothing changes.
    raise("network_status_changed");
    EXPECT_EQ(ScreenState::getCurrentState(), game);

    ScreenState::setShouldListentoNetworkChange(true);
    // Game is already current, so without the force flag the next change would be ignored and its
    // listeners would not be rebuilt with listening on.
    game->setShouldForceShow(true);
    ScreenState::changeState(game);
    raise("network_status_changed");
    EXPECT_EQ(ScreenState::getCurrentState(), networkDown);
    // The network-down controller remembers whom it interrupted.
    EXPECT_EQ(networkDown->getPreviousState(), game);

    // Back online: "reconnected" is queued for the next frame.
    int reconnected = 0;
    auto* l = engine::EventListenerCustom::create(ScreenState::RECONNECTED,
                                                  [&](engine::EventCustom*) { ++reconnected; });
    // A fixed priority ties the listener to no node, so it hears the event whatever scene is
    // running. It must not be 0, which the dispatcher keeps for scene-graph listeners.
    engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(l, 1);
    setConnected(true);
    raise("network_status_changed");
    EXPECT_EQ(reconnected, 0);
    // Delivers what was queued; until then the count is still 0.
    NotificationQueue::postAll();
    EXPECT_EQ(reconnected, 1);
    // Being back online does not by itself leave the network-down controller.
    EXPECT_EQ(ScreenState::getCurrentState(), networkDown);
}

TEST_F(ScreenStateTest, ServerFailuresWhileDisconnectedDivertToTheNetworkDownController) {
    ProbeState* game = probe();
    ProbeState* networkDown = probe();
    ProbeState* serverDown = probe();
    ProbeState* unreachable = probe();
    ScreenState::setScreenState(ScreenState::NETWORK_DOWN_STATE, networkDown);
    ScreenState::setScreenState(ScreenState::SERVER_DOWN_STATE, serverDown);
    ScreenState::setScreenState(ScreenState::SERVER_UNREACHABLE_STATE, unreachable);
    // With listening off, the diversion can only come from the server event handlers asking for
    // the network status themselves.
    ScreenState::setShouldListentoNetworkChange(false);
    setConnected(false);

    for (const char* event : {"server_maintenance", "server_unreachable", "server_up"}) {
        SCOPED_TRACE(event);
        // Each round starts from game again, since the round before left networkDown current.
        ScreenState::changeState(game);
        raise(event);
        EXPECT_EQ(ScreenState::getCurrentState(), networkDown);
        EXPECT_EQ(networkDown->getPreviousState(), game);
    }
    // Both were registered, so these zeros show that being offline takes precedence over the
    // server's own controllers.
    EXPECT_EQ(serverDown->shows, 0);
    EXPECT_EQ(unreachable->shows, 0);

    // From a connection screen an earlier loss's controller is forgotten: the return goes
    // through the whole start-up.
    ScreenState::changeState(unreachable);
    // networkDown still holds game from the loop above. Coming from unreachable, that has to be
    // replaced by null, or the return would go to a controller from an earlier loss.
    raise("server_maintenance");
    EXPECT_EQ(networkDown->getPreviousState(), nullptr);
}

TEST_F(ScreenStateTest, ServerFailuresWhileConnectedShowTheServerControllers) {
    ProbeState* game = probe();
    ProbeState* serverDown = probe();
    ProbeState* unreachable = probe();
    setConnected(true);

    ScreenState::changeState(game);
    // Counts on SERVER_DOWN_STATE being unregistered when the test starts, so a registration must
    // not carry over from another test.
    raise("server_maintenance");
    EXPECT_EQ(ScreenState::getCurrentState(), game) << "no registered controller: nothing happens";

    ScreenState::setScreenState(ScreenState::SERVER_DOWN_STATE, serverDown);
    ScreenState::setScreenState(ScreenState::SERVER_UNREACHABLE_STATE, unreachable);
    // The handler calls show() itself and then changes to the controller, which shows it again,
    // hence 2.
    raise("server_maintenance");
    EXPECT_EQ(ScreenState::getCurrentState(), serverDown);
    EXPECT_EQ(serverDown->shows, 2) << "once by the handler, once by the change";

    // The change is now ignored because serverDown is current, so the handler's own call takes the
    // count from 2 to 3 and the listeners are not rebuilt.
    raise("server_maintenance");
    EXPECT_EQ(serverDown->shows, 3) << "already current: the handler's show() only";
    EXPECT_EQ(serverDown->customObserverCalls, 1);

    // Leads to the unreachable controller and not back to game, with the same two calls of show().
    raise("server_up");
    EXPECT_EQ(ScreenState::getCurrentState(), unreachable);
    EXPECT_EQ(unreachable->shows, 2);
}

TEST_F(ScreenStateTest, VersionAndUpdateEventsAndOpeningFromANotification) {
    ProbeState* game = probe();
    ProbeState* update = probe();
    int opened = 0;
    ScreenState::changeState(game);

    raise("version_valid");
    EXPECT_EQ(game->foregrounds, 1);

    // Raised before a handler is set: this has to pass without effect.
    raise("app_opened_from_notification");
    ScreenState::setOpenFromNotificationHandler([&] { ++opened; });
    raise("app_opened_from_notification");
    EXPECT_EQ(opened, 0) << "nobody is signed in";
    // Handler and signed-in user are both needed. Of the three raises only the last has both, so
    // opened ends at 1.
    ServerRequest::setCurrentUserForTests(7);
    raise("app_opened_from_notification");
    EXPECT_EQ(opened, 1);

    raise("update_required");
    EXPECT_EQ(ScreenState::getCurrentState(), game) << "not registered";
    ScreenState::setScreenState(ScreenState::UPDATE_REQUIRED_STATE, update);
    raise("update_required");
    EXPECT_EQ(ScreenState::getCurrentState(), update);
}

TEST_F(ScreenStateTest, ALostSessionWithoutRegistrationIdEndsOnTheFirstScreenWithTheExpiredDialog) {
    // The text the dialog is compared with below.
    addText("msg_session_expired", "en", "Your session has expired");
    ScreenState::setScreenState(ScreenState::AUTHENTICATION_FAILURE_STATE, FirstScreenState::getInstance());
    ProbeState* game = probe("game_screen");
    ServerRequest::setCurrentUserForTests(7);
    ScreenState::changeState(game);
    // Kept, to be asked after the first screen has replaced it.
    engine::RefPtr<BasicScreen> gameView(BasicScreen::getCurrentScreen());

    // No registration id has been set here, so no relogin is waited for and the controller changes
    // within this call.
    raise("authorisation_failed");

    EXPECT_EQ(ScreenState::getCurrentState(), FirstScreenState::getInstance());
    BasicScreen* firstView = BasicScreen::getCurrentScreen();
    ASSERT_NE(firstView, gameView.get());
    EXPECT_EQ(firstView->getScreenName(), "first_screen");
    // The first screen is announced once its sheets are in and it has entered the scene.
    ASSERT_TRUE(testing::TestPeer::stepUntil([&] { return firstView->getLastDialog() != nullptr; }));
    EXPECT_EQ(gameView->getLastDialog(), nullptr);
    EXPECT_EQ(firstView->getDialogCount(), 1);
    EXPECT_EQ(firstView->getLastDialog()->text, "Your session has expired");
    EXPECT_EQ(firstView->getLastDialog()->kind, BasicScreen::SUCCESS_DIALOG);
    EXPECT_FLOAT_EQ(firstView->getLastDialog()->duration, 3.0f);
}

TEST_F(ScreenStateTest, ALostSessionWithAnUnreadableMainDatabaseIsReportedAndHandled) {
    ScreenState::setScreenState(ScreenState::AUTHENTICATION_FAILURE_STATE, FirstScreenState::getInstance());
    ProbeState* game = probe("game_screen");
    ServerRequest::setCurrentUserForTests(7);
    ScreenState::changeState(game);
    // With the table renamed, reading the stored registration id fails. The name is put back at
    // the end because other code needs the table.
    Database::getInstance()->query("ALTER TABLE config RENAME TO config_away;", false);
    engine::LogCapture log;

    // The database error must be caught inside the handler and logged. The failed read then counts
    // as having no id, which leads to the first screen.
    ASSERT_NO_THROW(raise("authorisation_failed"));

    EXPECT_TRUE(log.contains("Could not read the stored registration id"));
    EXPECT_EQ(ScreenState::getCurrentState(), FirstScreenState::getInstance());
    Database::getInstance()->query("ALTER TABLE config_away RENAME TO config;", false);
}

TEST_F(ScreenStateTest, ALostSessionIsJudgedByTheSessionTheReloginLeaves) {
    // The relogin goes to a peer on loopback: first it restores the session, then it refuses.
    testing::TestPeer peer;
    // The two answers are given in turn: the first relogin gets user 7 back with a new token, the
    // second is refused with 422.
    peer.script("POST", "/users/sign_in_with_device_reg_id",
                {{200, R"({"id": 7, "auth_token": "new-token"})"}, {422, R"({"error": 10210})"}});
    peer.script("PUT", "/users/link_device/7", {200, "{}"});
    ServerRequest::init(20, peer.url(), peer.url() + "status", false);
    ScreenState::setScreenState(ScreenState::AUTHENTICATION_FAILURE_STATE, FirstScreenState::getInstance());
    // Having an id is what makes the handler try a relogin instead of going straight to the first
    // screen.
    DeviceNotificationHelper::setRegistrationIdForTests("registration-1");
    ProbeState* game = probe("game_screen");
    ServerRequest::setCurrentUserForTests(7);
    ScreenState::changeState(game);
    // The count alone would only show that the request reached the peer. Being logged in as well
    // shows that the answer has been taken in.
    auto reloginsAnswered = [&](size_t count) {
        return testing::TestPeer::stepUntil([&] {
            return peer.count("/users/sign_in_with_device_reg_id") >= count && ServerRequest::isLoggedIn();
        });
    };

    // Restored: the answer brings the same user back.
    raise("authorisation_failed");
    EXPECT_FALSE(ServerRequest::isLoggedIn()) << "the relogin drops the user until it is answered";
    ASSERT_TRUE(reloginsAnswered(1));
    EXPECT_EQ(ScreenState::getCurrentState(), game);

    // Not restored: the refusal leaves nobody signed in.
    raise("authorisation_failed");
    EXPECT_EQ(ScreenState::getCurrentState(), game) << "nothing happens before the answer";
    // The refusal arrives while stepping, and only then does the controller change. The dialog
    // needs further steps, so it is waited for separately.
    ASSERT_TRUE(testing::TestPeer::stepUntil(
        [&] { return ScreenState::getCurrentState() == FirstScreenState::getInstance(); }));
    ASSERT_TRUE(testing::TestPeer::stepUntil([] { return BasicScreen::getCurrentScreen()->getLastDialog() != nullptr; }));
    EXPECT_EQ(BasicScreen::getCurrentScreen()->getLastDialog()->kind, BasicScreen::SUCCESS_DIALOG);
}

TEST_F(ScreenStateTest, TheBackKeyEndsTheApplicationOnlyWhileTheViewIsEnabled) {
    ProbeState* game = probe("game_screen");
    ScreenState::changeState(game);
    BasicScreen* view = BasicScreen::getCurrentScreen();

    // A dialog disables the view beneath it, and the key must then do nothing.
    view->setEnabled(false);
    pressKey(engine::EventKeyboard::KeyCode::KEY_BACK);
    EXPECT_FALSE(engine::Director::getInstance()->isEnding()) << "a dialog is up";

    view->setEnabled(true);
    pressKey(engine::EventKeyboard::KeyCode::KEY_TAB);
    EXPECT_FALSE(engine::Director::getInstance()->isEnding()) << "other keys are ignored";
    pressKey(engine::EventKeyboard::KeyCode::KEY_BACK);
    EXPECT_TRUE(engine::Director::getInstance()->isEnding());
    // Ending the application does not change the controller: back() named no other one.
    EXPECT_EQ(ScreenState::getCurrentState(), game);
}

TEST_F(ScreenStateTest, TheBackKeyChangesToTheControllerThatBackNames) {
    ProbeState* game = probe("game_screen");
    ProbeState* menu = probe();
    ScreenState::changeState(game);
    // Set after the change, since back() is asked only when the key arrives.
    game->backResult = menu;

    pressKey(engine::EventKeyboard::KeyCode::KEY_BACK);
    EXPECT_EQ(ScreenState::getCurrentState(), menu);
    EXPECT_FALSE(engine::Director::getInstance()->isEnding());
}

TEST_F(ScreenStateTest, StoredAndPreviousControllers) {
    ProbeState* a = probe();
    ProbeState* b = probe();
    ScreenState::changeState(a);
    ScreenState::storeCurrentState();
    EXPECT_EQ(ScreenState::getStoredState(), a);
    // Null empties the slot that storeCurrentState() filled.
    ScreenState::storeState(nullptr);
    EXPECT_EQ(ScreenState::getStoredState(), nullptr);

    // Null stands for "whichever is current", here a. A controller that is given is stored as it
    // is, even b as its own previous one.
    b->storeCurrentStateAsPreviousState(nullptr);
    EXPECT_EQ(b->getPreviousState(), a);
    b->storeCurrentStateAsPreviousState(b);
    EXPECT_EQ(b->getPreviousState(), b);
}

TEST_F(ScreenStateTest, WillEnterForegroundIsQueued) {
    int heard = 0;
    auto* l = engine::EventListenerCustom::create(ScreenState::WILL_ENTER_FOREGROUND,
                                                  [&](engine::EventCustom*) { ++heard; });
    engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(l, 1);
    // Only queues the event, so listeners hear it at the next postAll() and not during this call.
    ScreenState::willEnterForeground();
    EXPECT_EQ(heard, 0);
    NotificationQueue::postAll();
    EXPECT_EQ(heard, 1);
}

}  // namespace
}  // namespace pool
