/*
 * Drives a pair of caller's functions from the action system: init stores them, and each update
 * passes the progress through the first and its result to the second.
 */
#include "core/CallWithFunctionInput.h"

#include "engine/base/Log.h"

namespace pool {

CallWithFunctionInput* CallWithFunctionInput::create(float duration, const Input& input,
                                                     const Output& output) {
    auto* action = new CallWithFunctionInput();
    if (!action->init(duration, input, output)) {
        action->release();
        return nullptr;
    }
    action->autorelease();
    return action;
}

bool CallWithFunctionInput::init(float duration, const Input& input, const Output& output) {
    // The duration is checked before the functions are stored; on refusal create releases the
    // action and returns null.
    if (!initWithDuration(duration))
        return false;
    input_ = input;
    output_ = output;
    return true;
}

CallWithFunctionInput* CallWithFunctionInput::clone() const {
    return create(getDuration(), input_, output_);
}

CallWithFunctionInput* CallWithFunctionInput::reverse() const {
    engine::log("CallWithFunctionInput has no reverse");
    return nullptr;
}

void CallWithFunctionInput::update(float t) {
    output_(input_(t));
}

}  // namespace pool
