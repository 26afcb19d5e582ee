#pragma once

#include <json/value.h>

#include <array>
#include <optional>
#include <string>

namespace server {

// What the server reads from a store's purchase record once its signature holds.
struct PurchaseRecord {
    std::string orderId;
    std::string productId;
    std::string purchaseToken;
};

// Checks that a purchase record is the store's own: an Ed25519 signature (base64) over the
// record's exact text, against the store's public key, which the server reads from a key file
// (base64 of the 32 key bytes). Without a usable key every record is refused. Thread-safe.
class PurchaseVerifier {
public:
    enum class Outcome { VERIFIED, NO_KEY, BAD_SIGNATURE, BAD_RECORD };

    // An empty path, a missing file or a malformed key leave the verifier without a key.
    explicit PurchaseVerifier(const std::string& keyFile);

    bool hasKey() const { return hasKey_; }
    // The record is filled in only for VERIFIED: a signature that holds over a JSON object with the
    // texts "orderId", "productId" and "purchaseToken".
    Outcome verify(const std::string& data, const std::string& signature, PurchaseRecord* record) const;
    // The same check for any signed record of the key's owner (an ad network's completed video):
    // VERIFIED with the JSON object filled in, BAD_RECORD when the signed text is no object.
    Outcome verifyObject(const std::string& data, const std::string& signature, Json::Value* object) const;

private:
    std::array<unsigned char, 32> key_{};
    bool hasKey_ = false;
};

}  // namespace server
