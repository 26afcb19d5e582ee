#pragma once

#include <optional>
#include <string>

#include "server/Database.h"
#include <vector>


namespace server {

// A profile of the sandbox social network that this server plays.
struct SocialProfile {
    std::string id;  // decimal text, as the network's ids travel
    std::string name;
};

// A friend of a sandbox profile who plays: the account the friend's profile is linked to, and when
// that account last signed in (seconds since the epoch, 0 when never).
struct PlayingFriend {
    long long userId = 0;
    std::string profileId;
    long long lastSignIn = 0;
};

// The server's state for the phone's services, in the server's database beside the accounts: the
// sandbox social network's profiles and access tokens, which game account
// each profile is linked to, the store purchases the server has verified, and the like and
// rating marks of the accounts. Tokens are kept only as digests; every value goes in as a bound
// parameter. Thread-safe.
class ServiceStore {
public:
    // Opens the file whose accounts table the account store has made; throws StoreError.
    // Makes its tables when missing; throws StoreError.
    explicit ServiceStore(Database& database);
    ServiceStore(const ServiceStore&) = delete;
    ServiceStore& operator=(const ServiceStore&) = delete;

    // The profile of that name (without regard to case), made on first use.
    SocialProfile profileNamed(const std::string& name);
    std::optional<SocialProfile> findProfile(const std::string& id);
    void addSocialToken(const std::string& tokenDigest, const std::string& profileId);
    // Nothing for an unknown or revoked token.
    std::optional<SocialProfile> profileForToken(const std::string& tokenDigest);
    void revokeSocialToken(const std::string& tokenDigest);

    std::optional<long long> userForProfile(const std::string& profileId);
    std::optional<std::string> profileForUser(long long userId);
    enum class LinkOutcome { LINKED, PROFILE_TAKEN, USER_HAS_ANOTHER };
    // One profile per account and one account per profile; linking the same pair again is fine.
    LinkOutcome link(const std::string& profileId, long long userId);
    // False when the account had no profile.
    bool unlink(long long userId);

    // Makes two profiles friends of each other; false for an unknown profile or the same one.
    bool befriend(const std::string& profileId, const std::string& friendId);
    // The profile's friends whose profiles are linked to an account, by account id.
    std::vector<PlayingFriend> playingFriends(const std::string& profileId);
    // Whether the two accounts are linked to profiles that are friends.
    bool areFriends(long long userId, long long otherId);

    void setLiked(long long userId);
    void setRated(long long userId);
    bool hasLiked(long long userId);
    bool hasRated(long long userId);
    // False when another account has the name.
    bool renameUser(long long userId, const std::string& name);

    enum class PurchaseOutcome { STORED, ALREADY_STORED, OTHER_ACCOUNT };
    // Keeps a verified purchase once, under its order id.
    PurchaseOutcome storePurchase(const std::string& orderId, long long userId, const std::string& productId,
                                  const std::string& platform, const std::string& data, const std::string& signature);
    // The order ids stored for the account, oldest first.
    std::vector<std::string> ordersOf(long long userId);

private:
    bool userFlag(long long userId, const char* sql);
    void exec(const char* sql);

    Database& database_;
};

}  // namespace server
