/*
 * Looks up, buys and credits ticket packs through the base class's purchase flow. Both purchase
 * entry points create a helper of their own, so the caller holds no object; purchase() starts a
 * new sale, while purchaseComplete(data, signature) goes straight to crediting.
 */
#include "model/TicketsHelper.h"

#include "net/platform/PurchaseHelper.h"

namespace pool {

void TicketsHelper::fetchPackageDetails(const DetailsCallback& callback) {
    Json::Value ids(Json::arrayValue);
    for (const char* id : TICKET_PACKAGES) ids.append(id);
    PurchaseHelper::getInstance()->fetchItemDetails(ids, callback);
}

void TicketsHelper::purchase(const std::string& productId) {
    // Holds itself (the creation reference) until it ends.
    (new TicketsHelper())->startPurchase(productId);
}

void TicketsHelper::purchaseComplete(const std::string& data, const std::string& signature) {
    auto* package = new TicketsHelper();
    package->setPurchase(data, signature);
    package->purchaseComplete();
}

void TicketsHelper::purchaseComplete() {
    sendCrediting(BUY_TICKETS_PATH);
}

}  // namespace pool
