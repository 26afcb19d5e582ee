#include "java/desktop/DesktopStore.h"

#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <utility>

#include "engine/base/Log.h"
#include "java/JavaRegistry.h"
#include "java/JniTypes.h"
#include "java/desktop/DesktopText.h"

// The library's exported billing callbacks, called here as the phone's Java layer calls them.
extern "C" {
void Java_com_quillmoor_common_billing_PurchaseAdapter_purchaseComplete(JNIEnv* env, jclass clazz, jstring data,
                                                                         jstring signature);
void Java_com_quillmoor_common_billing_PurchaseAdapter_itemDetailsFetched(JNIEnv* env, jclass clazz, jstring text);
void Java_com_quillmoor_common_billing_PurchaseAdapter_ownedItemsFetched(JNIEnv* env, jclass clazz, jstring text);
}

namespace java {

namespace {

const std::string ADAPTER = std::string(PACKAGE) + "billing/PurchaseAdapter";
const char* const STRING_ARGUMENT = "(Ljava/lang/String;)V";

std::string base64(const unsigned char* bytes, size_t length) {
    std::string text(sodium_base64_encoded_len(length, sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(text.data(), text.size(), bytes, length, sodium_base64_VARIANT_ORIGINAL);
    text.resize(text.size() - 1);  // the terminating zero
    return text;
}

std::string readFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Secrets (the signing key) and what they sign are kept where only their owner can read them.
bool writeFile(const std::string& path, const std::string& text, mode_t mode) {
    const std::string partial = path + ".partial";
    int fd = ::open(partial.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
    if (fd < 0)
        return false;
    bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    ::fchmod(fd, mode);
    written = ::close(fd) == 0 && written;
    return written && ::rename(partial.c_str(), path.c_str()) == 0;
}

std::string randomHex(size_t bytes) {
    std::string raw(bytes, '\0');
    randombytes_buf(raw.data(), raw.size());
    static const char* const HEX = "0123456789abcdef";
    std::string text;
    for (unsigned char c : raw) {
        text += HEX[c >> 4];
        text += HEX[c & 0xf];
    }
    return text;
}

bool loadSeed(const std::string& keyFile, unsigned char* seed) {
    const std::string encoded = readFile(keyFile);
    size_t decoded = 0;
    return !encoded.empty() &&
           sodium_base642bin(seed, crypto_sign_SEEDBYTES, encoded.data(), encoded.size(), " \t\r\n", &decoded,
                             nullptr, sodium_base64_VARIANT_ORIGINAL) == 0 &&
           decoded == crypto_sign_SEEDBYTES;
}

}  // namespace

const std::vector<DesktopStore::Product>& DesktopStore::catalogue() {
    static const std::vector<Product> products = [] {
        std::vector<Product> list;
        // The titles name what the game server credits for each pack.
        const char* const prices[] = {"0.99", "4.99", "9.99", "19.99", "49.99", "99.99"};
        const long long micros[] = {990000, 4990000, 9990000, 19990000, 49990000, 99990000};
        const char* const coins[] = {"1,000", "2,500", "6,000", "13,000", "30,000", "80,000"};
        const char* const gems[] = {"10", "25", "60", "130", "300", "800"};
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
    if (sodium_init() < 0 || keyFile.empty())
        return false;
    unsigned char seed[crypto_sign_SEEDBYTES];
    if (!loadSeed(keyFile, seed)) {
        randombytes_buf(seed, sizeof seed);
        if (!writeFile(keyFile, base64(seed, sizeof seed) + "\n", 0600))
            return false;
    }
    unsigned char publicKey[crypto_sign_PUBLICKEYBYTES], secretKey[crypto_sign_SECRETKEYBYTES];
    crypto_sign_seed_keypair(publicKey, secretKey, seed);
    sodium_memzero(seed, sizeof seed);
    sodium_memzero(secretKey, sizeof secretKey);
    // The public half is no secret: the game server reads it.
    return writeFile(keyFile + PUBLIC_KEY_SUFFIX, base64(publicKey, sizeof publicKey) + "\n", 0644);
}

DesktopStore::DesktopStore(DesktopStoreSettings settings) : settings_(std::move(settings)) {
    unsigned char seed[crypto_sign_SEEDBYTES];
    if (prepareKey(settings_.keyFile) && loadSeed(settings_.keyFile, seed)) {
        unsigned char publicKey[crypto_sign_PUBLICKEYBYTES];
        crypto_sign_seed_keypair(publicKey, secretKey_.data(), seed);
        sodium_memzero(seed, sizeof seed);
        hasKey_ = true;
    } else {
        engine::log("desktop store: no signing key in %s; purchases fail", settings_.keyFile.c_str());
    }
    load();
}

DesktopStore::~DesktopStore() {
    stop();
    sodium_memzero(secretKey_.data(), secretKey_.size());
}

void DesktopStore::stop() {
    reporter_.stop();
}

void DesktopStore::setOutcome(Outcome outcome) {
    std::lock_guard<std::mutex> lock(mutex_);
    outcome_ = outcome;
}

std::string DesktopStore::sign(const std::string& data) const {
    unsigned char signature[crypto_sign_BYTES];
    crypto_sign_detached(signature, nullptr, reinterpret_cast<const unsigned char*>(data.data()), data.size(),
                         secretKey_.data());
    return base64(signature, sizeof signature);
}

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
                    entry["price_amount_micros"] = static_cast<Json::Int64>(product.priceMicros);
                    details[product.id] = entry;
                }
    // A request the store cannot read gets the empty answer, which the game takes as a failure.
    std::string answer = ids.isArray() ? compactJson(details) : "";
    reporter_.post([answer] {
        Java_com_quillmoor_common_billing_PurchaseAdapter_itemDetailsFetched(nullptr, nullptr, answer.c_str());
    });
}

void DesktopStore::setChooser(Chooser chooser) {
    std::lock_guard<std::mutex> lock(mutex_);
    chooser_ = std::move(chooser);
}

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
    if (!chooser || !product) {
        complete(productId, outcome);
        return;
    }
    std::weak_ptr<DesktopStore> self = weak_from_this();
    chooser(*product, [self, productId](Outcome chosen) {
        if (std::shared_ptr<DesktopStore> store = self.lock())
            store->complete(productId, chosen);
    });
}

void DesktopStore::complete(const std::string& productId, Outcome outcome) {
    std::string data, signature;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        bool known = false;
        for (const Product& product : catalogue()) known = known || product.id == productId;
        // As on a phone's store, an item bought and not yet consumed cannot be bought again.
        for (const Owned& item : owned_) known = known && item.productId != productId;
        if (outcome == Outcome::CANCEL) {
            // The player left the store's dialog: both texts empty.
        } else if (auto sold = lastSold_.find(productId); outcome == Outcome::REPLAY && sold != lastSold_.end()) {
            data = sold->second.data;
            signature = sold->second.signature;
        } else if (outcome == Outcome::FAIL || !known || !hasKey_) {
            data = "the sandbox store could not sell " + productId;
        } else {
            Owned item;
            item.productId = productId;
            item.orderId = ORDER_PREFIX + randomHex(8);
            item.token = randomHex(16);
            Json::Value record(Json::objectValue);
            record["orderId"] = item.orderId;
            record["packageName"] = settings_.packageName;
            record["productId"] = productId;
            record["purchaseTime"] = static_cast<Json::Int64>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                                                  std::chrono::system_clock::now().time_since_epoch())
                                                                  .count());
            record["purchaseState"] = 0;
            record["purchaseToken"] = item.token;
            item.data = compactJson(record);
            item.signature = sign(item.data);
            data = item.data;
            signature = item.signature;
            lastSold_[productId] = item;
            owned_.push_back(std::move(item));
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

void DesktopStore::consume(const std::string& purchaseToken) {
    std::lock_guard<std::mutex> lock(mutex_);
    std::erase_if(owned_, [&purchaseToken](const Owned& item) { return item.token == purchaseToken; });
    save();
}

Json::Value DesktopStore::ownedJson() const {
    // One item per product, as the store lists them: the newest purchase of it.
    Json::Value items(Json::objectValue);
    for (const Owned& item : owned_) {
        Json::Value entry(Json::objectValue);
        entry["data"] = item.data;
        entry["signature"] = item.signature;
        items[item.productId] = entry;
    }
    return items;
}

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
    if (!writeFile(settings_.ownedFile, compactJson(list), 0600))
        engine::log("desktop store: cannot keep the owned items in %s", settings_.ownedFile.c_str());
}

void DesktopStore::load() {
    Json::Value list;
    if (settings_.ownedFile.empty() || !parseJson(readFile(settings_.ownedFile), list) || !list.isArray())
        return;
    for (const Json::Value& entry : list) {
        Json::Value record;
        if (!entry.isObject() || !entry["data"].isString() || !entry["signature"].isString() ||
            !parseJson(entry["data"].asString(), record) || !record.isObject())
            continue;
        Owned item{record["productId"].asString(), record["orderId"].asString(), record["purchaseToken"].asString(),
                   entry["data"].asString(), entry["signature"].asString()};
        owned_.push_back(std::move(item));
    }
}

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
