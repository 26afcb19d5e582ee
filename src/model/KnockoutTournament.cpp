/*
 * Keeps the offered tournaments, the current one and the card being entered, and fills brackets
 * from server replies. Entering a card builds a separate tournament, makes it current and then
 * loads its players; later match and statistics replies update its match, round, winners and ball
 * counts. Outcomes leave as queued notifications, so callers do not get results back from the
 * request methods. The class-wide pointers and the match pointer each own a counted reference, so
 * every replacement must pair a retain with a release.
 */
#include "model/KnockoutTournament.h"

#include <utility>

#include "core/ConfigStore.h"
#include "core/JsonHelper.h"
#include "core/NotificationQueue.h"
#include "core/Singleton.h"
#include "model/Match.h"
#include "model/MatchController.h"
#include "model/Player.h"
#include "net/ServerRequest.h"
#include "net/WebResponse.h"
#include "net/platform/DeviceNotificationHelper.h"
#include "model/EightBallGameRule.h"

namespace pool {

namespace {

// Each entry owns one reference, which has to be released before the list is cleared.
std::vector<KnockoutTournament*> offered;
KnockoutTournament* current = nullptr;
KnockoutTournament* pending = nullptr;
// Tournament ids whose prize the local balance has taken.
std::set<int> prizesShown;

// Holds one reference to what it points at, dropping the previous one.
void hold(KnockoutTournament*& slot, KnockoutTournament* value) {
    // The new value is retained before the old one is released. If both are the same object and
    // the slot holds its last reference, the other order would destroy it.
    if (value)
        value->retain();
    if (slot)
        slot->release();
    slot = value;
}

int intOf(const Json::Value& value, int fallback) {
    // Array elements have no member name, so the value is put into a one-member object to get the
    // same fallback handling from intMember.
    Json::Value wrapper(Json::objectValue);
    wrapper["v"] = value;
    return intMember(wrapper, "v", fallback);
}

const Json::Value* replyOf(WebResponse* response) {
    // The type check must come before the cast below, since the data is a Json::Value only for
    // JSON responses. The returned pointer refers to the response's own data, so it must not be
    // kept longer than the response.
    if (!response || !response->getError().empty() || response->getType() != WebResponseType::JSON ||
        !response->getData())
        return nullptr;
    return static_cast<const Json::Value*>(response->getData());
}

// Balls of a group still on the table once `pocketed` of them went down.
int remainingOf(const Json::Value& pocketed) {
    if (!pocketed.isArray())
        return KnockoutTournament::UNKNOWN_BALLS;
    // A list longer than the group would give a negative count, which could be mistaken for
    // UNKNOWN_BALLS (-1), so it is raised to 0.
    const int left = EightBallGameRule::GROUP_BALL_COUNT - static_cast<int>(pocketed.size());
    return left < 0 ? 0 : left;
}

}  // namespace

KnockoutTournament::KnockoutTournament(int configId, int entryCost, int firstPrize, int secondPrize, int roundCount)
    : configId_(configId), entryCost_(entryCost), firstPrize_(firstPrize), secondPrize_(secondPrize),
      // A round count outside what a bracket can hold would make no slots or far too many.
      roundCount_(roundCount < 0 ? 0 : (roundCount > MAX_ROUNDS ? MAX_ROUNDS : roundCount)) {
    // The bound is inclusive because the round after the last match holds the winner's single
    // slot. With 3 rounds the loop makes 8, 4, 2 and 1 slots for rounds 0 to 3. A round count of 0
    // still makes one slot.
    for (int round = 0; round <= roundCount_; ++round)
        for (int slot = 0; slot < getSlotCount(round); ++slot) {
            userIds_[round][slot] = EMPTY_SLOT;
            remainingBalls_[round][slot] = UNKNOWN_BALLS;
        }
}

KnockoutTournament::~KnockoutTournament() {
    if (match_)
        match_->release();
}

KnockoutTournament* KnockoutTournament::fromConfig(const Json::Value& object) {
    auto* tournament = new KnockoutTournament(intMember(object, "cid", 0), intMember(object, "e", 0), intMember(object, "p1", 0),
                                              intMember(object, "p2", 0), intMember(object, "rc", 0));
    // The caller gets no reference of its own and must retain the tournament to keep it past the
    // autorelease.
    tournament->autorelease();
    return tournament;
}

// --- class-wide ---

const std::vector<KnockoutTournament*>& KnockoutTournament::getKnockoutTournaments() {
    return offered;
}

KnockoutTournament* KnockoutTournament::getKnockoutTournament(int configId) {
    for (KnockoutTournament* tournament : offered)
        if (tournament->getConfigId() == configId)
            return tournament;
    return nullptr;
}

void KnockoutTournament::setCurrentKnockoutTournament(int configId) {
    // An id that is not on offer gives null, which clears the current tournament.
    hold(current, getKnockoutTournament(configId));
}

KnockoutTournament* KnockoutTournament::getCurrentKnockoutTournament() {
    return current;
}

KnockoutTournament* KnockoutTournament::getRunningKnockoutTournament() {
    // A card made current straight from the offered list still has NO_ID and does not count as
    // running.
    return current && current->getId() != NO_ID ? current : nullptr;
}

void KnockoutTournament::clearCurrentKnockoutTournament() {
    hold(current, nullptr);
}

void KnockoutTournament::setPendingKnockoutTournament(KnockoutTournament* card) {
    hold(pending, card);
}

KnockoutTournament* KnockoutTournament::getPendingKnockoutTournament() {
    return pending;
}

void KnockoutTournament::updateCurrentKnockoutTournament(const Json::Value& kt) {
    if (!kt.isObject())
        return;
    // Built from scratch instead of updating the current object, so later rounds start empty and
    // there is no match until the next replies fill them in.
    KnockoutTournament* tournament = fromConfig(kt);
    tournament->currentRound_ = intMember(kt, "cr", 0);
    tournament->id_ = intMember(kt, "id", NO_ID);
    const Json::Value& uids = kt["uids"];
    // addUser also queues the entrants whose details updateNewUsersFromServer will ask for.
    if (uids.isArray())
        for (Json::ArrayIndex i = 0; i < uids.size(); ++i)
            tournament->addUser(static_cast<int>(i), intOf(uids[i], EMPTY_SLOT));
    hold(current, tournament);
}

void KnockoutTournament::updateConfiguration() {
    ServerRequest::requestServer(LIST_PATH, Json::Value(Json::objectValue), ServerRequest::Method::GET,
                                 [](WebResponse* response) { handleConfigServerResponse(response); });
}

void KnockoutTournament::handleConfigServerResponse(WebResponse* response) {
    // A failed request keeps the previous offers. Replacing the list does not disturb the current
    // or pending tournament, because each of those holds its own reference.
    if (response && response->getError().empty()) {
        for (KnockoutTournament* tournament : offered) tournament->release();
        offered.clear();
        const Json::Value* reply = replyOf(response);
        if (reply && reply->isObject() && (*reply)["c"].isArray())
            for (const Json::Value& element : (*reply)["c"]) {
                if (!element.isObject())
                    continue;
                KnockoutTournament* tournament = fromConfig(element);
                tournament->retain();
                offered.push_back(tournament);
            }
    }
    // The reference taken here keeps the response alive while the notification waits in the queue.
    // The last argument is true exactly when that reference was taken.
    if (response)
        response->retain();
    NotificationQueue::pushNotification(HAS_UPDATED_TOURNAMENT, response, response != nullptr);
}

int KnockoutTournament::getLastUpdate() {
    return getConfigInt(LAST_UPDATE_KEY, 0);
}

// --- bracket ---

int KnockoutTournament::getSlotCount(int round) const {
    if (round < 0 || round > roundCount_)
        return 0;
    // Each round halves the slots. With 3 rounds, round 0 has 1 << 3 = 8 and round 3 has 1 << 0 =
    // 1.
    return 1 << (roundCount_ - round);
}

int KnockoutTournament::getMatchCount(int round) const {
    if (round < 0 || round >= roundCount_)
        return 0;
    // Two slots make a match, so 3 rounds have 4, 2 and 1 matches. The winner's round, equal to
    // the round count, has none.
    return 1 << (roundCount_ - round - 1);
}

bool KnockoutTournament::canStartRound() const {
    if (isComplete())
        return false;
    auto round = userIds_.find(currentRound_);
    if (round == userIds_.end())
        return true;
    // Every seat of the current round must be filled. In round 1 of 3 that means all 4 winners of
    // round 0 are known.
    for (const auto& [slot, id] : round->second)
        if (id == EMPTY_SLOT)
            return false;
    return true;
}

int KnockoutTournament::getWinningUserId() const {
    if (currentRound_ < roundCount_)
        return EMPTY_SLOT;
    auto round = userIds_.find(roundCount_);
    // Slot 0 exists from construction on, so at(0) finds it. It stays EMPTY_SLOT until the
    // statistics name the winner of the last match.
    return round == userIds_.end() ? EMPTY_SLOT : round->second.at(0);
}

std::map<int, int> KnockoutTournament::getUserIds(int round) const {
    // Looks up with find, because operator[] would add a missing round and cannot be used in a
    // const method. The caller gets a copy, so changing it does not touch the bracket.
    auto found = userIds_.find(round);
    return found == userIds_.end() ? std::map<int, int>() : found->second;
}

std::map<int, int> KnockoutTournament::getRemainingBallCount(int round) const {
    auto found = remainingBalls_.find(round);
    return found == remainingBalls_.end() ? std::map<int, int>() : found->second;
}

void KnockoutTournament::addUser(int slot, int userId) {
    // A slot beyond the first round's seats would grow the bracket past its entrants.
    if (slot < 0 || slot >= getSlotCount(0))
        return;
    int& seat = userIds_[0][slot];
    // Only a seat that was empty queues its new user for a details request. Replacing an id
    // already seated changes the seat alone.
    if (seat == EMPTY_SLOT)
        newUserIds_.push_back(userId);
    seat = userId;
}

// --- entry ---

void KnockoutTournament::enter() {
    Json::Value params(Json::objectValue);
    params["id"] = configId_;
    // The captured reference keeps the card alive until the reply arrives, even if the offered
    // list is replaced meanwhile.
    engine::RefPtr<KnockoutTournament> self(this);
    ServerRequest::requestServer(ENTER_PATH, params, ServerRequest::Method::POST,
                                 [self](WebResponse* response) { self->handleEnter(response); });
}

void KnockoutTournament::handleEnter(WebResponse* response) {
    const Json::Value* reply = replyOf(response);
    // An answer without a tournament id entered nothing either.
    if (!reply || !reply->isObject() || intMember(*reply, "id", NO_ID) == NO_ID) {
        // Another card may have been chosen while the request was under way; that choice must
        // stay.
        if (pending == this)
            hold(pending, nullptr);
        if (response)
            response->retain();
        NotificationQueue::pushNotification(ENTERED_TOURNAMENT_FAILURE, response, response != nullptr);
        return;
    }
    // The card stays as offered: the entered tournament is a tournament of its own.
    auto* entered = new KnockoutTournament(configId_, entryCost_, firstPrize_, secondPrize_, roundCount_);
    entered->autorelease();
    entered->currentRound_ = 0;
    entered->id_ = intMember(*reply, "id", NO_ID);
    // Set before the player ids are processed, since that step can post a notification whose
    // listeners look up the current tournament. An entry has no success notification of its own;
    // the players' one announces it.
    hold(current, entered);
    if (pending == this)
        hold(pending, nullptr);
    Player::updateCredits(*reply);
    entered->updatePlayerIds(*reply);
}

void KnockoutTournament::updatePlayerIds(const Json::Value& reply) {
    bool anyNew = false;
    // Indexing a non-object JSON value by name can raise an error, so such a reply is replaced by
    // the shared null value, which then fails the array test.
    const Json::Value& ids = reply.isObject() ? reply["ids"] : Json::Value::nullSingleton();
    if (ids.isArray()) {
        const int seats = getSlotCount(0);
        // Ids past the last seat are ignored. With 1 round there are 2 seats, so a third id is
        // dropped.
        for (Json::ArrayIndex i = 0; i < ids.size() && static_cast<int>(i) < seats; ++i) {
            int& seat = userIds_[0][static_cast<int>(i)];
            if (seat == EMPTY_SLOT)
                anyNew = true;
            seat = intOf(ids[i], EMPTY_SLOT);
        }
    }
    // When no seat was empty before, no details are requested and the notification goes out at
    // once. Listeners therefore hear about replaced ids too.
    if (!anyNew) {
        post(HAS_UPDATED_TOURNAMENT_PLAYERS, nullptr);
        return;
    }
    std::vector<int> known;
    for (const auto& [slot, id] : userIds_[0]) known.push_back(id);
    fetchDetails(known, HAS_UPDATED_TOURNAMENT_PLAYERS, false);
}

void KnockoutTournament::updateNewUsersFromServer() {
    if (newUserIds_.empty())
        return;
    std::vector<int> ids;
    // Emptying the member before the request stops a second call from asking for the same ids
    // while the first is pending. A failure puts them back.
    ids.swap(newUserIds_);
    fetchDetails(ids, HAS_UPDATED_TOURNAMENT_PLAYERS, true);
}

void KnockoutTournament::fetchDetails(const std::vector<int>& ids, const char* name, bool restoreNewUsers) {
    // The listener is added before the request so that an update arriving at once is not missed.
    // Only the pointer name is stored, not its text, so pass one of the class constants.
    addListener(Player::HAS_UPDATED, [this, name](engine::EventCustom*) { handleUserDetailsUpdated(name); });
    engine::RefPtr<KnockoutTournament> self(this);
    Player::fetchPlayersDetailsFromServer(ids, [self, ids, restoreNewUsers](WebResponse* response) {
        // Failure must drop the listener as well, or a later, unrelated player update would post
        // this fetch's success name.
        self->removeListener(Player::HAS_UPDATED);
        // The entrants still want their details: a later try asks for them again.
        if (restoreNewUsers)
            self->newUserIds_.insert(self->newUserIds_.end(), ids.begin(), ids.end());
        self->post(PLAYERS_FAILURE, response);
    });
}

void KnockoutTournament::handleUserDetailsUpdated(const char* name) {
    // One fetch posts one result, so the listener goes before the notification that may start
    // another fetch.
    removeListener(Player::HAS_UPDATED);
    post(name, nullptr);
}

void KnockoutTournament::post(const char* name, WebResponse* response) {
    if (response)
        response->retain();
    NotificationQueue::pushNotification(name, response, response != nullptr);
}

// --- round match ---

void KnockoutTournament::getMatchFromServer() {
    engine::RefPtr<KnockoutTournament> self(this);
    ServerRequest::requestServer(MATCH_PATH, Json::Value(Json::objectValue), ServerRequest::Method::GET,
                                 [self](WebResponse* response) { self->handleMatchUpdated(response); });
}

void KnockoutTournament::handleMatchUpdated(WebResponse* response) {
    const Json::Value* reply = replyOf(response);
    if (reply && reply->isObject()) {
        // Reached only with a usable reply, so a failed request leaves the previous match in
        // place. The pointer is cleared at once because the branch without a match does not set it
        // again.
        if (match_)
            match_->release();
        match_ = nullptr;
        MatchController* controller = MatchController::getInstance();
        const int matchId = intMember(*reply, "id", MatchController::NO_MATCH_ID);
        // The no-match id is never a match of its own, whatever an answer says.
        if (!hasMember(*reply, "id") || matchId == MatchController::NO_MATCH_ID) {
            // An answer without a match means the player is no longer in the tournament. The
            // controller's current match is reset along with it.
            isActive_ = false;
            controller->setCurrentMatchId(MatchController::NO_MATCH_ID);
        } else {
            // The controller has to take in the reply first, since getMatch below looks the match
            // up there.
            controller->updateMatch(*reply, false);
            match_ = controller->getMatch(matchId);
            if (match_)
                match_->retain();
            // If the controller does not hold the match after the update, its current id falls
            // back to none instead of naming a match that cannot be found.
            controller->setCurrentMatchId(match_ ? matchId : MatchController::NO_MATCH_ID);
        }
    }
    // Posted after a failure too, with the response attached, so listeners have to check it for an
    // error.
    post(HAS_UPDATED_MATCH, response);
}

// --- statistics ---

void KnockoutTournament::getMatchStatsFromServer() {
    Json::Value params(Json::objectValue);
    params["id"] = id_;
    params["lu"] = getLastUpdate();
    engine::RefPtr<KnockoutTournament> self(this);
    ServerRequest::requestServer(STATS_PATH, params, ServerRequest::Method::GET,
                                 [self](WebResponse* response) { self->handleMatchStatsUpdated(response); });
}

void KnockoutTournament::handleMatchStatsUpdated(WebResponse* response) {
    const Json::Value* reply = replyOf(response);
    if (reply && reply->isObject()) {
        // The stored mark is sent back as "lu" with the next statistics request. A reply without
        // one leaves it alone.
        if (hasMember(*reply, "lu"))
            setConfigInt(LAST_UPDATE_KEY, intMember(*reply, "lu", getLastUpdate()), true);
        // Rows carry no match number; k counts the rows of one round as they come. Rows of a round
        // must therefore be adjacent and in bracket order: rn values 0, 0, 1 give k values 0, 1,
        // 0.
        int round = -1;
        int k = 0;
        const Json::Value& rows = (*reply)["m"];
        if (rows.isArray())
            for (const Json::Value& row : rows) {
                if (!row.isObject())
                    continue;
                const int rn = intMember(row, "rn", -1);
                // A row of a round the bracket does not have is refused whole.
                if (rn < 0 || rn >= roundCount_)
                    continue;
                if (rn == round) {
                    ++k;
                } else {
                    round = rn;
                    k = 0;
                    // The current round only moves forward here, so rows of an earlier round do
                    // not set it back.
                    if (rn > currentRound_)
                        currentRound_ = rn;
                }
                // Rows beyond the round's matches would write slots the bracket does not have.
                if (k >= getMatchCount(rn))
                    continue;
                // The winner of match k takes slot k of the next round. That round exists because
                // rn is below roundCount_; for the last round it is the tournament winner's slot.
                if (hasMember(row, "wui"))
                    userIds_[rn + 1][k] = intOf(row["wui"], EMPTY_SLOT);
                if (hasMember(row, "upb")) {
                    // Match k is played by slots 2k and 2k + 1, so match 1 writes slots 2 and 3. A
                    // row without "upb" leaves both counts unchanged.
                    remainingBalls_[rn][2 * k] = remainingOf(row["upb"]);
                    // No list for the second player says nothing of his balls.
                    remainingBalls_[rn][2 * k + 1] = hasMember(row, "opb") ? remainingOf(row["opb"]) : UNKNOWN_BALLS;
                }
            }
    }
    // Checked even when the reply was unusable, since the round may have been advanced elsewhere.
    if (currentRound_ >= roundCount_)
        isActive_ = false;
    // Only first-round seats need checking, as every later player started in one of them.
    std::vector<int> unknown;
    for (const auto& [slot, id] : userIds_[0])
        if (!Player::getPlayer(id))
            unknown.push_back(id);
    bool asked = false;
    for (int id : unknown) asked = asked || id != EMPTY_SLOT;
    // Empty seats have no details to wait for.
    if (!asked) {
        post(HAS_UPDATED_MATCH_STATS, nullptr);
        return;
    }
    fetchDetails(unknown, HAS_UPDATED_MATCH_STATS, false);
}

void KnockoutTournament::pollingNewPlayersFromServer() {
    Json::Value params(Json::objectValue);
    params["id"] = id_;
    DeviceNotificationHelper::fakeNotification(POLL_PATH, params);
}

bool KnockoutTournament::takePrizeForDisplay() {
    // insert reports whether the id was new, so asking and marking are one step. The set belongs
    // to the process, not to this object.
    return prizesShown.insert(id_).second;
}

void KnockoutTournament::resetForTests() {
    prizesShown.clear();
    // These references were taken when the list was filled and must be given back before the
    // pointers are dropped.
    for (KnockoutTournament* tournament : offered) tournament->release();
    offered.clear();
    hold(current, nullptr);
    hold(pending, nullptr);
}

namespace {
const StaticReset processReset(ResetLayer::SERVICES, &KnockoutTournament::resetForTests);
}  // namespace

}  // namespace pool
