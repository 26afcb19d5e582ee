#pragma once

#include "screens/LayoutDialog.h"

namespace pool {

// The result of a tournament whose final the player reached ("tournament_popup", a dialog layer
// over the ladder): first or second place and the prize in coins. The server credits the prize;
// the local balance takes it once per tournament until the server's balance comes. GUI thread.
class KnockoutTournamentResultScreen : public LayoutDialog {
  public:
    static constexpr const char* DIALOG_LAYER = "tournament_popup";
    static constexpr const char* FIRST_TEXT = "loc_tournament_1st_text";
    static constexpr const char* SECOND_TEXT = "loc_tournament_2nd_text";
    static constexpr const char* POSITION = "pos_final_position";
    static constexpr const char* AMOUNT = "pos_reward_amount";
    static constexpr const char* COIN = "cmp_coin";
    static constexpr int COIN_Z_ORDER = 101;

    static KnockoutTournamentResultScreen* create();

    void display() override;

  private:
    KnockoutTournamentResultScreen() : LayoutDialog(DIALOG_LAYER, DIALOG_LAYER) {}
};

}  // namespace pool
