/*
 * Drives the start-up splash against a scripted server and checks how it leaves. Entering the
 * splash starts a number of counted steps, and the splash routes on once they are all done and it
 * has been up for two seconds. Where it goes depends on the player: the entry screen when signed
 * out, otherwise the live queue, a live match or the prompt chain. Most tests therefore set the
 * user and script the answers first, enter the splash anew from another screen, wait for the count
 * to reach 0 and then let the frames run.
 */
#include <gtest/gtest.h>

#include "engine/base/Director.h"
#include "engine/event/NotificationCenter.h"
#include "model/ConfigUpdate.h"
#include "model/MatchController.h"
#include "model/PackageHelper.h"
#include "model/Player.h"
#include "net/ServerRequest.h"
#include "screens/StartScreenFixture.h"
#include "screens/menu/MainScreenState.h"
#include "screens/menu/PesterScreenState.h"
#include "screens/menu/ReportScreenState.h"
#include "screens/play/StartLiveMatchScreenState.h"
#include "screens/start/FirstScreenState.h"
#include "screens/start/NetworkDownScreenState.h"
#include "screens/start/ServerDownScreenState.h"
#include "screens/start/ServerUnreachableScreenState.h"
#include "screens/start/SplashScreen.h"
#include "screens/start/SplashScreenState.h"
#include "screens/start/UpdateRequiredScreenState.h"

namespace pool {
namespace {

// Adds to the start-screen fixture a second state to come from, default server answers and the
// wait for a new start of the steps. The default answers describe a player with nothing pending,
// and a test overrides only the one it is about.
class SplashScreenStateTest : public testing::StartScreenFixture {
  protected:
    // Another screen with a view of its own, left for the splash.
    class OtherState : public ScreenState {
      public:
        // Puts up a real view, so the splash that follows has to replace it as it would any other
        // screen.
        ScreenState* show() override {
            BasicScreen::create("other")->showAsScene();
            return this;
        }
    };

    void TearDown() override {
        // The reference that came with new is given up here, once per test, since each fixture
        // object makes its own state.
        other_->release();
        StartScreenFixture::TearDown();
    }

    void SetUp() override {
        StartScreenFixture::SetUp();
        // The "lmid" 1 here goes with no live match to resume; the tests that want one send 57.
        // The player record below is asked for only when somebody is signed in.
        peer->script("GET", "/config_updates_all", testing::TestPeer::Reply{200, R"({"lmid":1})"});
        peer->script("GET", "/player_stats", testing::TestPeer::Reply{200, "{}"});
    }

    static SplashScreenState* splash() { return SplashScreenState::getInstance(); }
    // Null when another view is showing, which one test uses to prove that the splash never came
    // up.
    static SplashScreen* splashView() { return dynamic_cast<SplashScreen*>(view()); }

    // A new entry from another screen, until the counted steps run: the splash displayed, the
    // status document read.
    void untilStepsStarted() {
        // The fixture may already have asked for the document on an earlier entry, so the wait is
        // for one request more than before.
        const size_t asked = peer->count("/config_updates_all");
        // Going through another state makes the second change a true entry, with the counters
        // started afresh.
        ScreenState::changeState(other_);
        ScreenState::changeState(splash());
        ASSERT_TRUE(untilDisplayed());
        ASSERT_TRUE(until([&] { return peer->count("/config_updates_all") > asked; }));
    }

    static void postPackageOutcome(const char* outcome) {
        engine::NotificationCenter::getInstance()->postNotification(outcome, nullptr);
    }

    // The prompt chain, or the report step and the main menu it leads on to by itself.
    static bool inThePromptChain() {
        // The chain moves on by itself while frames run, so any of its three stops is accepted
        // instead of a fixed one.
        ScreenState* current = state();
        return current == PesterScreenState::getInstance() || current == ReportScreenState::getInstance() ||
               current == MainScreenState::getInstance();
    }

