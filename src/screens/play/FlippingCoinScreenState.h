#pragma once

#include "engine/base/Ref.h"
#include "screens/play/FlippingCoinScreen.h"
#include "ui/ScreenController.h"

namespace pool {

// The coin toss before the break: shows the toss result that the current match holds on the
// FlippingCoinScreen dialog over the table (building the table first when another screen is up),
// then leads on to the match's first play controller. GUI thread.
class FlippingCoinScreenState : public DialogController<FlippingCoinScreen> {
  public:
    static FlippingCoinScreenState* getInstance();

    ScreenState* show() override;
    // Nothing while the toss loads or runs; where the toss leads when none does (a toss that is
    // over, or whose table is gone), so the key never leaves the player stuck.
    ScreenState* back() override;

    // Opens the toss dialog over the current screen, the table, or shows a running one again.
    void startToss();
    // Starts the toss on the dialog (its displayed callback).
    void flip();
    // "coin_animation_done": the last awaited one leads on.
    void flipCompletion();
    // Where the toss leads for the current match.
    ScreenState* getNextState() const;

  private:
    FlippingCoinScreenState() = default;

    void initDialog(FlippingCoinScreen* toss) override;
    ScreenState* closedTo() override { return getNextState(); }

    int pending_ = 0;
    // The table of the latest opening is still loading.
    bool tableLoading_ = false;
    // The toss dialog last made or shown again.
    engine::RefPtr<FlippingCoinScreen> toss_;
};

}  // namespace pool
