#pragma once

namespace pool {

// A timed mini-game event. So far only the constant the match state machine shows scores with.
class MiniGameCompetition {
  public:
    // The score of an entry that has no result.
    static constexpr int NO_SCORE = -255;
};

}  // namespace pool
