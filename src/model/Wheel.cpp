/*
 * Keeps a running wheel position and asks the server how far each spin moves it.
 * getSpinResultFromServer sends the current position with the caller's displacement; the answer's
 * own displacement is then added, and the sector worked out from the sum becomes the result id.
 * getCurrentReward uses that id as an index into the prize list, so the configuration must have
 * been read first.
 */
#include "model/Wheel.h"

#include "model/MatchJson.h"
#include "model/Player.h"
#include "net/ServerRequest.h"
#include "net/WebResponse.h"
#include "physics/WheelSectors.h"

namespace pool {

Wheel::Wheel(int position) : MiniGame(static_cast<int>(MiniGameType::WHEEL)), position_(position) {}

void Wheel::handleConfigServerResponse(WebResponse* response, const Callback& callback) {
    MiniGame::handleConfigServerResponse(response, callback);
    const Json::Value* reply = replyOf(response);
    if (response && response->getError().empty() && reply)
        readConfigs(*reply);
    if (callback)
        callback(response);
}

MiniGameConfig Wheel::getCurrentReward() const {
    const std::vector<MiniGameConfig> configs = getConfigs();
    const int index = getResultId();
    // Checked against 0 before the cast to size_t, which would turn -1 into a huge index.
    return index >= 0 && index < static_cast<int>(configs.size()) ? configs[static_cast<size_t>(index)]
                                                                  : MiniGameConfig{index, -1, {}};
}

void Wheel::getSpinResultFromServer(int displacement, int launchRotation, const Callback& callback) {
    launchRotation_ = launchRotation;
    Json::Value body(Json::objectValue);
    body[DISPLACEMENT] = displacement;
    body[POSITION] = position_;
    body[USER_ID] = ServerRequest::getCurrentUser();
    // Keeps the wheel alive until the answer comes.
    engine::RefPtr<Wheel> self(this);
    ServerRequest::requestServer(SPIN_PATH, body, ServerRequest::Method::POST, [self, callback](WebResponse* response) {
        self->handleGetSpinResultFromServerResponse(response, callback);
    });
}

void Wheel::handleGetSpinResultFromServerResponse(WebResponse* response, const Callback& callback) {
    const Json::Value* reply = replyOf(response);
    if (response && response->getError().empty() && reply) {
        displacement_ = json::intOf(*reply, DISPLACEMENT, 0);
        setRemainingTime(json::intOf(*reply, REMAINING_TIME, 0));
        // Moves only on a good answer, so after a failed spin the next one starts from the last
        // confirmed position.
        position_ += displacement_;
        setResultId(WheelSectors::sectorOf(position_));
        // The server paid the prize: its balances are the player's.
        bookBalances(*reply);
    }
    // Outside the success branch, so that a refusal which carries ticket counts still updates
    // them.
    if (reply)
        bookTickets(*reply, PLAY_TICKETS);
    if (callback)
        callback(response);
}

}  // namespace pool
