#pragma once

#include "model/Boost.h"
#include "screens/shop/BuyBoostScreen.h"
#include "screens/shop/BuyItemScreenState.h"

namespace pool {

// Built once, with the shared purchase steps.
extern template class BuyItemScreenState<BuyBoostScreen>;

// The buy-boost dialog's controller: buys the package with "buy_boost"; a success sets the boost
// stocks ("bt") and the balances ("cr") from the answer and refreshes the bought kind's stock in
// the shop. It logs no analytics. GUI thread.
class BuyBoostScreenState : public BuyItemScreenState<BuyBoostScreen> {
  public:
    static constexpr const char* BUY_PATH = "buy_boost";
    static constexpr const char* WAIT_TEXT = "msg_purchase_boost";
    static constexpr const char* SUCCESS_TEXT = "msg_purchase_boost_success";

    static BuyBoostScreenState* getInstance();

    void setBoostToBuy(const Boost& boost) { boostToBuy = boost; }
    const Boost& getBoostToBuy() const { return boostToBuy; }

  protected:
    void initDialog(BuyBoostScreen* dialog) override;
    ScreenState* shop() const override;
    std::vector<int> cost() const override { return boostToBuy.cost; }
    int itemId() const override { return boostToBuy.itemId; }
    const char* path() const override { return BUY_PATH; }
    const char* waitText() const override { return WAIT_TEXT; }
    const char* successText() const override { return SUCCESS_TEXT; }
    void bought(const WebResponse& response) override;
    void showBought(BasicScreen* shopView) override;

  private:
    BuyBoostScreenState() = default;

    Boost boostToBuy;
};

}  // namespace pool
