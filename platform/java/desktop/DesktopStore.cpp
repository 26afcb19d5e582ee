/*
 * Plays the phone's billing store on a desktop. A request from the game enters through a function
 * that registerPurchaseAdapter registers, works out its answer from the fixed catalogue or the
 * owned items, and posts that answer to the reporter, whose thread calls the exported callback. A
 * successful purchase adds a signed record to the owned items, and the game later removes it by
 * token or by order id. The mutex guards the owned items, the last sales, the outcome and the
 * chooser, and changes to the owned items are saved while it is held.
 */
#include "java/desktop/DesktopStore.h"

#include <chrono>
#include <fstream>
#include <sstream>
#include <utility>

#include "engine/base/Log.h"
#include "java/JavaRegistry.h"
#include "java/JniTypes.h"
#include "java/desktop/DesktopSigner.h"
#include "java/desktop/DesktopText.h"

// The library's exported billing callbacks, called here as the phone's Java layer calls them.
extern "C" {
// The calls below pass null for env and clazz and plain C text for each jstring, so a callback
// must not rely on a Java environment when it runs here.
void Java_com_quillmoor_common_billing_PurchaseAdapter_purchaseComplete(JNIEnv* env, jclass clazz, jstring data,
                                                                         jstring signature);
void Java_com_quillmoor_common_billing_PurchaseAdapter_itemDetailsFetched(JNIEnv* env, jclass clazz, jstring text);
void Java_com_quillmoor_common_billing_PurchaseAdapter_ownedItemsFetched(JNIEnv* env, jclass clazz, jstring text);
}

namespace java {

namespace {

const std::string ADAPTER = std::string(PACKAGE) + "billing/PurchaseAdapter";
// The JNI signature of a method that takes one String and returns nothing.
const char* const STRING_ARGUMENT = "(Ljava/lang/String;)V";

}  // namespace

// Built on the first call and unchanged afterwards, so it is read without the mutex, and pointers
// to its products stay valid for the whole run.
const std::vector<DesktopStore::Product>& DesktopStore::catalogue() {
    static const std::vector<Product> products = [] {
        std::vector<Product> list;
        // The titles name what the game server credits for each pack.
        const char* const prices[] = {"0.99", "4.99", "9.99", "19.99", "49.99", "99.99"};
        // The same prices in millionths: "4.99" goes with 4990000. Neither is derived from the
        // other, so a price change has to be made in both arrays, at the same index.
        const long long micros[] = {990000, 4990000, 9990000, 19990000, 49990000, 99990000};
        const char* const coins[] = {"1,000", "2,500", "6,000", "13,000", "30,000", "80,000"};
        const char* const gems[] = {"10", "25", "60", "130", "300", "800"};
        // One index picks a coin pack and a gem pack of the same price: index 2 gives credits0_2,
        // "6,000 Coins", and credits2_2, "60 Gems", both at €9.99. The limit has to match the
        // length of the four arrays.
        for (int index = 0; index < 6; ++index) {
            list.push_back({"com.quillmoor.pool.credits0_" + std::to_string(index), std::string(coins[index]) + " Coins",
                            std::string("€") + prices[index], "EUR", micros[index]});
            list.push_back({"com.quillmoor.pool.credits2_" + std::to_string(index), std::string(gems[index]) + " Gems",
                            std::string("€") + prices[index], "EUR", micros[index]});
        }
        list.push_back({"pool_rebound_ticket", "Skill Shot Tickets", "€0.99", "EUR", 990000});
        list.push_back({"pool_wheel_spin", "Prize Wheel Spins", "€0.99", "EUR", 990000});
        return list;
    }();
    return products;
}

bool DesktopStore::prepareKey(const std::string& keyFile) {
    return DesktopSigner::prepareKey(keyFile);
}

DesktopStore::DesktopStore(DesktopStoreSettings settings)
    : settings_(std::move(settings)), signer_(settings_.keyFile) {
    // The store still starts without a key: details and owned items are served, while complete
    // refuses each new sale.
    if (!signer_.hasKey()) {
        engine::log("desktop store: no signing key in %s; purchases fail", settings_.keyFile.c_str());
    }
    // No lock is needed, as no other thread can know the store during its construction.
    load();
}

DesktopStore::~DesktopStore() {
    stop();
}

// Posted reports hold copies of their texts and use nothing of the store, so finishing them needs
// no lock.
void DesktopStore::stop() {
    reporter_.stop();
}

void DesktopStore::setOutcome(Outcome outcome) {
    std::lock_guard<std::mutex> lock(mutex_);
    outcome_ = outcome;
}

std::string DesktopStore::sign(const std::string& data) const {
    return signer_.sign(data);
}

// An id that is not in the catalogue is left out of the answer, and a repeated one just writes the
// same entry again. An empty array therefore gets "{}", not the empty text.
void DesktopStore::fetchItemDetails(const std::string& productIdsJson) {
    Json::Value ids;
    Json::Value details(Json::objectValue);
    if (parseJson(productIdsJson, ids) && ids.isArray())
        for (const Json::Value& id : ids)
            for (const Product& product : catalogue())
                if (id.isString() && id.asString() == product.id) {
                    Json::Value entry(Json::objectValue);
                    entry["productId"] = product.id;
                    entry["title"] = product.title;
                    entry["price"] = product.price;
                    entry["price_currency_code"] = product.currency;
                    // The cast names one of Json::Value's own integer types; a plain long long can
                    // be ambiguous on platforms where Int64 is another type.
                    entry["price_amount_micros"] = static_cast<Json::Int64>(product.priceMicros);
                    details[product.id] = entry;
                }
    // A request the store cannot read gets the empty answer, which the game takes as a failure.
    std::string answer = ids.isArray() ? compactJson(details) : "";
    // The lambda keeps its own copy of the text, because it runs after this method may have
    // returned.
    reporter_.post([answer] {
        Java_com_quillmoor_common_billing_PurchaseAdapter_itemDetailsFetched(nullptr, nullptr, answer.c_str());
    });
}

void DesktopStore::setChooser(Chooser chooser) {
    std::lock_guard<std::mutex> lock(mutex_);
    chooser_ = std::move(chooser);
}

// Chooser and outcome are copied under the lock and used after it is released. A chooser may
// answer at once, which leads into complete, and that locks the same non-recursive mutex: calling
// it with the lock held would deadlock.
void DesktopStore::purchase(const std::string& productId) {
    Chooser chooser;
    Outcome outcome;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        chooser = chooser_;
        outcome = outcome_;
    }
    const Product* product = nullptr;
    for (const Product& known : catalogue())
        if (known.id == productId)
            product = &known;
    // With no one to ask or nothing to show, the set outcome decides at once. For an unknown
    // product complete turns a success into a failure.
    if (!chooser || !product) {
        complete(productId, outcome);
        return;
    }
    // The answer may come after the store is gone. A weak pointer lets the store be destroyed
    // meanwhile, and a late answer then does nothing. This needs a store owned by a shared_ptr;
    // for another one the answers would be dropped.
    std::weak_ptr<DesktopStore> self = weak_from_this();
    chooser(*product, [self, productId](Outcome chosen) {
        if (std::shared_ptr<DesktopStore> store = self.lock())
            store->complete(productId, chosen);
    });
}

