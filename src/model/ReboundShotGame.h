#pragma once

#include <json/value.h>

#include "model/MiniGame.h"

namespace pool {

class Match;

// The skill shot (game type 0): one shot on a preset table, played off the right cushion into a
// prize zone. Builds the skill-shot match from the configuration answer, sends the shot played
// on it, and keeps the server's verdict with the balances the server holds after paying the
// prize. GUI thread.
class ReboundShotGame : public MiniGame {
  public:
    static constexpr const char* PLAY_PATH = "play_rebound";
    // The shot's members.
    static constexpr const char* CUE_ID = "cue_id";
    static constexpr const char* FORCE_X = "force_x";
    static constexpr const char* FORCE_Y = "force_y";
    static constexpr const char* CUE_ANGLE = "cue_angle";
    static constexpr const char* SPIN_RADIUS = "spin_radius";
    static constexpr const char* SPIN_ANGLE = "spin_angle";
    static constexpr const char* GUIDELINE_TYPE = "guideline_type";
    // The answer's "r" of a shot that won nothing, and of one that never reached the right cushion.
    static constexpr int NO_PRIZE = 50001;
    static constexpr int MISSED_RIGHT_EDGE = 60001;

    ReboundShotGame();
    ~ReboundShotGame() override;

    void handleConfigServerResponse(WebResponse* response, const Callback& callback) override;
    // Builds the skill-shot match of the answer and makes it the current match.
    void updateMatch(const Json::Value& reply);
    Match* getReboundMatch() const { return match_; }
    // Sends the shot just played on the match (its last move, which is cleared); false, sending
    // nothing, when the match has no shot.
    bool play();
    // Keeps the verdict and books the balances the answer holds, then posts "mini_game_result"
    // with the response (also a failed one).
    void handlePlayServerResponse(WebResponse* response);

  private:
    Match* match_ = nullptr;
};

}  // namespace pool
