#pragma once

#include <chipmunk/chipmunk.h>

#include "engine/scene/Node.h"

namespace engine {
class DrawNode;
class Sprite;
}  // namespace engine

namespace pool {

class Cue;
class Match;
struct GuidelineBar;
struct GuidelineFan;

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
    int getGuidelineType() const { return type_; }
    // Draws the line for the aimed direction (a unit vector in table units). The guideline must
    // be a child of the table view, whose display scale and offset place its nodes.
    virtual void draw(const Match* match, cpVect direction, const Cue* cue, float displayScale);
    // Takes the drawing away; the guideline stays in place for the next draw.
    virtual void clearGuideline();

    engine::Sprite* getGhost() const { return ghost_; }
    engine::Sprite* getDottedGhost() const { return dottedGhost_; }
    engine::Sprite* getSecondGhost() const { return secondGhost_; }
    engine::Sprite* getSecondDottedGhost() const { return secondDottedGhost_; }
    engine::Sprite* getCross() const { return cross_; }
    engine::DrawNode* getLines() const { return lines_; }

  protected:
    explicit Guideline(int type);

  private:
    void drawBar(const GuidelineBar& bar, float displayScale);
    void drawFan(const GuidelineFan& fan, float displayScale);

    int type_;
    engine::DrawNode* lines_ = nullptr;
    engine::Sprite* ghost_ = nullptr;
    engine::Sprite* dottedGhost_ = nullptr;
    engine::Sprite* secondGhost_ = nullptr;
    engine::Sprite* secondDottedGhost_ = nullptr;
    engine::Sprite* cross_ = nullptr;
};

// Cue path, object path and ghost; true for the standard lengths, false for lines to the cushions.
class NormalGuideline : public Guideline {
  public:
    explicit NormalGuideline(bool standard) : Guideline(standard ? STANDARD : EXTENDED) {}
};

// Follows the first ball to the second contact.
class TwoBallGuideline : public Guideline {
  public:
    TwoBallGuideline() : Guideline(TWO_BALL) {}
};

// Shows the cue ball's rebound off the first cushion.
class ReboundGuideline : public Guideline {
  public:
    ReboundGuideline() : Guideline(REBOUND) {}
};

}  // namespace pool
