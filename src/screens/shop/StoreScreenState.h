#pragma once

#include "screens/shop/StoreScreen.h"
#include "ui/ScreenController.h"

namespace pool {

// The store hub's controller: leads to the cue collection (through the stored return state) and to
// the four shops (each told to return here); back leads to the main menu with its prompt chain.
// A new hub view is built each time it is shown. GUI thread.
class StoreScreenState : public ScreenController<StoreScreen> {
  public:
    static constexpr const char* BACK_BUTTON = "btn_back";

    static StoreScreenState* getInstance();

    ScreenState* execute(engine::MenuItem* item) override;
    // The main menu while the hub takes input; the hub otherwise.
    ScreenState* back() override;

  private:
    StoreScreenState() = default;
};

}  // namespace pool
