/*
 * Keeps the list of mini-game events and takes the player through one: the fetched list builds the
 * objects, enter stores the id of the match it was given, play sends one shot at a time, and claim
 * asks for the reward. Each request passes its answer to a handler that takes in a good reply and
 * then calls the callback, also after a failure. The match itself is looked up in MatchController
 * by id on each use. A new list replaces all the objects, so run figures that the list does not
 * carry start over.
 */
#include "model/MiniGameCompetition.h"

#include "core/JsonHelper.h"
#include "core/Localiser.h"
#include "core/Singleton.h"
#include "model/Match.h"
#include "model/MatchController.h"
#include "model/Player.h"
#include "model/WallClock.h"
#include "net/ServerRequest.h"
#include "net/WebResponse.h"
#include "model/MatchState.h"
#include "model/Move.h"

namespace pool {

namespace {

// Each entry stands for one reference, which clearMiniGameCompetitions releases.
std::vector<MiniGameCompetition*> competitions;
const StaticReset reset(ResetLayer::SERVICES, &MiniGameCompetition::clearMiniGameCompetitions);

constexpr int COIN = static_cast<int>(CreditType::COINS);
constexpr int GEM = static_cast<int>(CreditType::GEMS);

int now() {
    return static_cast<int>(getWallClock().tv_sec);
}

// An integer member read as 64 bits and kept in 32 (scores wrap as the device's clock does).
int32_t int32Of(const Json::Value& object, const char* key, int32_t fallback) {
    if (!hasMember(object, key))
        return fallback;
    // Whole numbers keep their low 32 bits, going through unsigned types so that the cut is well
    // defined: 4294967295 becomes -1.
    const Json::Value& value = object[key];
    if (value.isInt64() || value.isUInt64())
        return static_cast<int32_t>(static_cast<uint32_t>(value.isInt64() ? static_cast<uint64_t>(value.asInt64())
                                                                           : value.asUInt64()));
    // Converting a double outside the 64-bit range is undefined, so the bounds stay just inside
    // 2^63 either way. NaN fails both comparisons and gets the fallback. A fraction is cut toward
    // zero: -2.7 gives -2.
    if (value.isDouble() && value.asDouble() > -9.2e18 && value.asDouble() < 9.2e18)
        return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(static_cast<int64_t>(value.asDouble()))));
    return fallback;
}

// Null for a missing response, an error, an answer that is not JSON or one without data. The type
// test is what permits the cast below. The result points at the response's own data, so use it
// only while the response lives.
const Json::Value* replyOf(WebResponse* response) {
    if (!response || !response->getError().empty() || response->getType() != WebResponseType::JSON ||
        !response->getData())
        return nullptr;
    return static_cast<const Json::Value*>(response->getData());
}

// Each element of the list becomes the balance of its index.
void setBalances(const Json::Value& list) {
    if (!list.isArray())
        return;
    // The index is the credit type, and entries after GEM are ignored. An element that is not an
    // int leaves its balance as it was and does not shift the ones behind it.
    for (Json::ArrayIndex i = 0; i < list.size() && i <= static_cast<Json::ArrayIndex>(GEM); ++i)
        if (list[i].isInt())
            Player::setCredits(list[i].asInt(), static_cast<CreditType>(i));
}

std::unique_ptr<MiniGameCompetitionReward> rewardOf(const Json::Value& element) {
    auto reward = std::make_unique<MiniGameCompetitionReward>();
    reward->bestRank = intMember(element, "br", 0);
    reward->worstRank = intMember(element, "wr", 0);
    // An amount that is not an int is stored as 0 instead of being skipped, so the amounts after
    // it keep the index of their credit type.
    if (element.isObject() && element["c"].isArray())
        for (const Json::Value& amount : element["c"])
            reward->amounts.push_back(amount.isInt() ? amount.asInt() : 0);
    reward->i = intMember(element, "i", 0);
    reward->score = int32Of(element, "s", MiniGameCompetition::NO_SCORE);
    return reward;
}

std::string numbered(const char* prefix, int number) {
    return prefix + std::to_string(number);
}

}  // namespace

// --- MiniGameCompetitionReward ---

int MiniGameCompetitionReward::getAmount(int creditType) const {
    return creditType >= 0 && static_cast<size_t>(creditType) < amounts.size() ? amounts[static_cast<size_t>(creditType)]
                                                                                : 0;
}

// One gem is enough to make gems the prize shown: 500 coins with 3 gems gives 3. Without gems it
// is the coin amount, even when that is 0. getPrizeIconName makes the same test, and the two have
// to change together or the number appears beside the wrong icon.
int MiniGameCompetitionReward::getPrizeAmount() const {
    return getAmount(GEM) >= 1 ? getAmount(GEM) : getAmount(COIN);
}

