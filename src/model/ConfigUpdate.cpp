/*
 * Fetches configuration changes and bought store items, and spreads the results over the model. A
 * check sends one request whose answer is applied part by part, then reported to the caller's
 * callback and by event; alongside it, an owned-items fetch comes back through notifications and
 * submits each known package again. Both paths move the time of the last check, which holds back
 * the next automatic one. Game configuration values go through the database: the table is loaded
 * into the shared record first, then the reply's entries are saved and laid over it.
 */
#include "model/ConfigUpdate.h"

#include <cstdint>
#include <cstdlib>

#include "net/AssetHelper.h"
#include "core/ConfigStore.h"
#include "core/Database.h"
#include "core/Localiser.h"
#include "core/NotificationQueue.h"
#include "core/PointerWrapper.h"
#include "core/Singleton.h"
#include "engine/base/Log.h"
#include "engine/event/NotificationCenter.h"
#include "model/Achievement.h"
#include "model/Conference.h"
#include "model/CreditsHelper.h"
#include "model/Cue.h"
#include "model/KnockoutTournament.h"
#include "model/MatchController.h"
#include "model/MatchJson.h"
#include "model/PackageHelper.h"
#include "model/Player.h"
#include "model/TicketsHelper.h"
#include "model/WallClock.h"
#include "net/ServerRequest.h"
#include "net/WebResponse.h"
#include "net/platform/AdHelper.h"
#include "net/platform/PlatformHelper.h"
#include "net/platform/PurchaseHelper.h"
#include "physics/GameConfig.h"

