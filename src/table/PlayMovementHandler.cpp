/*
 * Turns the local aim into batches for the server and received batches back into movements of the
 * table. When sending, a timer runs updateToServer, which gathers samples until sendToServer posts
 * them. When receiving, handleNotification queues the samples of an accepted batch, and a second
 * timer runs updateToClient, which hands them to replay one after another. Both directions use the
 * same samples list, so a handler should observe either the player or the opponent at one time.
 * Watching a later move needs stopObservingOpponent first, because only that forgets the accepted
 * move number.
 */
#include "table/PlayMovementHandler.h"

#include <cmath>
#include <cstdlib>

#include "core/NotificationQueue.h"
#include "core/PointerWrapper.h"
#include "engine/action/ActionInterval.h"
#include "engine/base/Director.h"
#include "engine/event/EventDispatcher.h"
#include "engine/event/EventListener.h"
#include "engine/event/NotificationCenter.h"
#include "model/Match.h"
#include "model/MatchController.h"
#include "net/ServerRequest.h"
#include "net/WebResponse.h"
#include "net/platform/DeviceNotificationHelper.h"
#include "net/platform/PoolDeviceNotificationHelper.h"
#include "table/PlayMovement.h"

namespace pool {

namespace {

constexpr const char* SEND_TIMER = "play_movement_send";
constexpr const char* REPLAY_TIMER = "play_movement_replay";
constexpr const char* HAS_HIT = "has_hit";
constexpr double PI = 3.141592653589793;

// Calls its function with the progress from 0 to 1 over its duration.
class Progress : public engine::ActionInterval {
  public:
    // The new action is autoreleased, so whoever runs it must retain it for as long as it lasts.
    static Progress* create(float duration, std::function<void(float)> step) {
        auto* action = new Progress(std::move(step));
        action->initWithDuration(duration);
        action->autorelease();
        return action;
    }
    Progress* clone() const override { return create(duration_, step_); }
    // There is no reverse; a caller that asks for one gets null.
    Progress* reverse() const override { return nullptr; }
    void update(float t) override { step_(t); }

  private:
    explicit Progress(std::function<void(float)> step) : step_(std::move(step)) {}
    std::function<void(float)> step_;
};

// Only the pair (-1, -1) means that no position is stored; (-1, 5) counts as a real one.
bool isSet(cpVect p) {
    return !(p.x == -1 && p.y == -1);
}

}  // namespace

PlayMovementHandler* PlayMovementHandler::create(AimTable* table, int matchId, float interval,
                                                 MatchSource currentMatch, CueCheck knownCue) {
    auto* handler = new PlayMovementHandler(table, matchId, interval, std::move(currentMatch), std::move(knownCue));
    handler->autorelease();
    return handler;
}

PlayMovementHandler::PlayMovementHandler(AimTable* table, int matchId, float interval, MatchSource currentMatch,
                                         CueCheck knownCue)
    : poolLayer(table),
      matchId(matchId),
      interval(interval),
      currentMatch_(std::move(currentMatch)),
      knownCue_(std::move(knownCue)),
      poll_(interval, MAX_POLL_DELAY) {
    // Balanced by the release in the destructor. That release goes through poolLayer again, so the
    // table must still exist when the handler is destroyed.
    poolLayer->getAimNode()->retain();
    if (engine::Node* cue = poolLayer->getCue())
        cueRotationBeforeHit = cue->getRotation();
    // The shot ends the aiming, so sampling stops with the hit event.
    addListener(HAS_HIT, [this](engine::EventCustom*) { stopObservingPlayer(); });
}

PlayMovementHandler::~PlayMovementHandler() {
    *alive_ = false;
    // The observer's function captures this handler and must not be called once it is gone.
    engine::NotificationCenter::getInstance()->removeObserver(
        this, PoolDeviceNotificationHelper::IN_GAME_NOTIFICATION_RECEIVED);
    poolLayer->getAimNode()->release();
}

void PlayMovementHandler::addEventListener(engine::EventListener* listener) {
    engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, this);
}

// --- sending ---

