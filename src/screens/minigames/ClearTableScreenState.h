#pragma once

#include "ui/ScreenState.h"
#include "engine/base/Ref.h"
#include "model/MiniGameCompetition.h"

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
class ClearTableScreenState : public ScreenState {
  public:
    static constexpr const char* BACK_BUTTON = "btn_back";
    static constexpr const char* CUE_SHOP_BUTTON = "btn_cue_shop";
    static constexpr const char* LOADING_TEXT = "msg_loading";
    static constexpr const char* SHOW_DIALOG_KEY = "clear_table_show_dialog";
    static constexpr float LOADING_DELAY = 2.0f;
    // The guideline of a run's match once a shot has used it: none.
    static constexpr int NO_GUIDELINE = -100;

    static ClearTableScreenState* getInstance();

    void setMiniGameCompetition(MiniGameCompetition* event);
    MiniGameCompetition* getMiniGameCompetition() const { return event_.get(); }

    ScreenState* show() override;
    ScreenState* execute(engine::MenuItem* item) override;
    ScreenState* back() override;

    void screenShown();
    void startMove();
    void handleHit();
    void handleEndTurn(engine::Ref* object);
    void matchUpdateCompletion(WebResponse* response);
    void endTurnCompletion();
    void showDialog(float delta);
    void endMatch();

    // The copy of the run's match that the table plays the next shot on.
    Match* getLocalMatch() const { return localMatch_.get(); }
    int getPendingCompletions() const { return pendingCompletions_; }

  private:
    ClearTableScreenState() = default;

    static ClearTableScreen* getView();

    engine::RefPtr<MiniGameCompetition> event_;
    engine::RefPtr<Match> localMatch_;
    int pendingCompletions_ = 0;
};

}  // namespace pool