// Posts one report per call, and the two texts tell the game how it ended: both filled for a sale
// or a replay, data alone for a failure, both empty for a cancellation.
void DesktopStore::complete(const std::string& productId, Outcome outcome) {
    std::string data, signature;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // After both loops this means "may be sold now": the first sets it for a catalogue
        // product, the second clears it when that product is still owned.
        bool known = false;
        for (const Product& product : catalogue()) known = known || product.id == productId;
        // As on a phone's store, an item bought and not yet consumed cannot be bought again.
        for (const Owned& item : owned_) known = known && item.productId != productId;
        if (outcome == Outcome::CANCEL) {
            // The player left the store's dialog: both texts empty.
        } else if (auto sold = lastSold_.find(productId); outcome == Outcome::REPLAY && sold != lastSold_.end()) {
            // A replay adds nothing to the owned items and works even while the product is owned.
            // With no earlier sale in this run, REPLAY goes on to the branches below and can end
            // as an ordinary sale.
            data = sold->second.data;
            signature = sold->second.signature;
        } else if (outcome == Outcome::FAIL || !known || !signer_.hasKey()) {
            data = "the sandbox store could not sell " + productId;
        } else {
            Owned item;
            item.productId = productId;
            // Two separate ids, because setConsumedList finds an item by its order id and consume
            // by its token.
            item.orderId = ORDER_PREFIX + DesktopSigner::randomHex(8);
            item.token = DesktopSigner::randomHex(16);
            Json::Value record(Json::objectValue);
            record["orderId"] = item.orderId;
            record["packageName"] = settings_.packageName;
            record["productId"] = productId;
            record["purchaseTime"] = static_cast<Json::Int64>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                                                  std::chrono::system_clock::now().time_since_epoch())
                                                                  .count());
            record["purchaseState"] = 0;
            record["purchaseToken"] = item.token;
            // The signature covers exactly this text, so the text itself is kept and handed on.
            // Building it again from the fields could change its bytes and make the signature
            // fail.
            item.data = compactJson(record);
            item.signature = sign(item.data);
            data = item.data;
            signature = item.signature;
            // Copied here before the next line moves the item away. The last sales live in memory
            // only, so they are empty after a restart.
            lastSold_[productId] = item;
            owned_.push_back(std::move(item));
            // Saved before the report is posted, so the game hears of a sale only after the
            // attempt to keep it.
            save();
        }
    }
    engine::log("desktop store: purchase of %s %s", productId.c_str(),
                signature.empty() ? (data.empty() ? "cancelled" : "failed") : "completed");
    reporter_.post([data, signature] {
        Java_com_quillmoor_common_billing_PurchaseAdapter_purchaseComplete(nullptr, nullptr, data.c_str(),
                                                                            signature.c_str());
    });
}

