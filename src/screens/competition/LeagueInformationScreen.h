#pragma once

#include <string>

#include "ui/QuillmoorScreen.h"

namespace pool {

class CreditsUI;

// How the league works ("league_info"): the nine divisions with their large icons and names, the
// level the league opens at and the starting division for a player without one, the first
// place's reward in the player's division, and the credits panel with both plus buttons. Made by
// LeagueInformationScreenState; redrawn by update() after every division rewards reply. GUI
// thread.
class LeagueInformationScreen : public QuillmoorScreen {
  public:
    static constexpr const char* SCREEN_NAME = "league_info";
    static constexpr const char* FRAME_LAYOUT = "league";
    static constexpr const char* LOCKED_LAYOUT = "league_info_locked";
    static constexpr const char* UNLOCKED_LAYOUT = "league_info_unlocked";
    static constexpr const char* LEVEL_TEXT = "loc_level";
    static constexpr const char* MIN_LEVEL_TEXT = "loc_league_info_min_level";
    static constexpr const char* HEADER = "loc_division_info_header";
    static constexpr const char* DETAIL = "loc_division_info_detail";
    static constexpr const char* COIN = "cmp_coin";
    static constexpr const char* ICON_PREFIX = "pos_division_icon_";
    static constexpr const char* TITLE_PREFIX = "pos_division_title_";
    static constexpr int FIRST_DIVISION = 1;
    static constexpr int LAST_DIVISION = 9;
    static constexpr int CREDITS_Z = 101;

    static LeagueInformationScreen* create();

    bool init();
    using QuillmoorScreen::init;
    std::string getScreenName() const override { return SCREEN_NAME; }
    void display() override;
    void update();
    using QuillmoorScreen::update;
    void autoStretching() override;
    void setEnabled(bool enabled) override;

    CreditsUI* getCreditsPanel() const { return credits_; }
    // The first place's reward of the division: its reward times the first rank's multiplier,
    // truncated; 0 for a division the rewards table lacks. -1 counts as the first division.
    static int getFirstPlaceReward(int divisionId);

  private:
    LeagueInformationScreen() : QuillmoorScreen(SCREEN_NAME) {}

    CreditsUI* credits_ = nullptr;
};

}  // namespace pool
