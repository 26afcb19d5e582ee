/*
 * Chooses and shows adverts through Java adapters and passes their answers on as queued events.
 * initAd fills a weighted name list per kind, initAdStrategies then turns the lists into pickers,
 * and the full-screen setters try picks until one shows, with an interstitial as the fallback for
 * both video kinds. A shown advert leaves the director paused until fullScreenAdClosed resumes it
 * and tells listeners. updateAds stores server weights, which initAd reads when it next runs. The
 * JNI functions at the end are the adapters' way in, and the reward token they deliver is guarded
 * by a lock.
 */
#include "net/platform/AdHelper.h"

#include <algorithm>

#include "core/ConfigStore.h"
#include "core/Localiser.h"
#include "core/NotificationQueue.h"
#include "core/Singleton.h"
#include "core/ViewHost.h"
#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/event/NotificationCenter.h"
#include "engine/scene/Node.h"
#include "java/JavaRegistry.h"
#include "core/DisplayHelper.h"
#include "net/platform/InternalAd.h"
#include "net/platform/PlatformHelper.h"
#include "net/platform/SelectionStrategy.h"

namespace pool {

namespace {

const std::string BANNER_ADAPTER = std::string(java::PACKAGE) + "ads/BannerAdAdapter";
const std::string FULL_SCREEN_ADAPTER = std::string(java::PACKAGE) + "ads/FullScreenAdAdapter";
const std::string OFFERS_ADAPTER = std::string(java::PACKAGE) + "ads/OffersAdapter";
// In a JNI signature the letter after the bracket is the return type, Z for boolean and V for
// void. It has to match the Java method exactly, or the lookup fails.
const char* const NAME_SIGNATURE_BOOL = "(Ljava/lang/String;)Z";
const char* const NAME_SIGNATURE_VOID = "(Ljava/lang/String;)V";
constexpr float NO_MORE_GAME_SECONDS = 3.0f;

void notify(const std::string& name) {
    NotificationQueue::pushNotification(name.c_str(), nullptr, true);
}

// Returns a pointer to one of the caller's own lists, so that initAd appends to it in place.
// AD_TYPE_NONE gives null, which initAd takes as nothing to register.
std::vector<std::string>* listOfKind(AdType kind, std::vector<std::string>& interstitials,
                                     std::vector<std::string>& shortVideos, std::vector<std::string>& videos) {
    switch (kind) {
        case AD_TYPE_INTERSTITIAL:
            return &interstitials;
        case AD_TYPE_SHORT_VIDEO:
            return &shortVideos;
        case AD_TYPE_VIDEO:
            return &videos;
        case AD_TYPE_NONE:
            break;
    }
    return nullptr;
}

}  // namespace

// The names updateAds accepts weights for. A network missing here can still be registered through
// initAd, but the server cannot change its weight.
const std::vector<std::string>& AdHelper::getKnownNetworks() {
    static const std::vector<std::string> networks{
        "ChartBoost",   "AdMob-interstitial",      "PlayHaven",             "AmazonInterstitial",
        "MobileCore-interstitial", "Mobvista-interstitial", "Vungle",     "AdMob-video",
        "AdColony"};
    return networks;
}

std::string AdHelper::getWeightKey(const std::string& network) {
    return WEIGHT_KEY_PREFIX + network;
}

void AdHelper::init() {
    InternalAd::load();
    java::callStaticVoidMethod(BANNER_ADAPTER, "prepareBannerAd", "()V");
}

void AdHelper::initAd(AdType kind, const std::string& name) {
    std::vector<std::string>* list = listOfKind(kind, interstitialAdNames, shortVideoAdNames, videoAdNames);
    if (!list)
        return;
    // Weighting works by repetition: a stored weight of 3 puts the name in the list three times,
    // and a network without a stored weight goes in once.
    const int weight = getConfigInt(getWeightKey(name), 1);
    for (int i = 0; i < weight; ++i) list->push_back(name);
    // A weight of 0 switches the network off: it is in no list, and hasAd answers false for it
    // without asking Java.
    if (weight != 0)
        allAdNames.insert(name);
}

// Takes the pointer by reference so that the shared strategy itself is replaced; the old one gives
// up its reference first. The names come from the list as it stands, so the initAd calls belong
// before this.
void AdHelper::rebuild(SelectionStrategy*& strategy, const std::vector<std::string>& names) {
    if (strategy)
        strategy->release();
    strategy = RandomStrategyBuilder().build(names);
}

void AdHelper::initAdStrategies() {
    initInterstitialAdStrategy();
    initVideoAdStrategy();
    initShortVideoAdStrategy();
}

void AdHelper::initInterstitialAdStrategy() {
    rebuild(interstitialSelectionStrategy, interstitialAdNames);
}

void AdHelper::initVideoAdStrategy() {
    rebuild(videoSelectionStrategy, videoAdNames);
}

void AdHelper::initShortVideoAdStrategy() {
    rebuild(shortVideoSelectionStrategy, shortVideoAdNames);
}

std::string AdHelper::getInterstitialAdName() {
    // Until the strategy has been built the name is empty; the other two getters keep the same
    // rule.
    return interstitialSelectionStrategy ? interstitialSelectionStrategy->select() : "";
}

std::string AdHelper::getShortVideoAdName() {
    return shortVideoSelectionStrategy ? shortVideoSelectionStrategy->select() : "";
}

std::string AdHelper::getVideoAdName() {
    return videoSelectionStrategy ? videoSelectionStrategy->select() : "";
}

bool AdHelper::hasAd(const std::string& name) {
    if (!allAdNames.count(name))
        return false;
    return java::callStaticBooleanMethod(FULL_SCREEN_ADAPTER, "hasAd", NAME_SIGNATURE_BOOL, {name});
}

bool AdHelper::show(const std::string& name) {
    engine::Director* director = engine::Director::getInstance();
    // Paused before Java is asked, so the game is already still when the advert covers it. A
    // refusal resumes at once; after a success the director stays paused until fullScreenAdClosed.
    director->pause();
    const bool shown = java::callStaticBooleanMethod(FULL_SCREEN_ADAPTER, "show", NAME_SIGNATURE_BOOL, {name});
    if (!shown)
        director->resume();
    return shown;
}

void AdHelper::prepare(const std::string& name) {
    java::callStaticVoidMethod(FULL_SCREEN_ADAPTER, "prepare", NAME_SIGNATURE_VOID, {name});
}

void AdHelper::prepareFullScreenAd() {
    // Calls the Java method of the same name as above; the signature without a parameter selects
    // the overload that is not tied to one network.
    java::callStaticVoidMethod(FULL_SCREEN_ADAPTER, "prepare", "()V");
}

bool AdHelper::hasAdOfKind(const std::vector<std::string>& names) {
    for (const std::string& name : names)
        if (hasAd(name))
            return true;
    return false;
}

bool AdHelper::hasInterstitialAd() {
    return hasAdOfKind(interstitialAdNames);
}

bool AdHelper::hasShortVideoAd() {
    return hasAdOfKind(shortVideoAdNames);
}

bool AdHelper::hasVideoAd() {
    return hasAdOfKind(videoAdNames);
}

// Tries picks until one shows. False means either that no network of the kind has an advert ready
// or that MAX_SHOW_FAILURES picks were refused; hasKind is asked again before each try, so the
// loop also ends when the last ready advert disappears.
bool AdHelper::showWithRetries(bool (*hasKind)(), SelectionStrategy* strategy) {
    // A pick may name a network without a ready ad while another has one; such a pick only
    // counts towards the cap.
    for (int failures = 0; failures < MAX_SHOW_FAILURES && hasKind(); ++failures) {
        if (show(strategy ? strategy->select() : ""))
            return true;
    }
    return false;
}

void AdHelper::setInterstitialAdVisible(bool) {
    // The last step of every fallback: with nothing to show, the break is reported as closed
    // straight away, so code waiting for FULL_SCREEN_AD_CLOSED still continues.
    if (!showWithRetries(hasInterstitialAd, interstitialSelectionStrategy))
        fullScreenAdClosed();
}

void AdHelper::setShortVideoAdVisible(bool) {
    if (!showWithRetries(hasShortVideoAd, shortVideoSelectionStrategy))
        setInterstitialAdVisible(true);
}

// When no video shows, closeWhenMissing decides the outcome: true ends the break at once, false
// tries an interstitial, which ends it itself if that fails too.
void AdHelper::setVideoAdVisible(bool, bool closeWhenMissing) {
    if (showWithRetries(hasVideoAd, videoSelectionStrategy))
        return;
    if (closeWhenMissing)
        fullScreenAdClosed();
    else
        setInterstitialAdVisible(true);
}

void AdHelper::fullScreenAdClosed() {
    // Directly, not through the queue: the paused loop would never drain it.
    engine::Director::getInstance()->resume();
    notify(FULL_SCREEN_AD_CLOSED);
}

void AdHelper::setBannerAdVisible(bool visible, engine::Node*) {
    java::callStaticVoidMethod(BANNER_ADAPTER, "setBannerAdVisible", "(Z)V", {visible});
}

void AdHelper::bannerAdLoaded() {
    // The flag changes before the event is queued, so a listener that reads it on the event finds
    // the new state.
    bannerLoaded = true;
    notify(AdHelperInternal::BANNER_AD_LOADED);
}

void AdHelper::bannerAdUnloaded() {
    bannerLoaded = false;
    notify(AdHelperInternal::BANNER_AD_UNLOADED);
}

bool AdHelper::hasOfferWall() {
    return getStoreType() == STORE_GOOGLE;
}

void AdHelper::showOfferWall(int32_t playerId) {
    java::callStaticVoidMethod(OFFERS_ADAPTER, "showOfferWall", "(I)V", {playerId});
}

void AdHelper::completeEngagement() {
    if (getConfigBool(HAS_COMPLETED_ENGAGEMENT, false))
        return;
    java::callStaticVoidMethod(OFFERS_ADAPTER, "completeEngagement", "()V");
    // The stored flag makes this a one-time report across launches. It is written after the call,
    // so a process that ends in between reports again instead of never.
    setConfigBool(HAS_COMPLETED_ENGAGEMENT, true, true);
}

void AdHelper::showMoreApps() {
    // The observers are added before any page is opened, so that an early answer from the adapter
    // is not missed. Without a current view the page can still open, but nobody listens for its
    // end.
    if (ViewHost* view = ViewHost::getCurrent()) {
        engine::Node* screen = view->asNode();
        engine::NotificationCenter* centre = engine::NotificationCenter::getInstance();
        centre->addObserver(screen, moreAppsClosedFailedCompletion, MORE_APPS_FAILED);
        centre->addObserver(screen, moreAppsClosedClosedCompletion, MORE_APPS_CLOSED);
    }
    switch (getStoreType()) {
        case STORE_GOOGLE:
        case STORE_AMAZON:
            // The first network that reports a page shown ends the search, in list order. A
            // network of weight 2 stands in the list twice and may be asked twice.
            for (const std::string& name : interstitialAdNames)
                if (java::callStaticBooleanMethod(FULL_SCREEN_ADAPTER, "showMoreApps", NAME_SIGNATURE_BOOL, {name}))
                    return;
            return;
        case STORE_SAMSUNG: {
            const std::string seller = getConfigStr(SELLER_ID_KEY, "");
            // An empty id would open this game's own page instead of the maker's.
            if (seller.empty())
                engine::log("more apps: no seller id set");
            else
                DisplayHelper::openAppStore(seller, false);
            return;
        }
        case STORE_UNKNOWN:
            return;
    }
}

void AdHelper::moreAppsClosed(bool closedNormally) {
    notify(closedNormally ? MORE_APPS_CLOSED : MORE_APPS_FAILED);
}

// Either event ends the visit, so both observers are removed whichever one arrived; a leftover one
// would react again to a later visit.
void AdHelper::moreAppsClosedClosedCompletion(engine::Ref*) {
    ViewHost* view = ViewHost::getCurrent();
    if (!view)
        return;
    engine::Node* screen = view->asNode();
    engine::NotificationCenter* centre = engine::NotificationCenter::getInstance();
    centre->removeObserver(screen, MORE_APPS_FAILED);
    centre->removeObserver(screen, MORE_APPS_CLOSED);
}

void AdHelper::moreAppsClosedFailedCompletion(engine::Ref* object) {
    // Removes the observers first, then looks the view up again, since the dialog needs one and
    // the clean-up reports nothing back.
    moreAppsClosedClosedCompletion(object);
    if (ViewHost* view = ViewHost::getCurrent())
        view->showDialog(Localiser::getText(NO_MORE_GAME_TEXT), ViewHost::ERROR_DIALOG, NO_MORE_GAME_SECONDS, 0);
}

void AdHelper::prepareSuccess(const std::string& name) {
    // The network's name is part of the event name, so a listener can wait for one particular
    // network's result.
    notify(name + PREPARE_SUCCESS_SUFFIX);
}

void AdHelper::prepareFailed(const std::string& name) {
    notify(name + PREPARE_FAILED_SUFFIX);
}

void AdHelper::setRewardOptions(int64_t playerId, const std::string& customData) {
    // The player id travels as decimal text, 42 as "42", because the Java method takes two
    // strings.
    java::callStaticVoidMethod(FULL_SCREEN_ADAPTER, "setRewardOptions", "(Ljava/lang/String;Ljava/lang/String;)V",
                               {std::to_string(playerId), customData});
}

void AdHelper::rewardEarned(const std::string& token) {
    // The lock lets the adapter's callback and the game's takeRewardToken run on different
    // threads. There is a single slot, holding the latest token.
    std::lock_guard<std::mutex> lock(rewardMutex);
    rewardToken = token;
}

std::string AdHelper::takeRewardToken() {
    std::lock_guard<std::mutex> lock(rewardMutex);
    std::string token;
    // Swapping with an empty string reads and clears in one step under the lock, so a token is
    // handed out once; the next call returns an empty text until another reward arrives.
    token.swap(rewardToken);
    return token;
}

// Applies the server's advert settings. Each member is optional: a missing one reads as null,
// fails the array test and leaves its stored settings alone. A bad entry is skipped and does not
// stop the ones after it.
void AdHelper::updateAds(const Json::Value& answer) {
    if (!answer.isObject())
        return;
    const std::vector<std::string>& known = getKnownNetworks();
    const Json::Value& weights = answer[WEIGHTS_MEMBER];
    if (weights.isArray()) {
        for (const Json::Value& entry : weights) {
            const Json::Value& name = entry.isObject() ? entry["n"] : Json::Value::nullSingleton();
            const Json::Value& weight = entry.isObject() ? entry["w"] : Json::Value::nullSingleton();
            if (!name.isString() || !weight.isInt() ||
                std::find(known.begin(), known.end(), name.asString()) == known.end()) {
                engine::log("ad weight ignored: %s", name.isString() ? name.asString().c_str() : "(no name)");
                continue;
            }
            // Only the configuration changes here. The lists and strategies already built keep
            // their old proportions until initAd and the strategy set-up run again.
            setConfigInt(getWeightKey(name.asString()), weight.asInt(), true);
        }
    }
    const Json::Value& houseAds = answer[HOUSE_ADS_MEMBER];
    if (!houseAds.isArray())
        return;
    for (const Json::Value& entry : houseAds) {
        if (!entry.isObject())
            continue;
        const Json::Value& image = entry["i"];
        if (!image.isString() || !InternalAd::isValidName(image.asString())) {
            engine::log("house ad ignored: %s", image.isString() ? image.asString().c_str() : "(no image)");
            continue;
        }
        // A missing or non-integer size counts as 0; the entry is still used.
        const int32_t size = entry["s"].isInt() ? entry["s"].asInt() : 0;
        InternalAd* ad = InternalAd::getInternalAd(image.asString());
        // An advert already known by its image name takes over only the new size; "a" is read just
        // when a new one is created.
        if (ad) {
            ad->setSize(size);
            ad->save();
        } else {
            ad = new InternalAd(image.asString(), entry["a"].isString() ? entry["a"].asString() : "", size);
        }
        ad->readImage();
    }
}

void AdHelper::resetForTests() {
    interstitialAdNames.clear();
    shortVideoAdNames.clear();
    videoAdNames.clear();
    allAdNames.clear();
    for (SelectionStrategy** strategy :
         {&interstitialSelectionStrategy, &shortVideoSelectionStrategy, &videoSelectionStrategy}) {
        // Each strategy is released and nulled, so the name getters return an empty text until the
        // strategies are built again.
        if (*strategy)
            (*strategy)->release();
        *strategy = nullptr;
    }
    bannerLoaded = false;
    // Called for its side effect: it empties the token under the lock, and the result is dropped.
    takeRewardToken();
}

namespace {
const StaticReset processReset(ResetLayer::SERVICES, &AdHelper::resetForTests);
}  // namespace

}  // namespace pool