std::string MiniGameCompetitionReward::getPrizeIconName() const {
    return getAmount(GEM) >= 1 ? "cmp_gem" : "cmp_coin";
}

// --- the event ---

MiniGameCompetition::MiniGameCompetition(int id, int tableId, int initialMatchStatus, int secondsRemaining, int matchId,
                                         int ranking, int32_t score, int entryCount,
                                         std::vector<std::unique_ptr<MiniGameCompetitionReward>> rewards)
    : id_(id),
      tableId_(tableId),
      initialMatchStatus_(initialMatchStatus),
      endTime_(now() + secondsRemaining),
      matchId_(matchId),
      ranking_(ranking),
      score_(score),
      rewards_(std::move(rewards)),
      entryCount_(entryCount) {}

MiniGameCompetition::~MiniGameCompetition() = default;

// This is the live list, not a copy: the next good configuration answer empties and refills it.
// Code that keeps an event beyond that needs its own reference.
const std::vector<MiniGameCompetition*>& MiniGameCompetition::getMiniGameCompetitions() {
    return competitions;
}

void MiniGameCompetition::clearMiniGameCompetitions() {
    std::vector<MiniGameCompetition*> old;
    // The list is emptied before the first release, so anything a release sets off finds no entry
    // that is about to go.
    old.swap(competitions);
    for (MiniGameCompetition* competition : old) competition->release();
}

void MiniGameCompetition::updateConfiguration(const Callback& callback) {
    ServerRequest::requestServer(LIST_PATH, Json::Value(), ServerRequest::Method::GET,
                                 [callback](WebResponse* response) { handleConfigServerResponse(response, callback); });
}

// Null for an element without an id or with id 0. Otherwise the caller takes over the new object's
// reference; handleConfigServerResponse passes it to the list.
MiniGameCompetition* MiniGameCompetition::fromJson(const Json::Value& element) {
    if (!hasMember(element, "id") || intMember(element, "id", 0) == 0)
        return nullptr;
    std::vector<std::unique_ptr<MiniGameCompetitionReward>> rewards;
    // The bands keep the server's order, which matters: getTopReward takes the first one and
    // getReward the first that fits.
    if (element["rs"].isArray())
        for (const Json::Value& band : element["rs"]) rewards.push_back(rewardOf(band));
    auto* competition = new MiniGameCompetition(
        intMember(element, "id", 0), intMember(element, "cid", 0), intMember(element, "ms", 0), intMember(element, "tr", 0),
        intMember(element, "mid", NO_MATCH), intMember(element, "r", NO_RANKING), int32Of(element, "s", NO_SCORE),
        intMember(element, "e", 0), std::move(rewards));
    // Without a list no default positions are set, while an empty list sets an empty vector.
    if (hasMember(element, "b") && element["b"].isArray()) {
        std::vector<Position> positions;
        for (const Json::Value& ball : element["b"]) {
            // An empty or malformed ball still adds a position, off the table, so the balls after
            // it keep their index. Below, a coordinate that is not a number is replaced on its own
            // and the other one is kept.
            if (!ball.isObject() || ball.empty()) {
                positions.emplace_back(OFF_TABLE, OFF_TABLE);
                continue;
            }
            // Single precision, as the device reads every table number.
            const float x = ball["x"].isNumeric() ? ball["x"].asFloat() : static_cast<float>(OFF_TABLE);
            const float y = ball["y"].isNumeric() ? ball["y"].asFloat() : static_cast<float>(OFF_TABLE);
            positions.emplace_back(static_cast<double>(x), static_cast<double>(y));
        }
        competition->setDefaultBallPositions(std::move(positions));
    }
    return competition;
}

void MiniGameCompetition::handleConfigServerResponse(WebResponse* response, const Callback& callback) {
    if (const Json::Value* reply = replyOf(response)) {
        // Reached with a good reply only, so a failed request leaves the old events in place. A
        // good reply without a "c" list leaves none. The callback runs last and sees the new list.
        clearMiniGameCompetitions();
        if (reply->isObject() && (*reply)["c"].isArray())
            for (const Json::Value& element : (*reply)["c"])
                if (MiniGameCompetition* competition = fromJson(element))
                    competitions.push_back(competition);
    }
    if (callback)
        callback(response);
}