void PlayMovementHandler::startObservingPlayer() {
    // Forgetting the guideline makes the new turn send it again, unless the match has none.
    // lastSentCueId is kept, so the cue is sent again only when it has changed.
    lastSentGuidelineType = NO_GUIDELINE;
    schedule([this](float dt) { updateToServer(dt); }, interval / 10, SEND_TIMER);
}

void PlayMovementHandler::stopObservingPlayer() {
    unschedule(SEND_TIMER);
    // The next batch then starts from the position the table shows and not from one remembered
    // from this turn.
    lastCueBallPos = cpv(-1, -1);
}

// Adds one sample per tick, chosen by priority: spin, ball in hand, cue change, guideline change,
// then rotation. With cue 5 and guideline 1 both unsent, the first tick of a batch adds "sb" and
// "c:5", the second "g:1", and rotations follow from the third.
void PlayMovementHandler::updateToServer(float) {
    // An empty list means that a new batch begins. It opens with the position last sampled while
    // the ball was being moved, so that the watcher's ball goes on from there instead of jumping
    // ahead.
    if (samples.empty()) {
        const cpVect start = isSet(lastCueBallPos) ? lastCueBallPos : poolLayer->getCueBallPos();
        samples.emplace_back(play_movement::cueBallStartSample(start.x, start.y));
    }
    const Match* match = currentMatch_ ? currentMatch_() : MatchController::getInstance()->getCurrentMatch();
    // Without a match the guideline counts as unchanged, so the tick falls through to the
    // rotation.
    const int guideline = match ? match->getGuidelineType() : lastSentGuidelineType;
    if (poolLayer->isSpinSelectorShown()) {
        samples.emplace_back(play_movement::spinSample(poolLayer->getSpinRadius(), poolLayer->getSpinAngle()));
    } else if (poolLayer->isMovingCueBall()) {
        lastCueBallPos = poolLayer->getCueBallPos();
        samples.emplace_back(play_movement::cueBallSample(lastCueBallPos.x, lastCueBallPos.y));
    } else if (poolLayer->getCurrentCueId() == lastSentCueId) {
        if (guideline == lastSentGuidelineType) {
            const engine::Node* cue = poolLayer->getCue();
            samples.emplace_back(static_cast<int>(std::trunc(cue ? cue->getRotation() : 0.0f)));
        } else {
            lastSentGuidelineType = guideline;
            samples.emplace_back(play_movement::guidelineSample(guideline));
        }
    } else {
        lastSentCueId = poolLayer->getCurrentCueId();
        samples.emplace_back(play_movement::cueSample(lastSentCueId));
    }
    // The first tick of a batch adds two samples and each later one adds a single sample, so the
    // size runs 2, 3 and on to 10, and nine ticks fill a batch.
    if (samples.size() == 10)
        sendToServer();
}

void PlayMovementHandler::sendToServer() {
    const Match* match = currentMatch_ ? currentMatch_() : MatchController::getInstance()->getCurrentMatch();
    Json::Value body(Json::objectValue);
    Json::Value& pm = body["pm"];
    // Set explicitly so that "mv" is a list even when there are no samples.
    pm["mv"] = Json::Value(Json::arrayValue);
    for (const Json::Value& sample : samples) pm["mv"].append(sample);
    // The move being aimed has not been played yet, so it gets the number after the last one: 8
    // after move 7, or 1 without a match.
    pm["mn"] = (match ? match->getLastMoveNum() : 0) + 1;
    // The callback holds its own share of the flag, so it can still read it after the handler has
    // been destroyed.
    std::shared_ptr<bool> alive = alive_;
    ServerRequest::requestServer(PATH, matchId, body, ServerRequest::Method::PUT, [this, alive](WebResponse* response) {
        if (*alive)
            playMovementsPostCompleted(response);
    });
    // Cleared without waiting for the answer, so the next tick opens a new batch; a post that
    // fails is not repeated.
    samples.clear();
}

// Passes the answer on without looking at it, so a listener has to check it for an error itself.
void PlayMovementHandler::playMovementsPostCompleted(WebResponse* response) {
    engine::Director::getInstance()->getEventDispatcher()->dispatchCustomEvent(POSTED_TO_SERVER, response);
}

// --- receiving ---

