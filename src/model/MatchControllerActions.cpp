// The match actions: starting, accepting, declining and forfeiting matches, sending a shot, and the
// queue of unsent shots in the table "update_match" that every list refresh sends again.
#include "model/MatchController.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "core/Database.h"
#include "core/NotificationQueue.h"
#include "engine/base/Log.h"
#include "model/Match.h"
#include "model/MatchJson.h"
#include "model/Player.h"
#include "net/ServerRequest.h"
#include "net/WebResponse.h"
#include "model/MatchAction.h"
#include "model/Move.h"

namespace pool {

namespace {

using Method = ServerRequest::Method;
using Lock = std::lock_guard<std::recursive_mutex>;

constexpr const char* PLAY_PATH = "play";

// Doubles of the shot queue: fixed point with 15 digits after the point.
std::string fixed15(double value) {
    // Sign, point, 15 decimals and the terminator take 18 of the 64 bytes, which leaves room for
    // 46 digits before the point; snprintf cuts longer text instead of writing past the buffer.
    // 0.5 becomes "0.500000000000000".
    char text[64];
    std::snprintf(text, sizeof text, "%.15f", value);
    return text;
}

}  // namespace

// ---- Match actions -----------------------------------------------------------------------------

void MatchController::startMatchWithRandom() {
    // No match exists yet, so -1 goes where accept() passes a match id. This start has its own
    // handler because the answer may put the player in a queue instead of naming a match.
    send("start_match_with_random", -1, requestFields(false), static_cast<int>(Method::POST),
         &MatchController::handleStartMatchWithRandomResponse);
}

void MatchController::startMatchWithLogin(const std::string& login) {
    Json::Value fields = requestFields(false);
    fields["login"] = login;
    send("start_match_with_login", -1, fields, static_cast<int>(Method::POST),
         &MatchController::handleStartMatchWithFriendResponse);
}

void MatchController::startMatchWithFacebook(const std::string& facebookId) {
    Json::Value fields = requestFields(true);
    fields["facebook"] = facebookId;
    send("start_match_with_facebook", -1, fields, static_cast<int>(Method::POST),
         &MatchController::handleStartMatchWithFriendResponse);
}

void MatchController::startMatchWithId(int userId) {
    Json::Value fields = requestFields(true);
    fields["id"] = userId;
    send("quick_start_match_with_id", -1, fields, static_cast<int>(Method::POST),
         &MatchController::handleStartMatchWithFriendResponse);
}

void MatchController::startMatchWithBot() {
    send("start_match_with_bot", -1, requestFields(false), static_cast<int>(Method::POST),
         &MatchController::handleStartMatchWithFriendResponse);
}

void MatchController::accept() {
    send("accept", getCurrentMatchId(), requestFields(false), static_cast<int>(Method::PUT),
         &MatchController::handleServerResponse);
}

void MatchController::reject() {
    send("reject", getCurrentMatchId(), requestFields(false), static_cast<int>(Method::PUT),
         &MatchController::handleServerResponse);
}

// Gives the last move only if it can be sent: null means no match, no move, or a value that is
// infinite or not a number. Callers must read what they need from the move before they clear it on
// the match.
const Move* MatchController::finiteShot(const Match* match) {
    const Move* move = match ? match->getLastMove() : nullptr;
    if (!move) {
        return nullptr;
    }
    // All seven are tested, although play() sends the cue position only with ball in hand, because
    // its queue row stores the position in every case.
    const double values[] = {move->getForce().x, move->getForce().y, move->getCueAngle(), move->getSpinRadius(),
                             move->getSpinAngle(), move->getCuePos().x, move->getCuePos().y};
    for (double value : values) {
        if (!std::isfinite(value)) {
            return nullptr;
        }
    }
    return move;
}

// Neither pointer is checked here: callers pass a move that finiteShot has accepted, which also
// proves that the match is not null.
Json::Value MatchController::shotFields(const Match* match, const Move* move, bool withCuePos) {
    Json::Value fields(Json::objectValue);
    fields["cue_id"] = move->getCurrentCueId();
    fields["force_x"] = move->getForce().x;
    fields["force_y"] = move->getForce().y;
    fields["cue_angle"] = move->getCueAngle();
    fields["spin_radius"] = move->getSpinRadius();
    fields["spin_angle"] = move->getSpinAngle();
    if (withCuePos) {
        fields["cue_x"] = move->getCuePos().x;
        fields["cue_y"] = move->getCuePos().y;
    }
    fields["guideline_type"] = match->getGuidelineType();
    return fields;
}

// Callers push this new response as it is, while the handlers first retain a response that they
// were only lent.
WebResponse* MatchController::refusedShot() {
    return new WebResponse("", INVALID_SHOT_ERROR, nullptr, WebResponseType::ERROR, 422);
}

void MatchController::play(Match* match) {
    Lock lock(modelLock_);
    const Move* move = finiteShot(match);
    if (!move) {
        // Refused before anything is queued or sent; the play screen hears it as a failed shot.
        engine::log("Shot of match %d refused: no shot or a value that is not finite", match ? match->getId() : 0);
        lastError_ = INVALID_SHOT_ERROR;
        moveSync(SyncEvent::FAILURE_REPORTED);
        NotificationQueue::pushNotification(HAS_UPDATED, refusedShot(), true);
        return;
    }
    moveSync(SyncEvent::SHOT_SENT);
    // Looked up by id, because the current match may be a different one from the match played, or
    // may not be found at all.
    if (Match* current = getMatch(currentMatchId_)) {
        current->invalidate();
    }
    const int matchId = match->getId();
    const bool ballInHand = match->isValidAction(MatchAction::MOVE_CUE_BALL);
    // Copies everything the request needs out of the move, which is cleared before the request
    // leaves.
    Json::Value fields = shotFields(match, move, ballInHand);
    addCommonFields(fields);
    // The row is written before the request leaves, so the merge of its answer (or of any
    // later list) always finds it, and a shot whose answer is lost is sent again.
    try {
        // The insert names no columns, so the ten values must keep the order of the table's
        // columns.
        Database::getInstance()->query(
            "insert into update_match values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
            {std::to_string(matchId), std::to_string(move->getCurrentCueId()), fixed15(move->getForce().x),
             fixed15(move->getForce().y), fixed15(move->getCueAngle()), fixed15(move->getSpinRadius()),
             fixed15(move->getSpinAngle()), fixed15(move->getCuePos().x), fixed15(move->getCuePos().y),
             std::to_string(match->getGuidelineType())},
            false);
    } catch (const std::string& error) {
        // The shot still goes out below, but with no row there is nothing for a later refresh to
        // send again.
        engine::log("Shot of match %d not queued: %s", matchId, error.c_str());
    }
    // A second call before a new move is set finds no shot and is refused, so one shot is not
    // played twice. The pointer "move" must not be used after this.
    match->setLastMove(nullptr);
    // Unanswered, the row outlives a list merged meanwhile that is only as new as ours (one asked
    // for before the shot), as a re-sent row does.
    const unsigned long round = resendRound_;
    // A count and not a flag, since one match can have a re-sent row and a new shot unanswered
    // together; the first answer must not end the protection of the second.
    ++shotsInFlight_[matchId];
    // The number orders answers by when they were asked for: if request 9 has already set a player
    // value, the late answer to request 7 does not overwrite it.
    const unsigned long asked = ++requestsSent_;
    engine::RefPtr<MatchController> self(this);
    ServerRequest::requestServer(PLAY_PATH, matchId, fields, Method::PUT,
                                 [self, round, matchId, asked](WebResponse* response) {
                                     // Must come before the handler. The merge that the handler
                                     // starts deletes the row of an equally new match only when no
                                     // shot of it is in flight. After a failed answer nothing is
                                     // merged, so the row stays for the next refresh.
                                     self->shotAnswered(round, matchId);
                                     self->handleServerResponse(response, asked);
                                 });
}

// If the current id names no known match, nothing is sent, the handler does not run and no
// notification is posted.
void MatchController::sendToCurrentMatch(const std::string& path, Handler handler) {
    const int id = getCurrentMatchId();
    if (!getMatch(id)) {
        return;
    }
    send(path, id, Json::Value(Json::objectValue), static_cast<int>(Method::PUT), handler);
}

void MatchController::forfeitCurrentMatch() {
    Match* match = getCurrentMatch();
    if (!match) {
        return;
    }
    // A challenge that can still be declined is rejected; otherwise the match is forfeited.
    sendToCurrentMatch(match->isValidAction(MatchAction::DECLINE_CHALLENGE) ? "reject" : "forfeit",
                       &MatchController::handleServerResponse);
}

void MatchController::autoForfeitMatch() {
    // Uses the live handler, so a failed answer also leaves the player without a current match.
    sendToCurrentMatch("auto_forfeit", &MatchController::handleLiveMatchResponse);
}

void MatchController::autoForfeitTurn() {
    sendToCurrentMatch("auto_forfeit_turn", &MatchController::handleLiveMatchResponse);
}

// Catches a database error for callers outside a merge. The merge calls deleteQueuedShots
// directly, so that the error reaches its own catch and marks the merge as failed.
void MatchController::deleteUpdateMatch(int matchId) {
    try {
        deleteQueuedShots(matchId);
    } catch (const std::string& error) {
        engine::log("Queued shots of match %d not deleted: %s", matchId, error.c_str());
    }
}

// The count grows with each match record that has both "lmn" and "lmu", and returns to 0 with one
// that has "lmn" alone.
int MatchController::getShotsCountFromLastMatch() const {
    Lock lock(modelLock_);
    return shotsCount_;
}

void MatchController::handleStartMatchWithRandomResponse(WebResponse* response, unsigned long asked) {
    if (!response->getError().empty()) {
        // With false the failure is still announced, but lastError_ keeps its earlier value.
        reportFailure(response, false);
        return;
    }
    const Json::Value answer = answerOf(response);
    clearNotificationQueue();
    if (!json::boolOf(answer, "q", false)) {
        int id = 0;
        if (json::matchIdOf(answer, &id)) {
            Lock lock(modelLock_);
            // Set before the merge starts, so the id is in place when the merge announces its
            // result. Until then it may name a match that is not in the list yet.
            currentMatchId_ = id;
        }
        updateData(response, asked);
        return;
    }
    {
        // takesPlayerState changes its table without locking, so the caller must hold the lock.
        Lock lock(modelLock_);
        moveSync(SyncEvent::QUEUED);
        if (takesPlayerState("q", asked)) {
            Player::setIsQueued(true);
        }
    }
    response->retain();
    NotificationQueue::pushNotification(HAS_UPDATED, response, true);
}

void MatchController::handleStartMatchWithFriendResponse(WebResponse* response, unsigned long asked) {
    if (!response->getError().empty()) {
        reportFailure(response, false);
        return;
    }
    const Json::Value answer = answerOf(response);
    // An empty answer must not reach updateData: without a list in "m", the merge would treat
    // known matches as no longer listed and remove them, and would reset player values such as the
    // free tickets.
    if (!answer.isObject() || answer.empty()) {
        NotificationQueue::pushNotification(HAS_UPDATED, nullptr, true);
        return;
    }
    int id = 0;
    if (json::matchIdOf(answer, &id)) {
        Lock lock(modelLock_);
        currentMatchId_ = id;
    }
    updateData(response, asked);
}

// ---- The shot queue ----------------------------------------------------------------------------

void MatchController::deleteQueuedShots(int matchId) {
    // Removes every queued row of the match, not just the newest.
    Database::getInstance()->query("delete from update_match where match_id = ?", {std::to_string(matchId)},
                                   false);
}

void MatchController::updateCachedMatches(engine::Node*, void*) {
    unsigned long round = 0;
    {
        Lock lock(modelLock_);
        // The round moves and the counts are cleared under one lock, so a late answer from the
        // earlier round cannot lower a count of the new one.
        round = ++resendRound_;
        shotsInFlight_.clear();
    }
    engine::RefPtr<MatchController> self(this);
    for (const auto& [queuedMatchId, fields] : queuedShots()) {
        const int matchId = queuedMatchId;  // a copy: a structured binding cannot be captured
        {
            Lock lock(modelLock_);
            // Counted before the request leaves; an answer that came first would find no entry,
            // and the count would then stay up until the next refresh.
            ++shotsInFlight_[matchId];
        }
        // The list may be answered first, while the server does not hold the shot yet: the row
        // stays until the re-send is answered (or until the server's record is newer than ours),
        // so a re-send that fails is sent again by the next refresh.
        ServerRequest::requestServer(PLAY_PATH, matchId, fields, Method::PUT,
                                     [self, round, matchId](WebResponse*) { self->shotAnswered(round, matchId); });
    }
}

// Runs for failed answers too and leaves the row alone; it only ends the protection that the merge
// gives to a row in flight.
void MatchController::shotAnswered(unsigned long round, int matchId) {
    Lock lock(modelLock_);
    // A later refresh counts its own sends of every row still queued.
    if (round != resendRound_)
        return;
    auto it = shotsInFlight_.find(matchId);
    // The entry has to go at zero, because the merge asks whether the key exists and not what it
    // holds. 2 becomes 1 and stays, 1 becomes 0 and is erased.
    if (it != shotsInFlight_.end() && --it->second <= 0)
        shotsInFlight_.erase(it);
}

// Gives the match id and request fields of each row in insertion order. A failed read gives an
// empty list, so callers then send nothing.
std::vector<std::pair<int, Json::Value>> MatchController::queuedShots() {
    std::vector<std::pair<int, Json::Value>> shots;
    std::unique_ptr<DbResult> rows;
    try {
        rows = Database::getInstance()->query(
            "select match_id, cue_id, force_x, force_y, cue_angle, spin_radius, spin_angle, cue_x, cue_y "
            "from update_match order by rowid;",
            true);
    } catch (const std::string& error) {
        engine::log("Queued shots not read: %s", error.c_str());
        return shots;
    }
    if (!rows)
        return shots;
    // The order must match the select from its third column on: i = 0 reads column 2, "force_x",
    // and i = 6 reads column 8, "cue_y".
    static const char* const doubles[] = {"force_x", "force_y", "cue_angle", "spin_radius",
                                          "spin_angle", "cue_x", "cue_y"};
    for (const DbRow& row : *rows) {
        Json::Value fields(Json::objectValue);
        fields["cue_id"] = Database::toInt(row, 1);
        for (size_t i = 0; i < 7; ++i) {
            // Reads back the text written by fixed15; text that is not a number gives 0.
            fields[doubles[i]] = std::strtod(Database::toString(row, i + 2).c_str(), nullptr);
        }
        const int lastUpdate = getLastUpdate();
        if (lastUpdate != 0) {
            fields["lu"] = lastUpdate;
        }
        shots.emplace_back(Database::toInt(row, 0), std::move(fields));
    }
    return shots;
}

void MatchController::sendQueuedShots(const std::function<void()>& done) {
    std::vector<std::pair<int, Json::Value>> shots = queuedShots();
    // Without rows no answer would ever come to count down, so "done" has to run here.
    if (shots.empty()) {
        if (done)
            done();
        return;
    }
    // Shared by the callbacks, which can run after this method has returned.
    auto remaining = std::make_shared<size_t>(shots.size());
    engine::RefPtr<MatchController> self(this);
    for (const auto& [matchId, fields] : shots) {
        ServerRequest::requestServer(PLAY_PATH, matchId, fields, Method::PUT, [self, remaining, done](WebResponse*) {
            // The decrement stands first so that each answer counts, failed ones included. With
            // three shots the count goes 3, 2, 1, 0 and "done" runs once, at the last.
            if (--*remaining == 0 && done)
                done();
        });
    }
}

}  // namespace pool
