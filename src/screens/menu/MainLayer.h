#pragma once

#include "screens/menu/MenuLayer.h"

namespace engine {
class Ref;
}

namespace pool {

// The main menu's own layer ("main_scrollable"): challenge, tournament, events, mini games, the
// offer wall where the store has one, and a house ad, with the ready-matches badge (which follows
// pushed matches) and the free-ticket badge. Hosted by MainScreen; GUI thread.
class MainLayer : public MenuLayer {
  public:
    static constexpr const char* SCREEN_NAME = "main_scrollable";
    static constexpr const char* AD_BUTTON = "qm_ad";
    static constexpr const char* AD_TEXT = "qm_ad_text";
    static constexpr const char* READY_LABEL = "pos_games_ready";
    static constexpr const char* READY_ICON = "cmp_games_ready";
    static constexpr const char* TICKET_BADGE = "cmp_ticket_badge";
    static constexpr const char* EVENTS_REWARD = "pos_events_reward";

    // Autoreleased and built.
    static MainLayer* create();
    ~MainLayer() override;

    bool init();
    using QuillmoorScreen::init;
    std::string getScreenName() const override { return SCREEN_NAME; }
    void display() override;

    void addMiniGameBadge(const engine::Vec2& point);
    void updateReadyMatchNumber(engine::Ref* object);

  private:
    MainLayer() : MenuLayer(SCREEN_NAME) {}
    // Scaled down to the size of the row's first tile where it is larger.
    void fitTile(engine::Node* tile) const;
};

}  // namespace pool
