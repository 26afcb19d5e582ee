/*
 * Runs start-up as a counter of open steps. show() resets it and brings up the view,
 * splashDisplayed() opens the first step and asks for the server's status, and "server_up" lets
 * initialise() open the others and start their requests. Completions go through
 * scheduleInitialScreen(); the one that brings the counter to 0 sets a timer for
 * showInitialScreen(), which picks the next controller. A step must be opened before its request
 * starts, or an early answer could end the count too soon.
 */
#include "screens/start/SplashScreenState.h"

#include <json/value.h>

#include "core/Database.h"
#include "core/Localiser.h"
#include "core/Singleton.h"
#include "engine/base/Director.h"
#include "engine/base/Scheduler.h"
#include "engine/event/Event.h"
#include "model/AdDisplayStrategy.h"
#include "model/ConfigUpdate.h"
#include "model/MatchController.h"
#include "model/Player.h"
#include "model/WallClock.h"
#include "net/AssetHelper.h"
#include "net/BasicPlayer.h"
#include "net/Facebook.h"
#include "net/ServerRequest.h"
#include "net/platform/AdHelper.h"
#include "net/platform/AnalyticsHelper.h"
#include "net/platform/DeviceNotificationHelper.h"
#include "net/platform/NetworkHelper.h"
#include "net/platform/PesterHelper.h"
#include "net/platform/SoundHelper.h"
#include "screens/menu/GeneralTutorialScreenState.h"
#include "screens/menu/PesterScreenState.h"
#include "screens/start/FirstScreenState.h"
#include "screens/start/NetworkDownScreenState.h"
#include "screens/start/ServerDownScreenState.h"
#include "screens/start/ServerUnreachableScreenState.h"
#include "screens/start/SplashScreen.h"
#include "screens/start/UpdateRequiredScreenState.h"

