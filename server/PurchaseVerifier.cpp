/*
 * Reads a public key once at construction and only compares signed texts with it afterwards, so
 * concurrent checks share no state that changes. verifyObject() checks the signature and then
 * parses the text; verify() builds on it and demands the three purchase texts. No text reaches the
 * JSON parser before its signature holds.
 */
#include "server/PurchaseVerifier.h"

#include <json/reader.h>
#include <json/value.h>
#include <sodium.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <vector>

namespace server {

namespace {

// Base64 (standard alphabet, padded) to bytes; nothing for anything else or another length.
std::optional<std::vector<unsigned char>> decodeBase64(const std::string& text, size_t length) {
    std::vector<unsigned char> bytes(length + 3);
    size_t decoded = 0;
    const char* end = nullptr;
    // Given an end pointer, the decoder stops at a foreign character without failing, so the end
    // has to be compared as well. Skipping white space lets a key file end in a newline.
    if (sodium_base642bin(bytes.data(), bytes.size(), text.data(), text.size(), " \t\r\n", &decoded, &end,
                          sodium_base64_VARIANT_ORIGINAL) != 0 ||
        end != text.data() + text.size() || decoded != length)
        return std::nullopt;
    bytes.resize(decoded);
    return bytes;
}

std::string textOf(const Json::Value& object, const char* name) {
    const Json::Value& value = object[name];
    return value.isString() ? value.asString() : "";
}

}  // namespace

PurchaseVerifier::PurchaseVerifier(const std::string& keyFile) {
    // sodium_init() returns 1 when the library is already initialised, so only a negative result
    // is a failure.
    if (sodium_init() < 0 || keyFile.empty()) return;
    std::ifstream in(keyFile);
    std::stringstream text;
    text << in.rdbuf();
    std::optional<std::vector<unsigned char>> key = decodeBase64(text.str(), crypto_sign_PUBLICKEYBYTES);
    if (!key) return;
    // decodeBase64() returns exactly the 32 bytes asked for, so the copy fills key_ and cannot run
    // past it.
    std::copy(key->begin(), key->end(), key_.begin());
    hasKey_ = true;
}

PurchaseVerifier::Outcome PurchaseVerifier::verifyObject(const std::string& data, const std::string& signature,
                                                         Json::Value* object) const {
    if (!hasKey_) return Outcome::NO_KEY;
    std::optional<std::vector<unsigned char>> bytes = decodeBase64(signature, crypto_sign_BYTES);
    if (!bytes || crypto_sign_verify_detached(bytes->data(), reinterpret_cast<const unsigned char*>(data.data()),
                                              data.size(), key_.data()) != 0)
        return Outcome::BAD_SIGNATURE;

    Json::CharReaderBuilder builder;
    // Nesting deeper than 20 makes the reader throw, which the catch below turns into BAD_RECORD.
    builder["stackLimit"] = 20;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    Json::Value parsed;
    std::string errors;
    try {
        if (!reader->parse(data.data(), data.data() + data.size(), &parsed, &errors) || !parsed.isObject())
            return Outcome::BAD_RECORD;
    } catch (const std::exception&) {
        return Outcome::BAD_RECORD;
    }
    if (object) *object = std::move(parsed);
    return Outcome::VERIFIED;
}

PurchaseVerifier::Outcome PurchaseVerifier::verify(const std::string& data, const std::string& signature,
                                                   PurchaseRecord* record) const {
    Json::Value parsed;
    const Outcome outcome = verifyObject(data, signature, &parsed);
    if (outcome != Outcome::VERIFIED) return outcome;
    // textOf() gives "" for a missing member and for one that is no text, so the next line refuses
    // both.
    PurchaseRecord read{textOf(parsed, "orderId"), textOf(parsed, "productId"), textOf(parsed, "purchaseToken")};
    if (read.orderId.empty() || read.productId.empty() || read.purchaseToken.empty()) return Outcome::BAD_RECORD;
    if (record) *record = read;
    return Outcome::VERIFIED;
}

}  // namespace server
