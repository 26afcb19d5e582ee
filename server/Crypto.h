#pragma once

#include <cstddef>
#include <string>

namespace server {

// The work of one password hash: passes over memory, and the memory it takes.
struct PasswordCost {
    unsigned long long operations = 0;
    size_t memoryBytes = 0;
    // Argon2id at the cost commonly advised for sign-ins: 2 passes over 19 MiB. (64 MiB hashes
    // made every other call of a busy server wait on the memory they map and unmap.)
    static PasswordCost standard();
    // The least the hash allows; for tests, where the standard cost makes every sign-up slow.
    static PasswordCost lowest();
};

// Secrets of the game server: session tokens, the digests under which tokens and device
// registration ids are kept, and salted slow hashes of passwords. Thread-safe; OpenSSL and
// libsodium underneath. Password hashing takes the time it is meant to: call it off the threads
// that answer requests.
class Crypto {
public:
    // 32 bytes from the system's cryptographic generator as 64 lower-case hex digits.
    static std::string randomToken();
    // SHA-256 of the text, hex. Enough for tokens and registration ids, which carry their own
    // randomness; never for passwords.
    static std::string digest(const std::string& text);
    // Argon2id with a fresh salt, in its standard encoded form ("$argon2id$v=19$m=...").
    static std::string hashPassword(const std::string& password, const PasswordCost& cost);
    // Checks Argon2id values and those of the former scheme, PBKDF2-HMAC-SHA256 stored as
    // "pbkdf2-sha256$<iterations>$<salt>$<hash>". False for a wrong password and for a stored
    // value that is not one of ours.
    static bool verifyPassword(const std::string& password, const std::string& stored);
    // True when the stored value is of the former scheme or of another cost: it is hashed anew at
    // the next sign-in.
    static bool needsRehash(const std::string& stored, const PasswordCost& cost);
    // The former scheme, for reading accounts made with it (and making such values in tests).
    static std::string hashPasswordPbkdf2(const std::string& password, int iterations);
};

}  // namespace server