namespace pool {

namespace {
// The packaged sheet that asset bundles may replace in the writable directory.
const char* const AVATAR_SHEET = "avatar";
const char* const THEME_MUSIC = "music_theme_1.mp3";
const char* const BUTTON_SOUND = "button_1.mp3";
const char* const SOCIAL_ID_PROPERTY = "id";
const char* const SHOW_INITIAL_SCREEN_KEY = "show_initial_screen";
constexpr float ERROR_SECONDS = 3.0f;
// Analytics: the user id and the e-mail address of the signed-in player.
constexpr int USER_ID_DESTINATION = 255;
constexpr int USER_ID_PROPERTY = 11;
constexpr int EMAIL_DESTINATION = 1;
constexpr int EMAIL_PROPERTY = 12;
}  // namespace

SplashScreenState* SplashScreenState::getInstance() {
    static SplashScreenState* instance = nullptr;
    // The constructor is private, so the lambda made inside this member does the construction for
    // the helper.
    return refSingleton(instance, [] { return new SplashScreenState(); });
}

// Has to run before initialise(), which hands both ids to the social network's set-up; until then
// they are empty.
void SplashScreenState::setSocialApplication(const std::string& applicationId, const std::string& pageId) {
    socialApplicationId = applicationId;
    socialPageId = pageId;
}

// Null when there is no current screen or it is another one. The callers then leave the bar alone
// but still count the step.
SplashScreen* SplashScreenState::getSplashView() {
    return dynamic_cast<SplashScreen*>(BasicScreen::getCurrentScreen());
}

ScreenState* SplashScreenState::show() {
    setScreenState(AUTHENTICATION_FAILURE_STATE, FirstScreenState::getInstance());
    setScreenState(NETWORK_DOWN_STATE, NetworkDownScreenState::getInstance());
    setScreenState(SERVER_DOWN_STATE, ServerDownScreenState::getInstance());
    setScreenState(SERVER_UNREACHABLE_STATE, ServerUnreachableScreenState::getInstance());
    setScreenState(UPDATE_REQUIRED_STATE, UpdateRequiredScreenState::getInstance());

    // A new entry: whatever the previous one still awaits no longer counts.
    visit().begin();
    // The answers that would have completed the old steps are dropped with their visit, so a count
    // left over from them could never reach 0.
    stepsRemaining = 0;
    // The routing timer is not bound to a visit, so one left from the previous entry has to be
    // removed by hand.
    engine::Director::getInstance()->getScheduler()->unschedule(SHOW_INITIAL_SCREEN_KEY, this);

    NetworkHelper::init();
    if (NetworkHelper::getConnectionStatus() == CONNECTION_NOT_CONNECTED)
        return NetworkDownScreenState::getInstance()->showImmediate();

    if (getCurrentScreenName() != SplashScreen::SCREEN_NAME) {
        if (BasicScreen* current = BasicScreen::getCurrentScreen())
            current->setEnabled(false);
        SplashScreen* view = SplashScreen::create();
        // Set before init(), which starts the loading that ends in this callback.
        view->loadedCallback = visit().complete([this] { splashDisplayed(); });
        view->init();
    }

    // The splash does not react to a launch from a notification, and "server_up" starts its steps.
    removeListener(ServerRequest::SERVER_UP);
    removeListener(DeviceNotificationHelper::APP_OPENED_FROM_NOTIFICATION);
    addListener(ServerRequest::SERVER_UP, [this](engine::EventCustom*) { initialise(); });
    // A match found by an earlier entry must not be resumed by this one.
    liveMatchId = MatchController::NO_MATCH_ID;
    return this;
}

// The step opened here stays open until the end of initialise() or the end of the re-login. It
// keeps the counter above 0 while the others are added: a step that completes at once takes it
// from 2 to 1, not to 0.
void SplashScreenState::splashDisplayed() {
    // The social step, completed by the social branch of initialise().
    incrementStepsRemaining();
    ServerRequest::checkMaintenance(false);
    // Whoever waits for the splash to be shown runs now.
    postStateChangedNotification();
}

// Counter and bar limit grow together. The limit starts at 1, so with four steps it is 5 and the
// last completion leaves the bar at 4/5.
void SplashScreenState::incrementStepsRemaining() {
    ++stepsRemaining;
    if (SplashScreen* view = getSplashView())
        view->updateProgressLimit(1);
}

void SplashScreenState::initialise() {
    // A second "server_up" must not start the steps again.
    removeListener(ServerRequest::SERVER_UP);
    AdHelper::init();
    AssetHelper::getInstance()->init(AVATAR_SHEET);
    setBackgroundMusic(THEME_MUSIC);
    setButtonSound(BUTTON_SOUND);
    playBackgroundMusic();
    // The ad strategy for matches against people counts shots from here on.
    NewPlayerAdDisplayStrategy::getInstance();
    // The minimum time counts from "server_up", not from the moment the splash appeared.
    startTime = getWallClock();

    startStoreItemsStep();

    // Configuration: its own answer completes the step and names the live match.
    incrementStepsRemaining();
    ConfigUpdate::getInstance()->checkConfigUpdates(visit().complete([this](int liveMatch) {
        // The id is stored before the step completes, so that the routing finds it. An answer
        // without a match leaves the field as show() reset it.
        if (liveMatch != MatchController::NO_MATCH_ID)
            liveMatchId = liveMatch;
        scheduleInitialScreen();
    }));

    Facebook* social = Facebook::getInstance();
    social->init(socialApplicationId, socialPageId);

    // Player record: only this request's answer completes the step, not the other player
    // updates of start-up (league players, the match refresh after the re-login).
    if (ServerRequest::isLoggedIn()) {
        // A player who is not signed in has no record to fetch, so the number of steps differs
        // between starts.
        incrementStepsRemaining();
        Player::getCurrentPlayer()->updatePlayerFromServer(visit().complete([this] { scheduleInitialScreen(); }));
    }

    if (!social->getAccessToken().empty()) {
        // The session's outcome holds whoever is current; the steps only for this entry.
        social->relogin(
            visit().complete([this] { handleFacebookRelogin(); }, [this] { updateFacebookDisplayName(); }));
    } else {
        // Without a token there is no session to renew, and the social step ends here, after the
        // steps above have been counted.
        scheduleInitialScreen();
    }

    MatchController::getInstance()->loadMatchesFromDb();
}

void SplashScreenState::scheduleInitialScreen() {
    --stepsRemaining;
    if (SplashScreen* view = getSplashView())
        view->updateProgress(1);
    // Only the completion that reaches exactly 0 goes on; a stray one that took the counter to -1
    // would not route again.
    if (stepsRemaining != 0)
        return;
    try {
        Database::getInstance()->query(ORPHAN_SHOTS_QUERY, false);
    } catch (const std::string&) {
        // Queued shots of vanished matches stay until the next start; the routing goes on.
    }
    const timeval now = getWallClock();
    // The microsecond part may be negative and still gives the right sum: from 10.9 s to 12.1 s it
    // is 2 - 0.8 = 1.2 s, which leaves a wait of 0.8 s. After 3.5 s the wait is 0.
    const float elapsed = static_cast<float>(now.tv_sec - startTime.tv_sec) +
                          static_cast<float>(now.tv_usec - startTime.tv_usec) / 1000000.0f;
    const float wait = elapsed <= MINIMUM_SECONDS ? MINIMUM_SECONDS - elapsed : 0.0f;
    engine::Director::getInstance()->getScheduler()->schedule([this](float delta) { showInitialScreen(delta); },
                                                              this, wait, false, SHOW_INITIAL_SCREEN_KEY);
}

void SplashScreenState::handleFacebookRelogin() {
    Facebook* social = Facebook::getInstance();
    // Written on success too, so that a failure from an earlier entry does not bring up the
    // expired message again.
    socialReloginFailed = !social->isLoggedIn();
    if (!socialReloginFailed) {
        // No completion is passed: this refresh is not a counted step, and the routing does not
        // wait for it.
        MatchController::getInstance()->updateDataFromServer(nullptr);
    } else {
        social->logout();
        // The game session ends with the social one, so showInitialScreen() takes the path to the
        // entry screen and explains why.
        ServerRequest::logout();
    }
}

void SplashScreenState::updateFacebookDisplayName() {
    Facebook* social = Facebook::getInstance();
    const std::string token = social->getAccessToken();
    // The name is sent only for a signed-in player whose linked social account is the one now in
    // use, and not again within a day. After a failed re-login the first test already fails, and
    // just the social step is completed.
    const bool due = ServerRequest::isLoggedIn() && !token.empty() &&
                     social->getUserProperty(SOCIAL_ID_PROPERTY) == Player::getCurrentPlayer()->getFacebookId() &&
                     !PesterHelper::hasPesteredToday() && !PesterHelper::hasPesteredWithinDays(DISPLAY_NAME_KEY, 1);
    if (due) {
        // Noted when the request starts, not when it is answered, so a failed update also waits
        // for the next day.
        PesterHelper::pesterComplete(DISPLAY_NAME_KEY);
        // Opened while the social step is still open: with only that one left the counter goes
        // from 1 to 2, the call at the end takes it back to 1, and the routing waits for the
        // answer.
        incrementStepsRemaining();
        Json::Value params(Json::objectValue);
        params[ACCESS_TOKEN] = token;
        ServerRequest::requestServer(DISPLAY_NAME_PATH, params, ServerRequest::Method::POST,
                                     visit().complete([this](WebResponse*) { scheduleInitialScreen(); }));
    }
    // The social step.
    scheduleInitialScreen();
}

void SplashScreenState::showInitialScreen(float) {
    // Removed before any routing, so that the timer cannot fire again and route a second time.
    engine::Director::getInstance()->getScheduler()->unschedule(SHOW_INITIAL_SCREEN_KEY, this);
    if (!ServerRequest::isLoggedIn()) {
        Callback waiter;
        if (socialReloginFailed) {
            // Runs after the change, so it looks up the view current by then and not the splash.
            // Without a failed re-login the waiter stays empty.
            waiter = [] {
                if (BasicScreen* view = BasicScreen::getCurrentScreen())
                    view->showDialog(Localiser::getText(LOGIN_EXPIRED_TEXT), BasicScreen::ERROR_DIALOG,
                                     ERROR_SECONDS, 0);
            };
        }
        changeStateWithWaiter(FirstScreenState::getInstance(), waiter);
        return;
    }
    if (liveMatchId != MatchController::NO_MATCH_ID) {
        resumeLiveMatch();
        return;
    }
    routeWithoutLiveMatch(nullptr);
}

// The first match wins: tournament or queue, then the tutorial, then the main menu's prompts. The
// lookup may fill in a waiter of its own, which is joined with the caller's so that neither is
// lost.
void SplashScreenState::routeWithoutLiveMatch(const Callback& extra) {
    Callback waiter;
    ScreenState* next = getTournamentOrQueueState(waiter);
    if (!next && GeneralTutorialScreenState::shouldShow())
        next = GeneralTutorialScreenState::getInstance();
    if (!next)
        next = PesterScreenState::getInstance();
    changeStateWithWaiter(next, bothWaiters(waiter, extra));
    giveIdentityToAnalytics();
}

ScreenState* SplashScreenState::getStateWithoutMatch() {
    return PesterScreenState::getInstance();
}

// A resumed match leaves showInitialScreen() before routeWithoutLiveMatch() is reached, so the
// identity is sent from here.
void SplashScreenState::afterLiveRouting() {
    giveIdentityToAnalytics();
}

// showInitialScreen() sends players who are not signed in elsewhere first, so there is a user to
// name here.
void SplashScreenState::giveIdentityToAnalytics() {
    AnalyticsHelper::setValue(USER_ID_DESTINATION, USER_ID_PROPERTY, std::to_string(ServerRequest::getCurrentUser()));
    AnalyticsHelper::setValue(EMAIL_DESTINATION, EMAIL_PROPERTY, BasicPlayer::getEmail());
}

}  // namespace pool
