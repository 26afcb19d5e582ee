#pragma once

#include <json/value.h>

namespace pool {

// The cue catalogue as far as the configuration reply feeds it: the reply's "items" part
// ({"cl", "lu"}) kept as it came. The cue screens and the shot rules grow it. GUI thread.
class Cue {
  public:
    static void onUpdateCompleted(const Json::Value& items);
    static Json::Value getCatalogue();
    // Sign-out: the catalogue is fetched again.
    static void resetCues();
};

}  // namespace pool
