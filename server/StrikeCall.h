#pragma once

#include <json/value.h>

#include <functional>
#include <optional>

#include "server/MatchService.h"
#include "server/ShotTable.h"

namespace server {

// The strike a mini-game or event call sends ("cue_id", "force_x", "force_y", "cue_angle",
// "spin_radius", "spin_angle"), checked as a match shot is: finite values in range, a cue of the
// catalogue that the player owns. The cue-ball spot is the caller's to set. Any thread.
std::optional<Strike> strikeOfCall(const Json::Value& params, const std::function<bool(int cueId)>& owns,
                                   ServiceAnswer& refusal);

}  // namespace server
