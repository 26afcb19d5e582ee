#pragma once

#include <json/value.h>

namespace server {

class MatchStore;
class Store;

// A player's public record as the answers that list players send it under "u": id, name, avatar,
// league division and experience. Any thread.
Json::Value playerRecord(Store& accounts, MatchStore& matches, long long id);

}  // namespace server
