#pragma once

#include <string>
#include <vector>

#include "ui/ScreenState.h"

namespace pool {

class BasicScreen;
class WebResponse;

// What the buy-avatar and buy-boost dialogs share: the dialog laid over their shop, its buy and
// close buttons, the purchase through the game server (PUT "<path>/<item id>") when the balances
// cover the price (only a first check: the server takes the price, or refuses it, and the
// balances shown after its answer are its own), and the not-enough-credits dialog when they do
// not. Each dialog says what the purchase is and what a success changes. GUI thread.
class BuyItemScreenState : public ScreenState {
  public:
    static constexpr const char* BUY_BUTTON = "btn_framed_blue";
    static constexpr const char* CLOSE_BUTTON = "btn_framed_red_sml";
    static constexpr const char* SOUND = "coins_spent.mp3";
    static constexpr float SUCCESS_SECONDS = 1.0f;

    ScreenState* show() override;
    ScreenState* execute(engine::MenuItem* item) override;
    // While the dialog takes input: removes it and returns to the shop.
    ScreenState* back() override;
    ScreenState* buy();
    void buyCompletion(WebResponse* response);

  protected:
    BuyItemScreenState() = default;

    virtual std::string dialogLayerName() const = 0;
    // Builds and loads a new dialog of the item, filled once it is shown.
    virtual void openDialog() = 0;
    virtual ScreenState* shop() const = 0;
    virtual std::vector<int> cost() const = 0;
    virtual int itemId() const = 0;
    virtual const char* path() const = 0;
    virtual const char* waitText() const = 0;
    virtual const char* successText() const = 0;
    // The successful answer's balances are applied already; the rest of what it changes.
    virtual void bought(BasicScreen* shopView, const WebResponse& response) = 0;
};

}  // namespace pool
