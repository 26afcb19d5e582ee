#pragma once

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/Ref.h"

namespace pool {

// A player record (one per game-server user id) and the process-wide registry of records: the
// name, social-network id, avatar and its downloaded picture, experience and match results. Only
// Player is created. GUI thread.
class BasicPlayer : public engine::Ref {
  public:
    using Bytes = std::vector<unsigned char>;

    // Avatar ids below this are computer opponents; -1 to this are server pictures.
    static constexpr int LAST_SERVER_AVATAR = -1000;
    static constexpr const char* AVATARS_PATH = "avatars/";

    int getServerId() const { return serverId_; }
    const std::string& getName() const { return name_; }
    void setName(const std::string& name);
    // A copy: the empty text when the player has no social-network account.
    std::string getFacebookId() const { return facebookId_; }
    void setFacebookId(const std::string& id);

    int getWins() const { return wins_; }
    int getLosses() const { return losses_; }
    int getDraws() const { return draws_; }
    void setWins(int wins) { wins_ = wins; }
    void setLosses(int losses) { losses_ = losses; }
    void setDraws(int draws) { draws_ = draws; }
    virtual int getCompletedMatches() const;

    // Above 0 a picture of the game's sheets, -1 to -1000 a server picture, below -1000 a
    // computer opponent, 0 none.
    int getAvatarId() const { return avatarId_; }
    void setAvatarId(int id);
    bool hasLocalAvatar() const;
    bool isComputer() const;
    // The web address of the player's picture, or the empty text when it has none.
    virtual std::string getAvatarPath() const;
    // The game server's address of a server picture (-1 to -1000).
    static std::string getAvatarPath(int avatarId);
    // The downloaded picture, or null. setAvatar keeps a copy; null drops it.
    const Bytes* getAvatar() const { return avatar_.get(); }
    void setAvatar(const Bytes* bytes);

    int getXp() const { return xp_; }
    void setXp(int xp);
    int getLevel() const;

    // Set whenever a value the record stores changes.
    bool isChanged() const { return changed_; }
    void touch() { changed_ = true; }

    // Puts the record into the registry under its server id; the registry takes over the
    // caller's reference (a record registered under that id before is released).
    static void addPlayer(BasicPlayer* player);
    // Null when the registry has no record of the id.
    static BasicPlayer* getPlayer(int id);
    // The record of the signed-in user, or null.
    static BasicPlayer* getCurrentPlayer();

    // The signed-in account's e-mail address and user name, kept in the configuration store
    // ("email", "username"; delayed writes). Empty when none is stored.
    static void setEmail(const std::string& email);
    static void setUsername(const std::string& name);
    static std::string getEmail();
    static std::string getUsername();

    static void resetForTests();

  protected:
    BasicPlayer(int serverId, std::string name, int xp = 0, std::string facebookId = "", int avatarId = 0)
        : serverId_(serverId),
          name_(std::move(name)),
          facebookId_(std::move(facebookId)),
          avatarId_(avatarId),
          xp_(xp) {}

    // The level of an experience total.
    virtual int _getLevelFromXp(int xp) const = 0;

    // Every record, in ascending id order.
    static std::vector<BasicPlayer*> getAllPlayers();

  private:
    bool changed_ = false;
    int serverId_;
    std::string name_;
    std::string facebookId_;
    int wins_ = 0;
    int losses_ = 0;
    int draws_ = 0;
    int avatarId_;
    std::unique_ptr<Bytes> avatar_;
    int xp_;
};

}  // namespace pool