std::string MiniGameCompetition::getScoreText(int stateId, long score) {
    // A known state formats the score by its mode, and NO_SCORE is passed to it as well. The dash
    // and the plain number serve only ids that name no state.
    if (const MatchState* state = getStateForInt(stateId))
        return state->getScoreText(static_cast<int>(score));
    return score == NO_SCORE ? "-" : std::to_string(score);
}

const MiniGameCompetitionReward* MiniGameCompetition::getTopReward() const {
    return rewards_.empty() ? nullptr : rewards_.front().get();
}

void MiniGameCompetition::setDefaultBallPositions(std::vector<Position> positions) {
    defaultBallPositions_ = std::make_unique<std::vector<Position>>(std::move(positions));
}

Match* MiniGameCompetition::getMatch() const {
    return MatchController::getInstance()->getMatch(matchId_);
}

// Turns the stored input into a score by the rules of the match's present mode. NO_SCORE while the
// match cannot be found or has no state.
int32_t MiniGameCompetition::getCurrentScore() const {
    const Match* match = getMatch();
    const MatchState* state = match ? match->getState() : nullptr;
    return state ? state->getScore(currentMatchScoreInput_) : NO_SCORE;
}

// endTime_ was set from the wall clock when the list arrived: 90 seconds received at 1000 end at
// 1090, so 30 are left at 1060 and 0 from 1090 on.
int MiniGameCompetition::getSecondsRemaining() const {
    const int left = endTime_ - now();
    return left > 0 ? left : 0;
}

bool MiniGameCompetition::canClaim() const {
    // The end second itself counts as ended, in step with getSecondsRemaining reaching 0. A
    // ranking or an entered match shows that the player took part.
    return now() >= endTime_ && (ranking_ != NO_RANKING || matchId_ != NO_MATCH);
}

int MiniGameCompetition::getEntryFee() const {
    return getEntryFee(entryCount_);
}

// The fee for the next entry after n earlier ones: none is free, 1 and 2 ask for a video, and from
// 3 on the table is indexed by n itself.
int MiniGameCompetition::getEntryFee(int n) {
    if (n <= 0)
        return FREE_ENTRY;
    if (n <= 2)
        return WATCH_VIDEO;
    if (n < ENTRY_CREDITS_COUNT)
        return ENTRY_CREDITS[n];
    const int last = ENTRY_CREDITS[ENTRY_CREDITS_COUNT - 1];
    // Past the table each further entry adds the last fee once more: n equal to
    // ENTRY_CREDITS_COUNT costs twice that fee, the next n three times.
    return (n - (ENTRY_CREDITS_COUNT - 1)) * last + last;
}

MiniGameCompetitionReward* MiniGameCompetition::getReward() const {
    if (ranking_ == NO_RANKING)
        return nullptr;
    // Both ends of a band count. With bands 1 to 1 and 2 to 10, ranking 7 gets the second and
    // ranking 11 gets null. The band stays owned by this event.
    for (const auto& band : rewards_)
        if (band->bestRank <= ranking_ && ranking_ <= band->worstRank)
            return band.get();
    return nullptr;
}

// The initial match status picks the text, so status 7 reads the key mini_game_competition_name_7.
// The same number serves as the state id in getScoreText, so a new status needs its texts and icon
// as well as its state.
std::string MiniGameCompetition::getName() const {
    return Localiser::getText(numbered("mini_game_competition_name_", initialMatchStatus_));
}

std::string MiniGameCompetition::getTableName() const {
    return Localiser::getText(numbered("mini_game_competition_table_name_", tableId_));
}

std::string MiniGameCompetition::getDescription() const {
    return Localiser::getText(numbered("mini_game_competition_description_", initialMatchStatus_));
}

std::string MiniGameCompetition::getScoreDescription() const {
    return Localiser::getText(numbered("mini_game_competition_score_description_", initialMatchStatus_));
}

std::string MiniGameCompetition::getIconName() const {
    return numbered("cmp_event_icon_", initialMatchStatus_);
}

std::string MiniGameCompetition::getScoreText() const {
    return getScoreText(initialMatchStatus_, score_);
}

std::string MiniGameCompetition::getScoreText(long score) const {
    return getScoreText(initialMatchStatus_, score);
}

// --- a run ---

void MiniGameCompetition::enter(const Callback& callback, bool hasWatchedVideo) {
    enter(callback, hasWatchedVideo, "");
}

void MiniGameCompetition::enter(const Callback& callback, bool hasWatchedVideo, const std::string& videoToken) {
    Json::Value params(Json::objectValue);
    params["id"] = id_;
    if (hasWatchedVideo)
        params[HAS_WATCHED_VIDEO] = true;
    if (!videoToken.empty())
        params[VIDEO_TOKEN] = videoToken;
    // A list refresh can release this event while the request is under way. The captured reference
    // keeps it alive until the handler has run; play and claim do the same.
    engine::RefPtr<MiniGameCompetition> self(this);
    ServerRequest::requestServer(ENTER_PATH, params, ServerRequest::Method::POST,
                                 [self, callback](WebResponse* response) {
                                     self->handleEnterResponse(response, callback);
                                 });
}

