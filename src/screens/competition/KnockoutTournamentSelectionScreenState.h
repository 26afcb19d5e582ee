#pragma once

#include "screens/competition/KnockoutTournamentSelectionLayer.h"
#include "screens/menu/MainMenuScreenState.h"

namespace engine {
class Ref;
}

namespace pool {

// The tournament cards' controller: the main menu hosting the cards, the offered list asked for
// each time the page is built, a tap on a card entering its tournament (configuration ids 2 and
// above open the coming-soon dialog; too few coins the not-enough-credits dialog) and the ladder
// once the entrants are known. Back to the main menu with its prompt chain. GUI thread.
class KnockoutTournamentSelectionScreenState : public MenuLayerController<KnockoutTournamentSelectionLayer> {
  public:
    static constexpr const char* BACK_BUTTON = "btn_back";
    static constexpr const char* LIST_WAIT_TEXT = "msg_user_fetch_details";
    static constexpr const char* ENTRY_WAIT_TEXT = "msg_loading";
    // Configurations from this id on are not playable yet.
    static constexpr int FIRST_COMING_SOON_ID = 2;
    static constexpr float ERROR_SECONDS = 3.0f;
    // After the ladder is shown, a full first round's match is asked for this much later.
    static constexpr float MATCH_START_DELAY = 2.0f;

    static KnockoutTournamentSelectionScreenState* getInstance();

    ScreenState* execute(engine::MenuItem* item) override;
    ScreenState* back() override;

    void updateTournamentConfig();
    void handleTournamentConfigUpdate(engine::Ref* object);
    void handleTournamentEnterFailure(engine::Ref* object);
    void handleTournamentEnterComplete();

  private:
    KnockoutTournamentSelectionScreenState() = default;

    // A new page of cards asks for the offered list.
    void layerHosted(bool) override { updateTournamentConfig(); }

    ScreenState* chooseCard(engine::MenuItem* item);
    void stopObservingEntry();
};

}  // namespace pool
