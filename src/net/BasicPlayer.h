#pragma once

#include <json/value.h>

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/Ref.h"

namespace pool {

class WebResponse;

// A player record (one per game-server user id: the signed-in user, opponents, friends,
// favourites, entrants) and the process-wide state around it: the registry of records, the
// signed-in user's favourites, account settings and the queue flag. Only Player is created.
// Records live for the process. GUI thread; the registry may also be read and written by the
// match-list merge's worker (it has its own lock), the records only inside that merge.
class BasicPlayer : public engine::Ref {
  public:
    using Bytes = std::vector<unsigned char>;

    // Avatar ids below this are computer opponents; -1 to this are server pictures.
    static constexpr int LAST_SERVER_AVATAR = -1000;
    static constexpr const char* AVATARS_PATH = "avatars/";
    // Settings of the signed-in user.
    static constexpr const char* USERNAME_KEY = "username";
    static constexpr const char* EMAIL_KEY = "email";
    static constexpr const char* NATION_KEY = "nation";
    static constexpr const char* WHITELIST_KEY = "whitelist";
    static constexpr const char* NON_WHITELIST_CHAT_KEY = "nwc";
    // Server calls and their members.
    static constexpr const char* PLAYER_STATS_PATH = "player_stats";
    static constexpr const char* RELATIONSHIP_PATH = "update_user_relationship";
    static constexpr const char* OTHER_USER_ID = "other_user_id";
    static constexpr const char* RELATIONSHIP_TYPE = "relationship_type";
    // The platform's country hook.
    static constexpr const char* GEOGRAPHY_CLASS = "com/quillmoor/common/GeographyHelper";
    static constexpr const char* SET_COUNTRY_METHOD = "setCountry";
    static constexpr const char* SET_COUNTRY_SIGNATURE = "(Ljava/lang/String;)V";

    // How the signed-in player holds another one on the server: one kind per pair.
    enum class RelationshipType : int { NONE = 0, FAVOURITE = 1, MUTED = 2, BLOCKED = 3 };
    enum class Region : int { DEFAULT = 0 };

    static int defaultAvatarSize;

    int getServerId() const { return serverId_; }
    const std::string& getName() const { return name_; }
    void setName(const std::string& name);
    // The empty text when the player has no social-network account.
    std::string getFacebookId() const { return facebookId_; }
    void setFacebookId(const std::string& id);

    int getWins() const { return wins_; }
    int getLosses() const { return losses_; }
    void setWins(int wins) { wins_ = wins; }
    void setLosses(int losses) { losses_ = losses; }
    virtual int getCompletedMatches() const;

    // Above 0 a packaged picture, -1 to -1000 a server picture, below -1000 a computer opponent
    // (packaged too), 0 none.
    int getAvatarId() const { return avatarId_; }
    void setAvatarId(int id);
    bool hasLocalAvatar() const;
    bool isComputer() const;
    // The social network's picture of the social id, else the server picture of the avatar id,
    // else the empty text.
    virtual std::string getAvatarPath() const;
    // The game server's address of a server picture (-1 to -1000).
    static std::string getAvatarPath(int avatarId);
    // The downloaded picture, or null. setAvatar keeps a copy; null drops it.
    const Bytes* getAvatar() const { return avatar_.get(); }
    void setAvatar(const Bytes* bytes);

    int getLastUpdate() const { return lastUpdate_; }
    int getXp() const { return xp_; }
    void setXp(int xp);
    int getLevel() const;
    int getXpForCurrentLevel() const;
    int getXpRequiredToLevelUp() const;

    // Set by a real change; cleared when the record's row is written or queued.
    bool isChanged() const { return changed_; }
    void touch() { changed_ = true; }

    // Writes the record's row (see Player).
    virtual void save(bool inBackground) = 0;
    // Asks the server for the record's statistics; the answer goes to onUpdateCompleted, and then
    // to done (with or without error), which only this request's answer runs.
    void updatePlayerFromServer(std::function<void()> done = nullptr);
    virtual void onUpdateCompleted(WebResponse* response) = 0;

    // Favourites: this record's user becomes (stops being) one of the signed-in user's, stored
    // in the setting "whitelist" and told to the server. Nothing when it already is (is not).
    void addToWhitelist();
    void removeFromWhitelist();
    // POST "update_user_relationship" for the other user; the answer goes to the callback (none:
    // dropped).
    static void sendRelationship(int otherUserId, RelationshipType type,
                                 const std::function<void(WebResponse*)>& callback = nullptr);
    // A reply's "wl" becomes the favourites and its "nwc" the chat setting.
    static void updateWhitelist(const Json::Value* reply);
    static std::set<int> getWhitelistUserIds();
    // The favourites, in ascending order, without a row in the table "player" (every favourite
    // when the main database is not open).
    static std::vector<int> getUnfetchedWhitelistUserIds();
    static Json::Value getWhitelistJson();

    // Puts the record into the registry under its server id; the registry takes over the
    // caller's reference. A record registered under that id before is released.
    static void addPlayer(BasicPlayer* player);
    // Null when the registry has no record of the id.
    static BasicPlayer* getPlayer(int id);
    // The record of the signed-in user, or null.
    static BasicPlayer* getCurrentPlayer();

    // The signed-in account's settings (delayed writes); empty when none is stored.
    static void setEmail(const std::string& email);
    static void setUsername(const std::string& name);
    static std::string getEmail();
    static std::string getUsername();
    // The reply's "n" becomes the country.
    static void updateCountry(const Json::Value* reply);
    // Stores the code and hands it to the platform.
    static void setCountry(const std::string& code);
    static std::string getCountry();
    static bool isRegion(Region region);

    // Waiting for a random opponent.
    static bool isQueued();
    static void setIsQueued(bool queued);

    // Releases every record and forgets the favourites and flags: for tests.
    static void resetForTests();

  protected:
    BasicPlayer(int serverId, std::string name, int xp, std::string facebookId, int avatarId)
        : serverId_(serverId),
          name_(std::move(name)),
          facebookId_(std::move(facebookId)),
          avatarId_(avatarId),
          xp_(xp) {}

    void clearChanged() { changed_ = false; }
    void setLastUpdate(int value) { lastUpdate_ = value; }
    // Statistics replies write these without raising the changed flag.
    void setXpQuietly(int xp) { xp_ = xp; }
    void setAvatarIdQuietly(int id) { avatarId_ = id; }

    virtual int _getLevelFromXp(int xp) const = 0;
    virtual int _getCurrentXpLevelFromXp(int xp) const = 0;
    virtual int _getXpRequiredToLevelUpFromXp(int xp) const = 0;

    // Every record, in ascending id order.
    static std::vector<BasicPlayer*> getAllPlayers();

  private:
    bool changed_ = false;
    int serverId_;
    std::string name_;
    std::string facebookId_;
    int wins_ = 0;
    int losses_ = 0;
    int avatarId_;
    std::unique_ptr<Bytes> avatar_;
    int lastUpdate_ = 0;
    int xp_;
};

}  // namespace pool
