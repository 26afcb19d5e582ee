#pragma once

#include "ui/ScreenState.h"

namespace pool {

class Cue;
class WebResponse;

// The buy-cue dialog's controller: buys the cue through the server (Cue::buyCue) when the
// balances cover its price, or hands over to the not-enough-credits dialog. The server decides:
// the balances shown after the answer are the server's. On success the collection shows the cue
// owned and equipped. GUI thread.
class BuyCueScreenState : public ScreenState {
  public:
    static constexpr const char* BUY_TEXT = "msg_purchase_cue";
    static constexpr const char* SUCCESS_TEXT = "msg_purchase_cue_success";
    static constexpr const char* SOUND = "coins_spent.mp3";
    static constexpr float SUCCESS_SECONDS = 1.0f;

    static BuyCueScreenState* getInstance();

    void setCueToBuy(Cue* cue) { cueToBuy = cue; }
    Cue* getCueToBuy() const { return cueToBuy; }

    ScreenState* show() override;
    ScreenState* execute(engine::MenuItem* item) override;
    ScreenState* back() override;
    ScreenState* buy();
    void buyCompletion(WebResponse* response);

  private:
    BuyCueScreenState() = default;

    Cue* cueToBuy = nullptr;
};

}  // namespace pool
