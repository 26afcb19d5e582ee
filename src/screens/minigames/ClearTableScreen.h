#pragma once

#include <array>
#include <string>

#include "engine/base/Ref.h"
#include "model/MiniGameCompetition.h"
#include "ui/QuillmoorScreen.h"

namespace engine {
class Label;
}

namespace pool {

class Match;
class PoolLayer;

// The table of a timed event's run ("gameplay_clear_table"): the table view, the run's running
// time in three labels refreshed every frame, the event's best time and the player's own, the
// back button and the cue shop's tab. Holds no flow: ClearTableScreenState binds the run's match
// and drives the shots; the result dialog also builds one as its backdrop. GUI thread.
class ClearTableScreen : public QuillmoorScreen {
  public:
    static constexpr const char* SCREEN_NAME = "gameplay_clear_table";
    static constexpr const char* BACK_BUTTON = "btn_back";
    static constexpr const char* CUE_SHOP_BUTTON = "btn_cue_shop";
    static constexpr const char* CUE_SHOP_TAB = "cmp_cue_shop_tab";
    static constexpr const char* TIMER_PANEL = "cmp_clear_table_timer";
    static constexpr const char* TIMER_MINUTES = "pos_timer_min";
    static constexpr const char* TIMER_SECONDS = "pos_timer_sec";
    static constexpr const char* TIMER_MILLISECONDS = "pos_timer_mil";
    static constexpr const char* TOP_TIMER = "pos_top_timer";
    static constexpr const char* YOUR_BEST_TIMER = "pos_your_best_timer";
    static constexpr const char* TOP_TIME = "pos_top_time";
    static constexpr const char* YOUR_BEST_TIME = "pos_your_best_time";
    static constexpr const char* TIMER_KEY = "clear_table_timer";
    static constexpr const char* TABLE_SHEET = "table_event_0";
    // A run of an hour or more shows "-" in every timer label.
    static constexpr int LONGEST_SHOWN_TIME = 3599999;
    static constexpr int TABLE_TAG = 5051;
    static constexpr float FRAME_INTERVAL = 1.0f / 60;

    static ClearTableScreen* create();

    bool init(MiniGameCompetition* event);
    using QuillmoorScreen::init;
    std::string getScreenName() const override { return SCREEN_NAME; }
    void display() override;
    void onEnter() override;
    // The table follows the view: while a shot runs, the cue takes no touch either.
    void setEnabled(bool enabled) override;

    void startTimer();
    void stopTimer();
    bool isTimerRunning() const { return timing_; }
    void updateTimer(float delta);
    // The minutes, seconds and milliseconds of an elapsed time as the labels show them.
    static std::array<std::string, 3> getTimerTexts(int milliseconds);
    // Binds the match and aims its cue at the nearest ball the state accepts.
    void displayBalls(Match* match);

    MiniGameCompetition* getMiniGameCompetition() const { return event_.get(); }
    PoolLayer* getPoolLayer() const;

  private:
    ClearTableScreen() : QuillmoorScreen(SCREEN_NAME) {}

    engine::RefPtr<MiniGameCompetition> event_;
    engine::Label* minutes_ = nullptr;
    engine::Label* seconds_ = nullptr;
    engine::Label* milliseconds_ = nullptr;
    bool timing_ = false;
};

}  // namespace pool
