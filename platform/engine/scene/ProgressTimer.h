#pragma once

#include "engine/action/ActionInterval.h"
#include "engine/scene/Node.h"

namespace engine {

class Sprite;

// A radial progress display over a sprite's picture: the share of the picture given by the
// percentage is drawn, swept clockwise from 12 o'clock; the rest is left out. Mirrored by a
// negative x scale, coloured by the node's colour. Centred on its position like a sprite.
class ProgressTimer : public Node {
  public:
    // Autoreleased; the sprite gives the picture (the timer keeps a reference). Null without one.
    static ProgressTimer* create(Sprite* sprite);
    ~ProgressTimer() override;

    // Clamped to 0..100.
    void setPercentage(float percentage);
    float getPercentage() const { return percentage_; }
    Sprite* getSprite() const { return sprite_; }

    void draw(RenderQueue& queue, const AffineTransform& nodeToWorld) override;

  protected:
    ProgressTimer() = default;

  private:
    Sprite* sprite_ = nullptr;
    float percentage_ = 100;
};

// Moves a progress timer's percentage from one value to another.
class ProgressFromTo : public ActionInterval {
  public:
    static ProgressFromTo* create(float duration, float from, float to);
    ProgressFromTo* clone() const override;
    ProgressFromTo* reverse() const override;
    void update(float t) override;

  private:
    ProgressFromTo() = default;

    float from_ = 0, to_ = 0;
};

}  // namespace engine
