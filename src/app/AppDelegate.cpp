/*
 * Starts the game's services in a fixed order, then leaves the rest of start-up to the splash
 * controller. The same services are suspended when the application goes to the background and
 * resumed when it returns, with the database closed in between. What differs between builds comes
 * from the settings given at construction, while the build version compiled in here also decides
 * whether the database file is kept or rebuilt. An optional timer opens the developer's test
 * table, and a free function composes the debugging text.
 */
#include "app/AppDelegate.h"

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <utility>

#include "core/Database.h"
#include "core/Localiser.h"
#include "core/ReferenceManager.h"
#include "ui/ScreenState.h"
#include "engine/base/Director.h"
#include "engine/base/GLView.h"
#include "engine/base/Log.h"
#include "model/MatchController.h"
#include "model/Player.h"
#include "net/Facebook.h"
#include "net/ServerRequest.h"
#include "net/Twitter.h"
#include "net/platform/AnalyticsHelper.h"
#include "net/platform/DeviceNotificationHelper.h"
#include "core/DisplayHelper.h"
#include "net/platform/FaqHelper.h"
#include "net/platform/PlatformHelper.h"
#include "net/platform/PoolDeviceNotificationHelper.h"
#include "net/platform/PurchaseHelper.h"
#include "net/platform/SoundHelper.h"
#include "physics/GameConfig.h"
#include "screens/play/PlayTestScreenState.h"
#include "screens/start/ConfigUpdateScreenState.h"
#include "screens/start/SplashScreenState.h"
#include "ui/BasicScreen.h"
#include "ui/PoolTutorial.h"

