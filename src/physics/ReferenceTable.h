#pragma once

#include <string>
#include <utility>
#include <vector>

namespace pool {

// The reference eight-ball table: one configuration in the server's form, a flat list of named
// numbers, shared by the local server, the tests and the benchmarks. Every value is dyadic with
// few digits, so the server's single-precision form and the local table's six-digit text give
// the same double.
const std::vector<std::pair<std::string, double>>& referenceTableConfig();

// The table the local game server sends: the reference table's cushions and pockets with a
// cloth, balls and rack of its own, so that the cues' full power (1900 to 2500) opens the rack
// and runs three lengths of the table, and yet every shot comes to rest within seconds. Dyadic
// like the reference.
const std::vector<std::pair<std::string, double>>& playingTableConfig();

}  // namespace pool
