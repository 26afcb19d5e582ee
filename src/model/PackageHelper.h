#pragma once

#include <json/value.h>

#include <functional>
#include <string>

#include "engine/base/Ref.h"
#include "net/RequestStatus.h"

namespace pool {

class WebResponse;

// Follows one store purchase of a pack: waits for the store's answer, has the game server credit
// the order (at most MAX_TRIES sends), consumes it at the store once the server confirmed or
// refused it, and ends with one outcome notification. Nothing else holds a package: it holds
// itself and ends itself. GUI thread.
class PackageHelper : public engine::Ref {
  public:
    static constexpr const char* PACKAGE_PURCHASE_SUCCESS = "package_purchase_success";
    static constexpr const char* PACKAGE_PURCHASE_FAILURE = "package_purchase_failure";
    // Crediting request members and the reply's order id.
    static constexpr const char* ITEM = "item";
    static constexpr const char* ORDER_ID = "order_id";
    static constexpr const char* DATA = "data";
    static constexpr const char* SIGNATURE = "signature";
    static constexpr const char* USER_ID = "user_id";
    static constexpr const char* PLATFORM = "platform";
    static constexpr const char* STORE_USER_ID = "userId";
    static constexpr int MAX_TRIES = 5;
    static constexpr long REFUSED = 403;

    using DetailsCallback = std::function<void(RequestStatus status, const Json::Value& details)>;

    // Credits the purchase on the game server (one send).
    virtual void purchaseComplete() {}

    // The store's answers.
    void onPurchaseComplete(engine::Ref* object);
    void onPurchaseFailed(engine::Ref* object);
    void onPurchaseCancelled(engine::Ref* object);

    int getTryCount() const { return tryCount_; }
    const std::string& getOrderId() const { return orderId_; }
    bool hasEnded() const { return ended_; }

  protected:
    PackageHelper() = default;
    ~PackageHelper() override;

    // Registers for the store's notifications about the product and asks the store to sell it.
    void startPurchase(const std::string& productId);
    void setPurchase(const std::string& data, const std::string& signature);
    // One crediting request to the path; the answer goes to creditingAnswered.
    void sendCrediting(const std::string& path);
    void creditingAnswered(WebResponse* response);

  private:
    struct AnswerGuard;

    // Posts the outcome (object may be null) and lets go of the package at the end of the frame.
    void end(const char* outcome, WebResponse* response);

    int tryCount_ = 0;
    std::string signature_;
    std::string purchaseData_;
    std::string productId_;
    std::string orderId_;
    std::string purchaseToken_;
    bool ended_ = false;
};

// "1m" style text of a balance: digits up to 999999, whole millions above.
std::string getCreditsDescription(int amount);
// Boost counts: digits below 1000, then "1k+".
std::string getBoostDescription(int count);

}  // namespace pool