namespace pool {

namespace {

// Besides being shown and reported, this is the version the database compares with the one it
// stored, so changing it makes the next launch go through the migration path instead of simply
// opening the file.
constexpr int BUILD_VERSION = POOL_BUILD_VERSION;
constexpr int SERVER_API_VERSION = 20;
constexpr int DESIGN_WIDTH = 1280;
constexpr int DESIGN_HEIGHT = 720;
const char* const APPLICATION_ID = "com.quillmoor.pool";
const char* const GL_VIEW_NAME = "Pool";
constexpr int DEFAULT_FRAME_RATE = 28;
constexpr int DEFAULT_OUTLINE_SIZE = 1;
const char* const MAIN_DATABASE = "pool.db";
constexpr int WALLPAPER_SCALE_TYPE = 0;  // uniform
// Analytics destination and property of the build version.
constexpr int VERSION_DESTINATION = 2;
constexpr int VERSION_PROPERTY = 2;
// Going to the background waits this long before the music is paused.
constexpr unsigned int MUSIC_PAUSE_WAIT_SECONDS = 2;

void sleepSeconds(unsigned int seconds) {
    ::sleep(seconds);
}

}  // namespace

// An empty sleep function is replaced by the real one, so sleep_ can be called later without a
// check.
AppDelegate::AppDelegate(AppSettings settings, SleepFunction sleep)
    : settings_(std::move(settings)), sleep_(sleep ? std::move(sleep) : SleepFunction(sleepSeconds)) {}

void AppDelegate::handDownScreenHooks() {
    // The hook captures nothing, so it depends on no AppDelegate and can be set from a static
    // method.
    MatchController::setLogoutHook([] {
        PoolTutorial::resetHints();
        ScreenState::storeState(nullptr);
    });
}

bool AppDelegate::applicationDidFinishLaunching() {
    srand48(static_cast<long>(time(nullptr)));
    handDownScreenHooks();

    // A view that is already set is kept; one is created only when the director has none.
    engine::Director* director = engine::Director::getInstance();
    if (!director->getOpenGLView())
        director->setOpenGLView(engine::GLView::create(GL_VIEW_NAME));

    BasicScreen::setScaleType(WALLPAPER_SCALE_TYPE);
    DisplayHelper::init(APPLICATION_ID, DESIGN_WIDTH, DESIGN_HEIGHT);
    DisplayHelper::adjustScreenSize();
    FaqHelper::init(BUILD_VERSION);
    Localiser::init(BUILD_VERSION);
    Localiser::setDefaultOutlineSize(DEFAULT_OUTLINE_SIZE);
    AnalyticsHelper::setValue(VERSION_DESTINATION, VERSION_PROPERTY, std::to_string(BUILD_VERSION));

    try {
        // With an unchanged version this opens the file and adds missing seed tables; otherwise
        // rows are carried over into a fresh seed copy. Failures arrive as std::string, because
        // init() turns standard exceptions into text, which is why that is the type caught here.
        Database::getInstance()->init(MAIN_DATABASE, BUILD_VERSION, true);
    } catch (const std::string& error) {
        // Start-up goes on: later queries open the file on demand.
        engine::log("Could not open database: %s", error.c_str());
    }

    BasicScreen::setDefaultFrameRate(DEFAULT_FRAME_RATE);
    // Before the server client, whose initialisation may register the device with it.
    PoolDeviceNotificationHelper::create();
    ServerRequest::init(SERVER_API_VERSION, settings_.serverBaseUrl, settings_.serverStatusUrl, false);
    DeviceNotificationHelper::init();
    // The social client and the store bridge exist before any step of start-up uses them; the
    // Java layer may report to them from then on.
    Facebook* social = Facebook::getInstance();
    social->init(settings_.socialAppId, settings_.socialPageId);
    // "graph/" is appended without a separator, so the server's base address has to end in a
    // slash.
    social->setAddresses(settings_.socialGraphUrl.empty() ? settings_.serverBaseUrl + "graph/" : settings_.socialGraphUrl,
                         settings_.socialPageUrl);
    Twitter::setPageAddresses(settings_.shortMessageAppPage, settings_.shortMessageWebPage);
    PurchaseHelper::getInstance();
    ScreenState::setShouldListentoNetworkChange(false);
    // From here on the splash controller runs the rest of start-up.
    SplashScreenState::getInstance()->setSocialApplication(settings_.socialAppId, settings_.socialPageId);
    ScreenState::changeState(SplashScreenState::getInstance());
    ReferenceManager::getInstance()->start();
    DeviceNotificationHelper::dismissNotification();
    // The check repeats every 0.25 seconds until its conditions hold; the callback then removes
    // the timer itself.
    if (settings_.developerTestTable)
        director->getScheduler()->schedule([this](float) { openTestTableWhenSignedIn(); }, this, TEST_TABLE_CHECK_SECONDS,
                                           false, TEST_TABLE_KEY);
    return true;
}

void AppDelegate::openTestTableWhenSignedIn() {
    // After start-up, with a player and the table's configuration there.
    ScreenState* current = ScreenState::getCurrentState();
    // Any unmet condition just waits for the next tick. The null check covers the time before a
    // first screen exists, and the comparison with the splash controller keeps start-up from being
    // cut short.
    if (!ServerRequest::isLoggedIn() || !current || current == SplashScreenState::getInstance() ||
        EIGHT_BALL_CONFIG.ball_positions.empty())
        return;
    // Needs the same key and target as the scheduling call. Without it, the next tick would switch
    // to the test table again.
    engine::Director::getInstance()->getScheduler()->unschedule(TEST_TABLE_KEY, this);
    ScreenState::changeState(PlayTestScreenState::getInstance());
}

void AppDelegate::applicationDidEnterBackground() {
    MatchController::getInstance()->pause();
    engine::Director::getInstance()->pause();
    if (ScreenState* current = ScreenState::getCurrentState())
        current->didEnterBackground();
    // Blocks the calling thread for two seconds while the music plays on. With music disabled or a
    // call coming in, the pause follows at once.
    if (isMusicEnabled() && !checkIncomingPhoneCall())
        sleep_(MUSIC_PAUSE_WAIT_SECONDS);
    pauseBackgroundMusic();
    // Closing first writes the delayed statements and waits for running batches. Statements from
    // worker threads then wait until the file is reopened.
    if (Database* database = Database::getInstance())
        database->close();
    Localiser::stop();
    ReferenceManager::getInstance()->stop();
    engine::log("background");
}

void AppDelegate::applicationWillEnterForeground() {
    engine::Director::getInstance()->resume();
    Localiser::resume();
    MatchController::getInstance()->resume();
    // Opening wakes the workers that waited for the file and arms the flush timer again, which
    // close() had removed.
    if (Database* database = Database::getInstance())
        database->open();
    resumeBackgroundMusic();
    if (ScreenState::getCurrentState())
        ScreenState::willEnterForeground();
    DeviceNotificationHelper::dismissNotification();
    DisplayHelper::keyboardStatusChanged(DisplayHelper::isKeyboardVisible());
    ReferenceManager::getInstance()->start();
    // Every return to the foreground changes the screen state, to whichever state the
    // configuration update controller names as next.
    ScreenState::changeState(ConfigUpdateScreenState::getInstance()->getNextState());
    engine::log("foreground");
}

std::string debugMsgFunction() {
    // A false positive of GCC 12 at -O3: -Wrestrict inside std::string's operator+.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"
#endif
    std::string text = "v" + std::to_string(BUILD_VERSION) + "\n";
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
    // The current player is never null; with nobody signed in it is a stand-in record.
    if (ServerRequest::isLoggedIn())
        text += Player::getCurrentPlayer()->getName() + "\n";
    else
        text += "Not logged in\n";
    char rate[32];
    // The rate is the inverse of the frame interval: 0.04 seconds prints as 25, since %g drops
    // trailing zeros.
    std::snprintf(rate, sizeof rate, "%g", 1.0 / engine::Director::getInstance()->getAnimationInterval());
    text += "Frame rate: " + std::string(rate) + "\n";
    return text;
}

}  // namespace pool
