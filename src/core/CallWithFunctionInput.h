#pragma once

#include <functional>

#include "engine/action/ActionInterval.h"

namespace pool {

// A timed action that turns its progress into a value with one function and hands the value to
// another, so that any quantity can be animated with the action system's timing: the input
// function is the caller's own easing, the output applies the value. Runs on the GUI thread with
// the rest of the action system.
class CallWithFunctionInput : public engine::ActionInterval {
  public:
    using Input = std::function<float(float)>;
    using Output = std::function<void(float)>;

    // Autoreleased; null when the duration is refused (negative).
    static CallWithFunctionInput* create(float duration, const Input& input, const Output& output);
    bool init(float duration, const Input& input, const Output& output);

    // A copy holding the same functions, so that a shared description can run on several nodes.
    CallWithFunctionInput* clone() const override;
    // None: a mapping of the caller's has no opposite (logged).
    CallWithFunctionInput* reverse() const override;
    // output(input(t)); both functions must be set (an empty one throws std::bad_function_call).
    void update(float t) override;

  protected:
    CallWithFunctionInput() = default;

  private:
    Input input_;
    Output output_;
};

}  // namespace pool
