#pragma once

namespace pool {

// Names the play screens share with the table's overlays; the screens themselves come later.
struct PlayScreen {
    // Posted without object when the player's turn time has run out.
    static constexpr const char* TURN_ENDED = "turn_ended";
};

struct GamePlayScreen {
    // Queued without data when the replay panel has slid out.
    static constexpr const char* REPLAY_FINISHED = "replay_finished";
};

}  // namespace pool
