#pragma once

#include <functional>
#include <vector>

#include "engine/action/Action.h"
#include "engine/base/Types.h"

namespace engine {

// Base of the timed actions: each frame update(t) gets t = elapsed / duration clamped to [0, 1].
// The first step after the start counts as time 0; a duration of 0 finishes on its first step
// with update(1). Subclasses override update (and startWithTarget to read their start state).
class ActionInterval : public FiniteTimeAction {
  public:
    // False for a negative duration.
    bool initWithDuration(float duration);

    float getElapsed() const { return elapsed_; }
    bool isDone() const override;
    void step(float dt) override;
    void startWithTarget(Node* target) override;

    ActionInterval* clone() const override = 0;
    ActionInterval* reverse() const override = 0;

  protected:
    ActionInterval() = default;

    float elapsed_ = 0;
    bool firstTick_ = true;
};

// Runs its actions one after the other.
class Sequence : public ActionInterval {
  public:
    // Null entries are skipped; an empty list makes an action that does nothing.
    static Sequence* create(const std::vector<FiniteTimeAction*>& actions);
    template <class... More>
    static Sequence* create(FiniteTimeAction* first, More*... more) {
        return create(std::vector<FiniteTimeAction*>{first, more...});
    }
    ~Sequence() override;

    Sequence* clone() const override;
    // The reversed actions in the opposite order; null when one has no reverse.
    Sequence* reverse() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;

  private:
    Sequence() = default;
    bool init(const std::vector<FiniteTimeAction*>& actions);

    std::vector<FiniteTimeAction*> actions_;  // retained
    size_t next_ = 0;                         // the first action not yet finished
    bool currentStarted_ = false;
};

// Runs its actions side by side; it lasts as long as the longest one. An EveryFrame inside is
// called on every update of the spawn and ends with it.
class Spawn : public ActionInterval {
  public:
    static Spawn* create(const std::vector<FiniteTimeAction*>& actions);
    template <class... More>
    static Spawn* create(FiniteTimeAction* first, More*... more) {
        return create(std::vector<FiniteTimeAction*>{first, more...});
    }
    ~Spawn() override;

    Spawn* clone() const override;
    Spawn* reverse() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;

  private:
    Spawn() = default;
    bool init(const std::vector<FiniteTimeAction*>& actions);

    std::vector<FiniteTimeAction*> actions_;  // retained
    std::vector<bool> finished_;
};

// Runs an action a number of times in a row.
class Repeat : public ActionInterval {
  public:
    static Repeat* create(FiniteTimeAction* action, unsigned int times);
    ~Repeat() override;

    Repeat* clone() const override;
    Repeat* reverse() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;

  private:
    Repeat() = default;

    FiniteTimeAction* inner_ = nullptr;  // retained
    unsigned int times_ = 0;
    unsigned int completed_ = 0;
};

// Runs a timed action again and again until it is stopped. A repetition restarts at most once per
// frame, so an action of duration 0 runs once per frame rather than spinning.
class RepeatForever : public Action {
  public:
    static RepeatForever* create(ActionInterval* action);
    ~RepeatForever() override;

    RepeatForever* clone() const override;
    RepeatForever* reverse() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void step(float dt) override;
    bool isDone() const override { return false; }
    ActionInterval* getInnerAction() const { return inner_; }

  private:
    RepeatForever() = default;

    ActionInterval* inner_ = nullptr;  // retained
};

// Calls a function once per frame until stopped: the per-frame form of "repeat a call forever".
// Run alone it never ends; inside a Spawn it is called on each of the spawn's updates and ends
// with it; inside a Sequence it counts as an instant call.
class EveryFrame : public ActionInterval {
  public:
    static EveryFrame* create(const std::function<void()>& function);

    EveryFrame* clone() const override;
    EveryFrame* reverse() const override;
    bool isDone() const override { return false; }
    void step(float dt) override;
    void update(float t) override;

  private:
    EveryFrame() = default;

    std::function<void()> function_;
};

// Waits.
class DelayTime : public ActionInterval {
  public:
    static DelayTime* create(float duration);
    DelayTime* clone() const override;
    DelayTime* reverse() const override;
    void update(float) override {}

  private:
    DelayTime() = default;
};

// Moves the node to a position: by the distance from where the node is when the action starts.
// Moves add to the position frame by frame, so moves side by side (and position changes made
// meanwhile) combine. A 3D point moves the depth (position Z) as well.
class MoveTo : public ActionInterval {
  public:
    static MoveTo* create(float duration, const Vec2& position);
    static MoveTo* create(float duration, const Vec3& position);
    MoveTo* clone() const override;
    MoveTo* reverse() const override;  // none
    void startWithTarget(Node* target) override;
    void update(float t) override;

  private:
    MoveTo() = default;

    Vec2 end_, start_, delta_, previous_;
    bool movesDepth_ = false;
    float endZ_ = 0, startZ_ = 0, deltaZ_ = 0, previousZ_ = 0;
};

// Moves the node by a distance.
class MoveBy : public ActionInterval {
  public:
    static MoveBy* create(float duration, const Vec2& delta);
    MoveBy* clone() const override;
    MoveBy* reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

  private:
    MoveBy() = default;

    Vec2 delta_, start_, previous_;
};

// Turns the node by an angle in degrees (clockwise positive), or by angles about x, y and z
// (Node::setRotation3D).
class RotateBy : public ActionInterval {
  public:
    static RotateBy* create(float duration, float deltaAngle);
    static RotateBy* create(float duration, const Vec3& deltaAngles);
    RotateBy* clone() const override;
    RotateBy* reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

  private:
    RotateBy() = default;

    float delta_ = 0, start_ = 0;
    bool is3D_ = false;
    Vec3 delta3D_, start3D_;
};

// Scales the node to a uniform or per-axis scale.
class ScaleTo : public ActionInterval {
  public:
    static ScaleTo* create(float duration, float scale);
    static ScaleTo* create(float duration, float scaleX, float scaleY);
    ScaleTo* clone() const override;
    ScaleTo* reverse() const override;  // none
    void startWithTarget(Node* target) override;
    void update(float t) override;

  private:
    ScaleTo() = default;

    float endX_ = 1, endY_ = 1, startX_ = 1, startY_ = 1;
};

// Fades the node's opacity to a value.
class FadeTo : public ActionInterval {
  public:
    static FadeTo* create(float duration, uint8_t opacity);
    FadeTo* clone() const override;
    FadeTo* reverse() const override;  // none
    void startWithTarget(Node* target) override;
    void update(float t) override;

  protected:
    FadeTo() = default;

    uint8_t to_ = 255, from_ = 255;
};

// Fades from the current opacity to 255.
class FadeIn : public FadeTo {
  public:
    static FadeIn* create(float duration);
    FadeIn* clone() const override;
    FadeTo* reverse() const override;  // a FadeOut

  private:
    FadeIn() = default;
};

// Fades from the current opacity to 0.
class FadeOut : public FadeTo {
  public:
    static FadeOut* create(float duration);
    FadeOut* clone() const override;
    FadeTo* reverse() const override;  // a FadeIn

  private:
    FadeOut() = default;
};

// Tints the node's colour to a value.
class TintTo : public ActionInterval {
  public:
    static TintTo* create(float duration, uint8_t red, uint8_t green, uint8_t blue);
    TintTo* clone() const override;
    TintTo* reverse() const override;  // none
    void startWithTarget(Node* target) override;
    void update(float t) override;

  private:
    TintTo() = default;

    Color3B to_, from_;
};

}  // namespace engine