void PlayMovementHandler::startObservingOpponent() {
    // Samples left over from the player's own aiming would otherwise be replayed as the
    // opponent's.
    samples.clear();
    // One poll at a time: a slow server must not gather a pile of them.
    if (DeviceNotificationHelper::getRegistrationId().empty())
        poll_.start(
            interval, [this](const ServerRequest::Callback& callback) { getFakeNotification(callback); },
            [](WebResponse* response) {
                // The result tells the poll whether it succeeded; no response at all counts as a
                // failure.
                if (!response)
                    return false;
                DeviceNotificationHelper::fakeNotificationReceived(response);
                return response->getError().empty();
            });
    auto* centre = engine::NotificationCenter::getInstance();
    // Removing first keeps a repeated start from leaving two observers, which would queue each
    // batch twice.
    centre->removeObserver(this, PoolDeviceNotificationHelper::IN_GAME_NOTIFICATION_RECEIVED);
    centre->addObserver(
        this, [this](engine::Ref* object) { handleNotification(object); },
        PoolDeviceNotificationHelper::IN_GAME_NOTIFICATION_RECEIVED);
    if (engine::Node* cue = poolLayer->getCue())
        cueRotationBeforeHit = cue->getRotation();
}

void PlayMovementHandler::stopObservingOpponent() {
    engine::NotificationCenter::getInstance()->removeObserver(
        this, PoolDeviceNotificationHelper::IN_GAME_NOTIFICATION_RECEIVED);
    unschedule(REPLAY_TIMER);
    poll_.stop();
    // This ends every action on the aim node, not just the replay's, and leaves the table in the
    // middle of its current movement.
    poolLayer->getAimNode()->stopAllActions();
    // The first batch after this decides which move is watched next.
    lastAcceptedMoveNum = -1;
    lastCueBallPos = cpv(-1, -1);
}

void PlayMovementHandler::getFakeNotification(const ServerRequest::Callback& callback) {
    Json::Value parameters(Json::objectValue);
    parameters["id"] = matchId;
    ServerRequest::requestServer(PATH, parameters, ServerRequest::Method::GET, callback);
}

void PlayMovementHandler::handleNotification(engine::Ref* object) {
    auto* wrapper = dynamic_cast<PointerWrapper*>(object);
    if (!wrapper || !wrapper->getValue())
        return;
    // The wrapper carries an untyped pointer, so the sender must have wrapped a Json::Value. The
    // batch holds copies of the samples and does not depend on the payload afterwards.
    std::optional<play_movement::Batch> batch =
        play_movement::readPayload(*static_cast<const Json::Value*>(wrapper->getValue()), matchId);
    if (!batch || !shouldUpdateToClient(batch->moveNum))
        return;
    // Appended, so a batch that arrives early waits behind the samples still to be shown.
    for (Json::Value& sample : batch->samples) samples.push_back(std::move(sample));
    schedule([this](float dt) { updateToClient(dt); }, interval / 10, REPLAY_TIMER);
}

bool PlayMovementHandler::shouldUpdateToClient(int moveNum) {
    // The first batch after a stop sets the move: if it carries 8, batches for 7 and 9 are both
    // refused.
    if (lastAcceptedMoveNum == -1)
        lastAcceptedMoveNum = moveNum;
    // Only the turn being watched: a batch of an earlier move is stale, one of a later move waits
    // for the watcher to restart on that move.
    return moveNum == lastAcceptedMoveNum;
}

void PlayMovementHandler::updateToClient(float) {
    const float duration = interval / 10;
    // Samples that take no time are used up in the same tick, until one starts an animation or the
    // list is empty. When it is empty the timer removes itself, and handleNotification sets it
    // again.
    while (true) {
        if (samples.empty()) {
            unschedule(REPLAY_TIMER);
            return;
        }
        // A copy, because erasing the front element would leave a reference dangling.
        const Json::Value sample = samples.front();
        samples.erase(samples.begin());
        if (replay(sample, duration))
            return;
    }
}

