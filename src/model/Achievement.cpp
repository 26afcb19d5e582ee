/*
 * Keeps the player's achievements in a registry ordered by id, mirrors each one as a row of a
 * local table, and merges server replies into both. A fetch sends the version and stamp already
 * held; its reply runs through handleResponse, which applies definitions, then progress, then the
 * daily values, and finally queues the HAS_UPDATED event. Claims change the registry at once and
 * raise the fetch flag, so that updateAchievementsIfDue later asks for the server's own state.
 * handleResponse and updateUserAchievements load the table first when the registry is empty; the
 * plain lookups do not, and see only what is there.
 */
#include "model/Achievement.h"

#include <algorithm>
#include <atomic>
#include <limits>
#include <memory>

#include "core/ConfigStore.h"
#include "core/Database.h"
#include "core/Localiser.h"
#include "core/NotificationQueue.h"
#include "core/Singleton.h"
#include "engine/base/Log.h"
#include "model/Player.h"
#include "model/WallClock.h"
#include "net/ServerRequest.h"
#include "net/WebResponse.h"
#include "net/platform/AdHelper.h"

namespace pool {

namespace {

// The entry's reference keeps an achievement alive, so the raw pointers handed out by the lookups
// are borrowed and last only as long as the entry, unless the caller takes a reference of its own.
std::map<int, engine::RefPtr<Achievement>> registry;
// Raised by setShouldFetchAchievements and lowered by a reply without an error; a failed fetch
// leaves it raised.
std::atomic<bool> shouldFetch{false};
// Each setting of the flag is a new reason to fetch, numbered from 1; the flag may be set on a
// worker thread (a merged match list).
std::atomic<unsigned> fetchReasons{0};
// The reason a fetch in flight was sent for (0: none). A due fetch for the same reason would
// only ask again what is already on its way.
std::atomic<unsigned> fetchingFor{0};

// Marks a fetch as on its way for a reason for as long as its callback lives: until it has been
// answered, or given up without an answer (an unreachable server hands the call over to the
// status check). After a failure the flag is still set and the reason due again.
class FetchMark {
  public:
    // A later fetch overwrites the mark of an earlier one, so the number belongs to the fetch sent
    // last.
    explicit FetchMark(unsigned reason) : reason_(reason) { fetchingFor = reason; }
    ~FetchMark() {
        // Clears the mark only while it is still this fetch's own: if a fetch for reason 3 has
        // started since, the end of the one for reason 2 leaves the 3 in place. The exchange
        // writes the value it found into its first argument, hence the local copy.
        unsigned served = reason_;
        fetchingFor.compare_exchange_strong(served, 0);
    }
    // A copy's destructor would lift the mark while the fetch is still on its way.
    FetchMark(const FetchMark&) = delete;
    FetchMark& operator=(const FetchMark&) = delete;

