#pragma once

#include "screens/shop/CueManagementScreen.h"
#include "ui/ScreenController.h"

namespace pool {

class Cue;
class QMCheckBox;

// The cue collection's controller: builds the view, equips a cue (the player's default cue, sent
// to the server; a failed send is shown and kept for a resend), marks favourites (kept locally),
// opens the coin and gem shops and the buy-cue dialog, and clears the premium-tab popover for good
// once that tab is pressed. Whoever opens it stores itself first (storeCurrentState); back()
// returns there. The live-match and developer controllers derive from it. GUI thread.
class CueManagementScreenState : public ScreenController<CueManagementScreen> {
  public:
    static constexpr const char* BACK_BUTTON = "btn_back";
    static constexpr const char* COINS_PLUS = "btn_framed_blue_plus_1";
    static constexpr const char* GEMS_PLUS = "btn_framed_blue_plus_2";
    static constexpr const char* EQUIP_PREFIX = "chk_tick_1";
    static constexpr const char* FAVOURITE_PREFIX = "chk_tick_2";
    static constexpr const char* BUY_PREFIX = "btn_framed_blue";

    static CueManagementScreenState* getInstance();

    ScreenState* execute(engine::MenuItem* item) override;
    // The stored return state while the collection takes input (the main menu when none is).
    ScreenState* back() override;

    void setEquippedCue(QMCheckBox* tick);
    void setFavoriteCue(QMCheckBox* tick);
    ScreenState* buyCue(Cue* cue);

  protected:
    CueManagementScreenState() = default;

    // A new collection names itself at once and resends a refused choice.
    void initView(CueManagementScreen* view) override;
};

}  // namespace pool
