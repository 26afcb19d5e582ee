#include "model/MatchController.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <memory>
#include <string>

#include "core/BackgroundTask.h"
#include "core/ConfigStore.h"
#include "core/Database.h"
#include "core/NotificationQueue.h"
#include "core/PointerWrapper.h"
#include "core/ScreenState.h"
#include "core/Singleton.h"
#include "core/StringHelper.h"
#include "engine/base/Log.h"
#include "engine/event/NotificationCenter.h"
#include "model/Achievement.h"
#include "model/Ball.h"
#include "model/Conference.h"
#include "model/Cue.h"
#include "model/Match.h"
#include "model/MatchJson.h"
#include "model/Player.h"
#include "model/WallClock.h"
#include "net/Facebook.h"
#include "net/RefString.h"
#include "net/ServerRequest.h"
#include "net/WebResponse.h"
#include "net/platform/PoolDeviceNotificationHelper.h"
#include "table/MatchAction.h"
#include "table/MatchState.h"
#include "table/Move.h"
#include "ui/PoolTutorial.h"

namespace pool {

namespace {

MatchController* instance = nullptr;

using Method = ServerRequest::Method;
using Lock = std::lock_guard<std::recursive_mutex>;

constexpr const char* MATCHES_PATH = "matches";
constexpr const char* PLAY_PATH = "play";

// Doubles of the shot queue: fixed point with 15 digits after the point.
std::string fixed15(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.15f", value);
    return text;
}

void deleteQueuedShots(int matchId) {
    Database::getInstance()->query("delete from update_match where match_id = ?", {std::to_string(matchId)},
                                   false);
}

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

MatchController* MatchController::getInstance() {
    if (!instance) {
        instance = new MatchController();
    }
    return instance;
}

MatchController::MatchController() {
    addListener(ScreenState::WILL_ENTER_FOREGROUND, [this](engine::EventCustom*) { forceInvalidate(); });
    observeNotifications();
}

MatchController::~MatchController() {
    auto* center = engine::NotificationCenter::getInstance();
    center->removeAllObservers(this);
    for (auto& [id, match] : matches_) {
        center->removeAllObservers(match);
        match->release();
    }
    for (Match* match : removedMatches_) {
        center->removeAllObservers(match);
        match->release();
    }
}

void MatchController::observeNotifications() {
    engine::NotificationCenter::getInstance()->addObserver(
        this, [this](engine::Ref* payload) { handleServerNotification(payload); },
        PoolDeviceNotificationHelper::MATCH_NOTIFICATION_RECEIVED);
}

void MatchController::resetForTests() {
    if (MatchController* controller = instance) {
        instance = nullptr;
        controller->release();
    }
}

namespace {
const StaticReset processReset(ResetLayer::SERVICES, &MatchController::resetForTests);
}  // namespace

// ---- Status -----------------------------------------------------------------------------------

int MatchController::getStatus() const {
    Lock lock(modelLock_);
    return status_;
}

void MatchController::setStatusForTests(int status) {
    Lock lock(modelLock_);
    status_ = status;
    lastSyncTime_ = getWallClock();
}

void MatchController::invalidate() {
    Lock lock(modelLock_);
    if (status_ == INVALID) {
        return;
    }
    const timeval now = getWallClock();
    const float elapsed = static_cast<float>(static_cast<double>(now.tv_sec - lastSyncTime_.tv_sec) +
                                             static_cast<double>(now.tv_usec - lastSyncTime_.tv_usec) / 1000000.0);
    if (elapsed >= STALE_SECONDS) {
        status_ = INVALID;
    }
}

void MatchController::forceInvalidate() {
    Lock lock(modelLock_);
    status_ = INVALID;
}

int MatchController::getLastUpdate() {
    return getConfigInt(LAST_UPDATE_KEY, 0);
}

bool MatchController::isAutoReplayEnabled() {
    return getConfigBool(AUTO_REPLAY_KEY, true);
}

void MatchController::setAutoReplayEnabled(bool enabled) {
    setConfigBool(AUTO_REPLAY_KEY, enabled, true);
}

Json::Value MatchController::requestFields(bool withToken) {
    Json::Value fields(Json::objectValue);
    const int lastUpdate = getLastUpdate();
    if (lastUpdate != 0) {
        fields["lu"] = lastUpdate;
    }
    if (withToken && !Player::getCurrentPlayer()->getFacebookId().empty()) {
        const std::string token = Facebook::getInstance()->getAccessToken();
        if (!token.empty()) {
            fields["fb_access_token"] = token;
        }
    }
    return fields;
}

void MatchController::send(const std::string& path, int id, const Json::Value& fields, int method,
                           void (MatchController::*handler)(WebResponse*)) {
    // The answer may come after a test reset the instance: the request keeps this one alive.
    engine::RefPtr<MatchController> self(this);
    ServerRequest::Callback callback;
    if (handler) {
        callback = [self, handler](WebResponse* response) { (self.get()->*handler)(response); };
    }
    if (id < 0) {
        ServerRequest::requestServer(path, fields, static_cast<Method>(method), callback);
    } else {
        ServerRequest::requestServer(path, id, fields, static_cast<Method>(method), callback);
    }
}

// ---- List refresh and merge -------------------------------------------------------------------

void MatchController::updateDataFromServer(engine::Ref*) {
    {
        Lock lock(modelLock_);
        if (status_ == UPDATING) {
            return;
        }
        status_ = UPDATING;
        // The list asked for now answers for every push that came before.
        pendingPushMatchIds_.clear();
    }
    BackgroundTask::create(this, &MatchController::updateCachedMatches, nullptr)->runImmediate();
    send(MATCHES_PATH, -1, requestFields(true), static_cast<int>(Method::GET),
         &MatchController::handleServerResponse);
}

void MatchController::updateCachedMatches(engine::Node*, void*) {
    unsigned long round = 0;
    {
        Lock lock(modelLock_);
        round = ++resendRound_;
        resendsInFlight_.clear();
    }
    engine::RefPtr<MatchController> self(this);
    for (const auto& [queuedMatchId, fields] : queuedShots()) {
        const int matchId = queuedMatchId;  // a copy: a structured binding cannot be captured
        {
            Lock lock(modelLock_);
            ++resendsInFlight_[matchId];
        }
        // The list may be answered first, while the server does not hold the shot yet: the row
        // stays until the re-send is answered (or until the server's record is newer than ours),
        // so a re-send that fails is sent again by the next refresh.
        ServerRequest::requestServer(PLAY_PATH, matchId, fields, Method::PUT, [self, round, matchId](WebResponse*) {
            Lock lock(self->modelLock_);
            if (round != self->resendRound_)
                return;
            auto it = self->resendsInFlight_.find(matchId);
            if (it != self->resendsInFlight_.end() && --it->second <= 0)
                self->resendsInFlight_.erase(it);
        });
    }
}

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
    static const char* const doubles[] = {"force_x", "force_y", "cue_angle", "spin_radius",
                                          "spin_angle", "cue_x", "cue_y"};
    for (const DbRow& row : *rows) {
        Json::Value fields(Json::objectValue);
        fields["cue_id"] = Database::toInt(row, 1);
        for (size_t i = 0; i < 7; ++i) {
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
    if (shots.empty()) {
        if (done)
            done();
        return;
    }
    auto remaining = std::make_shared<size_t>(shots.size());
    engine::RefPtr<MatchController> self(this);
    for (const auto& [matchId, fields] : shots) {
        ServerRequest::requestServer(PLAY_PATH, matchId, fields, Method::PUT, [self, remaining, done](WebResponse*) {
            if (--*remaining == 0 && done)
                done();
        });
    }
}

void MatchController::handleServerResponse(WebResponse* response) {
    if (response->getError().empty()) {
        updateData(response);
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
        status_ = reportable ? UPDATED : INVALID;
    }
    // Posted in every case, so that no screen waits for an answer that never comes; screens show
    // a dialog only when shouldHandle allows it, the central handling deals with the rest.
    response->retain();
    NotificationQueue::pushNotification(HAS_UPDATED, response, true);
}

void MatchController::updateData(WebResponse* response) {
    // Also after a sign-out: the next player's merges must complete (a second registration is
    // ignored). Each merge posts one "has_updated_data"; the observer stays until the last merge
    // in flight has completed, so a second merge's completion is heard as well.
    {
        Lock lock(modelLock_);
        ++mergesInFlight_;
    }
    engine::NotificationCenter::getInstance()->addObserver(
        this, [this](engine::Ref* object) { updateDataCompletion(object); }, HAS_UPDATED_DATA);
    BackgroundTask::create(this, &MatchController::updateDataInBackground, response, nullptr)->run();
}

void MatchController::updateDataInBackground(engine::Node*, void* data) {
    auto* response = static_cast<WebResponse*>(static_cast<engine::Ref*>(data));
    const Json::Value answer = response->getType() == WebResponseType::JSON && response->getData()
                                   ? *static_cast<Json::Value*>(response->getData())
                                   : Json::Value(Json::objectValue);
    {
        Lock lock(modelLock_);
        try {
            const Json::Value object = answer.isObject() ? answer : Json::Value(Json::objectValue);
            if (json::boolOf(object, "ha", false)) {
                Achievement::setShouldFetchAchievements();
            }
            Player::setHasFreeTickets(json::boolOf(object, "hft", false));
            const int lastUpdate = json::intOf(object, "lu", 0);
            Player::updateCredits(object);
            if (object.isMember("conf") && object["conf"].isObject()) {
                Conference::getCurrentConference()->updateConference(object["conf"]);
            }
            Player::setUnplayedFriendCount(json::intOf(object, "fr", 0));
            Player::setIsQueued(json::boolOf(object, "q", false));
            updateMatches(object["m"]);
            Player::updatePlayers(object, true);
            setConfigInt(LAST_UPDATE_KEY, lastUpdate, true);
        } catch (const std::string& error) {
            // The list is fetched again in full: the watermark is not moved.
            engine::log("Match list merge stopped: %s", error.c_str());
            mergeFailed_ = true;
        }
    }
    NotificationQueue::pushNotification(HAS_UPDATED_DATA, nullptr, true);
}

void MatchController::updateMatches(const Json::Value& list) {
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
        if (listed.count(it->first) != 0) {
            ++it;
            continue;
        }
        Match* match = it->second;
        deleteQueuedShots(it->first);
        match->deleteFromDatabase(false);
        it = matches_.erase(it);
        // Released by the completion on the GUI thread, where a screen may still show it.
        removedMatches_.insert(match);
    }
    readyMatchesCount_ = 0;
    if (!isList) {
        return;
    }
    for (const Json::Value& element : list) {
        mergeListElement(element);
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

void MatchController::mergeListElement(const Json::Value& e) {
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
        // A copy only as new as ours may predate a re-sent shot still in flight: its row stays.
        if (updatedAt > match->getUpdatedAt() || resendsInFlight_.count(id) == 0)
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

void MatchController::updateDataCompletion(engine::Ref*) {
    auto* center = engine::NotificationCenter::getInstance();
    {
        Lock lock(modelLock_);
        if (mergesInFlight_ > 0)
            --mergesInFlight_;
        if (mergesInFlight_ == 0)
            center->removeObserver(this, HAS_UPDATED_DATA);
        for (auto& [id, match] : matches_) {
            observeChat(match);
        }
        for (Match* match : removedMatches_) {
            center->removeAllObservers(match);
            match->release();
        }
        removedMatches_.clear();
        status_ = mergeFailed_ ? INVALID : UPDATED;
        mergeFailed_ = false;
        lastSyncTime_ = getWallClock();
    }
    NotificationQueue::pushNotification(HAS_UPDATED, nullptr, true);
}

// ---- One match, registry, background, sign-out ------------------------------------------------

void MatchController::updateCurrentMatchFromServer() {
    takePendingPush(getCurrentMatchId());
    send(MATCHES_PATH, getCurrentMatchId(), Json::Value(Json::objectValue), static_cast<int>(Method::GET),
         &MatchController::handleUpdateMatchResponse);
}

void MatchController::handleUpdateMatchResponse(WebResponse* response) {
    if (!response->getError().empty()) {
        Lock lock(modelLock_);
        lastError_ = response->getError();
        currentMatchId_ = NO_MATCH_ID;
    } else if (response->getType() == WebResponseType::JSON && response->getData()) {
        const Json::Value& record = *static_cast<Json::Value*>(response->getData());
        updateMatch(record);
        // One match's record carries no player records: the experience and coins of a result
        // it brings come with the next list, which the menu's report step then asks for.
        if (record.isObject() && record["mr"].isArray() && !record["mr"].empty()) {
            Lock lock(modelLock_);
            status_ = INVALID;
        }
    }
    response->retain();
    NotificationQueue::pushNotification(HAS_UPDATED_MATCH, response, true);
}

void MatchController::loadMatchesFromDb() {
    std::map<int, Match*> stored;
    try {
        stored = Match::getMatchesFromDb();
    } catch (const std::string& error) {
        engine::log("Stored matches not read: %s", error.c_str());
        return;
    }
    Lock lock(modelLock_);
    for (auto& [id, match] : matches_) {
        engine::NotificationCenter::getInstance()->removeAllObservers(match);
        match->release();
    }
    matches_ = std::move(stored);
}

Match* MatchController::getMatch(int id) const {
    Lock lock(modelLock_);
    auto it = matches_.find(id);
    return it == matches_.end() ? nullptr : it->second;
}

std::vector<Match*> MatchController::getMatches() const {
    Lock lock(modelLock_);
    std::vector<Match*> matches;
    matches.reserve(matches_.size());
    for (const auto& [id, match] : matches_) {
        matches.push_back(match);
    }
    return matches;
}

int MatchController::getMatchCount() const {
    Lock lock(modelLock_);
    return static_cast<int>(matches_.size());
}

void MatchController::setMatch(Match* match) {
    if (!match) {
        return;
    }
    Lock lock(modelLock_);
    Match*& slot = matches_[match->getId()];
    if (slot && slot != match) {
        engine::NotificationCenter::getInstance()->removeAllObservers(slot);
        slot->release();
    }
    slot = match;
}

void MatchController::removeMatchesWithOpponent(int userId) {
    Lock lock(modelLock_);
    for (auto it = matches_.begin(); it != matches_.end();) {
        Match* match = it->second;
        if (match->getOpponentId() != userId) {
            ++it;
            continue;
        }
        match->deleteFromDatabase(true);
        engine::NotificationCenter::getInstance()->removeAllObservers(match);
        match->release();
        it = matches_.erase(it);
    }
}

std::string MatchController::popError() {
    Lock lock(modelLock_);
    std::string text;
    text.swap(lastError_);
    if (text == "Not found" || text == "Your opponent has forfeited") {
        return "";
    }
    return text;
}

void MatchController::pause() {
    Lock lock(modelLock_);
    for (auto& [id, match] : matches_) {
        engine::NotificationCenter::getInstance()->removeAllObservers(match);
    }
}

void MatchController::resume() {
    Lock lock(modelLock_);
    for (auto& [id, match] : matches_) {
        observeChat(match);
    }
}

void MatchController::observeChat(Match* match) {
    // Observing again a match that already observes changes nothing.
    engine::NotificationCenter::getInstance()->addObserver(
        match, [match](engine::Ref* sender) { match->incrementTotalChatCount(sender); },
        std::string(PoolDeviceNotificationHelper::CHAT_NOTIFICATION_RECEIVED) + std::to_string(match->getId()));
}

void MatchController::logout() {
    auto* center = engine::NotificationCenter::getInstance();
    center->removeAllObservers(this);
    // The pushes of the next player to sign in are heard all the same: the controller lives for
    // the process and observes them only once, when made.
    observeNotifications();
    {
        Lock lock(modelLock_);
        for (auto& [id, match] : matches_) {
            center->removeAllObservers(match);
            match->release();
        }
        matches_.clear();
        pendingPushMatchIds_.clear();
        status_ = INVALID;
    }
    ServerRequest::logout();
    Facebook::getInstance()->logout();
    try {
        Database::getInstance()->query("DELETE FROM update_match", false);
    } catch (const std::string& error) {
        engine::log("Queued shots not deleted: %s", error.c_str());
    }
    setConfigInt(LAST_UPDATE_KEY, 0, true);
    Cue::resetCues();
    PoolTutorial::resetHints();
    setConfigBool("has_shown_tutorial", false, true);
    Player::resetPlayer();
    ScreenState::storeState(nullptr);
}

// ---- Match actions and the shot queue ---------------------------------------------------------

void MatchController::startMatchWithRandom() {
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

namespace {

// Null when the match holds no shot or a shot value is not a finite number.
const Move* finiteShot(const Match* match) {
    const Move* move = match ? match->getLastMove() : nullptr;
    if (!move) {
        return nullptr;
    }
    const double values[] = {move->getForce().x, move->getForce().y, move->getCueAngle(), move->getSpinRadius(),
                             move->getSpinAngle(), move->getCuePos().x, move->getCuePos().y};
    for (double value : values) {
        if (!std::isfinite(value)) {
            return nullptr;
        }
    }
    return move;
}

// The shot members of PUT "play" and "play_live_match", then "fb_access_token" and "lu".
Json::Value shotFields(const Match* match, const Move* move, bool withCuePos) {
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

WebResponse* refusedShot() {
    return new WebResponse("", MatchController::INVALID_SHOT_ERROR, nullptr, WebResponseType::ERROR, 422);
}

}  // namespace

void MatchController::addCommonFields(Json::Value& fields) {
    const Json::Value common = requestFields(true);
    for (const std::string& name : common.getMemberNames()) {
        fields[name] = common[name];
    }
}

void MatchController::play(Match* match) {
    Lock lock(modelLock_);
    const Move* move = finiteShot(match);
    if (!move) {
        // Refused before anything is queued or sent; the play screen hears it as a failed shot.
        engine::log("Shot of match %d refused: no shot or a value that is not finite", match ? match->getId() : 0);
        lastError_ = INVALID_SHOT_ERROR;
        status_ = UPDATED;
        NotificationQueue::pushNotification(HAS_UPDATED, refusedShot(), true);
        return;
    }
    status_ = UPDATING;
    if (Match* current = getMatch(currentMatchId_)) {
        current->invalidate();
    }
    const int matchId = match->getId();
    const bool ballInHand = match->isValidAction(MatchAction::MOVE_CUE_BALL);
    Json::Value fields = shotFields(match, move, ballInHand);
    addCommonFields(fields);
    // The row is written before the request leaves, so the merge of its answer (or of any
    // later list) always finds it, and a shot whose answer is lost is sent again.
    try {
        Database::getInstance()->query(
            "insert into update_match values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
            {std::to_string(matchId), std::to_string(move->getCurrentCueId()), fixed15(move->getForce().x),
             fixed15(move->getForce().y), fixed15(move->getCueAngle()), fixed15(move->getSpinRadius()),
             fixed15(move->getSpinAngle()), fixed15(move->getCuePos().x), fixed15(move->getCuePos().y),
             std::to_string(match->getGuidelineType())},
            false);
    } catch (const std::string& error) {
        engine::log("Shot of match %d not queued: %s", matchId, error.c_str());
    }
    match->setLastMove(nullptr);
    send(PLAY_PATH, matchId, fields, static_cast<int>(Method::PUT), &MatchController::handleServerResponse);
}

void MatchController::sendToCurrentMatch(const std::string& path, void (MatchController::*handler)(WebResponse*)) {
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
    sendToCurrentMatch(match->isValidAction(MatchAction::DECLINE_CHALLENGE) ? "reject" : "forfeit",
                       &MatchController::handleServerResponse);
}

void MatchController::autoForfeitMatch() {
    sendToCurrentMatch("auto_forfeit", &MatchController::handleLiveMatchResponse);
}

void MatchController::autoForfeitTurn() {
    sendToCurrentMatch("auto_forfeit_turn", &MatchController::handleLiveMatchResponse);
}

void MatchController::deleteUpdateMatch(int matchId) {
    try {
        deleteQueuedShots(matchId);
    } catch (const std::string& error) {
        engine::log("Queued shots of match %d not deleted: %s", matchId, error.c_str());
    }
}

int MatchController::getShotsCountFromLastMatch() const {
    Lock lock(modelLock_);
    return shotsCount_;
}

void MatchController::handleStartMatchWithRandomResponse(WebResponse* response) {
    if (!response->getError().empty()) {
        reportFailure(response, false);
        return;
    }
    const Json::Value answer = response->getType() == WebResponseType::JSON && response->getData()
                                   ? *static_cast<Json::Value*>(response->getData())
                                   : Json::Value();
    clearNotificationQueue();
    if (!json::boolOf(answer, "q", false)) {
        int id = 0;
        if (json::matchIdOf(answer, &id)) {
            Lock lock(modelLock_);
            currentMatchId_ = id;
        }
        updateData(response);
        return;
    }
    {
        Lock lock(modelLock_);
        status_ = UPDATED;
    }
    Player::setIsQueued(true);
    response->retain();
    NotificationQueue::pushNotification(HAS_UPDATED, response, true);
}

void MatchController::handleStartMatchWithFriendResponse(WebResponse* response) {
    if (!response->getError().empty()) {
        reportFailure(response, false);
        return;
    }
    const Json::Value answer = response->getType() == WebResponseType::JSON && response->getData()
                                   ? *static_cast<Json::Value*>(response->getData())
                                   : Json::Value();
    if (!answer.isObject() || answer.empty()) {
        NotificationQueue::pushNotification(HAS_UPDATED, nullptr, true);
        return;
    }
    int id = 0;
    if (json::matchIdOf(answer, &id)) {
        Lock lock(modelLock_);
        currentMatchId_ = id;
    }
    updateData(response);
}

// ---- Live matches and pushed notifications ----------------------------------------------------

void MatchController::playLiveMatch(Match* match) {
    Lock lock(modelLock_);
    const Move* move = finiteShot(match);
    if (!move) {
        engine::log("Live shot of match %d refused: no shot or a value that is not finite",
                    match ? match->getId() : 0);
        lastError_ = INVALID_SHOT_ERROR;
        currentMatchId_ = NO_MATCH_ID;
        NotificationQueue::pushNotification(HAS_UPDATED, refusedShot(), true);
        return;
    }
    if (Match* current = getMatch(currentMatchId_)) {
        current->invalidate();
    }
    Json::Value fields = shotFields(match, move, true);
    fields["remaining_time"] = match->getTurnTimeRemaining();
    addCommonFields(fields);
    const int matchId = match->getId();
    match->setLastMove(nullptr);
    send("play_live_match", matchId, fields, static_cast<int>(Method::PUT),
         &MatchController::handleLiveMatchResponse);
}

void MatchController::startLiveMatchWithRandom() {
    send("start_live_match_with_random", -1, Json::Value(Json::objectValue), static_cast<int>(Method::POST),
         &MatchController::handleLiveMatchResponse);
}

void MatchController::updateCurrentLiveMatchFromServer() {
    send("current_live_match", -1, Json::Value(Json::objectValue), static_cast<int>(Method::GET),
         &MatchController::handleLiveMatchResponse);
}

void MatchController::handleLiveMatchResponse(WebResponse* response) {
    if (!response->getError().empty()) {
        {
            Lock lock(modelLock_);
            lastError_ = response->getError();
            currentMatchId_ = NO_MATCH_ID;
        }
        response->retain();
        NotificationQueue::pushNotification(HAS_UPDATED, response, true);
        return;
    }
    const Json::Value answer = response->getType() == WebResponseType::JSON && response->getData()
                                   ? *static_cast<Json::Value*>(response->getData())
                                   : Json::Value(Json::objectValue);
    if (answer.isObject() && answer.isMember("q")) {
        Player::setIsQueuedForLiveMatch(true);
        NotificationQueue::pushNotification(HAS_UPDATED, nullptr, true);
        return;
    }
    int id = 0;
    if (!json::matchIdOf(answer, &id)) {
        {
            Lock lock(modelLock_);
            currentMatchId_ = NO_MATCH_ID;
        }
        NotificationQueue::pushNotification(NO_LIVE_MATCH, nullptr, true);
        return;
    }
    {
        Lock lock(modelLock_);
        currentMatchId_ = id;
        updateMatch(answer);
        if (answer.isMember(Player::PLAYERS)) {
            Player::updatePlayers(answer, false);
        }
    }
    Player::setIsQueuedForLiveMatch(false);
    NotificationQueue::pushNotification(HAS_UPDATED_MATCH, nullptr, true);
}

void MatchController::handleServerNotification(engine::Ref* object) {
    auto* wrapper = dynamic_cast<PointerWrapper*>(object);
    const Json::Value* payload = wrapper ? static_cast<const Json::Value*>(wrapper->getValue()) : nullptr;
    const Json::Value empty(Json::objectValue);
    const Json::Value& fields = payload && payload->isObject() ? *payload : empty;
    {
        Lock lock(modelLock_);
        status_ = INVALID;
        readyMatchesCount_ = json::countText(fields["rmc"]);
    }
    int id = 0;
    const std::string idText = json::matchIdText(fields["mid"], &id) ? std::to_string(id) : std::string();
    if (!idText.empty()) {
        Lock lock(modelLock_);
        pendingPushMatchIds_.insert(id);
    }
    NotificationQueue::pushNotification(HAS_UNUPDATED_MATCH, new RefString(idText), true);
}

bool MatchController::takePendingPush(int matchId) {
    Lock lock(modelLock_);
    return pendingPushMatchIds_.erase(matchId) > 0;
}

Match* MatchController::getCurrentMatch() const {
    Lock lock(modelLock_);
    return getMatch(currentMatchId_);
}

int MatchController::getCurrentMatchId() const {
    Lock lock(modelLock_);
    return currentMatchId_;
}

void MatchController::setCurrentMatchId(int id) {
    Lock lock(modelLock_);
    notificationMatchIds_.clear();
    currentMatchId_ = id;
}

void MatchController::setReboundMatch(Match* match) {
    if (!match) {
        return;
    }
    Lock lock(modelLock_);
    setMatch(match);
    currentMatchId_ = match->getId();
}

int MatchController::getReadyMatchesCount() const {
    Lock lock(modelLock_);
    return readyMatchesCount_;
}

void MatchController::setReadyMatchesCount(int count) {
    Lock lock(modelLock_);
    readyMatchesCount_ = count;
}

void MatchController::updateNotificationQueue(int matchId) {
    Lock lock(modelLock_);
    if (matchId != currentMatchId_) {
        notificationMatchIds_.push_back(matchId);
    }
}

int MatchController::getSizeOfNotificationMatchIds() const {
    Lock lock(modelLock_);
    return static_cast<int>(notificationMatchIds_.size());
}

int MatchController::getLastNotificationMatchId() {
    Lock lock(modelLock_);
    if (notificationMatchIds_.empty()) {
        return NO_MATCH_ID;
    }
    const int id = notificationMatchIds_.front();
    notificationMatchIds_.pop_front();
    return id;
}

void MatchController::clearNotificationQueue() {
    Lock lock(modelLock_);
    notificationMatchIds_.clear();
}

}  // namespace pool