// The report carries the items as they are now; one consumed before the callback runs is still in
// it.
void DesktopStore::fetchOwnedItems() {
    std::string answer;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        answer = compactJson(ownedJson());
    }
    reporter_.post([answer] {
        Java_com_quillmoor_common_billing_PurchaseAdapter_ownedItemsFetched(nullptr, nullptr, answer.c_str());
    });
}

bool DesktopStore::shouldUpdateConsumedList() {
    std::lock_guard<std::mutex> lock(mutex_);
    return !owned_.empty();
}

// Text that is not a JSON array changes nothing, and entries that are not strings are passed over.
void DesktopStore::setConsumedList(const std::string& orderIdsJson) {
    Json::Value orders;
    if (!parseJson(orderIdsJson, orders) || !orders.isArray())
        return;
    std::lock_guard<std::mutex> lock(mutex_);
    // Orders the game server has credited already are used up.
    std::erase_if(owned_, [&orders](const Owned& item) {
        for (const Json::Value& order : orders)
            if (order.isString() && order.asString() == item.orderId)
                return true;
        return false;
    });
    save();
}

// Once its item is gone the product can be bought again. An unknown token removes nothing.
void DesktopStore::consume(const std::string& purchaseToken) {
    std::lock_guard<std::mutex> lock(mutex_);
    std::erase_if(owned_, [&purchaseToken](const Owned& item) { return item.token == purchaseToken; });
    save();
}

Json::Value DesktopStore::ownedJson() const {
    // One item per product, as the store lists them: the newest purchase of it.
    Json::Value items(Json::objectValue);
    // Items stand in order of purchase, so a later one overwrites an earlier one of the same
    // product.
    for (const Owned& item : owned_) {
        Json::Value entry(Json::objectValue);
        entry["data"] = item.data;
        entry["signature"] = item.signature;
        items[item.productId] = entry;
    }
    return items;
}

// Writes the whole list anew. Only record and signature are stored, since load reads the ids back
// out of the record. With no file set, items last for this run only.
void DesktopStore::save() const {
    if (settings_.ownedFile.empty())
        return;
    Json::Value list(Json::arrayValue);
    for (const Owned& item : owned_) {
        Json::Value entry(Json::objectValue);
        entry["data"] = item.data;
        entry["signature"] = item.signature;
        list.append(entry);
    }
    // Mode 0600 lets only the owner read and write. A failure is just logged, and the items stay
    // owned in memory.
    if (!DesktopSigner::writeFile(settings_.ownedFile, compactJson(list), 0600))
        engine::log("desktop store: cannot keep the owned items in %s", settings_.ownedFile.c_str());
}

void DesktopStore::load() {
    Json::Value list;
    if (settings_.ownedFile.empty() || !parseJson(DesktopSigner::readFile(settings_.ownedFile), list) || !list.isArray())
        return;
    for (const Json::Value& entry : list) {
        Json::Value record;
        // The object check must come first, as looking up a member in another kind of value is an
        // error in the JSON library. A malformed entry is skipped alone, and the next save drops
        // it from the file.
        if (!entry.isObject() || !entry["data"].isString() || !entry["signature"].isString() ||
            !parseJson(entry["data"].asString(), record) || !record.isObject())
            continue;
        Owned item{record["productId"].asString(), record["orderId"].asString(), record["purchaseToken"].asString(),
                   entry["data"].asString(), entry["signature"].asString()};
        owned_.push_back(std::move(item));
    }
}

// Each registered function holds a shared pointer, so the store lives at least as long as those
// functions do. In the signatures "()Z" returns a boolean and "()V" nothing, for which the
// functions return an empty JValue.
void registerPurchaseAdapter(const std::shared_ptr<DesktopStore>& store) {
    JavaRegistry& registry = JavaRegistry::getInstance();
    registry.registerMethod(ADAPTER, "hasPurchasableAccount", "()Z",
                            [store](const JArgs&) -> JValue { return store->hasKey(); });
    registry.registerMethod(ADAPTER, "fetchOwnedItems", "()V", [store](const JArgs&) -> JValue {
        store->fetchOwnedItems();
        return {};
    });
    registry.registerMethod(ADAPTER, "shouldUpdateConsumedList", "()Z",
                            [store](const JArgs&) -> JValue { return store->shouldUpdateConsumedList(); });
    registry.registerMethod(ADAPTER, "setConsumedList", STRING_ARGUMENT, [store](const JArgs& a) -> JValue {
        store->setConsumedList(textArgument(a, 0));
        return {};
    });
    registry.registerMethod(ADAPTER, "fetchItemDetails", STRING_ARGUMENT, [store](const JArgs& a) -> JValue {
        store->fetchItemDetails(textArgument(a, 0));
        return {};
    });
    registry.registerMethod(ADAPTER, "purchase", STRING_ARGUMENT, [store](const JArgs& a) -> JValue {
        store->purchase(textArgument(a, 0));
        return {};
    });
    registry.registerMethod(ADAPTER, "consume", STRING_ARGUMENT, [store](const JArgs& a) -> JValue {
        store->consume(textArgument(a, 0));
        return {};
    });
}

}  // namespace java
