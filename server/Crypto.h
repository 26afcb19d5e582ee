#pragma once

#include <string>

namespace server {

// Secrets of the game server: session tokens, the digests under which tokens and device
// registration ids are kept, and salted slow hashes of passwords. Thread-safe; OpenSSL underneath.
class Crypto {
public:
    // 32 bytes from the system's cryptographic generator as 64 lower-case hex digits.
    static std::string randomToken();
    // SHA-256 of the text, hex. Enough for tokens and registration ids, which carry their own
    // randomness; never for passwords.
    static std::string digest(const std::string& text);
    // PBKDF2-HMAC-SHA256 with a fresh 16-byte salt, stored as "pbkdf2-sha256$<iterations>$<salt>$<hash>".
    static std::string hashPassword(const std::string& password, int iterations);
    // False for a wrong password and for a stored value that is not one of ours.
    static bool verifyPassword(const std::string& password, const std::string& stored);
};

}  // namespace server
