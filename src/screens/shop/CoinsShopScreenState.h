#pragma once

#include "screens/shop/CreditsShopScreenState.h"

namespace pool {

// The coin shop: packs "com.quillmoor.pool.credits0_0" to "_5"; its plus button leads to the gem
// shop. GUI thread.
class CoinsShopScreenState : public CreditsShopScreenState {
  public:
    static constexpr const char* GEMS_PLUS = "btn_framed_blue_plus_2";

    static CoinsShopScreenState* getInstance();

    void buyCoinsPackage(const std::string& productId) { buyPackage(productId); }
    void earnFreeCoins() { earnFreeCredits(); }

  protected:
    CreditsShopScreen* makeView() const override;
    CreditsShopScreenState* otherShop() const override;
    const char* otherShopButton() const override { return GEMS_PLUS; }

  private:
    CoinsShopScreenState();
};

}  // namespace pool
