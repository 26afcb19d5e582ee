// Store purchases. GET purchases answers {"o": the order ids already credited to the account},
// so the game leaves them out of the items the store still lists as owned. POST purchases
// ({"data", "signature", "platform"}) checks the store's signature over the record and keeps a
// verified purchase once under its order id; a forged or altered record is refused with 403 and
// changes nothing. Balances are not credited here: the shops' own calls do that with the same
// check. Signed-in calls only.
#include <json/value.h>

#include "server/Framing.h"
#include "server/PurchaseVerifier.h"
#include "server/Server.h"
#include "server/ServiceRoutes.h"
#include "server/ServiceStore.h"

namespace server {

namespace {

constexpr const char* DATA = "data";
constexpr const char* SIGNATURE = "signature";
constexpr const char* PLATFORM = "platform";
constexpr const char* CONSUMED_ORDERS = "o";
constexpr const char* ORDER_ID = "order_id";
constexpr const char* ITEM = "item";
constexpr size_t MAX_RECORD_BYTES = 16 * 1024;
constexpr size_t MAX_PLATFORM = 16;

void listOrders(ServiceContext& services, const Call& call, Response& res) {
    std::optional<long long> user = Framing::authenticate(call, services.server.store, res);
    if (!user) return;
    Json::Value answer(Json::objectValue);
    answer[CONSUMED_ORDERS] = Json::Value(Json::arrayValue);
    for (const std::string& order : services.store->ordersOf(*user)) answer[CONSUMED_ORDERS].append(order);
    Framing::answer(res, answer);
}

void verifyPurchase(ServiceContext& services, const Call& call, Response& res) {
    std::optional<long long> user = Framing::authenticate(call, services.server.store, res);
    if (!user) return;
    const std::string data = Framing::text(call.params, DATA);
    const std::string signature = Framing::text(call.params, SIGNATURE);
    std::string platform = Framing::text(call.params, PLATFORM);
    if (platform.size() > MAX_PLATFORM) platform.clear();
    if (data.size() > MAX_RECORD_BYTES) {
        Framing::answerError(res, 403, PURCHASE_RECORD_INVALID);
        return;
    }
    PurchaseRecord record;
    switch (services.verifier->verify(data, signature, &record)) {
        case PurchaseVerifier::Outcome::NO_KEY:
            Framing::answerError(res, 503, PURCHASES_UNAVAILABLE);
            return;
        case PurchaseVerifier::Outcome::BAD_SIGNATURE:
            services.server.log("user " + std::to_string(*user) + " sent a purchase whose signature does not hold");
            Framing::answerError(res, 403, PURCHASE_SIGNATURE_INVALID);
            return;
        case PurchaseVerifier::Outcome::BAD_RECORD:
            Framing::answerError(res, 403, PURCHASE_RECORD_INVALID);
            return;
        case PurchaseVerifier::Outcome::VERIFIED:
            break;
    }
    switch (services.store->storePurchase(record.orderId, *user, record.productId, platform, data, signature)) {
        case ServiceStore::PurchaseOutcome::STORED:
            services.server.log("user " + std::to_string(*user) + " bought " + record.productId);
            break;
        case ServiceStore::PurchaseOutcome::ALREADY_STORED:
            break;
        case ServiceStore::PurchaseOutcome::OTHER_ACCOUNT:
            Framing::answerError(res, 403, PURCHASE_OF_ANOTHER_ACCOUNT);
            return;
    }
    Json::Value answer(Json::objectValue);
    answer[ORDER_ID] = record.orderId;
    answer[ITEM] = record.productId;
    Framing::answer(res, answer);
}

}  // namespace

void addPurchaseRoutes(Router& router, const std::shared_ptr<ServiceContext>& services) {
    const int minimumApi = services->server.settings.minimumApi;
    auto route = [services, minimumApi](void (*handler)(ServiceContext&, const Call&, Response&)) {
        return Framing::framed(minimumApi, [services, handler](const Request&, const Call& call, Response& res) {
            handler(*services, call, res);
        });
    };
    router.add("GET", "/purchases", route(listOrders));
    router.add("POST", "/purchases", route(verifyPurchase));
}

}  // namespace server
