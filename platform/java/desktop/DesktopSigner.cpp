/*
 * Makes, stores and uses an Ed25519 key pair through libsodium, with small file and random-text
 * helpers. prepareKey ensures that a seed file exists and derives the public file from it; the
 * constructor then loads the same seed and expands it into the secret key that sign uses. Seeds
 * and keys travel as base64 text with a line end.
 */
#include "java/desktop/DesktopSigner.h"

#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

namespace java {

namespace {

std::string base64(const unsigned char* bytes, size_t length) {
    // The length libsodium gives includes a terminating zero: a 32-byte seed needs 45 characters,
    // of which 44 are kept.
    std::string text(sodium_base64_encoded_len(length, sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(text.data(), text.size(), bytes, length, sodium_base64_VARIANT_ORIGINAL);
    text.resize(text.size() - 1);  // the terminating zero
    return text;
}

bool loadSeed(const std::string& keyFile, unsigned char* seed) {
    const std::string encoded = DesktopSigner::readFile(keyFile);
    size_t decoded = 0;
    // White space is skipped, so the line end written by prepareKey does no harm. The final
    // comparison refuses a text that decodes to fewer than 32 bytes.
    return !encoded.empty() &&
           sodium_base642bin(seed, crypto_sign_SEEDBYTES, encoded.data(), encoded.size(), " \t\r\n", &decoded,
                             nullptr, sodium_base64_VARIANT_ORIGINAL) == 0 &&
           decoded == crypto_sign_SEEDBYTES;
}

}  // namespace

// A file that cannot be opened reads as empty, which loadSeed takes as no key.
std::string DesktopSigner::readFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Secrets (the signing key) and what they sign are kept where only their owner can read them.
bool DesktopSigner::writeFile(const std::string& path, const std::string& text, unsigned mode) {
    // The text goes to a neighbouring file that is renamed over the target only once complete, so
    // a reader sees either the old content or the new.
    const std::string partial = path + ".partial";
    int fd = ::open(partial.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, static_cast<mode_t>(mode));
    if (fd < 0)
        return false;
    bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    ::fchmod(fd, static_cast<mode_t>(mode));
    written = ::close(fd) == 0 && written;
    return written && ::rename(partial.c_str(), path.c_str()) == 0;
}

// Gives two digits per byte, so 16 bytes make 32 characters.
std::string DesktopSigner::randomHex(size_t bytes) {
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

bool DesktopSigner::prepareKey(const std::string& keyFile) {
    // sodium_init returns 1 when it was already initialised, so only a negative result is a
    // failure.
    if (sodium_init() < 0 || keyFile.empty())
        return false;
    unsigned char seed[crypto_sign_SEEDBYTES];
    if (!loadSeed(keyFile, seed)) {
        randombytes_buf(seed, sizeof seed);
        if (!writeFile(keyFile, base64(seed, sizeof seed) + "\n", 0600))
            return false;
    }
    unsigned char publicKey[crypto_sign_PUBLICKEYBYTES], secretKey[crypto_sign_SECRETKEYBYTES];
    // The pair follows entirely from the seed, so the public file can be rewritten on each call
    // and still match the key file.
    crypto_sign_seed_keypair(publicKey, secretKey, seed);
    sodium_memzero(seed, sizeof seed);
    sodium_memzero(secretKey, sizeof secretKey);
    // The public half is no secret: the game server reads it.
    return writeFile(keyFile + PUBLIC_KEY_SUFFIX, base64(publicKey, sizeof publicKey) + "\n", 0644);
}

DesktopSigner::DesktopSigner(const std::string& keyFile) {
    unsigned char seed[crypto_sign_SEEDBYTES];
    if (prepareKey(keyFile) && loadSeed(keyFile, seed)) {
        unsigned char publicKey[crypto_sign_PUBLICKEYBYTES];
        crypto_sign_seed_keypair(publicKey, secretKey_.data(), seed);
        sodium_memzero(seed, sizeof seed);
        hasKey_ = true;
    }
}

DesktopSigner::~DesktopSigner() {
    sodium_memzero(secretKey_.data(), secretKey_.size());
}

// Call only when hasKey() is true. The 64-byte signature becomes 88 base64 characters.
std::string DesktopSigner::sign(const std::string& data) const {
    unsigned char signature[crypto_sign_BYTES];
    crypto_sign_detached(signature, nullptr, reinterpret_cast<const unsigned char*>(data.data()), data.size(),
                         secretKey_.data());
    return base64(signature, sizeof signature);
}

}  // namespace java