extern "C" {

// These names follow JNI's Java_package_class_method pattern, and extern "C" keeps them unmangled.
// Renaming the Java class or method means renaming the function here as well.
void Java_com_quillmoor_common_ads_BannerAdAdapter_bannerAdLoaded(JNIEnv*, jclass) {
    pool::AdHelper::bannerAdLoaded();
}

void Java_com_quillmoor_common_ads_BannerAdAdapter_bannerAdUnloaded(JNIEnv*, jclass) {
    pool::AdHelper::bannerAdUnloaded();
}

void Java_com_quillmoor_common_ads_FullScreenAdAdapter_fullScreenAdClosed(JNIEnv*, jclass) {
    pool::AdHelper::fullScreenAdClosed();
}

// A null name counts as empty, which leaves the bare suffix as the event name.
void Java_com_quillmoor_common_ads_FullScreenAdAdapter_prepareSuccess(JNIEnv*, jclass, jstring name) {
    pool::AdHelper::prepareSuccess(name ? name : "");
}

void Java_com_quillmoor_common_ads_FullScreenAdAdapter_prepareFailed(JNIEnv*, jclass, jstring name) {
    pool::AdHelper::prepareFailed(name ? name : "");
}

void Java_com_quillmoor_common_ads_FullScreenAdAdapter_rewardEarned(JNIEnv*, jclass, jstring token) {
    pool::AdHelper::rewardEarned(token ? token : "");
}

void Java_com_quillmoor_common_ads_PlayHavenStrategy_moreAppsClosed(JNIEnv*, jclass, jboolean closed) {
    pool::AdHelper::moreAppsClosed(closed != 0);
}
}
