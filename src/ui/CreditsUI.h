#pragma once

#include <string>

#include "model/Player.h"
#include "ui/BasicScreen.h"

namespace pool {

// The panel of the top bars with the coin and gem balances and up to two plus buttons leading to
// the shops ("btn_framed_blue_plus_1": coins, "btn_framed_blue_plus_2": gems), built from the
// layout "credits_panel". Its counters follow the player model's balance changes while it is in
// the running scene. GUI thread.
class CreditsUI : public BasicScreen {
  public:
    static constexpr const char* LAYOUT = "credits_panel";
    static constexpr const char* COINS_COUNTER = "pos_credits_amount_1";
    static constexpr const char* GEMS_COUNTER = "pos_credits_amount_2";
    static constexpr const char* COINS_PLUS = "btn_framed_blue_plus_1";
    static constexpr const char* GEMS_PLUS = "btn_framed_blue_plus_2";

    // Autoreleased and built; null when the panel cannot be made. first: the gems' plus button,
    // second: the coins' plus button.
    static CreditsUI* create(bool first, bool second);

    // The panel needs no sheet of its own and is built before this returns.
    bool init();
    using BasicScreen::init;
    void display() override;
    // Shows the current balances again.
    void update();
    using BasicScreen::update;

  protected:
    CreditsUI(bool first, bool second) : first_(first), second_(second) {}

  private:
    void showBalance(const char* counter, CreditType type);

    const bool first_;
    const bool second_;
};

}  // namespace pool
