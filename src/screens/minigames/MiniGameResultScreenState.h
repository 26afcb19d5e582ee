#pragma once

#include "screens/minigames/MiniGameScreenState.h"

namespace pool {

// The result dialog's controller: shows the dialog over the game's view (again, when it is
// there), fetches the ticket packs' details for a purchase, tries again with the stored game's
// controller, buys a pack of the game's tickets, and closes back to the mini-game choice.
// GUI thread.
class MiniGameResultScreenState : public MiniGameScreenState {
  public:
    static MiniGameResultScreenState* getInstance();

    ScreenState* show() override;
    ScreenState* execute(engine::MenuItem* item) override;
    ScreenState* back() override;

  private:
    MiniGameResultScreenState() = default;
};

}  // namespace pool
