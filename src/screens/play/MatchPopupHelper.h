#pragma once

#include <functional>
#include <string>

#include "engine/base/Ref.h"
#include "ui/FailedResponse.h"

namespace pool {

class BasicScreen;
class Match;
class Player;

// What the coin toss, the invitation, forfeit and result popups share: the table view they are
// shown over, how the failure of their requests is shown, and the opponent they name. GUI thread.
struct MatchPopupHelper {
    static constexpr const char* TABLE_SCREEN_NAME = "gameplay";
    // Shown for an answer that cannot be read: its raw text is no message for a player.
    static constexpr const char* UNREADABLE_ANSWER_TEXT = "msg_server_answer_unreadable";
    // A request of a popup has failed: the error replaces its wait dialog for every failure (an
    // unreadable answer and the statuses the central handling also reacts to included), so that
    // the popup never stays behind a wait dialog.
    static constexpr FailedResponse::Options REQUEST_FAILURE{.shown = FailedResponse::Shown::EVERY,
                                                             .unreadableText = UNREADABLE_ANSWER_TEXT};

    // Builds a new play screen view as the current screen (the current one is disabled first);
    // displayed runs once it is up.
    static BasicScreen* showTable(const std::function<void()>& displayed);

    // The match's opponent from the player registry; a player missing there is stood in for by
    // a placeholder under the opponent's id, kept alive by holder, so the popup still names
    // someone. Null without a match.
    static Player* getOpponent(const Match* match, engine::RefPtr<Player>& holder);
};

}  // namespace pool
