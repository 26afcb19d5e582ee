#pragma once

#include <json/value.h>

#include <string>

#include "net/RequestStatus.h"
#include "screens/shop/CreditsShopScreen.h"
#include "ui/ScreenController.h"

namespace pool {


// The controller of the coin or the gem shop: asks the store for the six packs' details, lets the
// view show them, sells a pack through the store and has the game server credit it, and reports
// the outcome (cancelled: nothing; store failure; server refusal; success with the balance the
// server gave). Only the first of the four outcome notifications of a purchase counts, and only
// while the visit that started it lasts. The plus button leads to the other shop, which inherits
// this shop's return state. GUI thread.
class CreditsShopScreenState : public ScreenController<CreditsShopScreen> {
  public:
    static constexpr const char* BACK_BUTTON = "btn_back";
    static constexpr const char* FETCH_TEXT = "msg_purchase_fetch";
    static constexpr const char* SERVER_TEXT = "msg_purchase_server";
    static constexpr const char* SUCCESS_TEXT = "msg_purchase_success";
    static constexpr const char* FAILED_TEXT = "msg_purchase_failed";
    static constexpr const char* VERIFY_TEXT = "msg_purchase_verify";
    static constexpr const char* LARGE_PACK_SOUND = "coin_purchased1.mp3";
    static constexpr const char* PACK_SOUND = "coin_purchased2.mp3";
    static constexpr const char* PURCHASE_EVENT = "af_purchase";
    // The price as a number in millionths of the currency, which the store's details carry beside
    // the formatted price text.
    static constexpr const char* PRICE_MICROS = "price_amount_micros";
    static constexpr float SUCCESS_SECONDS = 3.0f;
    static constexpr float FAILURE_SECONDS = 5.0f;
    static constexpr float DETAILS_FAILURE_SECONDS = 3.0f;

    ScreenState* execute(engine::MenuItem* item) override;
    // The return state, while the shop takes input.
    ScreenState* back() override;

    void fetchScreenDetails();
    void creditsDetailsFetched(const Json::Value& details);
    void detailsFetchFailed();
    void buyPackage(const std::string& productId);
    void buyPackageSuccess(engine::Ref* object);
    void buyPackageCancelled(engine::Ref* object);
    void buyPackagePurchaseFailure(engine::Ref* object);
    void buyPackageUpdateFailure(engine::Ref* object);
    void trackPurchase();
    void earnFreeCredits();

    // The analytics members of a purchase of the pack with these store details.
    static Json::Value purchaseEvent(const Json::Value& pack, int balance);

    const Json::Value& getPackageDetails() const { return packageDetails; }
    const std::string& getPurchaseProductId() const { return purchaseProductId; }
    bool getIsLargePackage() const { return isLargePackage; }
    // Whether a purchase's outcome is still awaited.
    bool isPurchasing() const;

  protected:
    explicit CreditsShopScreenState(const CreditsShopNames& names) : ScreenController(Reshow::ENABLED), names_(names) {}

    // The coin and the gem shop share this skeleton and differ in their view's class.
    std::string viewName() const override;
    CreditsShopScreen* makeView() const override = 0;
    // The shop the plus button leads to, and that button's name.
    virtual CreditsShopScreenState* otherShop() const = 0;
    virtual const char* otherShopButton() const = 0;

  private:
    // The new view asks the store for the packs' details.
    void viewLoaded() override;
    // The current screen when it is this shop's own view; null otherwise (a central switch may
    // have put another screen, of any kind, in its place).
    CreditsShopScreen* ownView() const;
    void stopObservingPurchase();

    const CreditsShopNames& names_;
    bool isLargePackage = false;
    Json::Value packageDetails;
    std::string purchaseProductId;
};

// The top bar's plus buttons (coins, gems): the shop they lead to, with the current state stored as
// its way back (or `wayBack`, see storeCurrentStateAsPreviousState); nullptr for any other button.
ScreenState* creditShopForPlusButton(const std::string& buttonName, ScreenState* wayBack = nullptr);

}  // namespace pool
