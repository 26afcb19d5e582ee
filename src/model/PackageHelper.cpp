#include "model/PackageHelper.h"

#include <json/reader.h>

#include <memory>

#include "core/NotificationQueue.h"
#include "model/MatchController.h"
#include "net/ServerRequest.h"
#include "net/WebResponse.h"
#include "net/platform/PlatformHelper.h"
#include "net/platform/PurchaseHelper.h"

namespace pool {

void PackageHelper::credit(const std::string& path, const std::string& data, const std::string& signature) {
    Json::Value purchase;
    Json::CharReaderBuilder builder;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    std::string errors;
    if (data.empty() || !reader->parse(data.data(), data.data() + data.size(), &purchase, &errors) ||
        !purchase.isObject()) {
        NotificationQueue::pushNotification(PACKAGE_PURCHASE_FAILURE, nullptr, true);
        return;
    }
    auto text = [&purchase](const char* key) { return purchase[key].isString() ? purchase[key].asString() : ""; };
    const std::string orderId = text("orderId");
    const std::string token = text("purchaseToken");
    Json::Value fields(Json::objectValue);
    fields["item"] = text("productId");
    fields["order_id"] = orderId;
    fields["data"] = data;
    fields["signature"] = signature;
    const StoreType store = getStoreType();
    if (store == STORE_AMAZON)
        fields["user_id"] = purchase["userId"];
    if (store == STORE_GOOGLE || store == STORE_AMAZON || store == STORE_SAMSUNG)
        fields["platform"] = static_cast<int>(store);
    ServerRequest::requestServer(path, fields, ServerRequest::Method::POST, [orderId, token](WebResponse* response) {
        const Json::Value* reply = response->getType() == WebResponseType::JSON
                                       ? static_cast<const Json::Value*>(response->getData())
                                       : nullptr;
        const bool confirmed = response->getError().empty() && reply && reply->isObject() &&
                               (*reply)["order_id"].isConvertibleTo(Json::stringValue) &&
                               (*reply)["order_id"].asString() == orderId;
        if (confirmed || response->getStatusCode() == 403)
            PurchaseHelper::getInstance()->consume(token);
        if (confirmed)
            MatchController::getInstance()->forceInvalidate();
        response->retain();
        NotificationQueue::pushNotification(confirmed ? PACKAGE_PURCHASE_SUCCESS : PACKAGE_PURCHASE_FAILURE, response,
                                            true);
    });
}

}  // namespace pool
