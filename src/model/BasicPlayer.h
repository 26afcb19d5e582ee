#pragma once

#include <map>
#include <string>
#include <utility>

#include "engine/base/Ref.h"

namespace pool {

// A player record (one per game-server user id) and the process-wide registry of records. Only
// what start-up needs for now: the id and the display name. GUI thread.
class BasicPlayer : public engine::Ref {
  public:
    int getServerId() const { return serverId_; }
    const std::string& getName() const { return name_; }
    void setName(const std::string& name) { name_ = name; }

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
    BasicPlayer(int serverId, std::string name) : serverId_(serverId), name_(std::move(name)) {}

  private:
    int serverId_;
    std::string name_;
};

}  // namespace pool
