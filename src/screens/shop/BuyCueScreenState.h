#pragma once

#include "screens/shop/BuyCueScreen.h"
#include "ui/ScreenController.h"

namespace pool {

class Cue;
class WebResponse;

// The buy-cue dialog's controller: buys the cue through the server (Cue::buyCue) when the
// balances cover its price, or hands over to the not-enough-credits dialog. The server decides:
// the balances shown after the answer are the server's. On success the collection shows the cue
// owned and equipped. What the answer changes is kept whatever screen is shown by then; the
// collection shows it only while the dialog's visit lasts. GUI thread.
class BuyCueScreenState : public DialogController<BuyCueScreen> {
  public:
    static constexpr const char* BUY_TEXT = "msg_purchase_cue";
    static constexpr const char* SUCCESS_TEXT = "msg_purchase_cue_success";
    static constexpr const char* SOUND = "coins_spent.mp3";
    static constexpr float SUCCESS_SECONDS = 1.0f;

    static BuyCueScreenState* getInstance();

    void setCueToBuy(Cue* cue) { cueToBuy = cue; }
    Cue* getCueToBuy() const { return cueToBuy; }

    ScreenState* execute(engine::MenuItem* item) override;
    ScreenState* buy();
    // The purchase's answer, kept and then shown over the collection.
    void buyCompletion(WebResponse* response);

  private:
    BuyCueScreenState() = default;
    // The collection lies beneath the dialog, held while it is up.
    void showBeneath() override;
    void initDialog(BuyCueScreen* dialog) override;
    ScreenState* closedTo() override;
    void keepAnswer(WebResponse* response);
    void showAnswer(WebResponse* response);

    Cue* cueToBuy = nullptr;
};

}  // namespace pool
