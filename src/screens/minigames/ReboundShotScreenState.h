#pragma once

#include "engine/base/Ref.h"
#include "physics/Engine.h"
#include "screens/minigames/MiniGameScreenState.h"

namespace pool {

class ReboundShotGame;
class ReboundShotScreen;
class WebResponse;

// The skill shot's controller: builds the view afresh each time it is shown, fetches the
// configuration through a new game, spends a ticket (the free one first) when the player
// strikes, sends the shot, and joins the end of the table's simulation with the server's
// verdict in either order; then plays the landing sound and opens the result dialog, or shows
// the right-cushion tip. The server pays the prize. Every way out of a shot (a result, a refusal,
// a failed request, a purchase) leads back to a table that can be played, or away. GUI thread.
class ReboundShotScreenState : public MiniGameScreenState {
  public:
    static constexpr const char* BACK_BUTTON = "btn_back";
    static constexpr const char* BUY_BUTTON = "btn_framed_blue";
    static constexpr const char* WHEEL_BUTTON = "btn_wheel";
    static constexpr const char* CUE_SHOP_BUTTON = "btn_cue_shop";
    static constexpr const char* LOADING_TEXT = "msg_loading";
    static constexpr const char* LANDING_SOUND_PREFIX = "skill_shot_landing_";
    static constexpr const char* SHOW_DIALOG_KEY = "rebound_show_dialog";
    static constexpr const char* SHOW_RESULT_KEY = "rebound_show_result";
    static constexpr const char* REBUILD_KEY = "rebound_rebuild";
    static constexpr float LOADING_DELAY = 2.0f;
    static constexpr float RESULT_DELAY = 0.5f;
    static constexpr float ERROR_SECONDS = 3.0f;
    // The result id the result dialog shows as a loss.
    static constexpr int LOSS = -100;

    static ReboundShotScreenState* getInstance();

    ScreenState* show() override;
    ScreenState* execute(engine::MenuItem* item) override;
    ScreenState* back() override;

    void handleConfigServerResponse(WebResponse* response);
    void handleHit();
    void handleEndTurn(engine::Ref* object);
    void handlePlayServerResponse(engine::Ref* object);
    void endTurnCompletion(engine::Ref* object);
    void handleRightEdgeTouched(EngineEvent event);
    void showDialog(float delta);
    void showResult(float delta);

    ReboundShotGame* getGame() const { return game_.get(); }
    // How many of the shot's two completions (the end of the table's simulation, the server's
    // verdict) the showing still waits for.
    int getPendingCompletions() const;
    // Whether the player's counts, as the server last gave them, hold a ticket of the skill shot.
    static bool hasTicket();

  private:
    ReboundShotScreenState() = default;

    enum class Spent { NOTHING, FREE_TICKET, BOUGHT_TICKET };

    ReboundShotScreen* getView() const;
    void enterView() override;
    void removeEngineObserver();
    // Gives back the ticket the shot took when the server's answer brought no counts.
    void restoreTicket();
    // Once an error has been read: a fresh table with the server's counts.
    void scheduleRebuild(float delay);

    engine::RefPtr<ReboundShotGame> game_;
    Spent spent_ = Spent::NOTHING;
};

}  // namespace pool
