/*
 * Builds a player's JSON record from two stores: the name from the accounts, the rest from the
 * matches.
 */
#include "server/PlayerRecord.h"

#include "server/MatchStore.h"
#include "server/Store.h"

namespace server {

Json::Value playerRecord(Store& accounts, MatchStore& matches, long long id) {
    Json::Value p(Json::objectValue);
    p["id"] = Json::Int64(id);
    const std::optional<UserRecord> user = accounts.findUser(id);
    // An id without an account gets an empty name, not an error.
    p["n"] = user ? user->username : std::string();
    const Profile profile = matches.profile(id);
    p["a"] = profile.avatarId;
    p["did"] = matches.leagueDivision(id);
    p["xp"] = matches.balances(id).xp;
    return p;
}

}  // namespace server
