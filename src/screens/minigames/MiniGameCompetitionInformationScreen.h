#pragma once

#include <string>
#include <utility>
#include <vector>

#include "engine/base/Ref.h"
#include "model/MiniGameCompetition.h"
#include "ui/QuillmoorScreen.h"

namespace pool {

class CreditsUI;

// The details of one event ("events_information"): icon, name, table and description, the
// table's picture with the balls at their starting spots, the reward bands with their prizes and
// best scores, the player's rank and best time, the cost of the next entry and the countdown to
// the end, after which the play button stays disabled. Holds its event. Made by
// MiniGameCompetitionInformationScreenState, which handles its buttons. GUI thread.
class MiniGameCompetitionInformationScreen : public QuillmoorScreen {
  public:
    static constexpr const char* SCREEN_NAME = "events_information";
    static constexpr const char* PLAY_BUTTON = "btn_play_now";
    static constexpr const char* LEADERBOARD_BUTTON = "btn_leaderboard";
    static constexpr const char* TABLE_PREFIX = "cmp_event_table_";
    static constexpr const char* BALL_PREFIX = "cmp_ball_";
    static constexpr const char* ENTRY_COST = "pos_entry_cost";
    static constexpr const char* YOUR_RANK = "pos_your_rank";
    static constexpr const char* YOUR_SCORE = "pos_your_score";
    static constexpr const char* TIMER_SECONDS = "pos_event_timer_sec";
    static constexpr const char* TIMER_HOURS = "pos_event_timer_hrs_min";
    static constexpr const char* EXPIRED = "pos_event_expired";
    // The label before the time left, hidden once the event has ended.
    static constexpr const char* ENDS_TEXT = "loc_event_ends_in";
    static constexpr const char* TIMER_KEY = "event_countdown";
    static constexpr int CREDITS_Z_ORDER = 101;
    static constexpr int COIN_Z_ORDER = 401;
    // Half the picture's margin around the table's extent, in points.
    static constexpr double TABLE_MARGIN = 6.266;
    static constexpr float BALL_SCALE = 0.3f;
    static constexpr float BAND_ICON_SCALE = 0.3f;

    static MiniGameCompetitionInformationScreen* create();

    void setMiniGameCompetition(MiniGameCompetition* event);
    bool init();
    using QuillmoorScreen::init;
    std::string getScreenName() const override { return SCREEN_NAME; }
    void display() override;
    void setEnabled(bool enabled) override;
    void autoStretching() override;

    // Draws the layout's balls on the table's picture: ball i at its spot in table units, none
    // for a ball off the table.
    void addBalls(engine::Node* table, const std::vector<std::pair<double, double>>& positions);
    void updateTimer(float unused);

    MiniGameCompetition* getMiniGameCompetition() const { return event_.get(); }
    CreditsUI* getCreditsPanel() const { return credits_; }

  private:
    MiniGameCompetitionInformationScreen() : QuillmoorScreen(SCREEN_NAME) {}

    engine::RefPtr<MiniGameCompetition> event_;
    CreditsUI* credits_ = nullptr;
};

}  // namespace pool
