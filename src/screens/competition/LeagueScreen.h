#pragma once

#include <set>
#include <string>
#include <vector>

#include "ui/QuillmoorScreen.h"

namespace pool {

class LeagueLayer;

// The current league season ("current_league"): division title and icon, the countdown to the
// season's end, the season's rewards by rank and zone, the previous season's top three, and the
// conference's ranking with a challenge button on every other player's row. Made by
// LeagueScreenState; its content is drawn by show() once the conference has been fetched.
// GUI thread.
class LeagueScreen : public QuillmoorScreen {
  public:
    static constexpr const char* SCREEN_NAME = "current_league";
    static constexpr const char* FRAME_LAYOUT = "league";
    static constexpr const char* INFO_LAYOUT = "league_current_season_info";
    static constexpr const char* SEASON_LAYOUT = "league_current_season";
    static constexpr const char* TIMER_HOURS = "pos_league_timer_hrs_min";
    static constexpr const char* TIMER_SECONDS = "pos_league_timer_sec";
    static constexpr const char* TIMER_KEY = "league_countdown";

    static LeagueScreen* create();

    bool init();
    using QuillmoorScreen::init;
    std::string getScreenName() const override;
    void display() override;
    void show();
    void updateTime(float delta);
    void setEnabled(bool enabled) override;
    void disableChallengeButtons(const std::set<int>& ids);

    LeagueLayer* getRankingLayer() const { return ranking_; }
    // How many times show() has built the season content (each build replaces the last).
    int getShowCount() const { return shows_; }

  private:
    LeagueScreen() : QuillmoorScreen(SCREEN_NAME) {}

    LeagueLayer* ranking_ = nullptr;
    engine::Node* infoLayer_ = nullptr;
    engine::Node* seasonLayer_ = nullptr;
    int shows_ = 0;
    std::vector<std::string> built_;
};

}  // namespace pool
