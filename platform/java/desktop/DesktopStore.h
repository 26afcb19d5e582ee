#pragma once

#include <json/value.h>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "java/desktop/DesktopReporter.h"
#include "java/desktop/DesktopSigner.h"

namespace java {

struct DesktopStoreSettings {
    // The store's private signing key (base64 of a 32-byte Ed25519 seed, owner-only); made, with
    // its public half in keyFile + ".pub", when missing.
    std::string keyFile;
    // Keeps the items bought and not yet consumed between runs.
    std::string ownedFile;
    std::string packageName = "com.quillmoor.pool";
};

// The desktop's sandbox app store behind the Java billing adapter: store details for every product
// the game sells, purchases that succeed with an order id and a record signed with the store's key
// (or are cancelled or fail, as a test asks), the items owned until consumed, and the consumed list
// the game server hands back. Reports go to the game's exported callbacks on a thread of the
// store's own, in order. The adapter's methods may be called on any thread.
class DesktopStore : public std::enable_shared_from_this<DesktopStore> {
  public:
    // REPLAY hands back the record of the last purchase of the same product that succeeded,
    // signature and all, as a store (or a player) replaying an old receipt would.
    enum class Outcome { SUCCEED, CANCEL, FAIL, REPLAY };
    struct Product {
        std::string id, title, price, currency;
        // The price as a number, in millionths of the currency.
        long long priceMicros = 0;
    };
    static constexpr const char* ORDER_PREFIX = "SANDBOX.";
    static constexpr const char* PUBLIC_KEY_SUFFIX = DesktopSigner::PUBLIC_KEY_SUFFIX;

    // Reads (or makes) the key and the owned items.
    explicit DesktopStore(DesktopStoreSettings settings);
    ~DesktopStore();
    DesktopStore(const DesktopStore&) = delete;
    DesktopStore& operator=(const DesktopStore&) = delete;

    // Makes the key pair when the key file is missing; false when it cannot be kept. The public
    // key's file is keyFile + ".pub", what the game server is given to check purchases with.
    static bool prepareKey(const std::string& keyFile);
    static const std::vector<Product>& catalogue();

    // Asks the player how a purchase ends (the store's own dialog); answer may be called later,
    // on the GUI thread, once.
    using Chooser = std::function<void(const Product& product, std::function<void(Outcome)> answer)>;

    bool hasKey() const { return signer_.hasKey(); }
    // The outcome of the purchases from now on (succeed by default), while no chooser is set:
    // for tests.
    void setOutcome(Outcome outcome);
    // The player chooses each purchase's outcome from now on; empty: setOutcome's decides again.
    void setChooser(Chooser chooser);

    // The adapter's methods.
    void fetchItemDetails(const std::string& productIdsJson);
    void purchase(const std::string& productId);
    void fetchOwnedItems();
    bool shouldUpdateConsumedList();
    void setConsumedList(const std::string& orderIdsJson);
    void consume(const std::string& purchaseToken);
    // Ends the reporting thread after what it holds.
    void stop();

    // The signature (base64) of a record: for tests, which forge and alter records.
    std::string sign(const std::string& data) const;

  private:
    struct Owned {
        std::string productId, orderId, token, data, signature;
    };
    // Ends the purchase of the product as the outcome says and reports it.
    void complete(const std::string& productId, Outcome outcome);
    Json::Value ownedJson() const;  // under mutex_
    void save() const;              // under mutex_
    void load();

    const DesktopStoreSettings settings_;
    DesktopSigner signer_;
    mutable std::mutex mutex_;
    Outcome outcome_ = Outcome::SUCCEED;
    Chooser chooser_;
    std::vector<Owned> owned_;
    std::map<std::string, Owned> lastSold_;
    DesktopReporter reporter_;
};

// Registers the seven methods of "billing/PurchaseAdapter" on the given store.
void registerPurchaseAdapter(const std::shared_ptr<DesktopStore>& store);

}  // namespace java
