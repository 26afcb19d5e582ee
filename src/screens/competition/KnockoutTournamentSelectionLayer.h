#pragma once

#include "screens/menu/MenuLayer.h"

namespace pool {

// The tournament cards ("main_tournament_scrollable"): one card per offered knockout tournament,
// with its first prize and its entry fee in coins, and a padlock from the third card on, as one
// row of the main menu. The cards come with the offered list (showKnockoutTournaments); each
// card's button carries its place in the offered list. Hosted by MainScreen; GUI thread.
class KnockoutTournamentSelectionLayer : public MenuLayer {
  public:
    static constexpr const char* SCREEN_NAME = "main_tournament_scrollable";
    static constexpr const char* TITLE = "loc_tournament";
    static constexpr const char* CARD_PREFIX = "btn_tournament_selection_";
    static constexpr const char* PADLOCK_PREFIX = "cmp_padlock_";
    static constexpr int PADLOCK_Z_ORDER = 401;
    // Cards from this index on carry a padlock.
    static constexpr int FIRST_PADLOCKED = 2;

    static KnockoutTournamentSelectionLayer* create();

    bool init();
    using QuillmoorScreen::init;
    std::string getScreenName() const override { return SCREEN_NAME; }
    void display() override;
    // Builds the cards of the offered list (replacing any earlier ones), then hides every dialog.
    void showKnockoutTournaments();
    int getCardCount() const { return cards_; }

  private:
    KnockoutTournamentSelectionLayer() : MenuLayer(SCREEN_NAME) {}

    int cards_ = 0;
};

}  // namespace pool
