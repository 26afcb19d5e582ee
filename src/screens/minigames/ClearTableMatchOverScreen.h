#pragma once

#include <string>

#include "engine/base/Ref.h"
#include "model/MiniGameCompetition.h"
#include "ui/QuillmoorScreen.h"

namespace pool {

// The result of an event run over its table (dialog layer "events_result"): the event's name, the
// run's time and rank, the personal-best mark, and the shots, balls potted, accuracy and average
// shot time the server counted; in its time-out form (a shot's answer failed) the time-out layout
// and "-" for each statistic. Made by ClearTableMatchOverScreenState, which handles its close
// button. GUI thread.
class ClearTableMatchOverScreen : public QuillmoorScreen {
  public:
    static constexpr const char* SCREEN_NAME = "events_result";
    static constexpr const char* DIALOG_LAYER_NAME = "events_result";
    static constexpr const char* LAYOUT = "events_clear_table_result";
    static constexpr const char* RESULT_LAYOUT = "events_result";
    static constexpr const char* TIMEOUT_LAYOUT = "events_result_timeout";
    static constexpr const char* CLOSE_BUTTON = "btn_framed_close";
    static constexpr const char* TITLE = "pos_event_results";
    static constexpr const char* TIME = "pos_event_time_value";
    static constexpr const char* RANK = "pos_event_rank_value";
    static constexpr const char* PERSONAL_BEST = "cmp_personal_best";
    static constexpr const char* PERSONAL_BEST_TEXT = "pos_personal_best";
    static constexpr const char* SHOTS = "pos_shots_taken";
    static constexpr const char* BALLS = "pos_balls_potted";
    static constexpr const char* ACCURACY = "pos_accuracy";
    static constexpr const char* AVERAGE = "pos_average_shot_time";
    static constexpr int PERSONAL_BEST_Z = 101;

    static ClearTableMatchOverScreen* create();

    bool init(MiniGameCompetition* event, bool expired);
    using QuillmoorScreen::init;
    void display() override;
    std::string getDialogLayerName() const override { return DIALOG_LAYER_NAME; }
    bool isExpired() const { return expired_; }

  private:
    ClearTableMatchOverScreen() : QuillmoorScreen(SCREEN_NAME) {}

    // A label at the layout's point, kept under its name.
    void addNamedLabel(const std::string& text, const engine::ValueMap& layout, const std::string& screen,
                       const char* name);

    engine::RefPtr<MiniGameCompetition> event_;
    bool expired_ = false;
};

}  // namespace pool