  private:
    unsigned reason_;
};

// The three daily values come from the last reply without an error and are not stored in the
// table, so they are 0 after a start until one arrives.
int dailyAchievementId = 0;
int dailyCreditsReward = 0;
int dailyExpiry = 0;

// Returns a shared null value for a missing key or a parent that is no object, so lookups can be
// nested without checks in between: member(member(data, "ac"), "ua") is null when "ac" is absent.
const Json::Value& member(const Json::Value& object, const char* key) {
    static const Json::Value none;
    return object.isObject() && object.isMember(key) ? object[key] : none;
}

// Outside numbers: anything but an integer in range reads as 0.
int integer(const Json::Value& object, const char* key) {
    // Both 3 and 3.0 read as 3; 2.5, the text "3" and a missing key read as 0, so a caller cannot
    // tell a missing member from a real 0.
    const Json::Value& value = member(object, key);
    if (value.isInt())
        return value.asInt();
    if (value.isDouble() && value.asDouble() == static_cast<double>(static_cast<int>(value.asDouble())))
        return static_cast<int>(value.asDouble());
    return 0;
}

// Null when there is no response, or one without JSON data. The result points into the response
// and is not a copy, so it must not be kept past it.
const Json::Value* replyOf(WebResponse* response) {
    if (!response || response->getType() != WebResponseType::JSON || !response->getData())
        return nullptr;
    return static_cast<const Json::Value*>(response->getData());
}

int now() {
    return static_cast<int>(getWallClock().tv_sec);
}

// The reply travels with the queued event; it is held until the next one replaces it, since the
// exchange lets go of it before the event is dispatched.
engine::RefPtr<WebResponse> heldResponse;

void postUpdated(WebResponse* response) {
    // A null response lets go of the reply held before; the event then goes out without one.
    heldResponse = response;
    NotificationQueue::pushEvent(Achievement::HAS_UPDATED, response, false);
}

// Balances and experience of a claim's answer, then the next report step asks for the server's
// state again.
void applyClaimRewards(const Json::Value& reply) {
    Player::updateCredits(reply);
    // An answer without a whole number here leaves the player's experience as it was, where
    // integer() would have set it to 0.
    if (member(reply, "xp").isInt())
        Player::getCurrentPlayer()->setXp(reply["xp"].asInt());
    Achievement::setShouldFetchAchievements();
}

void runQuietly(const char* what, const std::function<void()>& work) {
    // Only errors thrown as std::string are caught and logged; any other exception reaches the
    // caller. The work runs before this returns, so it may capture the caller's locals by
    // reference.
    try {
        work();
    } catch (const std::string& error) {
        engine::log("Achievement: %s failed (%s)", what, error.c_str());
    }
}

}  // namespace

// The experience, progress and claimed tier are read only here and not in applyDefinition, so a
// new definition of a known achievement does not touch what the player has reached.
Achievement::Achievement(const Json::Value& record) {
    id_ = integer(record, "id");
    applyDefinition(record);
    baseXp_ = integer(record, "xp");
    progress_ = integer(record, "p");
    claimedTier_ = integer(record, "ct");
}

Achievement::Achievement(int id, int baseTier, int baseXp, int baseCredit, int tiers, int category, int value,
                         int progress)
    : id_(id),
      baseTier_(baseTier),
      baseXp_(baseXp),
      baseCredits_(baseCredit),
      tiers_(tiers),
      category_(category),
      value_(value),
      progress_(progress) {}

void Achievement::applyDefinition(const Json::Value& record) {
    baseTier_ = integer(record, "bt");
    baseCredits_ = integer(record, "bc");
    tiers_ = integer(record, "t");
    category_ = integer(record, "c");
    value_ = integer(record, "av");
    version_ = integer(record, "v");
}

bool Achievement::fitsTierTable(int baseTier, int tiers) {
    // The table has 11 entries: base tier 8 with 3 tiers uses indexes 8 to 10 and fits, while base
    // tier 9 with 3 tiers would need index 11 and is refused.
    return baseTier >= 0 && tiers >= 1 && baseTier + tiers <= static_cast<int>(TIER_COUNTS.size());
}

// --- tier rules ---

bool Achievement::canClaim() const {
    if (claimedTier_ >= tiers_ || claimedTier_ < 0)
        return false;
    // The claimed count is also the offset of the next tier to claim. With base tier 2 and one
    // tier claimed the index is 3, so a progress of 25 is needed.
    const int index = baseTier_ + claimedTier_;
    return index >= 0 && index < static_cast<int>(TIER_COUNTS.size()) && progress_ >= TIER_COUNTS[index];
}

bool Achievement::isCompleted() const {
    // Counts claimed tiers, not progress: an achievement whose last target is reached but not yet
    // claimed is not completed.
    return claimedTier_ >= tiers_;
}

bool Achievement::hasStarted() const {
    return progress_ > 0;
}

bool Achievement::isNew() const {
    // The shown flag is cleared again by applyProgress when a tier becomes claimable, which makes
    // the achievement new once more.
    return canClaim() && !hasShown_;
}

namespace {
int currentTier(int claimed, int tiers) {
    // With 3 tiers, claimed counts 0, 1, 2 and 3 give 0, 1, 2 and 2. A tier count of 0 would give
    // -1 and is raised to 0, which also keeps the shifts by this value from being negative.
    const int tier = claimed < tiers ? claimed : tiers - 1;
    return tier < 0 ? 0 : tier;
}
}  // namespace

int Achievement::getTierTarget() const {
    // Base tier 2 with 3 tiers gives the targets 10, 25 and 50 in turn, and stays at 50 once all
    // are claimed.
    int index = baseTier_ + currentTier(claimedTier_, tiers_);
    // Rows stored before definitions were checked may still lie outside the table.
    if (index < 0)
        index = 0;
    if (index >= static_cast<int>(TIER_COUNTS.size()))
        index = static_cast<int>(TIER_COUNTS.size()) - 1;
    return TIER_COUNTS[index];
}

int Achievement::getCreditsForCurrentTier() const {
    // Each tier doubles the reward of the one before: a base of 10 pays 10, 20, then 40.
    return baseCredits_ << currentTier(claimedTier_, tiers_);
}

int Achievement::getXpForCurrentTier() const {
    return baseXp_ << currentTier(claimedTier_, tiers_);
}

// --- texts ---

std::string Achievement::getName() const {
    // The daily achievement's text follows the id sent with the last reply, not its registry id,
    // and takes the version as its argument.
    if (category_ == DAILY_CATEGORY)
        return Localiser::getText("daily_achievement_name_" + std::to_string(dailyAchievementId),
                                  std::vector<std::string>{std::to_string(version_)});
    return Localiser::getText("achievement_name_" + std::to_string(id_));
}

std::string Achievement::getDescription() const {
    if (category_ == DAILY_CATEGORY)
        return Localiser::getText("daily_achievement_description_" + std::to_string(dailyAchievementId),
                                  std::vector<std::string>{std::to_string(version_)});
    return Localiser::getText("achievement_description_" + std::to_string(id_),
                              std::vector<std::string>{std::to_string(getTierTarget()), std::to_string(value_)});
}

std::string Achievement::getCategoryIconName() const {
    return "cmp_icon_category_" + std::to_string(category_);
}

void Achievement::prefetchAchievementText() {
    runQuietly("text prefetch", [] {
        Localiser::prefetchTextFromDb("achievement_name_%");
        Localiser::prefetchTextFromDb("achievement_description_%");
    });
}

// --- registry ---

Achievement* Achievement::getAchievement(int id) {
    // A find rather than the index operator, which would insert a null entry for an unknown id and
    // break the loops that call through every entry.
    auto found = registry.find(id);
    return found == registry.end() ? nullptr : found->second.get();
}

std::vector<Achievement*> Achievement::getAchievements() {
    std::vector<Achievement*> list;
    for (const auto& [id, achievement] : registry) list.push_back(achievement.get());
    return list;
}

std::vector<Achievement*> Achievement::getNewAchievements() {
    std::vector<Achievement*> list;
    for (const auto& [id, achievement] : registry)
        if (achievement->isNew())
            list.push_back(achievement.get());
    return list;
}

int Achievement::getNewAchievementsCount() {
    return static_cast<int>(getNewAchievements().size());
}

std::vector<Achievement*> Achievement::getCompletedAchievements() {
    std::vector<Achievement*> list;
    for (const auto& [id, achievement] : registry)
        if (achievement->isCompleted())
            list.push_back(achievement.get());
    return list;
}

int Achievement::getCompletedAchievementsCount() {
    return static_cast<int>(getCompletedAchievements().size());
}

int Achievement::getAchievementsCount() {
    return static_cast<int>(registry.size());
}

void Achievement::registerAchievement(Achievement* achievement) {
    // An entry with the same id is replaced and its reference dropped. The registry takes its own
    // reference, so whoever created the object still has to release theirs.
    registry[achievement->getId()] = achievement;
}

void Achievement::removeAchievement(int id) {
    // This may destroy the achievement, so a caller that still needs it must hold a reference.
    registry.erase(id);
    // Behind the background writer's queue, so a save of the same row still waiting there cannot
    // bring the row back after it.
    runQuietly("delete", [id] {
        Database::getInstance()->backgroundQuery(Database::getDeleteQuery(TABLE, id, "id"), false, "");
    });
}

// --- persistence ---

void Achievement::loadAchievementsFromDb() {
    // Cleared before the query, so a failed load leaves the registry empty and ensureLoaded tries
    // again next time.
    registry.clear();
    runQuietly("load", [] {
        auto rows = Database::getInstance()->query(
            "SELECT id, base_tier, base_credits, base_xp, tiers, achievement_category, value, version, progress, "
            "claimed_tier, has_shown FROM achievement;",
            true);
        if (!rows)
            return;
        for (const DbRow& row : *rows) {
            // Column 10 is the last one read below, so a shorter row is skipped.
            if (row.size() < 11)
                continue;
            // The columns hold credits before experience, while the constructor takes experience
            // first; hence column 3 before column 2.
            auto* achievement = new Achievement(Database::toInt(row, 0), Database::toInt(row, 1),
                                                Database::toInt(row, 3), Database::toInt(row, 2),
                                                Database::toInt(row, 4), Database::toInt(row, 5),
                                                Database::toInt(row, 6), Database::toInt(row, 8));
            achievement->version_ = Database::toInt(row, 7);
            achievement->claimedTier_ = Database::toInt(row, 9);
            achievement->hasShown_ = Database::toInt(row, 10) != 0;
            registerAchievement(achievement);
            // Gives up the creator's reference, leaving the registry as the only owner.
            achievement->release();
        }
    });
}

void Achievement::ensureLoaded() {
    // An empty registry stands for "not loaded", so an empty table is read again on each call.
    if (registry.empty())
        loadAchievementsFromDb();
}

void Achievement::save() const {
    // The keys are the column names that loadAchievementsFromDb selects; a new field has to be
    // added in both places.
    Json::Value row(Json::objectValue);
    row["id"] = id_;
    row["base_tier"] = baseTier_;
    row["base_credits"] = baseCredits_;
    row["base_xp"] = baseXp_;
    row["tiers"] = tiers_;
    row["achievement_category"] = category_;
    row["value"] = value_;
    row["version"] = version_;
    row["progress"] = progress_;
    row["claimed_tier"] = claimedTier_;
    row["has_shown"] = hasShown_ ? 1 : 0;
    runQuietly("save", [&row] {
        Database::getInstance()->backgroundQuery(Database::getInsertQuery(TABLE, row, true), false, "");
    });
}

int Achievement::getMaxVersion() {
    int version = 0;
    runQuietly("version", [&version] {
        auto rows = Database::getInstance()->query("SELECT MAX(version) FROM achievement", true);
        // MAX over an empty table still yields one row, holding NULL, so the cell is checked as
        // well as the row; the version then stays 0.
        if (rows && !rows->empty() && !rows->front().empty() && !rows->front()[0].empty())
            version = Database::toInt(rows->front(), 0);
    });
    return version;
}

int Achievement::getLastUpdate() {
    return getConfigInt(LAST_UPDATE_KEY, 0);
}

void Achievement::resetAchievements() {
    // Definitions stay. The objects in memory and the rows are reset separately, and the stored
    // stamp goes back to 0, so the next fetch reports no earlier update.
    for (auto& [id, achievement] : registry) {
        achievement->progress_ = 0;
        achievement->claimedTier_ = 0;
        achievement->hasShown_ = false;
    }
    runQuietly("reset", [] {
        Database::getInstance()->query("UPDATE achievement SET progress = 0, claimed_tier = 0, has_shown = 0;", false);
    });
    setConfigInt(LAST_UPDATE_KEY, 0, true);
}

// --- server ---

void Achievement::updateAchievementsFromServer() {
    if (!ServerRequest::isLoggedIn()) {
        // Listeners get their event even when nothing is fetched, here without a reply.
        postUpdated(nullptr);
        return;
    }
    Json::Value params(Json::objectValue);
    params["version"] = getMaxVersion();
    params[LAST_UPDATE] = getLastUpdate();
    // Shared because std::function needs a copyable callback and the mark cannot be copied; the
    // last copy to go lifts the mark. A fetch sent while the flag is down carries no mark.
    std::shared_ptr<FetchMark> mark;
    if (shouldFetch)
        mark = std::make_shared<FetchMark>(fetchReasons.load());
    ServerRequest::requestServer(FETCH_PATH, params, ServerRequest::Method::GET,
                                 [mark](WebResponse* response) { handleResponse(response); });
}

void Achievement::updateAchievementsIfDue() {
    // With a fetch for reason 1 on its way, a second call for reason 1 sends nothing, but once the
    // flag has been set again the reason is 2 and another fetch goes out, since the first may
    // carry the older count.
    const unsigned reason = fetchReasons.load();
    if (shouldFetch && fetchingFor.load() != reason)
        updateAchievementsFromServer();
}

void Achievement::applyProgress(const Json::Value& list) {
    if (!list.isArray())
        return;
    for (const Json::Value& record : list) {
        Achievement* achievement = getAchievement(integer(record, "id"));
        // Progress for an id without a definition is dropped, as there is nothing to attach it to.
        if (!achievement || !record.isObject())
            continue;
        // Taken before the new values, so that only the change to claimable clears the shown flag:
        // progress going from 9 to 10 against a target of 10 makes it new, and the same list
        // arriving again does not.
        const bool couldClaim = achievement->canClaim();
        achievement->progress_ = integer(record, "p");
        achievement->claimedTier_ = integer(record, "ct");
        if (!couldClaim && achievement->canClaim())
            achievement->hasShown_ = false;
        achievement->save();
    }
}

void Achievement::handleResponse(WebResponse* response) {
    ensureLoaded();
    // No response changes nothing and raises no event; an error raises the event but keeps the
    // stamp, the daily values and the fetch flag.
    if (!response)
        return;
    if (!response->getError().empty()) {
        postUpdated(response);
        return;
    }
    const Json::Value* data = replyOf(response);
    static const Json::Value empty(Json::objectValue);
    const Json::Value& reply = data ? *data : empty;
    const Json::Value& part = member(reply, "ac");

    Achievement* daily = nullptr;
    for (const auto& [id, achievement] : registry)
        if (achievement->getCategory() == DAILY_CATEGORY) {
            daily = achievement.get();
            break;
        }
    // Held while the loop may drop it from the registry.
    engine::RefPtr<Achievement> heldDaily(daily);

    const Json::Value& definitions = member(part, "na");
    if (definitions.isArray())
        for (const Json::Value& record : definitions) {
            if (!record.isObject())
                continue;
            if (!fitsTierTable(integer(record, "bt"), integer(record, "t"))) {
                engine::log("Achievement: definition %d refused, its tiers run past the table",
                            integer(record, "id"));
                continue;
            }
            // A known achievement is changed in place, so pointers to it stay valid and its
            // progress is kept.
            Achievement* achievement = getAchievement(integer(record, "id"));
            if (achievement) {
                achievement->applyDefinition(record);
            } else {
                achievement = new Achievement(record);
                achievement->hasShown_ = false;
                registerAchievement(achievement);
                achievement->release();
            }
            if (achievement->getCategory() == DAILY_CATEGORY) {
                // Only one daily achievement is kept. The comparison stops a renewed definition of
                // the current daily from deleting itself.
                if (daily && daily != achievement)
                    removeAchievement(daily->getId());
                // A second new daily in the same reply replaces this one, not the old one again.
                daily = achievement;
                heldDaily = achievement;
            }
            achievement->save();
        }
    // After the definitions, so that progress for an achievement new in this same reply finds its
    // entry.
    applyProgress(member(part, "ua"));

    dailyCreditsReward = integer(part, "crd");
    dailyAchievementId = integer(part, "d");
    const int lastUpdate = integer(reply, LAST_UPDATE);
    setConfigInt(LAST_UPDATE_KEY, lastUpdate, true);
    // Epoch seconds all: summed in 64 bits and kept within an int, since a reply without its
    // stamp would otherwise overflow the sum.
    const long long expiry = static_cast<long long>(now()) + integer(part, "e") - lastUpdate - 10;
    dailyExpiry = static_cast<int>(std::clamp<long long>(expiry, 0, std::numeric_limits<int>::max()));
    shouldFetch = false;
    postUpdated(response);
}

void Achievement::updateUserAchievements(const Json::Value* data) {
    ensureLoaded();
    // Takes over progress only: the stamp, the daily values and the fetch flag stay, and no event
    // is raised.
    if (data)
        applyProgress(member(member(*data, "ac"), "ua"));
}

void Achievement::claim(int id, const Done& done) {
    Json::Value params(Json::objectValue);
    params["id"] = id;
    ServerRequest::requestServer(CLAIM_PATH, params, ServerRequest::Method::POST, [done](WebResponse* response) {
        const Json::Value* reply = replyOf(response);
        if (response->getError().empty() && reply) {
            // The id in the answer decides which achievement moves on, not the one asked for.
            const int claimed = integer(*reply, "id");
            if (Achievement* achievement = getAchievement(claimed)) {
                // Counted up locally, as no tier is read from this answer; the next progress list
                // overwrites it with the server's count.
                ++achievement->claimedTier_;
                // Kept, so that a restart before the next fetch does not offer the tier again.
                achievement->save();
            }
            if (claimed == ENGAGEMENT_ACHIEVEMENT_ID)
                AdHelper::completeEngagement();
            applyClaimRewards(*reply);
        }
        // Called after a failure too, and without saying which it was.
        if (done)
            done();
    });
}

void Achievement::claimAll(const Done& done) {
    ServerRequest::requestServer(CLAIM_ALL_PATH, Json::Value(), ServerRequest::Method::POST,
                                 [done](WebResponse* response) {
                                     const Json::Value* reply = replyOf(response);
                                     if (response->getError().empty() && reply) {
                                         const Json::Value& list = member(*reply, "a");
                                         if (list.isArray())
                                             for (const Json::Value& record : list) {
                                                 const int id = integer(record, "id");
                                                 if (Achievement* achievement = getAchievement(id)) {
                                                     // Here each record brings the claimed tier itself,
                                                     // so it is set and not counted up.
                                                     achievement->claimedTier_ = integer(record, "ct");
                                                     achievement->hasShown_ = true;
                                                     achievement->save();
                                                 }
                                                 if (id == ENGAGEMENT_ACHIEVEMENT_ID)
                                                     AdHelper::completeEngagement();
                                             }
                                         // Once for the whole answer, outside the loop, since
                                         // balances and experience stand beside the list and not
                                         // in its records.
                                         applyClaimRewards(*reply);
                                     }
                                     if (done)
                                         done();
                                 });
}

std::function<void(WebResponse*)> Achievement::fetchWhenAnswered() {
    // The answer is not looked at, so a failed request leads to a fetch as well. The flag is set
    // first so that the fetch carries a mark, and a menu opened meanwhile does not send another.
    return [](WebResponse*) {
        setShouldFetchAchievements();
        updateAchievementsFromServer();
    };
}

void Achievement::setShouldFetchAchievements() {
    // The number rises before the flag. updateAchievementsFromServer reads them the other way
    // round, so a fetch that sees the flag also sees a number at least as new; otherwise it could
    // be marked with the previous reason.
    ++fetchReasons;
    shouldFetch = true;
}

bool Achievement::shouldFetchAchievements() {
    return shouldFetch;
}

int Achievement::getDailyCreditsReward() {
    return dailyCreditsReward;
}

int Achievement::getDailyExpiry() {
    return dailyExpiry;
}

void Achievement::resetForTests() {
    // Covers the state in memory only; the table and the stored stamp stay. A new variable at the
    // top of the file needs its line here.
    registry.clear();
    heldResponse.reset();
    shouldFetch = false;
    fetchReasons = 0;
    fetchingFor = 0;
    dailyAchievementId = 0;
    dailyCreditsReward = 0;
    dailyExpiry = 0;
}

namespace {
// Constructed during static initialisation, which hands resetForTests over under the SERVICES
// layer without a call from elsewhere.
const StaticReset processReset(ResetLayer::SERVICES, &Achievement::resetForTests);
}  // namespace

}  // namespace pool