// Takes the server's current score "cs" as the new base and stores it as the input that
// getCurrentScore later passes to getScore. The state comes from the match, so updateMatch and
// matchId_ must be up to date first. Without a state the score is stored unconverted, and a
// missing "cs" counts as 0.
void MiniGameCompetition::rebase(const Json::Value& reply) {
    const Match* match = getMatch();
    const MatchState* state = match ? match->getState() : nullptr;
    const int32_t current = int32Of(reply, "cs", 0);
    currentMatchScoreInput_ = state ? state->getScoreInput(current) : current;
}

void MiniGameCompetition::handleEnterResponse(WebResponse* response, const Callback& callback) {
    if (const Json::Value* reply = replyOf(response)) {
        MatchController::getInstance()->updateMatch(*reply, false);
        // The id has to be stored before rebase, which finds the match through it.
        matchId_ = intMember(*reply, "id", NO_MATCH);
        rebase(*reply);
        setBalances((*reply)["cr"]);
    }
    if (callback)
        callback(response);
}

void MiniGameCompetition::play(Match* match, const Callback& callback) {
    const Move* move = match ? match->getLastMove() : nullptr;
    // Without a match or a shot nothing is sent and the callback is not called.
    if (!move)
        return;
    Json::Value params(Json::objectValue);
    params["id"] = match->getId();
    params["cue_id"] = move->getCurrentCueId();
    params["force_x"] = move->getForce().x;
    params["force_y"] = move->getForce().y;
    params["cue_angle"] = move->getCueAngle();
    params["spin_radius"] = move->getSpinRadius();
    params["spin_angle"] = move->getSpinAngle();
    params["cue_x"] = move->getCuePos().x;
    params["cue_y"] = move->getCuePos().y;
    params["guideline_type"] = match->getGuidelineType();
    // Computed from the match under matchId_, not from the parameter, so the match passed in
    // should be the one this event entered.
    params["score"] = getCurrentScore();
    // Cleared only after the values of the shot are in params, because move may not outlive this
    // call. It also keeps a second play without a new shot from sending the same one again.
    match->setLastMove(nullptr);
    engine::RefPtr<MiniGameCompetition> self(this);
    ServerRequest::requestServer(PLAY_PATH, params, ServerRequest::Method::POST,
                                 [self, callback](WebResponse* response) {
                                     self->handlePlayResponse(response, callback);
                                 });
}

void MiniGameCompetition::handlePlayResponse(WebResponse* response, const Callback& callback) {
    if (const Json::Value* reply = replyOf(response)) {
        MatchController::getInstance()->updateMatch(*reply, false);
        rebase(*reply);
        // Only a reply with a ranking "r" carries the result of the run; after other shots the
        // earlier result stays. rebase comes first because score_ takes over the input it has just
        // computed.
        if (hasMember(*reply, "r")) {
            score_ = currentMatchScoreInput_;
            ranking_ = intMember(*reply, "r", NO_RANKING);
            shotsTaken_ = intMember(*reply, "st", 0);
            ballsPocketed_ = intMember(*reply, "bc", 0);
            accuracy_ = (*reply)["a"].isString() ? (*reply)["a"].asString() : "";
            averageShotTime_ = intMember(*reply, "as", 0);
            isPersonalBest_ = (*reply)["ib"].isBool() && (*reply)["ib"].asBool();
        }
    }
    if (callback)
        callback(response);
}

void MiniGameCompetition::claim(const Callback& callback) {
    Json::Value params(Json::objectValue);
    // The id of the event, whereas play sends the id of the match.
    params["id"] = id_;
    engine::RefPtr<MiniGameCompetition> self(this);
    ServerRequest::requestServer(CLAIM_PATH, params, ServerRequest::Method::POST,
                                 [self, callback](WebResponse* response) {
                                     self->handleClaimResponse(response, callback);
                                 });
}

void MiniGameCompetition::handleClaimResponse(WebResponse* response, const Callback& callback) {
    // In this reply "r" is the list of balances, not a ranking as in the answer to a shot. The
    // balances are set to these values, not increased by them.
    if (const Json::Value* reply = replyOf(response))
        setBalances((*reply)["r"]);
    if (callback)
        callback(response);
}

}  // namespace pool
