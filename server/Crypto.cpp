/*
 * Makes and checks the server's secrets with OpenSSL and libsodium. Tokens and digests leave as
 * hex through toHex. New passwords become Argon2id strings in hashPassword; verifyPassword picks
 * the scheme from the start of the stored value, and needsRehash tells a caller which values to
 * replace. The one shared state is libsodium's start, which must come before the password
 * functions that use it. A failing library call while making a value throws, whereas a stored
 * value that cannot be read just fails verification.
 */
#include "server/Crypto.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <sodium.h>

#include <charconv>
#include <stdexcept>
#include <vector>

namespace server {

namespace {

// Written as the first field and compared on reading: another name here would refuse every value
// already stored under this one.
constexpr const char* PASSWORD_SCHEME = "pbkdf2-sha256";
constexpr size_t SALT_BYTES = 16;
// Also required of a stored hash when it is read back, unlike the salt's length, which is taken as
// found.
constexpr size_t HASH_BYTES = 32;
// Stored values carry their own count; this only refuses absurd ones read back.
constexpr int MAX_ITERATIONS = 10'000'000;

std::string toHex(const unsigned char* bytes, size_t length) {
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(length * 2);
    for (size_t i = 0; i < length; ++i) {
        hex.push_back(digits[bytes[i] >> 4]);
        hex.push_back(digits[bytes[i] & 0x0f]);
    }
    return hex;
}

// Accepts upper-case digits too. An empty text gives no bytes and true; after false, `bytes` may
// hold the pairs read before the bad one.
bool fromHex(const std::string& hex, std::vector<unsigned char>& bytes) {
    if (hex.size() % 2 != 0) return false;
    bytes.clear();
    for (size_t i = 0; i < hex.size(); i += 2) {
        unsigned int value = 0;
        auto [end, error] = std::from_chars(hex.data() + i, hex.data() + i + 2, value, 16);
        // The end check refuses a pair such as "1g", of which from_chars would read the 1 and
        // report no error.
        if (error != std::errc() || end != hex.data() + i + 2) return false;
        bytes.push_back(static_cast<unsigned char>(value));
    }
    return true;
}

std::vector<unsigned char> randomBytes(size_t count) {
    std::vector<unsigned char> bytes(count);
    // Without the throw a failed call could pass off the zero-filled buffer as random.
    if (RAND_bytes(bytes.data(), static_cast<int>(count)) != 1)
        throw std::runtime_error("the system's random generator failed");
    return bytes;
}

std::vector<unsigned char> pbkdf2(const std::string& password, const std::vector<unsigned char>& salt,
                                  int iterations) {
    std::vector<unsigned char> hash(HASH_BYTES);
    if (PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()), salt.data(),
                          static_cast<int>(salt.size()), iterations, EVP_sha256(), static_cast<int>(hash.size()),
                          hash.data()) != 1)
        throw std::runtime_error("password hashing failed");
    return hash;
}

// The static is set once, even with several threads arriving together. sodium_init gives 1 when
// already started, hence >= 0; a failure is remembered, and every later call throws.
void initSodium() {
    static const bool ready = sodium_init() >= 0;
    if (!ready) throw std::runtime_error("libsodium cannot start");
}

bool isArgon2id(const std::string& stored) {
    return stored.rfind("$argon2id$", 0) == 0;
}

}  // namespace

PasswordCost PasswordCost::standard() {
    // 19 shifted by 20 bits is 19 * 1,048,576 = 19,922,944 bytes.
    return {2, 19u << 20};
}

PasswordCost PasswordCost::lowest() {
    return {crypto_pwhash_argon2id_OPSLIMIT_MIN, crypto_pwhash_argon2id_MEMLIMIT_MIN};
}

std::string Crypto::randomToken() {
    std::vector<unsigned char> bytes = randomBytes(32);
    return toHex(bytes.data(), bytes.size());
}

std::string Crypto::digest(const std::string& text) {
    unsigned char hash[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(text.data(), text.size(), hash, &length, EVP_sha256(), nullptr) != 1)
        throw std::runtime_error("digest failed");
    return toHex(hash, length);
}

std::string Crypto::hashPassword(const std::string& password, const PasswordCost& cost) {
    initSodium();
    char encoded[crypto_pwhash_STRBYTES];
    // The encoded text carries the salt and the cost, so checking a password later needs nothing
    // else to be stored.
    if (crypto_pwhash_str_alg(encoded, password.data(), password.size(), cost.operations, cost.memoryBytes,
                              crypto_pwhash_ALG_ARGON2ID13) != 0)
        throw std::runtime_error("password hashing failed (out of memory)");
    return encoded;
}

bool Crypto::needsRehash(const std::string& stored, const PasswordCost& cost) {
    initSodium();
    if (!isArgon2id(stored)) return true;
    // libsodium answers 1 for another cost and -1 for a string it cannot read; both count as
    // needing a new hash.
    return crypto_pwhash_str_needs_rehash(stored.c_str(), cost.operations, cost.memoryBytes) != 0;
}

std::string Crypto::hashPasswordPbkdf2(const std::string& password, int iterations) {
    if (iterations < 1) throw std::invalid_argument("password hash iterations must be positive");
    std::vector<unsigned char> salt = randomBytes(SALT_BYTES);
    std::vector<unsigned char> hash = pbkdf2(password, salt, iterations);
    // The 16 salt bytes become 32 hex digits and the 32 hash bytes 64. The iteration count travels
    // along, so values made with different counts stay checkable.
    return std::string(PASSWORD_SCHEME) + "$" + std::to_string(iterations) + "$" + toHex(salt.data(), salt.size()) +
           "$" + toHex(hash.data(), hash.size());
}

bool Crypto::verifyPassword(const std::string& password, const std::string& stored) {
    if (isArgon2id(stored)) {
        initSodium();
        // An encoded value fits in crypto_pwhash_STRBYTES together with its closing zero, so a
        // longer one cannot be genuine.
        if (stored.size() >= crypto_pwhash_STRBYTES) return false;
        return crypto_pwhash_str_verify(stored.c_str(), password.data(), password.size()) == 0;
    }
    // scheme$iterations$salt$hash
    size_t first = stored.find('$');
    // Each search runs only if the one before found its '$': npos + 1 wraps to 0 and would start
    // again at the front. A missing separator thus ends as npos in `third`.
    size_t second = first == std::string::npos ? first : stored.find('$', first + 1);
    size_t third = second == std::string::npos ? second : stored.find('$', second + 1);
    if (third == std::string::npos || stored.substr(0, first) != PASSWORD_SCHEME) return false;
    int iterations = 0;
    const char* countStart = stored.data() + first + 1;
    const char* countEnd = stored.data() + second;
    auto [end, error] = std::from_chars(countStart, countEnd, iterations);
    // Refuses a count with trailing text such as "1000x", and bounds the time one stored value can
    // take.
    if (error != std::errc() || end != countEnd || iterations < 1 || iterations > MAX_ITERATIONS) return false;
    std::vector<unsigned char> salt, expected;
    // A further '$' stays in the hash field and fails as hex. The size check lets the comparison
    // below read HASH_BYTES from both buffers.
    if (!fromHex(stored.substr(second + 1, third - second - 1), salt) || !fromHex(stored.substr(third + 1), expected) ||
        expected.size() != HASH_BYTES)
        return false;
    std::vector<unsigned char> actual = pbkdf2(password, salt, iterations);
    // Takes the same time wherever the bytes differ, so timing does not tell how much of the hash
    // matched.
    return CRYPTO_memcmp(actual.data(), expected.data(), HASH_BYTES) == 0;
}

}  // namespace server
