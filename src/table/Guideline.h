#pragma once

#include <chipmunk/chipmunk.h>

#include "engine/scene/Node.h"

namespace engine {
class ClippingNode;
class DrawNode;
class LayerColor;
class LayerGradient;
class Sprite;
}  // namespace engine

namespace pool {

class Cue;
class Match;
class PoolLayer;
struct GuidelineBar;
struct GuidelineFan;

// A ball's path drawn as a cone: a gradient seen inside a circle of the path's length, outside a
// circle of the ball's radius and inside the cone's quadrilateral; with no spread the three masks
// pass everything and the gradient is a plain bar.
struct GuidelineFanNodes {
    engine::ClippingNode* outer = nullptr;  // the only one that is a child of the guideline
    engine::DrawNode* outerStencil = nullptr;
    engine::ClippingNode* ball = nullptr;
    engine::DrawNode* ballStencil = nullptr;
    engine::ClippingNode* fan = nullptr;
    engine::DrawNode* fanStencil = nullptr;
    engine::LayerGradient* gradient = nullptr;
};

// The aim line drawn from the cue ball in the aimed direction. The table view keeps one and
// asks it to draw after every change of the aim; the kinds differ in what they draw and with
// which nodes. Every node is made once, hidden, by the kind's constructor; a draw only places,
// sizes, recolours and shows them and redraws the cones' masks.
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
    // be a child of the table view, whose display scale and offset place its nodes and whose
    // chosen force shapes the rebound.
    virtual void draw(const Match* match, cpVect direction, const Cue* cue, float displayScale);
    // Takes the drawing away; the guideline stays in place for the next draw.
    virtual void clearGuideline();

    // The nodes; null where a kind has none.
    engine::Sprite* getGhost() const { return ghost_; }
    engine::Sprite* getDottedGhost() const { return dottedGhost_; }
    engine::Sprite* getSecondGhost() const { return secondGhost_; }
    engine::Sprite* getSecondDottedGhost() const { return secondDottedGhost_; }
    engine::Sprite* getCross() const { return cross_; }
    engine::LayerColor* getCuePathBar() const { return cuePath_; }
    engine::LayerColor* getFirstObjectPathBar() const { return firstObjectPath_; }
    // The cue ball's deflection; the rebound kind also draws its full-power rebound with it.
    engine::LayerColor* getDeflectionBar() const { return deflection_; }
    const GuidelineFanNodes& getObjectPathFan() const { return objectPath_; }
    const GuidelineFanNodes& getReboundFan() const { return rebound_; }

  protected:
    explicit Guideline(int type);
    // Children in the order they are made: later ones draw over earlier ones.
    engine::LayerColor* addBar(bool gradient);
    void addFan(GuidelineFanNodes* fan);
    engine::Sprite* addGhost(const char* frame);

    engine::LayerColor* cuePath_ = nullptr;
    engine::LayerColor* firstObjectPath_ = nullptr;
    engine::LayerColor* deflection_ = nullptr;
    GuidelineFanNodes objectPath_;
    GuidelineFanNodes rebound_;
    engine::Sprite* ghost_ = nullptr;
    engine::Sprite* dottedGhost_ = nullptr;
    engine::Sprite* secondGhost_ = nullptr;
    engine::Sprite* secondDottedGhost_ = nullptr;
    engine::Sprite* cross_ = nullptr;

  private:
    void placeBar(engine::LayerColor* layer, const GuidelineBar& bar, const PoolLayer& view);
    void placeFan(GuidelineFanNodes& nodes, const GuidelineFan& fan, const PoolLayer& view, double ballRadius,
                  bool objectPath);

    int type_;
};

// Cue path, object path and ghost; true for the standard lengths, false for lines to the cushions.
class NormalGuideline : public Guideline {
  public:
    explicit NormalGuideline(bool standard);
};

// Follows the first ball to the second contact.
class TwoBallGuideline : public Guideline {
  public:
    TwoBallGuideline();
};

// Shows the cue ball's rebound off the first cushion.
class ReboundGuideline : public Guideline {
  public:
    ReboundGuideline();
};

}  // namespace pool