    OtherState* other_ = new OtherState();
};

// Other code switches to these screens by name, so each name must lead to the right state once the
// splash has been set up.
TEST_F(SplashScreenStateTest, RegistersTheNamedSystemStates) {
    EXPECT_EQ(ScreenState::getScreenState("authentication_failure"), FirstScreenState::getInstance());
    EXPECT_EQ(ScreenState::getScreenState("network_down"), NetworkDownScreenState::getInstance());
    EXPECT_EQ(ScreenState::getScreenState("server_down"), ServerDownScreenState::getInstance());
    EXPECT_EQ(ScreenState::getScreenState("server_unreachable"), ServerUnreachableScreenState::getInstance());
    EXPECT_EQ(ScreenState::getScreenState("update_required"), UpdateRequiredScreenState::getInstance());
    EXPECT_EQ(ScreenState::getCurrentScreenName(), "splash_screen");
}

TEST_F(SplashScreenStateTest, SignedOutItCountsThreeStepsAndRoutesToTheEntryScreenAfterTwoSeconds) {
    untilStepsStarted();
    // The store check without a store bridge, the configuration answer and the social step at once.
    ASSERT_TRUE(until([] { return splash()->getStepsRemaining() == 0; }));
    // The limit is one above the three steps, so the bar isn't full when the last step completes.
    EXPECT_EQ(splashView()->getProgressLimit(), 4);
    EXPECT_EQ(splashView()->getProgress(), 3);

    // The steps took no time on the wall clock: the splash stays for 2 s of frames.
    seconds(1.8f);
    EXPECT_EQ(state(), splash());
    seconds(0.4f);
    EXPECT_EQ(state(), FirstScreenState::getInstance());
    EXPECT_EQ(peer->count("/player_stats"), 0u) << "nobody is signed in";
}

TEST_F(SplashScreenStateTest, StepsThatTookLongerThanTheMinimumRouteAtTheNextFrame) {
    untilStepsStarted();
    // The wall clock jumps past the two seconds before the steps are done. The time they took
    // counts towards the minimum stay, so a single frame is enough to route.
    now.tv_sec += 3;
    ASSERT_TRUE(until([] { return splash()->getStepsRemaining() == 0; }));
    engine::Director::getInstance()->stepFrame(FRAME);
    EXPECT_EQ(state(), FirstScreenState::getInstance());
}

TEST_F(SplashScreenStateTest, EachStepIsCompletedOnlyByItsOwnEnd) {
    // The user has to be set before the splash is entered, because being signed in adds the player
    // record as a fourth step.
    ServerRequest::setCurrentUserForTests(7);
    // The final true holds this answer back, which keeps one step open while the test raises
    // events that must not complete it.
    peer->script("GET", "/player_stats", testing::TestPeer::Reply{200, "{}", "application/json", true});
    untilStepsStarted();
    // The store check, the configuration and the social step (no token) are done.
    ASSERT_TRUE(until([] { return splash()->getStepsRemaining() == 1; }))
        << "left: the player record, not " << splash()->getStepsRemaining();

    // Two pending store packages; other updates raise the same names as the steps' ends.
    raise(ConfigUpdate::INCREMENT_STEPS);
    // Each increment adds a step for a package still to be delivered: 1 left and 2 more make 3.
    raise(ConfigUpdate::INCREMENT_STEPS);
    EXPECT_EQ(splash()->getStepsRemaining(), 3);
    raise(Player::HAS_UPDATED);
    // The event's payload sets it apart from the configuration answer the splash is waiting for,
    // so the shared name alone must not count.
    raise(ConfigUpdate::HAS_UPDATED, reinterpret_cast<void*>(intptr_t(1)));
    raise(ConfigUpdate::HAS_UPDATED_IAP);
    EXPECT_EQ(splash()->getStepsRemaining(), 3) << "league players, a package's configuration event, a second store check";

    // A failed delivery completes a step just as a successful one does, or the splash would wait
    // for ever. Two packages were pending, so the third outcome finds nothing to complete and the
    // count stops at 1.
    postPackageOutcome(PackageHelper::PACKAGE_PURCHASE_SUCCESS);
    postPackageOutcome(PackageHelper::PACKAGE_PURCHASE_FAILURE);
    postPackageOutcome(PackageHelper::PACKAGE_PURCHASE_SUCCESS);
    EXPECT_EQ(splash()->getStepsRemaining(), 1) << "a purchase start-up did not deliver counts for nothing";

    peer->releaseHeld();
    ASSERT_TRUE(until([] { return splash()->getStepsRemaining() == 0; }));
    EXPECT_EQ(splash()->getLiveMatchId(), 1);
    // Four steps for a signed-in player and two packages make 6, and the limit is again one more.
    EXPECT_EQ(splashView()->getProgressLimit(), 7) << "one more than the six steps";
    EXPECT_EQ(splashView()->getProgress(), 6);
}

TEST_F(SplashScreenStateTest, SignedInWithoutLiveMatchItRoutesThroughThePromptChain) {
    ServerRequest::setCurrentUserForTests(7);
    untilStepsStarted();
    ASSERT_TRUE(until([] { return splash()->getStepsRemaining() == 0; }));
    seconds(2.0f);
    EXPECT_TRUE(inThePromptChain());
}

TEST_F(SplashScreenStateTest, APlayerWaitingForALiveOpponentGoesBackToTheQueue) {
    ServerRequest::setCurrentUserForTests(7);
    // The "iq" flag decides here; "lmid" is the same as in the default answer, so there is no live
    // match to resume.
    peer->script("GET", "/config_updates_all", testing::TestPeer::Reply{200, R"({"lmid":1,"iq":true})"});
    untilStepsStarted();
    ASSERT_TRUE(until([] { return splash()->getStepsRemaining() == 0; }));
    seconds(2.0f);
    EXPECT_EQ(state(), StartLiveMatchScreenState::getInstance());
}

TEST_F(SplashScreenStateTest, ALiveMatchThatEndedWithoutMatchFallsBackToThePromptChain) {
    ServerRequest::setCurrentUserForTests(7);
    peer->script("GET", "/config_updates_all", testing::TestPeer::Reply{200, R"({"lmid":57})"});
    // Both answers are empty: the first sends the splash on to the match named by "lmid", the
    // second leaves it with no match at all.
    peer->script("GET", "/current_live_match", testing::TestPeer::Reply{200, "{}"});
    peer->script("GET", "/matches/57", testing::TestPeer::Reply{200, "{}"});
    untilStepsStarted();
    ASSERT_TRUE(until([] { return splash()->getStepsRemaining() == 0; }));
    EXPECT_EQ(splash()->getLiveMatchId(), 57);
    seconds(2.0f);
    // The match is asked for only after the minimum stay, so its two requests need more frames
    // before the splash can leave.
    ASSERT_TRUE(until([] { return state() != splash(); }));
    EXPECT_EQ(peer->count("/current_live_match"), 1u);
    EXPECT_EQ(peer->count("/matches/57"), 1u) << "no live match running: the named one is fetched";
    EXPECT_TRUE(inThePromptChain()) << "no current match after the fetch";
}

TEST_F(SplashScreenStateTest, AFailedLiveMatchRequestEndsTheWaitAndShowsItsError) {
    // The text is looked up by the server's error code, so the dialog can be recognised by its
    // wording.
    addText("error_10300", "en", "No such match");
    ServerRequest::setCurrentUserForTests(7);
    peer->script("GET", "/config_updates_all", testing::TestPeer::Reply{200, R"({"lmid":57})"});
    peer->script("GET", "/current_live_match", testing::TestPeer::Reply{409, R"({"error":10300})"});
    untilStepsStarted();
    ASSERT_TRUE(until([] { return splash()->getStepsRemaining() == 0; }));
    seconds(2.0f);
    ASSERT_TRUE(until([] { return lastDialog().text == "No such match"; }));
    EXPECT_EQ(lastDialog().kind, BasicScreen::ERROR_DIALOG);
    EXPECT_EQ(state(), splash()) << "the error shows on the splash";
    // The message holds the routing back for about three seconds, after which the failed match
    // must not keep the player on the splash.
    seconds(3.1f);
    EXPECT_NE(state(), splash()) << "then the routing goes on (the prompt chain leads on by itself)";
}

TEST_F(SplashScreenStateTest, CompletionsAfterAnotherControllerTookOverChangeNothing) {
    // The configuration answer is held so that at least one step is still open when another screen
    // takes over.
    peer->script("GET", "/config_updates_all",
                 testing::TestPeer::Reply{200, R"({"lmid":1})", "application/json", true});
    untilStepsStarted();
    const int left = splash()->getStepsRemaining();
    raise(ServerRequest::SERVER_MAINTENANCE);
    ASSERT_EQ(state(), ServerDownScreenState::getInstance());

    peer->releaseHeld();
    // The released answer needs real time to arrive as well as frames to be handled. The 3 s after
    // it outlast the minimum stay, so a splash still routing would have left the maintenance
    // screen by then.
    testing::TestPeer::stepFor(std::chrono::milliseconds(300), FRAME);
    seconds(3.0f);
    EXPECT_EQ(state(), ServerDownScreenState::getInstance());
    EXPECT_EQ(splash()->getStepsRemaining(), left) << "the configuration answer arrived late";
}

TEST_F(SplashScreenStateTest, WithoutAConnectionTheNetworkDownViewShowsAtOnce) {
    ScreenState::changeState(other_);
    // The connection is cut while the other screen is up, so the splash finds it missing on entry.
    // It then hands over within the same change of state, and no step is ever counted.
    setConnected(false);
    ScreenState::changeState(splash());
    EXPECT_EQ(state(), NetworkDownScreenState::getInstance());
    EXPECT_EQ(view()->getScreenName(), "disconnected");
    EXPECT_EQ(dynamic_cast<SplashScreen*>(view()), nullptr);
    ASSERT_TRUE(untilScreen("disconnected"));
    EXPECT_EQ(splash()->getStepsRemaining(), 0);
}

TEST_F(SplashScreenStateTest, HandlesServerUpItselfAndIgnoresOpeningsFromNotifications) {
    int opened = 0;
    // Counts the openings instead of performing them, so the test can tell that the splash
    // swallowed the event even for a signed-in player.
    ScreenState::setOpenFromNotificationHandler([&] { ++opened; });
    ServerRequest::setCurrentUserForTests(7);
    raise("app_opened_from_notification");
    EXPECT_EQ(opened, 0);
    // The standard "server_up" handling would switch to the unreachable screen.
    raise("server_up");
    // Raised a second time to show that the splash keeps handling the event and not just its first
    // occurrence.
    raise("server_up");
    EXPECT_EQ(state(), splash());
    // Only the events the splash takes over are exempt: maintenance still gets its usual screen.
    raise("server_maintenance");
    EXPECT_EQ(state(), ServerDownScreenState::getInstance());
}

}  // namespace
}  // namespace pool
