/*
 * Keeps the current and the previous league season up to date from server replies and answers
 * questions about zones, rewards and the countdown. A reply passes through replyOf, which filters
 * out failures, then into an update method, and ends in a queued notification whether or not
 * anything was stored. The two season objects are made on first use and share the season end, the
 * reward tables and one recursive lock, which lets a locked method call another. Season numbers
 * also go into the settings, so that a later start can tell a new season from a known one.
 */
#include "model/Conference.h"

#include <mutex>

#include "core/ConfigStore.h"
#include "core/JsonHelper.h"
#include "core/Localiser.h"
#include "core/NotificationQueue.h"
#include "core/Singleton.h"
#include "model/Player.h"
#include "model/WallClock.h"
#include "net/ServerRequest.h"
#include "net/WebResponse.h"
#include "net/platform/AnalyticsHelper.h"

namespace pool {

namespace {

// One lock for both seasons and the shared values: the match-list merge writes the current
// season on its worker while the screens read it on the GUI thread.
std::recursive_mutex lock;
using Guard = std::lock_guard<std::recursive_mutex>;

// Each pointer holds the reference its season was created with; resetForTests gives it back.
Conference* currentConference = nullptr;
Conference* previousConference = nullptr;
// Both times are in seconds on the wall clock. The end time is 0 until a reply sets it, so the
// season counts as over until then.
int seasonEndTime = 0;
int lastUpdateTime = 0;
// Rewards by division number, merged from reply to reply.
std::map<int, int> divisionRewards;
std::map<int, float> rewardMultipliers;
// The queued "conference_updated" carries its reply, which the exchange lets go of first.
engine::RefPtr<WebResponse> heldResponse;

int now() {
    return static_cast<int>(getWallClock().tv_sec);
}

// A present member read as an integer; false (and the field left alone) for anything else.
bool readInt(const Json::Value& object, const char* key, int& field) {
    if (!hasMember(object, key))
        return false;
    const Json::Value& value = object[key];
    // 12 and 12.0 both read as 12, while 12.5 or a text falls through to false and leaves the
    // field alone.
    if (value.isInt()) {
        field = value.asInt();
        return true;
    }
    if (value.isDouble() && value.asDouble() == static_cast<double>(static_cast<int>(value.asDouble()))) {
        field = static_cast<int>(value.asDouble());
        return true;
    }
    return false;
}

// Unlike a bare readInt, which keeps the former value, this puts the fallback in place of a
// missing or mistyped member.
int intOr(const Json::Value& object, const char* key, int fallback) {
    int value = fallback;
    return readInt(object, key, value) ? value : fallback;
}

const Json::Value* replyOf(WebResponse* response) {
    // Null covers a missing response, an error, a reply that is not JSON and one without data.
    // Otherwise the result points into the response and is valid only as long as that is.
    if (!response || !response->getError().empty() || response->getType() != WebResponseType::JSON ||
        !response->getData())
        return nullptr;
    return static_cast<const Json::Value*>(response->getData());
}

int iconDivision(int id) {
    // A player without a division is shown the icon of division 1.
    return id == Conference::NO_DIVISION ? 1 : id;
}

}  // namespace

Conference::Conference(ConferenceType type) : type_(type) {
    // The shared season end and poll time start at 0 with the first season only: making the
    // second one later must not forget what a reply to the first has set.
    if (type == ConferenceType::PREVIOUS) {
        // The stored number is what a later reply is compared with, so a result already taken in
        // before a restart is not announced again.
        seasonNum_ = getConfigInt(PREVIOUS_SEASON_KEY, NO_SEASON);
        path_ = PREVIOUS_PATH;
    } else {
        seasonNum_ = getCurrentSeasonNum();
        path_ = CURRENT_PATH;
    }
}

Conference* Conference::getCurrentConference() {
    // The lock also covers creation, so two threads asking at once cannot make two objects.
    Guard guard(lock);
    if (!currentConference)
        currentConference = new Conference(ConferenceType::CURRENT);
    return currentConference;
}

Conference* Conference::getPreviousConference() {
    Guard guard(lock);
    if (!previousConference)
        previousConference = new Conference(ConferenceType::PREVIOUS);
    return previousConference;
}

int Conference::getCurrentSeasonNum() {
    return getConfigInt(CURRENT_SEASON_KEY, NO_SEASON);
}

void Conference::setCurrentSeasonNum(int number) {
    setConfigInt(CURRENT_SEASON_KEY, number, true);
}

// --- server exchanges ---

void Conference::updateConferenceFromServer() {
    // The captured reference keeps the season object alive until the answer has been handled.
    engine::RefPtr<Conference> self(this);
    ServerRequest::requestServer(path_, Json::Value(Json::objectValue), ServerRequest::Method::GET,
                                 [self](WebResponse* response) { self->handleConferenceServerResponse(response); });
}

void Conference::handleConferenceServerResponse(WebResponse* response) {
    // A failed request leaves all fields as they were, yet the notification below still goes out
    // so that listeners learn the exchange is over.
    if (const Json::Value* reply = replyOf(response))
        updateConference(*reply);
    // Must precede the push, so that the reply outlives this callback. Each new reply takes the
    // place of the one held before.
    heldResponse = response;
    NotificationQueue::pushEvent(HAS_UPDATED, response, false);
}

void Conference::updateDivisionRewards() {
    ServerRequest::requestServer(DIVISION_REWARDS_PATH, Json::Value(Json::objectValue), ServerRequest::Method::GET,
                                 [](WebResponse* response) { updateDivisionRewardsCompletion(response); });
}

void Conference::updateDivisionRewardsCompletion(WebResponse* response) {
    if (const Json::Value* reply = replyOf(response))
        updateDivisionRewardsResult(*reply);
    NotificationQueue::pushEvent(HAS_UPDATED_DIVISION_REWARDS, response, true);
}

void Conference::updatePreviousConferenceResultFromServer() {
    engine::RefPtr<Conference> self(this);
    ServerRequest::requestServer(PREVIOUS_RESULT_PATH, Json::Value(Json::objectValue), ServerRequest::Method::GET,
                                 [self](WebResponse* response) {
                                     self->handlePreviousConferenceResultServerResponse(response);
                                 });
}

void Conference::handlePreviousConferenceResultServerResponse(WebResponse* response) {
    if (const Json::Value* reply = replyOf(response))
        updatePreviousSeasonResult(*reply);
    NotificationQueue::pushEvent(HAS_UPDATED_RESULT, response, true);
}

// --- replies ---

void Conference::updateConference(const Json::Value& object) {
    if (!object.isObject())
        return;
    {
        // Held across all fields, so that no getter reads a season that is half old and half new.
        Guard guard(lock);
        // The division ids fall back to NO_DIVISION when absent, whereas the plain readInt members
        // around them keep their last value.
        divisionId_ = intOr(object, "did", NO_DIVISION);
        readInt(object, "dct", divisionChangeType_);
        readInt(object, "dr", ranking_);
        readInt(object, "dp", points_);
        readInt(object, "er1", firstReward_);
        readInt(object, "er2", secondReward_);
        readInt(object, "er3", thirdReward_);
        readInt(object, "er", normalReward_);
        int season = 0;
        if (readInt(object, "sn", season)) {
            if (type_ == ConferenceType::CURRENT) {
                setCurrentSeasonNum(season);
            } else {
                // Compared before seasonNum_ is overwritten below; afterwards the two would be
                // equal and a new result would go unnoticed.
                if (season != seasonNum_)
                    newResult_ = true;
                setConfigInt(PREVIOUS_SEASON_KEY, season, true);
            }
            seasonNum_ = season;
        }
        readInt(object, "ps", promotionSpots_);
        readInt(object, "rmr", relegationMaxRank_);
        int remaining = 0;
        // The server sends the seconds left, which become a fixed point in time: 3600 received at
        // 1000 gives 4600. Without the member the end time stays.
        if (readInt(object, "det", remaining))
            seasonEndTime = now() + remaining;
        readInt(object, "pc", playerCount_);
        readInt(object, "ss", stayingSpots_);
        promotionDivisionId_ = intOr(object, "pi", NO_DIVISION);
        relegationDivisionId_ = intOr(object, "ri", NO_DIVISION);
        readInt(object, "tr", rewards_);
        // The ranking lists are replaced outright: a reply without them leaves null, not the
        // former rows.
        rankings_ = hasMember(object, "uc") ? object["uc"] : Json::Value();
        previousTopPlayers_ = hasMember(object, "puc") ? object["puc"] : Json::Value();
        // Takes the lock a second time on this thread, which works because the mutex is recursive.
        updateDivisionRewardsResult(object);
    }
    // Outside the lock: the player registry has a lock of its own.
    Player::updatePlayers(object, true);
}

void Conference::updateDivisionRewardsResult(const Json::Value& object) {
    Guard guard(lock);
    // Only divisions named in the reply are overwritten; the others keep their earlier reward. An
    // element lacking either number is skipped.
    if (hasMember(object, "d") && object["d"].isArray())
        for (const Json::Value& element : object["d"]) {
            int division = 0;
            int reward = 0;
            if (readInt(element, "dn", division) && readInt(element, "r", reward))
                divisionRewards[division] = reward;
        }
    // Has to live as long as the reference below, which is bound to it when the reply has no
    // usable "m".
    const Json::Value none;
    const Json::Value& multipliers = hasMember(object, "m") && object["m"].isObject() ? object["m"] : none;
    // JSON member names are text, so key 1 is looked up as "1". Unlike the rewards, every listed
    // multiplier is rewritten, and one that is missing or no number becomes 0.
    for (int key : MULTIPLIER_KEYS) {
        const std::string name = std::to_string(key);
        const bool number = multipliers.isObject() && multipliers.isMember(name) && multipliers[name].isNumeric();
        rewardMultipliers[key] = number ? multipliers[name].asFloat() : 0.0f;
    }
}

void Conference::updatePreviousSeasonResult(const Json::Value& reply) {
    Guard guard(lock);
    // Without a result there is nothing to show; the season number, ranking and end time stay as
    // they are.
    if (!hasMember(reply, "pcr") || !reply["pcr"].isObject() || reply["pcr"].empty()) {
        showResult_ = false;
        return;
    }
    const Json::Value& result = reply["pcr"];
    // A result without a season number counts as the season already held, and is therefore not
    // shown.
    const int season = intOr(result, "sn", seasonNum_);
    // Shown only when the number differs from the held one, so this must come before seasonNum_ is
    // updated. The same result arriving twice turns the display off the second time.
    showResult_ = season != seasonNum_;
    if (showResult_)
        newResult_ = true;
    seasonNum_ = season;
    setConfigInt(PREVIOUS_SEASON_KEY, season, true);
    readInt(result, "dr", ranking_);
    readInt(result, "dp", points_);
    readInt(result, "tr", rewards_);
    readInt(result, "dct", divisionChangeType_);
    // Without "det" the end is set to this moment, so the season counts as over at once.
    seasonEndTime = now() + intOr(result, "det", 0);

    // Only a previous-season conference request tells the division the season was played in;
    // until one has arrived the highest division reached cannot be told.
    if (divisionChangeType_ != DivisionChangeType::PROMOTION || divisionId_ == NO_DIVISION)
        return;
    // With division 3 and a stored highest of 3, a promotion logs and stores 4. If the same reply
    // comes again, 3 is below 4 and the event is not logged twice.
    const int highest = getConfigInt(HIGHEST_DIVISION_KEY, 1);
    if (divisionId_ < highest)
        return;
    Json::Value params(Json::objectValue);
    params["highest_division_id"] = divisionId_ + 1;
    params["credits"] = Player::getCredits(CreditType::COINS);
    AnalyticsHelper::log(1, HIGHEST_DIVISION_EVENT, &params);
    setConfigInt(HIGHEST_DIVISION_KEY, divisionId_ + 1, true);
}

// --- zones ---

int Conference::getDivisionChangeType(int rank, int points) const {
    Guard guard(lock);
    // Checked before the rank, so a player with no points is never promoted, however few players
    // there are. In a division with nothing below it such a player stays.
    if (points == 0)
        return relegationDivisionId_ == NO_DIVISION ? DivisionChangeType::STAYING : DivisionChangeType::RELEGATION;
    if (rank <= promotionSpots_)
        return promotionDivisionId_ == NO_DIVISION ? DivisionChangeType::STAYING : DivisionChangeType::PROMOTION;
    // With 3 promotion and 5 staying spots, ranks 1 to 3 are promoted, 4 to 8 stay and 9 onwards
    // are relegated.
    if (rank > promotionSpots_ + stayingSpots_)
        return DivisionChangeType::RELEGATION;
    return DivisionChangeType::STAYING;
}

int Conference::getUserDivisionChangeType() const {
    Guard guard(lock);
    // Applies the zone rules to the rank and points held now; isPromoted and isRelegated instead
    // report the change the server sent.
    return getDivisionChangeType(ranking_, points_);
}

bool Conference::isPromoted() const {
    Guard guard(lock);
    return divisionChangeType_ == DivisionChangeType::PROMOTION;
}

bool Conference::isRelegated() const {
    Guard guard(lock);
    return divisionChangeType_ == DivisionChangeType::RELEGATION;
}

bool Conference::shouldShowResult() const {
    Guard guard(lock);
    return showResult_;
}

void Conference::setShouldShowResult(bool show) {
    Guard guard(lock);
    showResult_ = show;
}

std::string Conference::getDivisionName() const {
    return getDivisionName(getDivisionId());
}

std::string Conference::getDivisionName(int id) {
    return Localiser::getText("division_" + std::to_string(id));
}

std::string Conference::getLargeDivisionIconName() const {
    return getLargeDivisionIconName(getDivisionId());
}

std::string Conference::getLargeDivisionIconName(int id) {
    return "cmp_division_icon_" + std::to_string(iconDivision(id));
}

std::string Conference::getDivisionIconName() const {
    return getDivisionIconName(getDivisionId());
}

std::string Conference::getDivisionIconName(int id) {
    return "cmp_league_icon_" + std::to_string(iconDivision(id));
}

std::map<int, int> Conference::getDivisionRewards() {
    Guard guard(lock);
    // Returned as a copy, so the caller can go through it without the lock.
    return divisionRewards;
}

std::map<int, float> Conference::getRewardMultipliers() {
    Guard guard(lock);
    return rewardMultipliers;
}

float Conference::getMaxRewardMultiplier() {
    Guard guard(lock);
    // The value under key 1 is taken as the maximum without comparing the others; before the first
    // reply the answer is 0.
    auto found = rewardMultipliers.find(1);
    return found == rewardMultipliers.end() ? 0.0f : found->second;
}

// --- countdown ---

int Conference::getSeasonEndTime() {
    Guard guard(lock);
    return seasonEndTime;
}

int Conference::getSeasonSecondsRemaining() {
    Guard guard(lock);
    // Never negative: an end time that has passed gives 0.
    const int remaining = seasonEndTime - now();
    return remaining > 0 ? remaining : 0;
}

bool Conference::shouldUpdateResult() const {
    Guard guard(lock);
    return !newResult_ && now() >= seasonEndTime;
}

void Conference::updateIfSeasonExpired() {
    const int time = now();
    {
        Guard guard(lock);
        // Stops when the last poll is too recent, a new result is already known or the season is
        // still running.
        if (time - lastUpdateTime < RESULT_POLL_SECONDS || newResult_ || time < seasonEndTime)
            return;
        // Stamped before the request is sent, so a failed one also waits RESULT_POLL_SECONDS
        // before the next try. Checking and stamping under one lock lets only one of two
        // simultaneous callers through.
        lastUpdateTime = time;
    }
    updatePreviousConferenceResultFromServer();
}

void Conference::updateViewedSeasonNum() {
    setConfigInt(VIEWED_SEASON_KEY, getCurrentSeasonNum(), true);
}

bool Conference::hasNewSeasonNum() {
    // With neither number stored both sides are NO_SEASON, so nothing counts as new.
    return getConfigInt(VIEWED_SEASON_KEY, NO_SEASON) != getCurrentSeasonNum();
}

// --- fields ---

#define POOL_CONFERENCE_GETTER(name, field) \
    int Conference::name() const {          \
        Guard guard(lock);                  \
        return field;                       \
    }
// The second argument may be an expression, evaluated under the lock. The relegation spots are
// derived this way: 20 players, 3 promotion and 12 staying spots leave 5.
POOL_CONFERENCE_GETTER(getRanking, ranking_)
POOL_CONFERENCE_GETTER(getPoints, points_)
POOL_CONFERENCE_GETTER(getRewards, rewards_)
POOL_CONFERENCE_GETTER(getDivisionId, divisionId_)
POOL_CONFERENCE_GETTER(getSeasonNum, seasonNum_)
POOL_CONFERENCE_GETTER(getFirstReward, firstReward_)
POOL_CONFERENCE_GETTER(getSecondReward, secondReward_)
POOL_CONFERENCE_GETTER(getThirdReward, thirdReward_)
POOL_CONFERENCE_GETTER(getNormalReward, normalReward_)
POOL_CONFERENCE_GETTER(getPromotionSpots, promotionSpots_)
POOL_CONFERENCE_GETTER(getStayingSpots, stayingSpots_)
POOL_CONFERENCE_GETTER(getRelegationSpots, playerCount_ - promotionSpots_ - stayingSpots_)
POOL_CONFERENCE_GETTER(getRelegationMaxRank, relegationMaxRank_)
POOL_CONFERENCE_GETTER(getPromotionDivisionId, promotionDivisionId_)
POOL_CONFERENCE_GETTER(getRelegationDivisionId, relegationDivisionId_)
POOL_CONFERENCE_GETTER(getPlayerCount, playerCount_)
#undef POOL_CONFERENCE_GETTER

Json::Value Conference::getRankings() const {
    Guard guard(lock);
    return rankings_;
}

Json::Value Conference::getRankingRow(int index) const {
    Guard guard(lock);
    // An index outside the list, or rankings that are no list, gives null instead of a failed
    // access.
    if (!rankings_.isArray() || index < 0 || index >= static_cast<int>(rankings_.size()))
        return Json::Value();
    return rankings_[index];
}

int Conference::getRankingRowCount() const {
    Guard guard(lock);
    return rankings_.isArray() ? static_cast<int>(rankings_.size()) : 0;
}

Json::Value Conference::getPreviousSeasonTopPlayers() const {
    Guard guard(lock);
    return previousTopPlayers_;
}

bool Conference::hasNewResult() const {
    Guard guard(lock);
    return newResult_;
}

void Conference::resetForTests() {
    Guard guard(lock);
    for (Conference** season : {&currentConference, &previousConference}) {
        // Drops only the reference held here; a request still under way keeps its season object
        // alive through its own.
        if (*season)
            (*season)->release();
        *season = nullptr;
    }
    seasonEndTime = 0;
    lastUpdateTime = 0;
    divisionRewards.clear();
    rewardMultipliers.clear();
    heldResponse.reset();
}

namespace {
const StaticReset processReset(ResetLayer::SERVICES, &Conference::resetForTests);
}  // namespace

}  // namespace pool
