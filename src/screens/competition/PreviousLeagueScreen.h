#pragma once

#include <string>

#include "ui/QuillmoorScreen.h"

namespace pool {

class LeagueLayer;

// The season that ended last ("previous_league"): that season's division title and icon and the
// conference's final ranking with points, zones and rewards. Made by PreviousLeagueScreenState;
// drawn by show() once the previous-season conference has been fetched. GUI thread.
class PreviousLeagueScreen : public QuillmoorScreen {
  public:
    static constexpr const char* SCREEN_NAME = "previous_league";
    static constexpr const char* SEASON_LAYOUT = "league_previous_season";

    static PreviousLeagueScreen* create();

    bool init();
    using QuillmoorScreen::init;
    std::string getScreenName() const override;
    void display() override;
    void show();
    void setEnabled(bool enabled) override;

    LeagueLayer* getRankingLayer() const { return ranking_; }
    bool isDrawn() const { return seasonLayer_ != nullptr; }

  private:
    PreviousLeagueScreen() : QuillmoorScreen(SCREEN_NAME) {}

    LeagueLayer* ranking_ = nullptr;
    engine::Node* seasonLayer_ = nullptr;
};

}  // namespace pool
