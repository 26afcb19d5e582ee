#pragma once

#include <json/value.h>

namespace pool {

// The current knockout tournament as the configuration reply describes it ("kt"); the
// tournament screens grow it. GUI thread.
class KnockoutTournament {
  public:
    // Replaces the current tournament by one built from the record.
    static void updateCurrentKnockoutTournament(const Json::Value& record);
    // Null when there is none.
    static const Json::Value* getCurrentKnockoutTournament();

    static void resetForTests();
};

}  // namespace pool
