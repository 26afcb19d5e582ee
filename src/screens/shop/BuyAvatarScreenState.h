#pragma once

#include "model/Avatar.h"
#include "screens/shop/BuyAvatarScreen.h"
#include "screens/shop/BuyItemScreenState.h"

namespace pool {

// Built once, with the shared purchase steps.
extern template class BuyItemScreenState<BuyAvatarScreen>;

// The buy-avatar dialog's controller: buys the avatar with "buy_item"; a success marks it owned
// and chosen in the avatar shop, which sends the choice when the player leaves. GUI thread.
class BuyAvatarScreenState : public BuyItemScreenState<BuyAvatarScreen> {
  public:
    static constexpr const char* BUY_PATH = "buy_item";
    static constexpr const char* WAIT_TEXT = "msg_purchase_avatar";
    static constexpr const char* SUCCESS_TEXT = "msg_purchase_avatar_success";

    static BuyAvatarScreenState* getInstance();

    void setAvatarToBuy(const Avatar& avatar) { avatarToBuy = avatar; }
    const Avatar& getAvatarToBuy() const { return avatarToBuy; }

  protected:
    void initDialog(BuyAvatarScreen* dialog) override;
    ScreenState* shop() const override;
    std::vector<int> cost() const override { return avatarToBuy.cost; }
    int itemId() const override { return avatarToBuy.itemId; }
    const char* path() const override { return BUY_PATH; }
    const char* waitText() const override { return WAIT_TEXT; }
    const char* successText() const override { return SUCCESS_TEXT; }
    void bought(const WebResponse& response) override;
    void showBought(BasicScreen* shopView) override;

  private:
    BuyAvatarScreenState() = default;

    Avatar avatarToBuy;
};

}  // namespace pool
