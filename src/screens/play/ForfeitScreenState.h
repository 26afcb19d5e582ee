#pragma once

#include "screens/LeastFormState.h"

namespace pool {

class Match;

// The confirmation before a match is given up.
// For now a plain view with its way out; its own screen comes later. GUI thread.
class ForfeitScreenState : public LeastFormState {
  public:
    static ForfeitScreenState* getInstance();

    // The match to give up (one reference held until replaced).
    void setMatch(Match* match);
    Match* getMatch() const { return match; }

  private:
    ForfeitScreenState();
    ~ForfeitScreenState() override { setMatch(nullptr); }

    Match* match = nullptr;
};

}  // namespace pool
