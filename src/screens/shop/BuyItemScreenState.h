#pragma once

#include <string>
#include <vector>

#include "ui/ScreenController.h"

namespace pool {

class BasicScreen;
class WebResponse;

// What the buy-avatar and buy-boost dialogs share: the dialog laid over their shop, which takes no
// input meanwhile, its buy and close buttons, the purchase through the game server
// (PUT "<path>/<item id>") when the balances cover the price (only a first check: the server takes
// the price, or refuses it, and the balances shown after its answer are its own), and the
// not-enough-credits dialog when they do not. What an answer changes is kept whatever screen is
// shown by then; the shop shows it only while the dialog's visit lasts. Each dialog says what the
// purchase is and what a success changes. GUI thread.
template <class Dialog>
class BuyItemScreenState : public DialogController<Dialog> {
  public:
    static constexpr const char* BUY_BUTTON = "btn_framed_blue";
    static constexpr const char* CLOSE_BUTTON = "btn_framed_red_sml";
    static constexpr const char* SOUND = "coins_spent.mp3";
    static constexpr float SUCCESS_SECONDS = 1.0f;

    ScreenState* execute(engine::MenuItem* item) override;
    ScreenState* buy();
    // The purchase's answer, kept and then shown over the shop.
    void buyCompletion(WebResponse* response);

  protected:
    BuyItemScreenState() = default;

    virtual ScreenState* shop() const = 0;
    virtual std::vector<int> cost() const = 0;
    virtual int itemId() const = 0;
    virtual const char* path() const = 0;
    virtual const char* waitText() const = 0;
    virtual const char* successText() const = 0;
    // The successful answer's balances are applied already; the rest of what it changes.
    virtual void bought(const WebResponse& response) = 0;
    // What the shop's view, current again, shows of the success.
    virtual void showBought(BasicScreen* shopView) = 0;

  private:
    // The shop lies beneath the dialog, held while it is up.
    void showBeneath() override;
    ScreenState* closedTo() override { return shop(); }
    void keepAnswer(WebResponse* response);
    void showAnswer(WebResponse* response);
};

}  // namespace pool
