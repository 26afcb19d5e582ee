/*
 * Launches the application against a fake Java layer and checks the order of its start-up,
 * background and foreground steps. Java methods registered through record take a snapshot of the
 * engine and the game's services at the moment they are called, so a step's place is read from
 * what was already running then. Waits go through a callback that notes the seconds and writes a
 * log line, which puts them in one sequence with the logged steps. The background and foreground
 * tests clear earlier snapshots before the phase they check.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/AppDelegate.h"
#include "core/ConfigStore.h"
#include "core/Database.h"
#include "core/LocaliserFixture.h"
#include "core/NotificationQueue.h"
#include "core/ReferenceManager.h"
#include "ui/ScreenState.h"
#include "engine/base/Director.h"
#include "engine/base/GLView.h"
#include "engine/base/Log.h"
#include "engine/base/Scheduler.h"
#include "engine/event/EventDispatcher.h"
#include "engine/event/NotificationCenter.h"
#include "engine/res/UserDefault.h"
#include "java/FakeJava.h"
#include "java/JavaRegistry.h"
#include "model/ConfigUpdate.h"
#include "model/Match.h"
#include "model/MatchController.h"
#include "model/MatchState.h"
#include "model/Player.h"
#include "model/WallClock.h"
#include "net/ServerRequest.h"
#include "net/platform/DeviceNotificationHelper.h"
#include "net/platform/FaqHelper.h"
#include "screens/start/ConfigUpdateScreenState.h"
#include "screens/start/SplashScreenState.h"
#include "ui/BasicScreen.h"

namespace pool {
namespace {

const std::string ACTIVITY = java::classPath("QMActivity");
const std::string ANALYTICS = java::classPath("analytics/AnalyticsAdapter");
const std::string NOTIFICATIONS = java::classPath("notification/NotificationAdapter");
// The reference manager's sweep timer.
const char* const SWEEP_KEY = "ReferenceManager::releaseAll";

// What start-up, background and foreground have done when a Java-layer call is made.
struct Snapshot {
    // The Java method's name, or a label such as "sleep" chosen by the test.
    std::string call;
    bool hasGlView = false;
    // Starts at -1 because 0 is a real answer, the one the start-up test expects; a default
    // snapshot must not pass for it.
    int scaleType = -1;
    int faqVersion = 0;
    bool displayDbOpen = false;
    int displayDbVersion = 0;
    bool mainDbOpen = false;
    float viewInterval = 0;
    bool pushBridge = false;
    int serverVersion = 0;
    bool listening = false;
    ScreenState* current = nullptr;
    bool sweeping = false;
    bool paused = false;
};

// Returns the state without adding it to snapshots_, so a test can also call it directly to look
// at the state after a step.
Snapshot snapshot(const std::string& call) {
    engine::Director* director = engine::Director::getInstance();
    Snapshot s;
    s.call = call;
    s.hasGlView = director->getOpenGLView() != nullptr;
    s.scaleType = BasicScreen::getScaleType();
    s.faqVersion = FaqHelper::getVersion();
    s.displayDbOpen = Localiser::db->isOpen();
    // Reads 0 until a version has been stored, which is how the start-up test tells that
    // localisation has not run yet.
    s.displayDbVersion = engine::UserDefault::getInstance()->getIntegerForKey("display.dbdb-version", 0);
    s.mainDbOpen = Database::getInstance()->isOpen();
    s.viewInterval = BasicScreen::getDefaultAnimationInterval();
    s.pushBridge = DeviceNotificationHelper::getInstance() != nullptr;
    s.serverVersion = ServerRequest::getVersion();
    s.listening = ScreenState::getShouldListenToNetworkChange();
    s.current = ScreenState::getCurrentState();
    s.sweeping = director->getScheduler()->isScheduled(SWEEP_KEY, ReferenceManager::getInstance());
    s.paused = director->isPaused();
    return s;
}

// Stands in as the current controller: it counts its show() calls and keeps its background
// snapshot in a field of its own, so that callOrder() lists nothing from it.
class RecordingState : public ScreenState {
  public:
    ScreenState* show() override {
        ++shows;
        return this;
    }
    void didEnterBackground() override { backgroundSnapshot = snapshot("didEnterBackground"); }
    int shows = 0;
    Snapshot backgroundSnapshot;
};

// The package holds the seed databases; nothing is opened until the application launches.
class AppDelegateTest : public testing::LocaliserFixture {
  protected:
    void SetUp() override {
        // The seeds go into the package directory only; a database in the writable one was put
        // there by a launch or by the test itself. Paths are joined by plain concatenation, so
        // both names must end in a slash.
        writable_ = makeTempDir();
        package_ = makeTempDir();
        engine::FileUtils::getInstance()->setWritablePath(writable_);
        engine::FileUtils::getInstance()->addSearchPath(package_, true);
        writeSeed(package_ + "pool.db", testing::readSourceFile("assets/sql/pool.sql"));
        writeSeed(package_ + "display.db", testing::readSourceFile("assets/sql/display.sql"));

        // Answered but not recorded: of the two window sizes only the width leaves a snapshot, so
        // the display step appears once in callOrder().
        java::registerValue(ACTIVITY, "getWindowHeight", "()I", int32_t(720));
        // Online: without a connection the splash hands over to the network-down screen at once.
        java::registerValue(java::classPath("NetworkAdapter"), "isConnected", "()Z", true);
        record(ACTIVITY, "getWindowWidth", "()I", int32_t(1280));
        record(ANALYTICS, "setValue", "(IILjava/lang/String;)V");
        record(ANALYTICS, "log", "(ILjava/lang/String;)V");
        record(NOTIFICATIONS, "dismissNotifications", "()V");
    }

    void TearDown() override {
        // Drops the reference that new gave the fixture; a test that never asked for the recorder
        // has none to drop.
        if (recorder_)
            recorder_->release();
        LocaliserFixture::TearDown();
    }

    // Registers a Java method that takes a snapshot before it answers. Methods without a result
    // use the default, empty answer. The callback holds this, so it may be called only while the
    // fixture lives.
    void record(const std::string& path, const std::string& method, const std::string& signature,
                java::JValue answer = {}) {
        java::JavaRegistry::getInstance().registerMethod(path, method, signature,
                                                         [this, method, answer](const java::JArgs&) {
                                                             snapshots_.push_back(snapshot(method));
                                                             return answer;
                                                         });
    }

    // The earliest snapshot of that call. The reference points into snapshots_, so a further
    // recorded call or a clear() can invalidate it: finish reading before driving the application
    // on.
    const Snapshot& first(const std::string& call) {
        auto it = std::find_if(snapshots_.begin(), snapshots_.end(),
                               [&](const Snapshot& s) { return s.call == call; });
        // EXPECT rather than ASSERT, since ASSERT can only be used in functions that return void;
        // the test goes on after the failure.
        EXPECT_NE(it, snapshots_.end()) << call;
        // Static, so the returned reference stays valid; later checks then read default values
        // instead of running past the end.
        static Snapshot none;
        return it == snapshots_.end() ? none : *it;
    }

    // Lists the recorded waits as well, under "sleep", in the order in which they happened among
    // the Java calls.
    std::vector<std::string> callOrder() const {
        std::vector<std::string> calls;
        for (const Snapshot& s : snapshots_) calls.push_back(s.call);
        return calls;
    }

    RecordingState* recorder() {
        if (!recorder_)
            recorder_ = new RecordingState();
        return recorder_;
    }

    // Sleeps are recorded, never slept.
    AppDelegate makeApp() {
        AppSettings settings;
        // Loopback addresses, so requests to them stay on this machine; the start-up test reads
        // both back from ServerRequest.
        settings.serverBaseUrl = "http://127.0.0.1:9/game/";
        settings.serverStatusUrl = "http://127.0.0.1:9/status";
        return AppDelegate(settings,
                           [this](unsigned int seconds) {
                               sleeps_.push_back(seconds);
                               snapshots_.push_back(snapshot("sleep"));
                               // This line lets a test compare the moment of the wait with the
                               // application's own log lines through lineIndex.
                               engine::log("slept");
                           });
    }

    // Position of the first line equal to the whole text. A missing line fails the test and yields
    // the number of lines, which would rank it after every line present.
    static size_t lineIndex(const engine::LogCapture& log, const std::string& line) {
        auto lines = log.lines();
        auto it = std::find(lines.begin(), lines.end(), line);
        EXPECT_NE(it, lines.end()) << line;
        return static_cast<size_t>(it - lines.begin());
    }

    std::vector<Snapshot> snapshots_;
    std::vector<unsigned int> sleeps_;
    RecordingState* recorder_ = nullptr;
};

TEST_F(AppDelegateTest, StartUpRunsItsStepsInOrder) {
    AppDelegate app = makeApp();
    ASSERT_TRUE(app.applicationDidFinishLaunching());

    // The whole list is compared, so an extra recorded call fails as well as a missing or
    // misplaced one.
    EXPECT_EQ(callOrder(),
              (std::vector<std::string>{"getWindowWidth", "setValue", "log", "dismissNotifications"}));

    const Snapshot& display = first("getWindowWidth");  // the display bridge fits the view
    EXPECT_TRUE(display.hasGlView);
    EXPECT_EQ(display.scaleType, 0);
    // The two zeros show that the FAQ version and the display database come after the display
    // bridge.
    EXPECT_EQ(display.faqVersion, 0);
    EXPECT_EQ(display.displayDbVersion, 0);

    const Snapshot& version = first("setValue");  // analytics hears the build version
    EXPECT_EQ(version.faqVersion, 2008);
    EXPECT_EQ(version.displayDbVersion, 2008) << "localisation has set up its database";
    // The main database opens between this call and the splash's, where the same field is true.
    EXPECT_FALSE(version.mainDbOpen);
    auto setValue = java::JavaRegistry::getInstance().callsTo("setValue");
    ASSERT_EQ(setValue.size(), 1u);
    EXPECT_EQ(setValue[0].args, (java::JArgs{int32_t(2), int32_t(2), std::string("2008")}));

    const Snapshot& splash = first("log");  // the splash's screen view, inside the change of state
    EXPECT_TRUE(splash.mainDbOpen);
    EXPECT_FLOAT_EQ(splash.viewInterval, 1.0f / 28);
    EXPECT_TRUE(splash.pushBridge);
    EXPECT_EQ(splash.serverVersion, 20);
    EXPECT_FALSE(splash.listening);
    // The sweep is still off inside the change of state and on at dismissNotifications, so it
    // starts between the two.
    EXPECT_FALSE(splash.sweeping);

    const Snapshot& dismiss = first("dismissNotifications");
    EXPECT_EQ(dismiss.current, SplashScreenState::getInstance());
    EXPECT_TRUE(dismiss.sweeping);

    EXPECT_EQ(Localiser::getOutlineSize(), 1);
    EXPECT_EQ(ServerRequest::getBaseUrl(), "http://127.0.0.1:9/game/");
    EXPECT_EQ(ServerRequest::getStatusUrl(), "http://127.0.0.1:9/status");
    EXPECT_EQ(ScreenState::getCurrentScreenName(), "splash_screen");
    EXPECT_FLOAT_EQ(static_cast<float>(engine::Director::getInstance()->getAnimationInterval()), 1.0f / 28);

    // Network-change listening is off: a change reaches no controller.
    java::registerValue(java::classPath("NetworkAdapter"), "isConnected", "()Z", false);
    // The recorder takes the network-down place, so a reaction to the event would show as a
    // current state other than the splash.
    ScreenState::setScreenState(ScreenState::NETWORK_DOWN_STATE, recorder());
    NotificationQueue::pushEvent("network_status_changed", nullptr, true);
    EXPECT_EQ(ScreenState::getCurrentState(), SplashScreenState::getInstance());
}

// The first launch finds no view and makes one named "Pool". The second runs with a host's view
// already set and must leave that very object in place, hence the comparison of pointers.
TEST_F(AppDelegateTest, ALaunchKeepsAnExistingGlViewAndOtherwiseCreatesOne) {
    {
        AppDelegate app = makeApp();
        app.applicationDidFinishLaunching();
        ASSERT_NE(engine::Director::getInstance()->getOpenGLView(), nullptr);
        EXPECT_EQ(engine::Director::getInstance()->getOpenGLView()->getViewName(), "Pool");
    }
    engine::GLView* hostView = engine::GLView::create("HostWindow");
    engine::Director::getInstance()->setOpenGLView(hostView);
    AppDelegate app = makeApp();
    app.applicationDidFinishLaunching();
    EXPECT_EQ(engine::Director::getInstance()->getOpenGLView(), hostView);
}

TEST_F(AppDelegateTest, ALaunchWhoseDatabaseCannotBeOpenedStillReachesTheSplash) {
    // A directory takes the database file's path, so it cannot be opened as a file; the entry
    // inside it also makes a plain remove fail.
    std::filesystem::create_directories(writable_ + "pool.db/blocked");
    engine::LogCapture log;
    AppDelegate app = makeApp();

    EXPECT_TRUE(app.applicationDidFinishLaunching());

    auto lines = log.lines();
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& l) {
        // A prefix test: rfind may match only at position 0, and the rest of the message is left
        // open.
        return l.rfind("Could not open database: ", 0) == 0;
    }));
    EXPECT_EQ(ScreenState::getCurrentState(), SplashScreenState::getInstance());
    // The sweep runs late in start-up, so seeing it on shows that the steps after the failed open
    // were carried out too.
    EXPECT_TRUE(first("dismissNotifications").sweeping);
}

TEST_F(AppDelegateTest, ALaunchWithADamagedDisplayDatabaseReplacesItAndReachesTheSplash) {
    // An earlier launch copied it at this version; it has been damaged since.
    engine::UserDefault::getInstance()->setIntegerForKey("display.dbdb-version", 2008);
    {
        std::ofstream out(writable_ + "display.db", std::ios::binary | std::ios::trunc);
        out << std::string(2048, '#');
    }
    engine::LogCapture log;
    AppDelegate app = makeApp();

    EXPECT_TRUE(app.applicationDidFinishLaunching());
    EXPECT_TRUE(log.contains("Display database unusable"));
    EXPECT_EQ(ScreenState::getCurrentState(), SplashScreenState::getInstance());
    EXPECT_NO_THROW(Localiser::getSupportedLanguages());
}

// Three kinds of evidence fix the order: the recorder's snapshot for the pause, the "sleep"
// snapshot for what still runs during the wait, and the log for the steps after it.
TEST_F(AppDelegateTest, GoingToTheBackgroundStopsTheServicesInOrder) {
    AppDelegate app = makeApp();
    app.applicationDidFinishLaunching();
    Match* match = new Match(5, 1, 1, 2, getStateForInt(203));
    MatchController::getInstance()->setMatch(match);
    MatchController::getInstance()->resume();
    // Checked beforehand so that its absence later means something. The 5 ending the name is the
    // first argument given to Match.
    ASSERT_TRUE(engine::NotificationCenter::getInstance()->hasObserver(match, "chat_notification_received5"));
    // Makes the recorder current, so that its didEnterBackground is the one called and can take
    // the snapshot.
    ScreenState::changeState(recorder());
    Localiser::getText("loc_any");  // the display database opens on first use
    snapshots_.clear();
    engine::LogCapture log;

    app.applicationDidEnterBackground();

    EXPECT_TRUE(recorder()->backgroundSnapshot.paused) << "the engine is paused first";
    EXPECT_FALSE(
        engine::NotificationCenter::getInstance()->hasObserver(match, "chat_notification_received5"));
    EXPECT_EQ(sleeps_, (std::vector<unsigned int>{2}));
    const Snapshot& sleep = first("sleep");
    // Both databases and the sweep are still up during the two-second wait and down afterwards, so
    // they are stopped after it.
    EXPECT_TRUE(sleep.mainDbOpen);
    EXPECT_TRUE(sleep.displayDbOpen);
    EXPECT_TRUE(sleep.sweeping);
    EXPECT_LT(lineIndex(log, "slept"), lineIndex(log, "pausebm"));
    EXPECT_LT(lineIndex(log, "pausebm"), lineIndex(log, "background"));
    Snapshot after = snapshot("after");
    EXPECT_FALSE(after.mainDbOpen);
    EXPECT_FALSE(after.displayDbOpen);
    EXPECT_FALSE(after.sweeping);
    EXPECT_TRUE(after.paused);
}

// Each case changes one condition. The first leaves music at its default, with which the test
// above waits 2 s, so only the ringing phone explains the missing wait; the second silences the
// phone before turning music off.
TEST_F(AppDelegateTest, TheBackgroundWaitIsSkippedWithoutMusicOrWhileAPhoneRings) {
    AppDelegate app = makeApp();
    app.applicationDidFinishLaunching();

    java::registerValue(ACTIVITY, "checkIncomingPhoneCall", "()Z", true);
    app.applicationDidEnterBackground();
    // Returns to the foreground so that the second case starts from a running application again.
    app.applicationWillEnterForeground();
    EXPECT_TRUE(sleeps_.empty()) << "a phone is ringing";

    java::registerValue(ACTIVITY, "checkIncomingPhoneCall", "()Z", false);
    setConfigBool("music-enabled", false, false);
    app.applicationDidEnterBackground();
    EXPECT_TRUE(sleeps_.empty()) << "music is off";
}

TEST_F(AppDelegateTest, ComingBackRestartsTheServicesAndKeepsTheCurrentControllerAtFirst) {
    AppDelegate app = makeApp();
    app.applicationDidFinishLaunching();
    Match* match = new Match(5, 1, 1, 2, getStateForInt(203));
    MatchController::getInstance()->setMatch(match);
    ScreenState::changeState(recorder());
    app.applicationDidEnterBackground();
    // The launch also called dismissNotifications; without the clear, first() would return that
    // older snapshot.
    snapshots_.clear();
    int foregroundEvents = 0;
    auto* listener = engine::EventListenerCustom::create(ScreenState::WILL_ENTER_FOREGROUND,
                                                         [&](engine::EventCustom*) { ++foregroundEvents; });
    engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(listener, 1);
    engine::LogCapture log;

    app.applicationWillEnterForeground();

    const Snapshot& dismiss = first("dismissNotifications");
    EXPECT_FALSE(dismiss.paused);
    EXPECT_TRUE(dismiss.displayDbOpen);
    // Both databases are open again and the engine runs before the notifications are cleared.
    EXPECT_TRUE(dismiss.mainDbOpen);
    EXPECT_FALSE(dismiss.sweeping) << "the sweep restarts after the notifications are cleared";
    EXPECT_TRUE(engine::NotificationCenter::getInstance()->hasObserver(match, "chat_notification_received5"));
    EXPECT_TRUE(snapshot("after").sweeping);
    EXPECT_LT(lineIndex(log, "resumedbm"), lineIndex(log, "foreground"));

    // The first return after launch refreshes nothing: no show(), but the event is queued.
    EXPECT_EQ(ScreenState::getCurrentState(), recorder());
    // The single show() comes from changeState above; a refresh on return would not leave both
    // this count and the current state unchanged.
    EXPECT_EQ(recorder()->shows, 1);
    EXPECT_EQ(foregroundEvents, 0);
    // Delivers the queued event, taking the count from 0 to 1; this proves that it was queued, not
    // lost.
    NotificationQueue::postAll();
    EXPECT_EQ(foregroundEvents, 1);

    // Later returns refresh once the last configuration check is 300 s old.
    time_t now = 1000000;
    // The clock reads now by reference, so adding to the variable below moves the time on.
    setWallClockForTests([&now] { return timeval{now, 0}; });
    // The check is dated 999701. The next return, at 1000000, finds it 299 s old and keeps the
    // recorder; one second later it is 300 s old and the configuration update takes over, so the
    // limit itself counts as due.
    ConfigUpdate::getInstance()->setLastCheckConfigUpdateTime(timeval{now - 299, 0});
    app.applicationDidEnterBackground();
    app.applicationWillEnterForeground();
    EXPECT_EQ(ScreenState::getCurrentState(), recorder());
    app.applicationDidEnterBackground();
    now += 1;
    app.applicationWillEnterForeground();
    EXPECT_EQ(ScreenState::getCurrentState(), ConfigUpdateScreenState::getInstance());
}

// The frame rate is the inverse of the director's interval: 60 before launch, 28 once start-up has
// set 1/28 s, and 60 again after the test sets 1/60. The middle line changes from "Not logged in"
// to the name once player 42 is the current user.
TEST_F(AppDelegateTest, DebugTextShowsVersionPlayerAndFrameRate) {
    EXPECT_EQ(debugMsgFunction(), "v2008\nNot logged in\nFrame rate: 60\n");

    AppDelegate app = makeApp();
    app.applicationDidFinishLaunching();
    EXPECT_EQ(debugMsgFunction(), "v2008\nNot logged in\nFrame rate: 28\n");

    Player* player = Player::create(42, "Ann");
    BasicPlayer::addPlayer(player);
    ServerRequest::setCurrentUserForTests(42);
    engine::Director::getInstance()->setAnimationInterval(1.0 / 60);
    EXPECT_EQ(debugMsgFunction(), "v2008\nAnn\nFrame rate: 60\n");
}

}  // namespace
}  // namespace pool
