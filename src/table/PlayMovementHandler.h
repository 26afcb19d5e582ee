#pragma once

#include <chipmunk/chipmunk.h>
#include <json/value.h>

#include <functional>
#include <memory>
#include <vector>

#include "core/Observer.h"
#include "engine/scene/Node.h"
#include "net/ServerPoll.h"
#include "table/AimTable.h"

namespace pool {

class Match;
class WebResponse;

// The live aim stream of one table screen: while the player aims it samples the table view ten
// times a batch period and sends the batches to the server; while the opponent aims it takes the
// batches (pushed, or polled when the device has no push id) and replays them at the pace they
// were taken. GUI thread.
class PlayMovementHandler : public engine::Node, private Observer {
  public:
    static constexpr int TAG = 2496;
    static constexpr const char* POSTED_TO_SERVER = "play_movement_posted_to_server";
    static constexpr const char* PATH = "play_movements";
    static constexpr int NO_GUIDELINE = -100;
    // The longest wait between polls while they fail.
    static constexpr float MAX_POLL_DELAY = 16.0f;

    using MatchSource = std::function<const Match*()>;
    using CueCheck = std::function<bool(int cueId)>;

    // Autoreleased. currentMatch gives the match whose move number and guideline type are sent
    // (empty: the match controller's current match); knownCue tells the cue ids a watcher may
    // switch to (empty: any).
    static PlayMovementHandler* create(AimTable* table, int matchId, float interval, MatchSource currentMatch = {},
                                       CueCheck knownCue = {});
    ~PlayMovementHandler() override;

    void startObservingPlayer();
    void stopObservingPlayer();
    void updateToServer(float dt);
    void sendToServer();
    void playMovementsPostCompleted(WebResponse* response);

    void startObservingOpponent();
    void stopObservingOpponent();
    // Sends one poll of a device without a push id (the poll loop calls it, one at a time).
    void getFakeNotification(const ServerRequest::Callback& callback);
    bool isPollInFlight() const { return poll_.isInFlight(); }
    void handleNotification(engine::Ref* object);
    bool shouldUpdateToClient(int moveNum);
    void updateToClient(float dt);

    float getCueRotationBeforeHit() const { return cueRotationBeforeHit; }
    const std::vector<Json::Value>& getSamples() const { return samples; }

  protected:
    PlayMovementHandler(AimTable* table, int matchId, float interval, MatchSource currentMatch, CueCheck knownCue);
    void addEventListener(engine::EventListener* listener) override;

  private:
    void resetObservingPlayer();
    // Starts the replay of one sample; false when it took no time and the next follows at once.
    bool replay(const Json::Value& sample, float duration);
    void animate(float duration, std::function<void(float t)> step);

    AimTable* poolLayer;
    int matchId;
    float interval;
    MatchSource currentMatch_;
    CueCheck knownCue_;
    std::vector<Json::Value> samples;
    int lastAcceptedMoveNum = -1;
    int lastSentGuidelineType = NO_GUIDELINE;
    int lastSentCueId = -1;
    cpVect lastCueBallPos = cpv(-1, -1);
    float cueRotationBeforeHit = 0;
    ServerPoll poll_;
    // Cleared by the destructor: a batch's answer that comes later (or never) holds no reference
    // to the handler, which would keep it and the watched table view alive.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace pool
