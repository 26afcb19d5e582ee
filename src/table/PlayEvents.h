#pragma once

namespace pool {

// The notifications the table's views and the play screens raise alike, kept below both so the
// table's views need nothing of the screens. The screens offer them under their own names too.
struct PlayEvents {
    // Queued without object when the turn timer or the match clock has run out.
    static constexpr const char* TURN_ENDED = "turn_ended";
    static constexpr const char* MATCH_ENDED = "match_ended";
    // Queued custom event without data, once a replay has been shown to its end.
    static constexpr const char* REPLAY_FINISHED = "replay_finished";
};

}  // namespace pool
