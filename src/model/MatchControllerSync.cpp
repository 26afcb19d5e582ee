// The match list's synchronisation: the refresh, the merge of an answer on a worker and its
// completion on the GUI thread, one full match record, the refresh of the current match.
#include "model/MatchController.h"

#include <algorithm>
#include <set>
#include <string>

#include "core/BackgroundTask.h"
#include "core/ConfigStore.h"
#include "core/Database.h"
#include "core/NotificationQueue.h"
#include "core/StringHelper.h"
#include "engine/base/Log.h"
#include "engine/event/NotificationCenter.h"
#include "model/Achievement.h"
#include "model/Ball.h"
#include "model/Conference.h"
#include "model/Match.h"
#include "model/MatchJson.h"
#include "model/Player.h"
#include "model/WallClock.h"
#include "net/ServerRequest.h"
#include "net/WebResponse.h"
#include "model/MatchAction.h"
#include "model/MatchState.h"
#include "model/Move.h"

namespace pool {

namespace {

using Method = ServerRequest::Method;
using Lock = std::lock_guard<std::recursive_mutex>;

constexpr const char* MATCHES_PATH = "matches";

// One answer to merge, and the sign-outs there had been when it came; the number its request was
// sent under, and the requests sent by the time it came.
struct MergeJob : engine::Ref {
    engine::RefPtr<WebResponse> response;
    unsigned long signOuts = 0;
    unsigned long asked = 0;
    unsigned long answered = 0;
};

// What a merge came to, carried by its "has_updated_data".
struct MergeDone : engine::Ref {
    unsigned long signOuts = 0;
    unsigned long asked = 0;
    bool failed = false;
};

// "upb" and "opb" when present; zeros only when keepZeros.
void applyPocketedBalls(Match* match, const Json::Value& record, bool keepZeros) {
    if (record.isMember("upb")) {
        match->setUserPocketedBalls(json::intsOf(record["upb"], keepZeros));
    }
    if (record.isMember("opb")) {
        match->setOpponentPocketedBalls(json::intsOf(record["opb"], keepZeros));
    }
}

// "lmn": a new number clears what the screens have shown of the opponent's last turn.
void applyLastMoveNum(Match* match, const Json::Value& record) {
    const int lastMoveNum = json::intOf(record, "lmn", 0);
    if (lastMoveNum != match->getLastMoveNum()) {
        match->setHasShownOpponentReplay(false);
        match->setHasShownOpponentPlayedMessage(false);
    }
    match->setLastMoveNum(lastMoveNum);
}

void applyOpponentTurn(Match* match, const Json::Value& record) {
    if (record.isMember("osm")) {
        match->setOpponentLastTurnFirstMoveNum(json::intOf(record, "osm", 0));
    }
    if (record.isMember("ofm")) {
        match->setOpponentLastTurnFinalMoveNum(json::intOf(record, "ofm", 0));
    }
}

}  // namespace

// ---- List refresh and merge -------------------------------------------------------------------

void MatchController::updateDataFromServer(engine::Ref*) {
    {
        Lock lock(modelLock_);
        if (!moveSync(SyncEvent::REFRESH)) {
            return;
        }
        // The list asked for now answers for every push that came before.
        pendingPushMatchIds_.clear();
    }
    BackgroundTask::create(this, &MatchController::updateCachedMatches, nullptr)->runImmediate();
    send(MATCHES_PATH, -1, requestFields(true), static_cast<int>(Method::GET),
         &MatchController::handleServerResponse);
}

void MatchController::handleServerResponse(WebResponse* response, unsigned long asked) {
    if (response->getError().empty()) {
        updateData(response, asked);
        return;
    }
    reportFailure(response, true);
}

void MatchController::reportFailure(WebResponse* response, bool keepError) {
    const long code = response->getStatusCode();
    const bool reportable = code != WebResponse::STATUS_JSON_PARSE_FAILED && shouldHandle(static_cast<int>(code));
    {
        Lock lock(modelLock_);
        if (reportable && keepError) {
            lastError_ = response->getError();
        }
        moveSync(reportable ? SyncEvent::FAILURE_REPORTED : SyncEvent::FAILURE_HANDLED_CENTRALLY);
    }
    // Posted in every case, so that no screen waits for an answer that never comes; screens show
    // a dialog only when shouldHandle allows it, the central handling deals with the rest.
    response->retain();
    NotificationQueue::pushNotification(HAS_UPDATED, response, true);
}

void MatchController::updateData(WebResponse* response) {
    updateData(response, ++requestsSent_);
}

void MatchController::updateData(WebResponse* response, unsigned long asked) {
    // Registered again after a sign-out, so the next player's merges complete (a second
    // registration is ignored). It stays for the session: each merge posts its own
    // "has_updated_data", and overlapping merges are each heard.
    engine::NotificationCenter::getInstance()->addObserver(
        this, [this](engine::Ref* object) { updateDataCompletion(object); }, HAS_UPDATED_DATA);
    auto* job = new MergeJob();
    job->response = response;
    job->asked = asked;
    job->answered = requestsSent_;
    {
        Lock lock(modelLock_);
        job->signOuts = signOuts_;
    }
    BackgroundTask::create(this, &MatchController::updateDataInBackground, job, nullptr)->run();
    job->release();
}

void MatchController::updateDataInBackground(engine::Node*, void* data) {
    auto* job = static_cast<MergeJob*>(static_cast<engine::Ref*>(data));
    WebResponse* response = job->response.get();
    const Json::Value answer = answerOf(response);
    // Held until the completion is queued, so completions come in the order the merges ran and
    // the last one decides the state.
    Lock lock(modelLock_);
    if (job->signOuts != signOuts_) {
        engine::log("Match list merge dropped: the player signed out");
        return;
    }
    auto* done = new MergeDone();
    done->signOuts = signOuts_;
    done->asked = job->asked;
    try {
        const Json::Value object = answer.isObject() ? answer : Json::Value(Json::objectValue);
        const unsigned long asked = job->asked;
        if (json::boolOf(object, "ha", false)) {
            Achievement::setShouldFetchAchievements();
        }
        if (takesPlayerState("hft", asked)) {
            Player::setHasFreeTickets(json::boolOf(object, "hft", false));
        }
        const int lastUpdate = json::intOf(object, "lu", 0);
        if (object.isMember("cr") && takesPlayerState("cr", asked)) {
            Player::updateCredits(object);
        }
        if (object.isMember("conf") && object["conf"].isObject() && takesPlayerState("conf", asked)) {
            Conference::getCurrentConference()->updateConference(object["conf"]);
        }
        if (takesPlayerState("fr", asked)) {
            Player::setUnplayedFriendCount(json::intOf(object, "fr", 0));
        }
        if (takesPlayerState("q", asked)) {
            Player::setIsQueued(json::boolOf(object, "q", false));
        }
        updateMatches(object["m"], asked, job->answered);
        Player::updatePlayers(object, true);
        if (takesPlayerState("lu", asked)) {
            setConfigInt(LAST_UPDATE_KEY, lastUpdate, true);
        }
    } catch (const std::string& error) {
        // The list is fetched again in full: the watermark is not moved.
        engine::log("Match list merge stopped: %s", error.c_str());
        done->failed = true;
    }
    NotificationQueue::pushNotification(HAS_UPDATED_DATA, done, true);
}

bool MatchController::takesPlayerState(const char* key, unsigned long asked) {
    unsigned long& setAt = playerStateSetAt_[key];
    if (asked < setAt) {
        return false;
    }
    setAt = asked;
    return true;
}

void MatchController::updateMatches(const Json::Value& list, unsigned long asked, unsigned long answered) {
    const bool isList = list.isArray();
    std::set<int> listed;
    if (isList) {
        for (const Json::Value& element : list) {
            int id = 0;
            if (json::matchIdOf(element, &id)) {
                listed.insert(id);
            }
        }
    }
    for (auto it = matches_.begin(); it != matches_.end();) {
        // The server never lists event runs: a refresh during a run keeps the run's match. A list
        // asked for before the answer that brought a match came (the menu's refresh on its way
        // while the player started one) may have been made before the match: it keeps it.
        const auto brought = firstListedAt_.find(it->first);
        if (listed.count(it->first) != 0 || it->second->isValidAction(MatchAction::TIMED_COMPLETION_MATCH) ||
            (brought != firstListedAt_.end() && asked <= brought->second)) {
            ++it;
            continue;
        }
        Match* match = it->second;
        deleteQueuedShots(it->first);
        match->deleteFromDatabase(false);
        firstListedAt_.erase(it->first);
        it = matches_.erase(it);
        // Released by the completion on the GUI thread, where a screen may still show it.
        removedMatches_.insert(match);
    }
    readyMatchesCount_ = 0;
    if (!isList) {
        return;
    }
    for (const Json::Value& element : list) {
        mergeListElement(element, answered);
    }
}

void MatchController::countIfReady(Match* match) {
    if (match->isValidAction(MatchAction::PLAY_TURN) && match->isValidAction(MatchAction::SHOW_IN_MATCH_LIST)) {
        ++readyMatchesCount_;
    }
}

Match* MatchController::registerNewMatch(int id, const Json::Value& record) {
    auto* match = new Match(id, ServerRequest::getCurrentUser(), json::intOf(record, "cui", 0),
                            json::intOf(record, "o", 0), getStateForInt(json::intOf(record, "ms", 0)));
    Match*& slot = matches_[id];
    if (slot && slot != match) {
        engine::NotificationCenter::getInstance()->removeAllObservers(slot);
        slot->release();
    }
    slot = match;
    return match;
}

void MatchController::mergeListElement(const Json::Value& e, unsigned long answered) {
    int id = 0;
    if (!json::matchIdOf(e, &id)) {
        return;
    }
    auto found = matches_.find(id);
    Match* match = found == matches_.end() ? nullptr : found->second;
    if (!e.isMember("ms") || e["ms"].isNull()) {
        if (!match) {
            return;
        }
        match->setUpdatedAt(json::intOf(e, "ua", 0));
        match->setSecondsSinceLastUpdate(json::intOf(e, "sslu", 0));
        match->setTotalChatCount(json::intOf(e, "cc", 0));
        applyPocketedBalls(match, e, true);
        countIfReady(match);
        return;
    }
    int keptCueId = -1;
    if (match) {
        const int updatedAt = json::intOf(e, "ua", 0);
        if (updatedAt < match->getUpdatedAt()) {
            // The server's copy is older than ours: the queued shots stay.
            match->setSecondsSinceLastUpdate(json::intOf(e, "sslu", 0));
            match->setTotalChatCount(json::intOf(e, "cc", 0));
            countIfReady(match);
            return;
        }
        // A copy only as new as ours may predate a shot still in flight: its row stays.
        if (updatedAt > match->getUpdatedAt() || shotsInFlight_.count(id) == 0)
            deleteQueuedShots(id);
        keptCueId = match->getCurrentCueId();
    }
    const MatchState* state = getStateForInt(json::intOf(e, "ms", 0));
    const int winner = e.isMember("wui") ? json::intOf(e, "wui", Match::NO_WINNER) : Match::NO_WINNER;
    if (match) {
        match->setCurrentUserId(json::intOf(e, "cui", 0));
        match->setShouldUpdateFromServer(true);
        if (!match->isValidAction(MatchAction::KEEP_LOCAL_STATE)) {
            match->setState(state);
        }
    } else {
        match = registerNewMatch(id, e);
        firstListedAt_[id] = answered;
    }
    match->setUpdatedAt(json::intOf(e, "ua", 0));
    match->setSecondsSinceLastUpdate(json::intOf(e, "sslu", 0));
    match->setTotalChatCount(json::intOf(e, "cc", 0));
    if (e.isMember("cug")) {
        match->setCurrentUserGroup(json::intOf(e, "cug", 0));
    }
    if (e.isMember("oug")) {
        match->setOpponentGroup(json::intOf(e, "oug", 0));
    }
    match->setWinningUserId(winner);
    if (!match->isValidAction(MatchAction::KEEP_LOCAL_STATE)) {
        match->setShouldShowOpponentReplay(json::boolOf(e, "ssr", false));
    }
    if (e.isMember("bgcm")) {
        match->setBallGroupChangedMoveNum(json::intOf(e, "bgcm", 0));
    }
    match->setCoinTossResult(json::boolOf(e, "ct", false));
    if (e.isMember("fr")) {
        match->setCanReceiveFriendCredits(json::intOf(e, "fr", 0) != 0);
    }
    if (keptCueId != -1) {
        match->setCurrentCueId(keptCueId);
    }
    applyPocketedBalls(match, e, false);
    if (e.isMember("lmn")) {
        applyLastMoveNum(match, e);
    }
    applyOpponentTurn(match, e);
    countIfReady(match);
    if (e.isMember("bp")) {
        updateMatch(e);
    } else {
        match->save(true);
    }
}

void MatchController::updateMatch(const Json::Value& record, bool) {
    Lock lock(modelLock_);
    int id = 0;
    if (!json::matchIdOf(record, &id)) {
        engine::log("Match record without a match id ignored");
        return;
    }
    auto found = matches_.find(id);
    Match* match = found == matches_.end() ? nullptr : found->second;
    if (!match) {
        match = registerNewMatch(id, record);
    }
    match->setUpdatedAt(json::intOf(record, "ua", 0));
    const int sinceLastUpdate = json::intOf(record, "sslu", 0);
    match->setSecondsSinceLastUpdate(sinceLastUpdate);
    if (match->isValidAction(MatchAction::REFRESH_FROM_SERVER)) {
        setConfigInt(LAST_UPDATE_KEY, getLastUpdate() - sinceLastUpdate, true);
        invalidate();
    }
    if (record.isMember("bp")) {
        const Json::Value& positions = record["bp"];
        const std::vector<Ball*>& balls = match->getBalls();
        if (!positions.isArray() || positions.size() != balls.size()) {
            createBalls(match, record);
        } else {
            for (Json::ArrayIndex i = 0; i < positions.size(); ++i) {
                const Json::Value& element = positions[i];
                if (!element.isObject() || element.empty()) {
                    continue;
                }
                Ball* ball = balls[i];
                const int ballId = json::intOf(element, "bid", Ball::UNUSED_BALL_ID);
                bool agree = true;
                if (ball->getId() != ballId) {
                    engine::log("Error: ball id don't match: %d != %d", ball->getId(), ballId);
                    agree = false;
                }
                if (ball->getBallNum() != static_cast<int>(i)) {
                    engine::log("Error: ball num don't match: %d != %d", ball->getBallNum(), static_cast<int>(i));
                    agree = false;
                }
                if (!agree) {
                    createBalls(match, record);
                    break;
                }
                ball->setPos(cpv(json::decimalOf(element, "x"), json::decimalOf(element, "y")));
            }
        }
    }
    match->setCurrentUserGroup(json::intOf(record, "cug", 0));
    match->setOpponentGroup(json::intOf(record, "oug", 0));
    if (record.isMember("gt")) {
        match->setGuidelineType(json::intOf(record, "gt", Match::STANDARD_GUIDELINE));
    }
    if (record.isMember("bgcm")) {
        match->setBallGroupChangedMoveNum(json::intOf(record, "bgcm", 0));
    }
    if (!match->isValidAction(MatchAction::KEEP_LOCAL_STATE)) {
        match->setState(getStateForInt(json::intOf(record, "ms", 0)));
        match->setShouldShowOpponentReplay(json::boolOf(record, "ssr", false));
    }
    match->setIsBallGroupChanged(json::boolOf(record, "bc", false));
    match->setCurrentUserId(json::intOf(record, "cui", 0));
    if (record.isMember("fft")) {
        match->setFinalMoveFoulType(json::intOf(record, "fft", 0));
    }
    match->setCoinTossResult(json::boolOf(record, "ct", false));
    match->setShouldUpdateFromServer(false);
    if (record.isMember("wui")) {
        match->setWinningUserId(json::intOf(record, "wui", Match::NO_WINNER));
    }
    applyPocketedBalls(match, record, true);
    if (record.isMember("lmn")) {
        applyLastMoveNum(match, record);
        const int lastMoveNum = match->getLastMoveNum();
        if (record.isMember("lmu")) {
            auto* move = new Move(lastMoveNum, json::intOf(record, "lmu", 0), id, json::intOf(record, "ci", 0));
            move->setFoulType(json::intOf(record, "ft", 0));
            match->setFinalMoveFoulType(json::intOf(record, "ft", 0));
            match->setLastMove(move);
            match->setLastMoveNum(move->getMoveNum());
            ++shotsCount_;
        } else {
            shotsCount_ = 0;
        }
    }
    applyOpponentTurn(match, record);
    if (record.isMember("tr")) {
        match->setTurnEndTime(addMilliseconds(getWallClock(), json::intOf(record, "tr", 0)));
        match->setTurnDuration(json::intOf(record, "tt", 0));
        match->setPlayerMatchTimeRemaining(json::intOf(record, "pmt", 0));
        match->setOpponentMatchTimeRemaining(json::intOf(record, "omt", 0));
    }
    const Json::Value& results = record["mr"];
    if (results.isArray()) {
        for (const Json::Value& result : results) {
            match->setMatchOutcomeType(json::intOf(result, "mot", 0));
            match->setMatchOutcomePoint(json::intOf(result, "mop", 0));
            match->setStreakAmount(json::intOf(result, "sa", 0));
            match->setStreakPoint(json::intOf(result, "sp", 0));
            match->setMatchOutcomeXp(json::intOf(result, "mxp", 0));
            match->setStreakXp(json::intOf(result, "sxp", 0));
            match->setCreditReward(json::intOf(result, "cr", 0));
            match->setFriendCreditReward(json::intOf(result, "fcr", 0));
        }
    }
    match->save(true);
}

void MatchController::createBalls(Match* match, const Json::Value& record) {
    const int count = match->getState()->getTotalBallCount();
    match->removeAllBalls();
    const Json::Value& positions = record["bp"];
    for (int i = 0; i < count; ++i) {
        const Json::Value element =
            positions.isArray() && static_cast<Json::ArrayIndex>(i) < positions.size() ? positions[i] : Json::Value();
        if (!element.isObject() || element.empty()) {
            match->addBall(Ball::newUnusedBall(i, match->getId()));
            continue;
        }
        auto* ball = new Ball(json::intOf(element, "bid", Ball::UNUSED_BALL_ID), i, match->getId(),
                              json::decimalOf(element, "x"), json::decimalOf(element, "y"));
        ball->touch();
        match->addBall(ball);
    }
}

void MatchController::updateDataCompletion(engine::Ref* object) {
    auto* center = engine::NotificationCenter::getInstance();
    const auto* done = dynamic_cast<MergeDone*>(object);
    {
        Lock lock(modelLock_);
        for (Match* match : removedMatches_) {
            center->removeAllObservers(match);
            match->release();
        }
        removedMatches_.clear();
        // A merge that ran before a sign-out answers nobody now: the next player's screens wait
        // for their own.
        if (!done || done->signOuts != signOuts_) {
            return;
        }
        for (auto& [id, match] : matches_) {
            observeChat(match);
        }
        // A push that came while the answer was on its way may announce a change made after the
        // server wrote it (the computer's turn after the shot it answered): the list stays stale,
        // so that the next list screen asks again rather than drawing the old table.
        SyncEvent merged = SyncEvent::MERGED;
        if (done->failed)
            merged = SyncEvent::MERGE_FAILED;
        else if (done->asked <= invalidatedAt_)
            merged = SyncEvent::MERGED_OUTDATED;
        moveSync(merged);
        lastSyncTime_ = getWallClock();
    }
    NotificationQueue::pushNotification(HAS_UPDATED, nullptr, true);
}

// ---- One match ----------------------------------------------------------------------------------

void MatchController::updateCurrentMatchFromServer() {
    takePendingPush(getCurrentMatchId());
    send(MATCHES_PATH, getCurrentMatchId(), Json::Value(Json::objectValue), static_cast<int>(Method::GET),
         &MatchController::handleUpdateMatchResponse);
}

void MatchController::handleUpdateMatchResponse(WebResponse* response, unsigned long) {
    if (!response->getError().empty()) {
        Lock lock(modelLock_);
        lastError_ = response->getError();
        currentMatchId_ = NO_MATCH_ID;
    } else if (response->getType() == WebResponseType::JSON && response->getData()) {
        const Json::Value& record = *static_cast<Json::Value*>(response->getData());
        updateMatch(record);
        int id = 0;
        if (json::matchIdOf(record, &id)) {
            // A list asked for before this record came may have been made before the match.
            Lock lock(modelLock_);
            unsigned long& loaded = firstListedAt_[id];
            loaded = std::max(loaded, requestsSent_);
        }
        // One match's record carries no player records: the experience and coins of a result
        // it brings come with the next list, which the menu's report step then asks for.
        if (record.isObject() && record["mr"].isArray() && !record["mr"].empty()) {
            moveSync(SyncEvent::INVALIDATED);
        }
    }
    response->retain();
    NotificationQueue::pushNotification(HAS_UPDATED_MATCH, response, true);
}

}  // namespace pool
