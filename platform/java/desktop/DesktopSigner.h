#pragma once

#include <array>
#include <string>

namespace java {

// A desktop service's own Ed25519 signing key, as a phone's store or ad network holds one on its
// servers: kept in a file (base64 of the 32-byte seed, owner-only), made with its public half in
// keyFile + ".pub" when missing. The public half is what the game server checks records with.
// Thread-safe once made.
class DesktopSigner {
  public:
    static constexpr const char* PUBLIC_KEY_SUFFIX = ".pub";

    // Makes the key pair when the key file is missing; false when it cannot be kept.
    static bool prepareKey(const std::string& keyFile);
    // Reads (or makes) the key; without a usable key file hasKey() is false.
    explicit DesktopSigner(const std::string& keyFile);
    ~DesktopSigner();
    DesktopSigner(const DesktopSigner&) = delete;
    DesktopSigner& operator=(const DesktopSigner&) = delete;

    bool hasKey() const { return hasKey_; }
    // The detached signature (base64) of the exact text.
    std::string sign(const std::string& data) const;

    // Random bytes from the system's generator as lower-case hex digits.
    static std::string randomHex(size_t bytes);
    // Writes the file in full or not at all, with that mode.
    static bool writeFile(const std::string& path, const std::string& text, unsigned mode);
    static std::string readFile(const std::string& path);

  private:
    std::array<unsigned char, 64> secretKey_{};
    bool hasKey_ = false;
};

}  // namespace java
