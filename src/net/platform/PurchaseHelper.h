#pragma once

#include <json/value.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "java/JniTypes.h"
#include "net/RequestStatus.h"

namespace pool {

class WebResponse;

// The game's bridge to the device's app store, whose billing SDK lives in the Java layer: the
// items the player owns (without those the game server reports as consumed), the store details of
// products, purchases and their outcome as notifications, consumption, and the text shown when
// the store cannot be reached. One instance for the process. GUI thread, except the three reports
// of the Java layer, which hand their work to the GUI thread.
class PurchaseHelper : public engine::Ref {
  public:
    using DetailsCallback = std::function<void(RequestStatus status, const Json::Value& details)>;

    // Notifications posted (objects are PointerWrappers of JSON values the bridge keeps owning).
    static constexpr const char* OWNED_ITEMS_FETCHED = "owned_items_fetched";
    static constexpr const char* OWNED_ITEMS_FETCH_FAILED = "owned_items_fetch_failed";
    // Posted twice for a purchase: followed by the product id, then alone.
    static constexpr const char* HAS_PURCHASED = "has_purchased";
    static constexpr const char* FAILED_PURCHASE = "failed_purchase";
    static constexpr const char* PURCHASE_CANCELLED = "has_cancelled";

    // Members of the owned items, the purchase record and the purchase notification.
    static constexpr const char* DATA = "data";
    static constexpr const char* SIGNATURE = "signature";
    static constexpr const char* PRODUCT_ID = "productId";
    static constexpr const char* ORDER_ID = "orderId";
    static constexpr const char* PURCHASE_TOKEN = "purchaseToken";

    static constexpr const char* PURCHASES_PATH = "purchases";
    static constexpr const char* PLATFORM = "platform";
    static constexpr const char* CONSUMED_ORDERS = "o";
    // Owned-items reports examined after a fetch before the fetch counts as failed.
    static constexpr int MAX_OWNED_ITEMS_RETRIES = 3;
    static constexpr float OWNED_ITEMS_RETRY_SECONDS = 0.5f;
    static constexpr const char* FAILURE_MESSAGE_PREFIX = "msg_purchase_";

    static PurchaseHelper* getInstance();

    bool hasPurchasableAccount();
    // The answer comes as "owned_items_fetched" or "owned_items_fetch_failed".
    void fetchOwnedItems();
    // productIds is an array of product id texts. The callback gets the report for this request.
    void fetchItemDetails(const Json::Value& productIds, const DetailsCallback& callback);
    // The outcome comes as one of the purchase notifications.
    void purchase(const std::string& productId);
    // After the game server has credited (or refused) the purchase of this token.
    void consume(const std::string& token);
    // The localised text for a store that cannot be reached or has no account.
    std::string getFailureMessage();

    // --- reports of the Java layer (any thread) ---
    void purchaseComplete(const std::string& data, const std::string& signature);
    void itemDetailsFetched(const std::string& text);
    void ownedItemsFetched(const std::string& text);

    // The last owned items, or null before the first report: for tests and the configuration check.
    const Json::Value* getOwnedItems() const { return ownedItems_.get(); }
    static void resetForTests();

  private:
    struct DetailsRequest {
        std::vector<std::string> productIds;
        DetailsCallback callback;
    };

    PurchaseHelper() = default;
    ~PurchaseHelper() override;

    // GUI-thread halves of the reports.
    void handleOwnedItems(const std::string& text);
    void handleItemDetails(const std::string& text);
    void scheduleCallback(RequestStatus status, const Json::Value& details);
    void itemDetailsGUIThreadCallback();
    void fetchOwnedItemsInternal();
    void scheduleOwnedItemsRetry();
    void ownedItemsFetchedFromServer(WebResponse* response);
    void postOwnedItems();

    Json::Value itemDetails_;
    RequestStatus itemDetailsStatus_ = RequestStatus::FAILED;
    int ownedItemsAttempts_ = 0;
    // Shared with the notifications in flight, so a later report cannot free what a queued
    // notification still points to.
    std::shared_ptr<Json::Value> ownedItems_;
    // Item-detail requests waiting for their report, oldest first.
    std::deque<DetailsRequest> detailsRequests_;
};

}  // namespace pool

extern "C" {
// Exported to the Java billing adapter; called on its threads.
void Java_com_quillmoor_common_billing_PurchaseAdapter_purchaseComplete(JNIEnv* env, jclass clazz, jstring data,
                                                                         jstring signature);
void Java_com_quillmoor_common_billing_PurchaseAdapter_itemDetailsFetched(JNIEnv* env, jclass clazz, jstring text);
void Java_com_quillmoor_common_billing_PurchaseAdapter_ownedItemsFetched(JNIEnv* env, jclass clazz, jstring text);
}
