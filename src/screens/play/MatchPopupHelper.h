#pragma once

#include <functional>
#include <string>

#include "engine/base/Ref.h"

namespace pool {

class BasicScreen;
class Match;
class Player;
class WebResponse;

// What the coin toss, the invitation, forfeit and result popups share: the table view they are
// shown over, the failure of their requests, and the opponent they name. GUI thread.
struct MatchPopupHelper {
    static constexpr const char* TABLE_SCREEN_NAME = "gameplay";
    // Shown for an answer that cannot be read: its raw text is no message for a player.
    static constexpr const char* UNREADABLE_ANSWER_TEXT = "msg_server_answer_unreadable";
    static constexpr float ERROR_SECONDS = 3.0f;

    // Builds a new play screen view as the current screen (the current one is disabled first);
    // displayed runs once it is up.
    static BasicScreen* showTable(const std::function<void()>& displayed);

    // A request of the popup has failed: its wait dialog ends and the error shows for 3.0 s
    // over it, for every failure (an unreadable answer and the statuses the central handling
    // also reacts to included), so that the popup never stays behind a wait dialog.
    static void showRequestFailure(BasicScreen* popup, const WebResponse* response);

    // The match's opponent from the player registry; a player missing there is stood in for by
    // a placeholder under the opponent's id, kept alive by holder, so the popup still names
    // someone. Null without a match.
    static Player* getOpponent(const Match* match, engine::RefPtr<Player>& holder);
};

}  // namespace pool
