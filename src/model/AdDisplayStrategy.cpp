/*
 * Picks the kind of full-screen ad for the current match, requests it from the ad helper and later
 * shows it. prepareAd() chooses a strategy by opponent, asks it for a kind and passes that to
 * prepare(), which records a ready name at once or when the success notification arrives. showAd()
 * then starts at the chosen kind and falls back link by link until an ad is shown or the default
 * one fails too. The kind and the ready names are static and shared by both strategies, while the
 * pending name belongs to one strategy. The counters that drive the choice live in the
 * configuration store.
 */
#include "model/AdDisplayStrategy.h"

#include <ctime>

#include "core/ConfigStore.h"
#include "core/NotificationQueue.h"
#include "core/Singleton.h"
#include "engine/event/NotificationCenter.h"
#include "model/Match.h"
#include "model/Player.h"
#include "net/ServerRequest.h"
#include "net/platform/AnalyticsHelper.h"

namespace pool {

namespace {

constexpr int64_t SECONDS_PER_DAY = 86400;
constexpr int32_t FIVE_ADS_DESTINATION = 1;
constexpr int ADS_COUNT_LIMIT = 5;
// Ads before a video is due again, and short videos before a video against the computer.
constexpr int ADS_BEFORE_VIDEO = 3;
constexpr int SHORT_VIDEOS_BEFORE_VIDEO = 2;
// More shots than these since the last ad, or in the last match, earn an ad.
constexpr int ACTIONS_BEFORE_AD = 4;
constexpr int SHOTS_IN_MATCH_BEFORE_AD = 2;

// A function-local static is built on first use, so the slot does not depend on the order in which
// files initialise their statics.
AdDisplayStrategy::Model& modelSlot() {
    static AdDisplayStrategy::Model instance = AdDisplayStrategy::defaultModel();
    return instance;
}

// Empty until a clock is set; now() then falls back to the system time.
AdDisplayStrategy::Clock& clockSlot() {
    static AdDisplayStrategy::Clock instance;
    return instance;
}

void addToCounter(const char* key, int amount) {
    setConfigInt(key, getConfigInt(key, 0) + amount, true);
}

}  // namespace

AdDisplayStrategy::Model AdDisplayStrategy::defaultModel() {
    Model model;
    model.currentMatch = [] { return static_cast<Match*>(nullptr); };
    model.opponent = [](Match* match) {
        Player* opponent = match ? Player::getPlayer(match->getOpponentId()) : nullptr;
        if (!opponent)
            return Opponent::NONE;
        return opponent->isComputer() ? Opponent::COMPUTER : Opponent::PERSON;
    };
    model.winningUserId = [](Match* match) { return match ? match->getWinningUserId() : 0; };
    model.shotsCountFromLastMatch = [] { return 0; };
    model.ballsPotted = [] {
        Player* player = Player::getCurrentPlayer();
        return player ? player->getBallsPotted() : 0;
    };
    return model;
}

// Replaces the whole model, so each function in it must be set: the strategies call them without
// checking for an empty one.
void AdDisplayStrategy::setModel(Model model) {
    modelSlot() = std::move(model);
}

void AdDisplayStrategy::setClock(Clock clock) {
    clockSlot() = std::move(clock);
}

const AdDisplayStrategy::Model& AdDisplayStrategy::model() {
    return modelSlot();
}

int64_t AdDisplayStrategy::now() {
    return clockSlot() ? clockSlot()() : static_cast<int64_t>(std::time(nullptr));
}

AdDisplayStrategy::AdDisplayStrategy() {
    getConfigInt(ACTIONS_SINCE_LAST_AD, 0);
    getConfigInt(ADS_SINCE_LAST_SHORT_VIDEO, 0);
    getConfigInt(ADS_SINCE_LAST_VIDEO, 0);
    addListener(HAS_HIT, [this](engine::EventCustom*) { handleShot(); });
}

// The callbacks that prepare() registers hold a bare pointer to the strategy, so they must be gone
// before it is.
AdDisplayStrategy::~AdDisplayStrategy() {
    engine::NotificationCenter::getInstance()->removeAllObservers(this);
}

// Besides returning the strategy, this records its type in currentStrategyType, which handleShot()
// compares against. No match at all leads to the computer strategy, while a match whose opponent
// is NONE leads to the one for people.
AdDisplayStrategy* AdDisplayStrategy::getStrategy(engine::Ref*, Match* match) {
    // A missing player record is not the computer.
    if (match && model().opponent(match) != Opponent::COMPUTER) {
        currentStrategyType = STRATEGY_PEOPLE;
        return NewPlayerAdDisplayStrategy::getInstance();
    }
    currentStrategyType = STRATEGY_COMPUTER;
    return ComputerAdDisplayStrategy::getInstance();
}

AdDisplayStrategy* AdDisplayStrategy::chooseForCurrentMatch() {
    return getStrategy(nullptr, model().currentMatch());
}

// Asking for the kind already writes to the store: the strategy for people stamps the ad time, and
// the one for the computer moves its long-video counter. One call therefore stands for one ad, and
// calling it again shifts the rhythm.
void AdDisplayStrategy::prepareAd() {
    Match* match = model().currentMatch();
    AdDisplayStrategy* strategy = getStrategy(nullptr, match);
    strategy->prepare(strategy->getAdTypeToShow(match));
}

void AdDisplayStrategy::prepare(AdType kind) {
    currentAdType = kind;
    pendingName_.clear();
    switch (kind) {
        case AD_TYPE_NONE:
            return;
        case AD_TYPE_INTERSTITIAL:
            pendingName_ = AdHelper::getInterstitialAdName();
            break;
        // Both video kinds request the same network; they differ in the ready name they fill and
        // in how they are counted once shown.
        case AD_TYPE_SHORT_VIDEO:
        case AD_TYPE_VIDEO:
            pendingName_ = AdHelper::ADMOB_VIDEO;
            break;
        // A kind outside the enumerated ones becomes an interstitial from the default network, so
        // keepPendingAsReady() and showAd() find a kind they know.
        default:
            pendingName_ = DEFAULT_AD_NAME;
            currentInterstitialName = DEFAULT_AD_NAME;
            currentAdType = AD_TYPE_INTERSTITIAL;
            break;
    }
    // Ready at once: nobody needs to wait, so nothing is raised.
    if (AdHelper::hasAd(pendingName_)) {
        keepPendingAsReady();
        return;
    }
    AdHelper::prepare(pendingName_);
    AdDisplayStrategy* observer = chooseForCurrentMatch();
    engine::NotificationCenter* centre = engine::NotificationCenter::getInstance();
    // The centre keeps one observer per (target, name): a second prepare of the same network adds
    // nothing.
    centre->addObserver(observer, [observer](engine::Ref* object) { observer->adPrepareSuccess(object); },
                        pendingName_ + AdHelper::PREPARE_SUCCESS_SUFFIX);
    centre->addObserver(observer, [observer](engine::Ref* object) { observer->adPrepareFailed(object); },
                        pendingName_ + AdHelper::PREPARE_FAILED_SUFFIX);
}

// Moves the pending name into the slot of the current kind, where the matching show method looks
// for it.
void AdDisplayStrategy::keepPendingAsReady() {
    switch (currentAdType) {
        case AD_TYPE_INTERSTITIAL:
            currentInterstitialName = pendingName_;
            break;
        case AD_TYPE_SHORT_VIDEO:
            currentShortVideoName = pendingName_;
            break;
        case AD_TYPE_VIDEO:
            currentVideoName = pendingName_;
            break;
        // A success that arrives after the kind was set back to none stores nothing.
        case AD_TYPE_NONE:
            break;
    }
    pendingName_.clear();
}

void AdDisplayStrategy::adPrepareSuccess(engine::Ref*) {
    keepPendingAsReady();
    NotificationQueue::pushNotification(AD_PREPARE_COMPLETED, nullptr, true);
}

// Raises the same notification as a success, so a listener learns that the wait is over but not
// how it ended. The ready names stay as they were, and showAd() falls back along its chain if the
// wanted one cannot be shown.
void AdDisplayStrategy::adPrepareFailed(engine::Ref*) {
    pendingName_.clear();
    NotificationQueue::pushNotification(AD_PREPARE_COMPLETED, nullptr, true);
}

void AdDisplayStrategy::showAd() {
    switch (currentAdType) {
        case AD_TYPE_NONE:
            AdHelper::fullScreenAdClosed();
            return;
        case AD_TYPE_INTERSTITIAL:
            showInterstitialAd();
            return;
        case AD_TYPE_SHORT_VIDEO:
            showShortVideoAd();
            return;
        case AD_TYPE_VIDEO:
            showVideoAd();
            return;
    }
    // Reached only by a kind that none of the cases names.
    showDefaultAd();
}

// Shots start again from 0 after any ad. With both ad counters at 2, an interstitial makes them 3
// and 3, a short video makes them 0 (short video) and 3 (video), and a video makes both 0.
void AdDisplayStrategy::countShown(bool video, bool shortVideo) {
    setConfigInt(ACTIONS_SINCE_LAST_AD, 0, true);
    if (video || shortVideo)
        setConfigInt(ADS_SINCE_LAST_SHORT_VIDEO, 0, true);
    else
        addToCounter(ADS_SINCE_LAST_SHORT_VIDEO, 1);
    if (video)
        setConfigInt(ADS_SINCE_LAST_VIDEO, 0, true);
    else
        addToCounter(ADS_SINCE_LAST_VIDEO, 1);
}

// An ad that cannot be shown changes no counter, so a run down the chain counts at most the one ad
// that appeared, under the kind of the link that showed it.
bool AdDisplayStrategy::showLink(const std::string& name, bool video, bool shortVideo) {
    if (!AdHelper::show(name))
        return false;
    countShown(video, shortVideo);
    trackAdsDisplayCount();
    return true;
}

// A shown name is cleared, so the next video needs a new prepare(). If a short video steps in, it
// is counted as such: the count since the last video goes from 3 to 4, and a video stays due.
void AdDisplayStrategy::showVideoAd() {
    if (showLink(currentVideoName, true, false))
        currentVideoName.clear();
    else
        showShortVideoAd();
}

void AdDisplayStrategy::showShortVideoAd() {
    if (showLink(currentShortVideoName, false, true))
        currentShortVideoName.clear();
    else
        showInterstitialAd();
}

void AdDisplayStrategy::showInterstitialAd() {
    if (showLink(currentInterstitialName, false, false))
        currentInterstitialName.clear();
    else
        showDefaultAd();
}

// The end of the chain. If this fails as well, the ad is reported closed, just as showAd() does
// when no ad was due.
void AdDisplayStrategy::showDefaultAd() {
    if (showLink(DEFAULT_AD_NAME, false, false))
        AdHelper::prepare(DEFAULT_AD_NAME);  // ready for the next time
    else
        AdHelper::fullScreenAdClosed();
}

// Logs the event once per stored count: at 4 the fifth ad is logged and 5 is stored, and from 5 on
// the method returns early.
void AdDisplayStrategy::trackAdsDisplayCount() {
    const int count = getConfigInt(ADS_COUNT, 0);
    if (count >= ADS_COUNT_LIMIT)
        return;
    if (count == ADS_COUNT_LIMIT - 1)
        AnalyticsHelper::log(FIVE_ADS_DESTINATION, FIVE_ADS_EVENT);
    setConfigInt(ADS_COUNT, count + 1, true);
}

int AdDisplayStrategy::getActionsSinceLastAd() {
    return getConfigInt(ACTIONS_SINCE_LAST_AD, 0);
}

int AdDisplayStrategy::getAdsSinceLastShortVideo() {
    return getConfigInt(ADS_SINCE_LAST_SHORT_VIDEO, 0);
}

int AdDisplayStrategy::getAdsSinceLastVideo() {
    return getConfigInt(ADS_SINCE_LAST_VIDEO, 0);
}

// Reading the count also starts a new day. A last refill at second 86399 is day 0 and a call at
// 86400 is day 1, so the count is set to 2 one second later. It is set, not added to, so unused
// games do not pile up; a clock moved back to an earlier day gives no refill.
int AdDisplayStrategy::getRemainingFreeGameCount() {
    const int64_t last = getConfigInt(LAST_GET_FREE_GAME_TIME, 0);
    const int64_t time = now();
    // UTC days: seconds since the epoch divided by a day.
    if (last / SECONDS_PER_DAY < time / SECONDS_PER_DAY) {
        setConfigInt(REMAINING_FREE_GAME_COUNT, FREE_GAMES_PER_DAY, true);
        setConfigInt(LAST_GET_FREE_GAME_TIME, static_cast<int>(time), true);
    }
    return getConfigInt(REMAINING_FREE_GAME_COUNT, 0);
}

// Works on the stored count and does not check the day. Call getRemainingFreeGameCount() first: on
// a new day its refill would overwrite a decrease made before it. The count stops at 0.
void AdDisplayStrategy::decreaseRemainingFreeGameCount() {
    const int remaining = getConfigInt(REMAINING_FREE_GAME_COUNT, 0);
    if (remaining > 0)
        setConfigInt(REMAINING_FREE_GAME_COUNT, remaining - 1, true);
}

// Each strategy that exists hears every shot. Comparing its own type with the current one leaves a
// single strategy to count it; otherwise one shot would add 2 once both exist. Shots against the
// computer, or against an opponent without a player record, do not count.
void AdDisplayStrategy::handleShot() {
    Match* match = model().currentMatch();
    if (match && getStrategyType() == currentStrategyType && model().opponent(match) == Opponent::PERSON)
        addToCounter(ACTIONS_SINCE_LAST_AD, 1);
}

// Restores the statics, the model and the clock; the counters in the configuration store are not
// touched here.
void AdDisplayStrategy::resetForTests() {
    NewPlayerAdDisplayStrategy::resetForTests();
    ComputerAdDisplayStrategy::resetForTests();
    currentStrategyType = STRATEGY_PEOPLE;
    currentAdType = AD_TYPE_NONE;
    currentInterstitialName.clear();
    currentShortVideoName.clear();
    currentVideoName.clear();
    modelSlot() = defaultModel();
    clockSlot() = nullptr;
}

namespace {
const StaticReset processReset(ResetLayer::SERVICES, &AdDisplayStrategy::resetForTests);
}  // namespace

// The singleton keeps the reference from new until resetForTests() releases it. Its constructor
// registers the shot listener, so it hears no shots before the first call.
NewPlayerAdDisplayStrategy* NewPlayerAdDisplayStrategy::getInstance() {
    if (!INSTANCE)
        INSTANCE = new NewPlayerAdDisplayStrategy();
    return INSTANCE;
}

// Two gates come first, enough balls potted and enough time since the last ad; after them any one
// of three reasons is enough: shots since the last ad, shots in the last match, or a win.
AdType NewPlayerAdDisplayStrategy::getAdTypeToShowInternal(Match* match) {
    if (model().ballsPotted() < MIN_BALLS_POTTED)
        return AD_TYPE_NONE;
    const int64_t time = now();
    const int64_t last = getConfigLong(LAST_AD_TIME, 0);
    const int shots = model().shotsCountFromLastMatch();
    const int actions = getConfigInt(ACTIONS_SINCE_LAST_AD, 0);
    const int adsSinceVideo = getConfigInt(ADS_SINCE_LAST_VIDEO, 0);
    // On 32-bit values, as the stored times have always been compared.
    const int32_t elapsed = static_cast<int32_t>(static_cast<uint32_t>(time) - static_cast<uint32_t>(last));
    if (elapsed < MIN_SECONDS_BETWEEN_ADS)
        return AD_TYPE_NONE;
    const int user = ServerRequest::getCurrentUser();
    // With nobody signed in, no match counts as won.
    const bool won = match && user != ServerRequest::NO_USER && model().winningUserId(match) == user;
    // Both limits are exceeded, not reached: 4 shots since the last ad are too few and 5 are
    // enough; in the last match it takes 3.
    if (actions > ACTIONS_BEFORE_AD || shots > SHOTS_IN_MATCH_BEFORE_AD || won) {
        // The time is stamped when the ad is chosen, so the 90 seconds run from here even if no ad
        // is shown later.
        setConfigLong(LAST_AD_TIME, static_cast<long>(time), true);
        // Counts of 0, 1 and 2 give interstitials and 3 gives a video.
        return adsSinceVideo < ADS_BEFORE_VIDEO ? AD_TYPE_INTERSTITIAL : AD_TYPE_VIDEO;
    }
    return AD_TYPE_NONE;
}

void NewPlayerAdDisplayStrategy::resetForTests() {
    if (NewPlayerAdDisplayStrategy* strategy = INSTANCE) {
        // Cleared before the release, so that getInstance() cannot hand out an object that is
        // being destroyed.
        INSTANCE = nullptr;
        strategy->release();
    }
}

ComputerAdDisplayStrategy* ComputerAdDisplayStrategy::getInstance() {
    if (!INSTANCE)
        INSTANCE = new ComputerAdDisplayStrategy();
    return INSTANCE;
}

// The counter moves when the kind is chosen, not when the ad is shown. From 0 it goes to 1, 2 and
// 3 with three short videos; 3 is above the limit of 2, so the fourth choice is a video and sets
// it back to 0.
AdType ComputerAdDisplayStrategy::getAdTypeToShow(Match* match) {
    const AdType kind = getAdTypeToShowInternal(match);
    if (kind == AD_TYPE_VIDEO)
        setConfigInt(ADS_SINCE_LAST_LONG_VIDEO, 0, true);
    else if (kind == AD_TYPE_SHORT_VIDEO)
        addToCounter(ADS_SINCE_LAST_LONG_VIDEO, 1);
    return kind;
}

// Only reads the counter, so asking here, unlike through getAdTypeToShow(), does not advance the
// cycle.
AdType ComputerAdDisplayStrategy::getAdTypeToShowInternal(Match*) {
    return getAdsSinceLastLongVideo() > SHORT_VIDEOS_BEFORE_VIDEO ? AD_TYPE_VIDEO : AD_TYPE_SHORT_VIDEO;
}

int ComputerAdDisplayStrategy::getAdsSinceLastLongVideo() {
    return getConfigInt(ADS_SINCE_LAST_LONG_VIDEO, 0);
}

void ComputerAdDisplayStrategy::resetForTests() {
    if (ComputerAdDisplayStrategy* strategy = INSTANCE) {
        INSTANCE = nullptr;
        strategy->release();
    }
}

}  // namespace pool