bool PlayMovementHandler::replay(const Json::Value& sample, float duration) {
    if (sample.isInt()) {
        if (poolLayer->isSpinSelectorShown())
            poolLayer->hideSpinSelector();
        poolLayer->setHandIconVisible(false);
        const engine::Node* cue = poolLayer->getCue();
        // Whole turns are taken off first: a cue at 370 and a sample of 20 give a start of 10 and
        // a turn of 10.
        const float from = std::fmod(cue ? cue->getRotation() : 0.0f, 360.0f);
        const float delta = play_movement::rotationDelta(from, static_cast<float>(sample.asInt()));
        animate(duration, [this, from, delta](float t) {
            // Follows each step of the animation, so getCueRotationBeforeHit gives the rotation
            // shown last, even if the animation is cut short.
            cueRotationBeforeHit = from + t * delta;
            poolLayer->setCueRotation(cueRotationBeforeHit);
        });
        return true;
    }
    // Anything else takes no time: it is dropped, and this period ends.
    if (!sample.isString())
        return true;
    const std::string text = sample.asString();
    const std::string key = text.substr(0, text.find(':'));
    const std::vector<std::string> fields = play_movement::splitFields(text);
    auto number = [&](size_t i) { return std::strtod(fields[i].c_str(), nullptr); };
    auto integer = [&](size_t i) { return static_cast<int>(std::strtol(fields[i].c_str(), nullptr, 10)); };
    if (key == "sb" && fields.size() >= 2) {
        poolLayer->setCueBallPos(cpv(number(0), number(1)));
        return false;
    }
    if (key == "s" && fields.size() >= 2) {
        // The reset must come before the radius and angle are read below, so that the spot starts
        // moving from its reset place.
        if (!poolLayer->isSpinSelectorShown()) {
            poolLayer->showSpinSelector();
            poolLayer->resetSpinSelectorSpot();
        }
        poolLayer->hideSpinSelectorArrow();
        poolLayer->setHandIconVisible(false);
        const float r0 = static_cast<float>(poolLayer->getSpinRadius());
        // The sample holds percent and the table a fraction, so 45 becomes 0.45.
        const float dr = static_cast<float>(number(0) / 100) - r0;
        const float a0 = static_cast<float>(poolLayer->getSpinAngle());
        const float da = play_movement::spinAngleDelta(a0, static_cast<float>(number(1) * PI / 180));
        animate(duration, [this, r0, dr, a0, da](float t) { poolLayer->setSpinSelectorSpot(r0 + t * dr, a0 + t * da); });
        return true;
    }
    if (key == "b" && fields.size() >= 2) {
        if (poolLayer->isSpinSelectorShown())
            poolLayer->hideSpinSelector();
        poolLayer->setHandIconVisible(true);
        const cpVect from = poolLayer->getCueBallPos();
        const cpVect to = cpv(number(0), number(1));
        animate(duration, [this, from, to](float t) { poolLayer->setCueBallPos(cpvlerp(from, to, t)); });
        return true;
    }
    if (key == "g" && fields.size() >= 1) {
        const int type = integer(0);
        // The type goes out twice: here as whether a line shows at all, and below as the value
        // itself.
        poolLayer->setShouldDisplayGuideline(type != NO_GUIDELINE);
        // The number travels in the pointer's own bits. A receiver casts it back, as PoolLayer's
        // listener does, and must not dereference it.
        NotificationQueue::pushEvent(Match::GUIDELINE_UPDATED, reinterpret_cast<void*>(static_cast<intptr_t>(type)),
                                     true);
        return false;
    }
    if (key == "c" && fields.size() >= 1) {
        const int cueId = integer(0);
        // A cue this device does not know would leave the watcher's table without a cue.
        if (!knownCue_ || knownCue_(cueId))
            NotificationQueue::pushEvent(Match::CUE_CHANGED, reinterpret_cast<void*>(static_cast<intptr_t>(cueId)),
                                         true);
        return false;
    }
    // An unknown key is passed over without using up a tick.
    return false;
}

void PlayMovementHandler::animate(float duration, std::function<void(float t)> step) {
    // Running on the aim node lets stopObservingOpponent end it. The duration equals the replay
    // timer's period, so one movement ends about when the next begins.
    poolLayer->getAimNode()->runAction(Progress::create(duration, std::move(step)));
}

}  // namespace pool
