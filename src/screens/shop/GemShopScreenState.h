#pragma once

#include "screens/shop/CreditsShopScreenState.h"

namespace pool {

// The gem shop: packs "com.quillmoor.pool.credits2_0" to "_5"; its plus button leads to the coin
// shop. GUI thread.
class GemShopScreenState : public CreditsShopScreenState {
  public:
    static constexpr const char* COINS_PLUS = "btn_framed_blue_plus_1";

    static GemShopScreenState* getInstance();

    void buyGemsPackage(const std::string& productId) { buyPackage(productId); }
    void earnFreeGems() { earnFreeCredits(); }

  protected:
    CreditsShopScreen* makeView() const override;
    CreditsShopScreenState* otherShop() const override;
    const char* otherShopButton() const override { return COINS_PLUS; }

  private:
    GemShopScreenState();
};

}  // namespace pool
