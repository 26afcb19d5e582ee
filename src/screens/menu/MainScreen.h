#pragma once

#include <string>

#include "ui/QuillmoorScreen.h"

namespace engine {
class Layer;
}

namespace pool {

class CreditsUI;
class MenuLayer;

// The one view of the main menu ("main_menu"): the top bar (settings or back button, the logo or
// the hosted layer's title, the credits panel), the broadcast centre at the bottom (the player's
// avatar, name, xp bar and rank with the achievements badge on the left; the division icon, the
// season countdown or the unlock hint and the new-season badge on the right) and exactly one
// menu layer between them. Made by the menu controllers when they are entered from another
// screen; they swap only the hosted layer while it is shown. GUI thread.
class MainScreen : public QuillmoorScreen {
  public:
    static constexpr const char* SCREEN_NAME = "main_menu";
    static constexpr const char* BROADCAST_SCREEN = "broadcast_centre";
    static constexpr const char* BROADCAST_LEFT = "broadcast_left";
    static constexpr const char* BROADCAST_RIGHT = "broadcast_right";
    static constexpr const char* PLAYER_NAME = "pos_player_name";
    static constexpr const char* ACHIEVEMENTS_BADGE = "pos_claim_achievements";
    static constexpr const char* LEAGUE_BADGE = "pos_claim_league";
    static constexpr const char* TIMER_HOURS_MINUTES = "pos_league_timer_hrs_min";
    static constexpr const char* TIMER_SECONDS = "pos_league_timer_sec";
    static constexpr const char* TITLE = "pos_main_title";
    static constexpr const char* SETTINGS_BUTTON = "btn_settings";
    static constexpr const char* BACK_BUTTON = "btn_back";
    static constexpr const char* LOGO = "cmp_small_logo";
    static constexpr const char* XP_TEXT = "loc_xp";
    static constexpr const char* RANK_TEXT = "loc_rank_is";
    static constexpr const char* XP_BAR = "cmp_xp_bar";
    static constexpr const char* CLAIM_ICON = "cmp_claim_icon";
    static constexpr const char* COUNTDOWN_KEY = "season_countdown";
    static constexpr int CREDITS_Z_ORDER = 101;
    static constexpr int AVATAR_Z_ORDER = 399;
    static constexpr int BADGE_Z_ORDER = 401;
    // The league opens at this level.
    static constexpr int LEAGUE_LEVEL = 5;

    // Autoreleased; init() starts loading its sheets.
    static MainScreen* create();
    ~MainScreen() override;

    bool init();
    using QuillmoorScreen::init;
    std::string getScreenName() const override { return SCREEN_NAME; }
    void display() override;
    void setEnabled(bool enabled) override;
    void autoStretching() override;

    // Replaces the hosted layer (removed with clean-up) and sets the top bar for the new one.
    void addLayer(MenuLayer* layer);
    MenuLayer* getLayer() const { return layer_; }
    void showLogo();
    void showScreenTitle(const std::string& textName);
    void updateBroadcastLayer();
    void showAchievementsBadge();
    void showLeagueBadge();
    // One tick of the season countdown.
    void updateDivisionTime(float delta);

    engine::Layer* getBroadcastLeft() const { return broadcastLeft_; }
    engine::Layer* getBroadcastRight() const { return broadcastRight_; }
    CreditsUI* getCreditsPanel() const { return credits_; }

  private:
    MainScreen() : QuillmoorScreen(SCREEN_NAME) {}

    void addLeagueTexts();
    void setLabel(const std::string& name, const std::string& text);

    MenuLayer* layer_ = nullptr;
    engine::Layer* broadcastLeft_ = nullptr;
    engine::Layer* broadcastRight_ = nullptr;
    CreditsUI* credits_ = nullptr;
    // Where the layout put the xp bar's centre, before it is anchored at its left end.
    engine::Vec2 xpBarCentre_;
    bool xpBarAnchored_ = false;
};

}  // namespace pool
