#pragma once

#include <chipmunk/chipmunk.h>

#include "engine/scene/Node.h"

namespace pool {

class Cue;
class Match;

// The aim line drawn from the cue ball in the aimed direction. The table view keeps one and
// asks it to draw after every change of the aim; the kinds differ in what they draw.
class Guideline : public engine::Node {
  public:
    static constexpr int STANDARD = -100;
    static constexpr int EXTENDED = 0;
    static constexpr int TWO_BALL = 1;
    static constexpr int REBOUND = 2;

    // A new guideline of a kind, handed over with one reference; null for an unknown kind.
    static Guideline* createGuideline(int type);

    int getType() const { return type_; }
    // Draws the line for the aimed direction (a unit vector in table units).
    virtual void draw(const Match* match, cpVect direction, const Cue* cue, float displayScale);
    // Takes the drawing away; the guideline stays in place for the next draw.
    virtual void clearGuideline();

  protected:
    explicit Guideline(int type) : type_(type) {}

  private:
    int type_;
};

}  // namespace pool
