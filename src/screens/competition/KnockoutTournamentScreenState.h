#pragma once

#include <json/value.h>

#include "screens/competition/KnockoutTournamentScreen.h"
#include "ui/ScreenController.h"

namespace engine {
class Ref;
}

namespace pool {

class Match;

// The tournament ladder's controller: while the first round fills it polls the server for new
// entrants (and listens for their push); when every seat of the current round is known it fetches
// the round's match and hands over to the coin toss; after a match it polls the bracket's
// statistics until the next round can start; when the tournament is complete it opens the result
// dialog once the winner's animation has ended. Failed match or player-details answers are asked
// again with back-off while the ladder is current. Its timers fire once and are re-armed by their
// handlers; leaving the controller cancels them. Its waits for the model's answers belong to the
// ladder's visit. GUI thread.
class KnockoutTournamentScreenState : public ScreenController<KnockoutTournamentScreen> {
  public:
    static constexpr const char* BACK_BUTTON = "btn_back";
    static constexpr const char* WAIT_TEXT = "msg_loading";
    static constexpr const char* ENTRANT_KIND = "e";
    static constexpr float ENTRANT_POLL_SECONDS = 3.0f;
    static constexpr float MATCH_START_SECONDS = 2.0f;
    static constexpr float STATS_POLL_SECONDS = 3.0f;
    // The quick retries of a failed answer double from the first; past the last the error is
    // shown and the retries go on at the longest.
    static constexpr float FIRST_RETRY_SECONDS = 1.0f;
    static constexpr float LONGEST_RETRY_SECONDS = 8.0f;
    static constexpr const char* ENTRANT_POLL_KEY = "knockout_entrant_poll";
    static constexpr const char* MATCH_START_KEY = "knockout_match_start";
    static constexpr const char* STATS_POLL_KEY = "knockout_stats_poll";

    static KnockoutTournamentScreenState* getInstance();

    // A new visit; the ladder built or enabled again, then screenShown(), which posts the state
    // change once the ladder's waits are armed (for a new view, when it has entered the scene).
    ScreenState* show() override;
    ScreenState* execute(engine::MenuItem* item) override;

    void screenShown();
    void onNotificationReceived(engine::Ref* object);
    void pollingNewPlayersFromServer(float delta);
    void onMatchStart(float delta);
    void updateMatchStats(float delta);
    void onNewPlayerEnterTournament(const Json::Value& message);
    void onNewEnteredPlayerUpdated();
    void handleMatchUpdated(engine::Ref* object);
    void handleMatchStatsUpdated();
    void showKnockoutTouramentResult();
    // Arms the round match timer (the selection does, once the ladder is shown after an entry
    // that filled the last seat).
    void scheduleMatchStart(float delay);

    // The play controllers' way back from a tournament match that has ended: the round counted,
    // the player out when he did not win (always after a forfeit) or the tournament is over, then
    // the ladder, which fetches the statistics and animates the winner.
    // With `store` the ladder is only stored as the controller to go to next (a tip is up).
    static void returnFromMatch(const Match* match, bool forfeited, bool store = false);

    // The delay before the next retry of a failed answer (0: none failed).
    float getRetryDelay() const { return retryDelay_; }

  private:
    KnockoutTournamentScreenState() : ScreenController(Reshow::ENABLED) {}

    void arm(const char* key, float delay, void (KnockoutTournamentScreenState::*handler)(float));
    void cancel(const char* key);
    void redraw();
    // A failed answer: `retry` again after the back-off; the error text shown once the quick
    // tries are over.
    void retryAfterFailure(engine::Ref* object, void (KnockoutTournamentScreenState::*retry)(float));
    void retryEntrants(float delta);
    void answered() { retryDelay_ = 0; }

    float retryDelay_ = 0;
};

}  // namespace pool
