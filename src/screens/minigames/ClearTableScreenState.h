#pragma once

#include "engine/base/Ref.h"
#include "screens/minigames/HeldMiniGameCompetition.h"
#include "screens/minigames/ClearTableScreen.h"
#include "ui/ScreenController.h"

namespace pool {

class ClearTableScreen;
class Match;
class WebResponse;

// The run of a timed event on its table against the clock, entered from the event's details or
// the entry video. Every shot is played on a fresh copy of the run's match and sent at the strike;
// the end of the table's simulation and the server's answer are joined in either order (the wait
// dialog after 2 s when the answer is late), then the next shot starts from the server's balls, or
// the result dialog opens when the server says the run is over, or at once in its time-out form
// when a shot's answer failed. Back goes through the forfeit dialog. GUI thread.
class ClearTableScreenState : public ScreenController<ClearTableScreen>, public HeldMiniGameCompetition {
  public:
    static constexpr const char* BACK_BUTTON = "btn_back";
    static constexpr const char* CUE_SHOP_BUTTON = "btn_cue_shop";
    static constexpr const char* LOADING_TEXT = "msg_loading";
    static constexpr const char* SHOW_DIALOG_KEY = "clear_table_show_dialog";
    static constexpr float LOADING_DELAY = 2.0f;
    // The guideline of a run's match once a shot has used it: none.
    static constexpr int NO_GUIDELINE = -100;

    static ClearTableScreenState* getInstance();


    // A new visit: its shot count starts at 0.
    ScreenState* show() override;
    ScreenState* execute(engine::MenuItem* item) override;
    ScreenState* back() override;

    void screenShown();
    void startMove();
    void handleHit();
    void handleEndTurn(engine::Ref* object);
    // The server's answer to the shot, whatever is shown: a failed one ends the run.
    void matchUpdateCompletion(WebResponse* response);
    // One of the shot's two completions on the showing that struck it; the second moves play on.
    void endTurnCompletion();
    void showDialog(float delta);
    void endMatch();

    // The copy of the run's match that the table plays the next shot on.
    Match* getLocalMatch() const { return localMatch_.get(); }
    int getPendingCompletions() const { return pendingCompletions_; }

  private:
    ClearTableScreenState() = default;

    static bool succeeded(const WebResponse* response);
    bool isRunOver() const;
    // Stops the timer and opens the run's result (its time-out form when expired).
    void showResult(bool expired);

    engine::RefPtr<Match> localMatch_;
    int pendingCompletions_ = 0;
};

}  // namespace pool
