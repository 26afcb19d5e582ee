#pragma once

#include <string>
#include <vector>

#include "engine/base/Value.h"
#include "ui/QuillmoorScreen.h"

namespace pool {

// The signed-in player's profile ("player_statistics"): name, avatar and level, the experience
// bar, the league division (or the locked panel before the league opens), the default cue with
// its three star ratings and special attributes, and seven statistics rows that follow every
// refresh of the player and the conference. Made by PlayerStatsScreenState; GUI thread.
class PlayerStatsScreen : public QuillmoorScreen {
  public:
    static constexpr const char* SCREEN_NAME = "player_statistics";
    static constexpr const char* LOCKED_LAYOUT = "player_statistics_league_locked";
    static constexpr const char* XP_BAR = "cmp_xp_bar";
    static constexpr const char* LEAGUE_RANK = "pos_league_rank";
    static constexpr const char* STAT_TITLE_PREFIX = "pos_stat_title_";
    static constexpr const char* STAT_INFO_PREFIX = "pos_stat_info_";
    static constexpr const char* CUE_DETAIL_PREFIX = "pos_cue_detail_";
    static constexpr const char* POWER_PREFIX = "pos_cue_rating_power_";
    static constexpr const char* AIM_PREFIX = "pos_cue_rating_aim_";
    static constexpr const char* SPIN_PREFIX = "pos_cue_rating_spin_";
    static constexpr const char* STAR_FULL = "cmp_star_full";
    static constexpr const char* STAR_HALF = "cmp_star_half";
    static constexpr const char* STAR_EMPTY = "cmp_star_empty";
    static constexpr int STAT_ROWS = 7;
    static constexpr int STARS = 5;

    // Autoreleased.
    static PlayerStatsScreen* create();

    // Loads asynchronously and becomes the current screen.
    bool init();
    using QuillmoorScreen::init;
    std::string getScreenName() const override { return SCREEN_NAME; }
    void display() override;
    void autoStretching() override;

    // Refills the statistics rows.
    void update();
    using QuillmoorScreen::update;
    // Five stars at the prefix's positions for a rating in half stars (0 to 10).
    void addCueRatings(int halfStars, const std::string& positionPrefix, const engine::ValueMap& layout);
    // The star images a rating shows, first to fifth.
    static std::vector<std::string> starsFor(int halfStars);
    // The seven values of the rows, first to seventh.
    static std::vector<std::string> statValues();

  private:
    PlayerStatsScreen() : QuillmoorScreen(SCREEN_NAME) {}
};

}  // namespace pool
