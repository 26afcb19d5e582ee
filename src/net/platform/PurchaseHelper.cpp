/*
 * Sends purchase, consumption, detail and owned-item requests to the Java billing adapter and
 * turns its reports into notifications or callbacks. Detail and owned-item reports move to the GUI
 * thread before they touch the bridge's members, while a purchase report uses no members and goes
 * straight to the notification queue. Owned items may pass through retries and then through a
 * server query that removes consumed orders before they are posted. Detail requests wait in a
 * queue until a report is matched to them.
 */
#include "net/platform/PurchaseHelper.h"

#include <json/reader.h>

#include <algorithm>
#include <mutex>
#include <utility>

#include "core/Localiser.h"
#include "core/NotificationQueue.h"
#include "core/Singleton.h"
#include "engine/base/Director.h"
#include "engine/base/Scheduler.h"
#include "java/JavaRegistry.h"
#include "net/ServerRequest.h"
#include "net/WebResponse.h"
#include "net/platform/JsonPayloadWrapper.h"
#include "net/platform/PlatformHelper.h"

namespace pool {

namespace {

const std::string ADAPTER_CLASS = std::string(java::PACKAGE) + "billing/PurchaseAdapter";
const char* const STRING_ARGUMENT = "(Ljava/lang/String;)V";
const char* const RETRY_KEY = "PurchaseHelper::fetchOwnedItemsInternal";
const char* const CONNECT_FAILED = "_connect_failed";
const char* const NO_ACCOUNT = "_no_account";

PurchaseHelper* instance = nullptr;
// The Java layer's reports may be the first to ask for the instance, on their own threads.
std::mutex instanceMutex;

bool parseJson(const std::string& text, Json::Value& value) {
    Json::CharReaderBuilder builder;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    std::string errors;
    try {
        return reader->parse(text.data(), text.data() + text.size(), &value, &errors);
    } catch (const Json::Exception&) {
        // Nesting deeper than the reader's stack limit.
        return false;
    }
}

// Gives "" for a missing member or one that is not a text. The value passed in must be a JSON
// object, which the callers check first.
std::string textOf(const Json::Value& object, const char* name) {
    const Json::Value& value = object[name];
    return value.isString() ? value.asString() : "";
}

void post(const char* name) {
    NotificationQueue::pushNotification(name, nullptr, true);
}

// The bridge is looked up when the work runs, not when it is handed over, so work still waiting
// across a reset reaches the new instance and not a released one.
void runOnGuiThread(std::function<void(PurchaseHelper*)> work) {
    engine::Director::getInstance()->getScheduler()->runOnGuiThread(
        [work = std::move(work)] { work(PurchaseHelper::getInstance()); });
}

}  // namespace

PurchaseHelper* PurchaseHelper::getInstance() {
    // Held across both the test and the construction, or two threads asking at once could each
    // make a bridge.
    std::lock_guard<std::mutex> lock(instanceMutex);
    if (!instance)
        instance = new PurchaseHelper();
    return instance;
}

PurchaseHelper::~PurchaseHelper() {
    // The scheduled retry captures this bridge, so it must not remain scheduled once the bridge is
    // gone.
    engine::Director::getInstance()->getScheduler()->unscheduleAllForTarget(this);
}

bool PurchaseHelper::hasPurchasableAccount() {
    return java::callStaticBooleanMethod(ADAPTER_CLASS, "hasPurchasableAccount", "()Z");
}

void PurchaseHelper::fetchOwnedItems() {
    // The count restarts here and not in fetchOwnedItemsInternal, because retries enter there too
    // and would otherwise never reach the limit.
    ownedItemsAttempts_ = 0;
    fetchOwnedItemsInternal();
}

void PurchaseHelper::fetchOwnedItemsInternal() {
    // Without the store's method no report can come; the waiting start-up step must still end.
    if (!java::callStaticVoidMethod(ADAPTER_CLASS, "fetchOwnedItems", "()V"))
        post(OWNED_ITEMS_FETCH_FAILED);
}

void PurchaseHelper::fetchItemDetails(const Json::Value& productIds, const DetailsCallback& callback) {
    DetailsRequest request;
    if (productIds.isArray())
        for (const Json::Value& id : productIds)
            if (id.isString())
                request.productIds.push_back(id.asString());
    request.callback = callback;
    // Queued before the Java call, so the request is already waiting when its report is handled.
    // Ids that are not texts are left out of the matching list, though the array goes to Java
    // unchanged.
    detailsRequests_.push_back(std::move(request));
    if (java::callStaticVoidMethod(ADAPTER_CLASS, "fetchItemDetails", STRING_ARGUMENT,
                                   {productIds.toStyledString()}))
        return;
    // No store to ask: this request must not take the report of a later one, and its caller
    // learns at once that there are no details.
    detailsRequests_.pop_back();
    // Captures the callback by value, since the caller's reference may be gone by the time the
    // work runs.
    runOnGuiThread([callback](PurchaseHelper*) {
        if (callback)
            callback(RequestStatus::FAILED, Json::Value());
    });
}

void PurchaseHelper::purchase(const std::string& productId) {
    // Gives the owned-items count a fresh start, so a report that follows the purchase is examined
    // even if an earlier fetch had used up its attempts.
    ownedItemsAttempts_ = 0;
    java::callStaticVoidMethod(ADAPTER_CLASS, "purchase", STRING_ARGUMENT, {productId});
}

void PurchaseHelper::consume(const std::string& token) {
    java::callStaticVoidMethod(ADAPTER_CLASS, "consume", STRING_ARGUMENT, {token});
}

std::string PurchaseHelper::getFailureMessage() {
    // An unknown store gives its name as the empty text, so its key has two underscores in a row.
    const std::string key =
        std::string(FAILURE_MESSAGE_PREFIX) + getStoreName() + (hasPurchasableAccount() ? CONNECT_FAILED : NO_ACCOUNT);
    return Localiser::getText(key);
}

// --- purchases ---

void PurchaseHelper::purchaseComplete(const std::string& data, const std::string& signature) {
    // Only two empty texts mean a cancelled purchase. Empty data with a signature goes on to the
    // parser and ends as a failed one.
    if (data.empty() && signature.empty()) {
        post(PURCHASE_CANCELLED);
        return;
    }
    Json::Value record;
    if (!parseJson(data, record) || !record.isObject()) {
        post(FAILED_PURCHASE);
        return;
    }
    // The receivers get the data and signature texts exactly as they came. The parsed record is
    // used only to find the product id.
    auto purchase = std::make_shared<Json::Value>(Json::objectValue);
    (*purchase)[DATA] = data;
    (*purchase)[SIGNATURE] = signature;
    const std::string productId = textOf(record, PRODUCT_ID);
    (*purchase)[PRODUCT_ID] = productId;
    // One wrapper for both notifications: the value goes with the later of the two releases.
    auto* wrapper = new JsonPayloadWrapper(std::move(purchase));
    // A record with the product id "coins" is posted as "has_purchasedcoins" and then as
    // "has_purchased", so one receiver can wait for a single product and another for all of them.
    const std::string name = std::string(HAS_PURCHASED) + productId;
    NotificationQueue::pushNotification(name.c_str(), wrapper, true);
    wrapper->retain();
    NotificationQueue::pushNotification(HAS_PURCHASED, wrapper, true);
}

// --- item details ---

void PurchaseHelper::itemDetailsFetched(const std::string& text) {
    runOnGuiThread([text](PurchaseHelper* bridge) { bridge->handleItemDetails(text); });
}

void PurchaseHelper::handleItemDetails(const std::string& text) {
    if (text.empty()) {
        scheduleCallback(RequestStatus::FAILED, Json::Value());
        return;
    }
    Json::Value details;
    bool parsed = parseJson(text, details);
    // The JSON text "null" parses but holds no details, so it counts as failed. An empty object
    // counts as success.
    scheduleCallback(parsed && !details.isNull() ? RequestStatus::SUCCESS : RequestStatus::FAILED, details);
}

// Despite its name this runs the callback before it returns. The two members only carry the report
// into the next method.
void PurchaseHelper::scheduleCallback(RequestStatus status, const Json::Value& details) {
    itemDetails_ = details;
    itemDetailsStatus_ = status;
    itemDetailsGUIThreadCallback();
}

void PurchaseHelper::itemDetailsGUIThreadCallback() {
    if (detailsRequests_.empty())
        return;
    // The report goes to the oldest request whose products it holds, or else to the oldest.
    auto matches = [this](const DetailsRequest& request) {
        // With requests for [a] and [b] waiting, a report holding only b goes to the second. A
        // failed report holds no object, matches nothing and so falls to the oldest. Every id of a
        // request must be present: a report with only a does not match a request for [a, b].
        if (!itemDetails_.isObject() || request.productIds.empty())
            return false;
        return std::all_of(request.productIds.begin(), request.productIds.end(),
                           [this](const std::string& id) { return itemDetails_.isMember(id); });
    };
    auto it = std::find_if(detailsRequests_.begin(), detailsRequests_.end(), matches);
    if (it == detailsRequests_.end())
        it = detailsRequests_.begin();
    // The callback is moved out and its request erased before the call, because the callback may
    // ask for more details and so change the queue, which would leave the iterator invalid.
    DetailsCallback callback = std::move(it->callback);
    detailsRequests_.erase(it);
    if (callback)
        callback(itemDetailsStatus_, itemDetails_);
}

// --- owned items ---

void PurchaseHelper::ownedItemsFetched(const std::string& text) {
    runOnGuiThread([text](PurchaseHelper* bridge) { bridge->handleOwnedItems(text); });
}

void PurchaseHelper::handleOwnedItems(const std::string& text) {
    // Compares the count before raising it. After a fetch the first four reports see 0, 1, 2 and 3
    // and are examined; a fifth sees 4 and ends the fetch as failed without being read.
    if (ownedItemsAttempts_++ > MAX_OWNED_ITEMS_RETRIES) {
        post(OWNED_ITEMS_FETCH_FAILED);
        return;
    }
    // An empty text, which is also what a null from Java becomes, is treated as a passing failure
    // and asked for again after half a second.
    if (text.empty()) {
        scheduleOwnedItemsRetry();
        return;
    }
    auto items = std::make_shared<Json::Value>();
    ownedItems_ = items;
    // Receivers read the items by product id: anything but an object is no answer.
    if (!parseJson(text, *items) || !items->isObject()) {
        scheduleOwnedItemsRetry();
        return;
    }
    // An empty list has nothing to filter and is posted at once. Otherwise Java decides whether
    // the consumed orders are needed first, and in that case the server's reply does the posting.
    if (!items->empty() &&
        java::callStaticBooleanMethod(ADAPTER_CLASS, "shouldUpdateConsumedList", "()Z")) {
        Json::Value params(Json::objectValue);
        params[PLATFORM] = getStoreName();
        ServerRequest::requestServer(PURCHASES_PATH, params, ServerRequest::Method::GET,
                                     [](WebResponse* response) {
                                         PurchaseHelper::getInstance()->ownedItemsFetchedFromServer(response);
                                     });
        return;
    }
    postOwnedItems();
}

void PurchaseHelper::scheduleOwnedItemsRetry() {
    // On the bridge, which lives for the process, not on a view: a view that leaves the scene
    // must not take the retry, and with it the end of start-up's store step, along.
    engine::Director::getInstance()->getScheduler()->scheduleOnce(
        [this](float) { fetchOwnedItemsInternal(); }, this, OWNED_ITEMS_RETRY_SECONDS, RETRY_KEY);
}

void PurchaseHelper::ownedItemsFetchedFromServer(WebResponse* response) {
    // Without the server's answer consumed orders can't be told from open ones, so the fetch fails
    // instead of posting the unfiltered list.
    if (!response || !response->getError().empty()) {
        post(OWNED_ITEMS_FETCH_FAILED);
        return;
    }
    // Stays an empty array when the answer is not JSON or has no "o" array. Java is then given an
    // empty list, and no item is removed as consumed.
    Json::Value consumed(Json::arrayValue);
    // The type must be tested before the cast, which is only valid for a JSON answer.
    if (response->getType() == WebResponseType::JSON) {
        const auto* answer = static_cast<const Json::Value*>(response->getData());
        if (answer->isObject() && (*answer)[CONSUMED_ORDERS].isArray())
            consumed = (*answer)[CONSUMED_ORDERS];
    }
    java::callStaticVoidMethod(ADAPTER_CLASS, "setConsumedList", STRING_ARGUMENT, {consumed.toStyledString()});

    auto isConsumed = [&consumed](const std::string& orderId) {
        for (const Json::Value& id : consumed)
            if (id.isString() && id.asString() == orderId)
                return true;
        return false;
    };
    auto kept = std::make_shared<Json::Value>(Json::objectValue);
    if (ownedItems_ && ownedItems_->isObject())
        for (const std::string& name : ownedItems_->getMemberNames()) {
            const Json::Value& item = (*ownedItems_)[name];
            Json::Value record;
            // An item's "data" is itself JSON text holding the purchase record. Items whose record
            // can't be read are left out, as their order id can't be checked.
            if (!item.isObject() || !item[DATA].isString() || !parseJson(item[DATA].asString(), record) ||
                !record.isObject())
                continue;
            if (isConsumed(textOf(record, ORDER_ID)))
                continue;
            // The result is keyed by the record's product id, since receivers look items up by it.
            // An item stored under "x" whose record names "coins" moves to "coins"; without a
            // product id it stays under "x".
            std::string productId = textOf(record, PRODUCT_ID);
            (*kept)[productId.empty() ? name : productId] = item;
        }
    // Puts a new value in place of the old one instead of editing it, so a notification still
    // queued keeps the list it was posted with.
    ownedItems_ = kept;
    postOwnedItems();
}

void PurchaseHelper::postOwnedItems() {
    NotificationQueue::pushNotification(OWNED_ITEMS_FETCHED, new JsonPayloadWrapper(ownedItems_), true);
}

void PurchaseHelper::resetForTests() {
    PurchaseHelper* bridge = nullptr;
    {
        std::lock_guard<std::mutex> lock(instanceMutex);
        // Taken out under the lock but released after it. The mutex is not recursive, so a
        // destructor path that asked for the instance while it was held would block forever.
        std::swap(bridge, instance);
    }
    if (bridge)
        bridge->release();
}

namespace {
const StaticReset processReset(ResetLayer::SERVICES, &PurchaseHelper::resetForTests);
}  // namespace

}  // namespace pool

extern "C" {

void Java_com_quillmoor_common_billing_PurchaseAdapter_purchaseComplete(JNIEnv*, jclass, jstring data,
                                                                         jstring signature) {
    // Null texts become empty ones, so two nulls from Java are reported as a cancelled purchase.
    pool::PurchaseHelper::getInstance()->purchaseComplete(data ? data : "", signature ? signature : "");
}

void Java_com_quillmoor_common_billing_PurchaseAdapter_itemDetailsFetched(JNIEnv*, jclass, jstring text) {
    // A null text ends as a FAILED callback for one waiting request.
    pool::PurchaseHelper::getInstance()->itemDetailsFetched(text ? text : "");
}

void Java_com_quillmoor_common_billing_PurchaseAdapter_ownedItemsFetched(JNIEnv*, jclass, jstring text) {
    pool::PurchaseHelper::getInstance()->ownedItemsFetched(text ? text : "");
}
}