namespace pool {

namespace {
ConfigUpdate* instance = nullptr;
}

ConfigUpdate* ConfigUpdate::getInstance() {
    if (!instance) {
        instance = new ConfigUpdate();
    }
    return instance;
}

// Creation counts as a check, so checkUpdate sends nothing during the first 300 seconds unless the
// time is set otherwise.
ConfigUpdate::ConfigUpdate() : lastCheckTime_(getWallClock()) {}

void ConfigUpdate::resetForTests() {
    // The observers capture a bare pointer to the instance, so they are removed before its
    // reference is released. Clearing the global first means that a getInstance call made
    // meanwhile builds a new object instead of returning the old one.
    if (ConfigUpdate* old = instance) {
        instance = nullptr;
        engine::NotificationCenter::getInstance()->removeAllObservers(old);
        old->release();
    }
    EIGHT_BALL_CONFIG = GameConfig{};
}

namespace {
const StaticReset processReset(ResetLayer::SERVICES, &ConfigUpdate::resetForTests);
}  // namespace

namespace {

// The match id travels inside the pointer value itself: id 57 is sent as a pointer holding 57.
// Receivers must cast it back to an integer and never dereference it. "No match" is 1, so it does
// not arrive as null.
void raiseUpdated(int liveMatchId, bool immediate) {
    NotificationQueue::pushEvent(ConfigUpdate::HAS_UPDATED,
                                 reinterpret_cast<void*>(static_cast<intptr_t>(liveMatchId)), immediate);
}

}  // namespace

void ConfigUpdate::checkUpdate() {
    // Whole seconds are compared. With the last check at second 1000, a call at 1299 gives 299 and
    // is skipped, while one at 1300 goes through. A skipped call still raises the event, so a
    // caller waiting for it is not left hanging.
    if (getWallClock().tv_sec - lastCheckTime_.tv_sec < CONFIG_UPDATE_DURATION) {
        raiseUpdated(MatchController::NO_MATCH_ID, true);
        return;
    }
    checkConfigUpdates();
    checkIAPUpdates();
}

void ConfigUpdate::checkConfigUpdates(ConfigDone done) {
    Json::Value fields(Json::objectValue);
    fields["version"] = Achievement::getMaxVersion();
    fields["lu"] = getLastConfigUpdate(FIRST_LAST_UPDATE);
    const StoreType store = getStoreType();
    // The platform field is sent for these three stores only; for another store the request goes
    // out without it.
    if (store == STORE_GOOGLE || store == STORE_AMAZON || store == STORE_SAMSUNG) {
        fields["platform"] = static_cast<int>(store);
    }
    // The callback holds its own reference, so the object outlives the request even if
    // resetForTests releases the instance before the answer arrives.
    engine::RefPtr<ConfigUpdate> self(this);
    ServerRequest::requestServer(CONFIG_PATH, fields, ServerRequest::Method::GET,
                                 [self, done](WebResponse* response) { self->handleConfigUpdates(response, done); });
}

void ConfigUpdate::handleConfigUpdates(WebResponse* response, const ConfigDone& done) {
    // A failed answer leaves the time of the last check alone, so it does not push back the next
    // automatic check. The callback and the event still run, both with "no match", so that step
    // counters can move on.
    if (!response->getError().empty() || response->getType() != WebResponseType::JSON || !response->getData()) {
        if (done)
            done(MatchController::NO_MATCH_ID);
        raiseUpdated(MatchController::NO_MATCH_ID, true);
        return;
    }
    lastCheckTime_ = getWallClock();
    const Json::Value& data = *static_cast<const Json::Value*>(response->getData());
    // Data that is no object is replaced by an empty one, since looking up a member by name is
    // only valid on an object or null. The copy is const on purpose: reading a missing member then
    // yields null instead of inserting it.
    const Json::Value reply = data.isObject() ? data : Json::Value(Json::objectValue);
    AssetHelper::getInstance()->updateAsset(response);
    Localiser::updateLocalisations(reply);
    Conference::getPreviousConference()->updatePreviousSeasonResult(reply);
    Achievement::handleResponse(response);
    if (reply["items"].isObject()) {
        Cue::onUpdateCompleted(reply["items"]);
    }
    if (reply["conf"].isObject()) {
        Conference::getCurrentConference()->updateConference(reply["conf"]);
    }
    updateGameConfigs(reply);
    setLastConfigUpdate(json::intOf(reply, "lu", 0));
    BasicPlayer::updateWhitelist(&reply);
    BasicPlayer::updateCountry(&reply);
    Player::updateCredits(reply);
    Player::updateBoosts(reply);
    ServerRequest::compareVersion(json::intOf(reply, "v", 0));
    AdHelper::updateAds(reply);
    // A reply without a season keeps the stored one rather than storing season 0.
    if (reply.isMember("sn")) {
        Conference::setCurrentSeasonNum(json::intOf(reply, "sn", Conference::getCurrentSeasonNum()));
    }
    MatchController::getInstance()->setReadyMatchesCount(json::intOf(reply, "rmc", 0));
    // Read here but reported only at the end, so listeners that react to the id find the rest of
    // the reply already applied.
    const int liveMatchId = json::intOf(reply, "lmid", MatchController::NO_MATCH_ID);
    if (reply.isMember("kt") && !reply["kt"].isNull()) {
        KnockoutTournament::updateCurrentKnockoutTournament(Json::Value(reply["kt"]));
    }
    // An answer that does not say (the one to a caller not yet signed in, say) keeps the queue the
    // device has entered itself.
    Player::setIsQueuedForLiveMatch(json::boolOf(reply, "iq", Player::isQueuedForLiveMatch()));
    // Runs after updateAds, so the reply's ad data has been handed over before the networks are
    // registered.
    initialiseAds();
    if (done)
        done(liveMatchId);
    raiseUpdated(liveMatchId, true);
}

// The observers go in before the fetch starts, so even an outcome delivered at once is heard. They
// stay registered afterwards, which means a fetch started elsewhere also ends up in these
// handlers.
void ConfigUpdate::checkIAPUpdates() {
    auto* center = engine::NotificationCenter::getInstance();
    // A second registration of the same target and name is ignored.
    center->addObserver(this, [this](engine::Ref* object) { handleOwnedItemsUpdates(object); },
                        PurchaseHelper::OWNED_ITEMS_FETCHED);
    center->addObserver(this, [this](engine::Ref* object) { handleOwnedItemsUpdatesFinished(object); },
                        PurchaseHelper::OWNED_ITEMS_FETCH_FAILED);
    PurchaseHelper::getInstance()->fetchOwnedItems();
}

void ConfigUpdate::handleOwnedItemsUpdates(engine::Ref* object) {
    lastCheckTime_ = getWallClock();
    auto* center = engine::NotificationCenter::getInstance();
    // Registered before the first submission, because purchaseComplete may lead to either outcome
    // and the handler has to be in place by then.
    for (const char* name : {PackageHelper::PACKAGE_PURCHASE_SUCCESS, PackageHelper::PACKAGE_PURCHASE_FAILURE}) {
        center->addObserver(this, [this](engine::Ref* outcome) { handleCreditPurchaseUpdateComplete(outcome); },
                            name);
    }
    auto* wrapper = dynamic_cast<PointerWrapper*>(object);
    const auto* value = wrapper ? static_cast<const Json::Value*>(wrapper->getValue()) : nullptr;
    // A notification without a wrapper, or with a value that is no object, becomes an empty set:
    // nothing is submitted, yet the closing event is still sent.
    const Json::Value owned = value && value->isObject() ? *value : Json::Value(Json::objectValue);
    // Submits one package if the delivery holds it; an absent or null entry is passed over.
    // Missing or mistyped data and signature go on as empty text. The step event comes before the
    // submission, once per package submitted, so a listener can count the extra step before its
    // outcome arrives.
    auto submit = [&owned](const std::string& id, void (*complete)(const std::string&, const std::string&)) {
        if (!owned.isMember(id) || owned[id].isNull()) {
            return;
        }
        const Json::Value& item = owned[id];
        NotificationQueue::pushEvent(INCREMENT_STEPS, nullptr, true);
        complete(item.isObject() && item["data"].isString() ? item["data"].asString() : "",
                 item.isObject() && item["signature"].isString() ? item["signature"].asString() : "");
    };
    for (const std::string& id : CreditsHelper::getAllCreditPackages()) {
        submit(id, &CreditsHelper::purchaseComplete);
    }
    for (const char* id : TicketsHelper::TICKET_PACKAGES) {
        submit(id, &TicketsHelper::purchaseComplete);
    }
    NotificationQueue::pushEvent(HAS_UPDATED_IAP, nullptr, false);
}

// A failed fetch ends with the same event as a delivered one, so those waiting for the end need
// only one name. The time of the last check stays as it was.
void ConfigUpdate::handleOwnedItemsUpdatesFinished(engine::Ref*) {
    NotificationQueue::pushEvent(HAS_UPDATED_IAP, nullptr, false);
}

void ConfigUpdate::handleCreditPurchaseUpdateComplete(engine::Ref*) {
    raiseUpdated(MatchController::NO_MATCH_ID, false);
}

void ConfigUpdate::initialiseAds() {
    // Each applied configuration answer comes through here, so the flag keeps the networks from
    // being registered again on later answers.
    if (adsInitialised_) {
        return;
    }
    initialiseInterstitialAds();
    initialiseVideoAds();
    initialiseShortVideoAds();
    AdHelper::prepare(AdHelper::ADMOB_INTERSTITIAL);
    AdHelper::initAdStrategies();
    adsInitialised_ = true;
}

void ConfigUpdate::initialiseInterstitialAds() {
    // A store without a case registers no interstitial network. The same holds for the other two
    // kinds below, which cover fewer stores.
    switch (getStoreType()) {
        case STORE_GOOGLE:
            for (const char* name : {"ChartBoost", "AdMob-interstitial", "PlayHaven", "AmazonInterstitial"}) {
                AdHelper::initAd(AD_TYPE_INTERSTITIAL, name);
            }
            if (BasicPlayer::isRegion(BasicPlayer::Region::DEFAULT)) {
                AdHelper::initAd(AD_TYPE_INTERSTITIAL, "MobileCore-interstitial");
                AdHelper::initAd(AD_TYPE_INTERSTITIAL, "Mobvista-interstitial");
            }
            break;
        case STORE_AMAZON:
            for (const char* name : {"ChartBoost", "AdMob-interstitial", "AmazonInterstitial"}) {
                AdHelper::initAd(AD_TYPE_INTERSTITIAL, name);
            }
            break;
        case STORE_SAMSUNG:
            AdHelper::initAd(AD_TYPE_INTERSTITIAL, "AdMob-interstitial");
            break;
        default:
            break;
    }
}

void ConfigUpdate::initialiseVideoAds() {
    switch (getStoreType()) {
        case STORE_GOOGLE:
            for (const char* name : {"Vungle", "AdMob-video", "AdColony"}) {
                AdHelper::initAd(AD_TYPE_VIDEO, name);
            }
            break;
        case STORE_AMAZON:
            AdHelper::initAd(AD_TYPE_VIDEO, "AdColony");
            break;
        default:
            break;
    }
}

void ConfigUpdate::initialiseShortVideoAds() {
    // Both names are also registered as ordinary video networks for this store; here they are
    // added under the short-video type.
    if (getStoreType() == STORE_GOOGLE) {
        for (const char* name : {"Vungle", "AdMob-video"}) {
            AdHelper::initAd(AD_TYPE_SHORT_VIDEO, name);
        }
    }
}

namespace {

constexpr int SAVE_ATTEMPTS = 10;

}  // namespace

// Works in layers: table rows first, then the reply's entries on top, then one recalibration. The
// recalibration also runs when the reply brings no entries, because the load leaves the record
// uncalibrated. If the table cannot be read, the reply is laid over whatever the record held
// before.
void ConfigUpdate::updateGameConfigs(const Json::Value& reply) {
    loadGameConfigsFromDb();
    const Json::Value gc = reply.isObject() ? reply["gc"] : Json::Value();
    std::string gameType;
    // Points into the local copy gc, so it is valid until this function returns. It stays null
    // when the reply has no list, and the game type stays empty when "cft" is no text.
    const Json::Value* list = nullptr;
    if (gc.isObject()) {
        const Json::Value& type = gc["cft"];
        if (type.isString()) {
            gameType = type.asString();
        }
        const Json::Value& entries = gc["cf"];
        if (entries.isArray()) {
            list = &entries;
        }
    }
    if (list != nullptr && !list->empty()) {
        GameConfigFill fill(&EIGHT_BALL_CONFIG);
        for (const Json::Value& entry : *list) {
            const Json::Value name = entry.isObject() ? entry["n"] : Json::Value();
            const Json::Value value = entry.isObject() ? entry["v"] : Json::Value();
            // One bad entry is dropped on its own; the entries around it are still saved and
            // applied.
            if (!name.isString() || !value.isNumeric()) {
                engine::log("game config entry without a name or a number ignored");
                continue;
            }
            // The server's values pass through single precision, here and on every device.
            const float single = value.asFloat();
            // A failed save is only logged, so the value still takes effect in this run even
            // though the table lacks it.
            saveGameConfig(gameType, name.asString(), single);
            fill.add(name.asString(), static_cast<double>(single));
        }
        fill.apply();
    }
    recalibrateGameConfig(&EIGHT_BALL_CONFIG);
}

void ConfigUpdate::loadGameConfigsFromDb() {
    std::unique_ptr<DbResult> rows;
    try {
        // The column order matters to the loop below, which reads by position: 1 is the name, 2
        // the value. The game type at position 0 is not used.
        rows = Database::getInstance()->query("select game_type, name, value from game_config;", true);
    } catch (const std::string& error) {
        // Keep what the record holds rather than empty it on a read that failed.
        engine::log("game config not read: %s", error.c_str());
        return;
    }
    GameConfigFill fill(&EIGHT_BALL_CONFIG);
    if (rows) {
        for (const DbRow& row : *rows) {
            const std::string value = Database::toString(row, 2);
            // Text that does not start with a number is read as 0, not rejected.
            fill.add(Database::toString(row, 1), std::strtod(value.c_str(), nullptr));
        }
    }
    fill.apply();
}

void ConfigUpdate::saveGameConfig(const std::string& gameType, const std::string& name, float value) {
    // The two texts come from the server's reply and are escaped, since a quote in them would
    // otherwise end the SQL literal early. The number is formatted here and needs no quotes.
    const std::string statement = std::string("INSERT OR REPLACE INTO ") + GAME_CONFIG_TABLE +
                                  " (game_type, name, value) VALUES ('" + Database::escape(gameType) +
                                  "', '" + Database::escape(name) + "', " +
                                  formatConfigValue(static_cast<double>(value)) + ");";
    Database* database = Database::getInstance();
    // The lock is held over the whole series of attempts, not taken anew for each one, and is
    // given back before the failure is logged.
    database->lock();
    std::string lastError;
    bool written = false;
    // The loop stops at the first success: if attempts 0 and 1 throw and attempt 2 works, three
    // statements were sent. Repeating is harmless because the statement replaces an existing row.
    // Only the last error text is kept for the log.
    for (int attempt = 0; attempt < SAVE_ATTEMPTS && !written; ++attempt) {
        try {
            database->query(statement, false);
            written = true;
        } catch (const std::string& error) {
            lastError = error;
        }
    }
    database->unlock();
    if (!written) {
        engine::log("game config %s not saved after %d attempts: %s", name.c_str(), SAVE_ATTEMPTS,
                    lastError.c_str());
    }
}

}  // namespace pool
