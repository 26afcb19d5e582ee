/*
 * Checks an action that feeds its progress through one function and hands the result to another.
 * One test lets the director run the action over whole frames; the others call update directly,
 * which gives exact progress values without depending on frame timing. Results arrive in a
 * recorded list or as the rotation of a node in the running scene.
 */
#include "core/CallWithFunctionInput.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "engine/base/Director.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"

namespace pool {
namespace {

class CallWithFunctionInputTest : public ::testing::Test {
  protected:
    void SetUp() override {
        auto* scene = engine::Scene::create();
        engine::Director::getInstance()->runWithScene(scene);
        node_ = engine::Node::create();
        scene->addChild(node_);
    }
    void runFrames(int frames, float dt) {
        for (int i = 0; i < frames; ++i) engine::Director::getInstance()->stepFrame(dt);
    }

    engine::Node* node_ = nullptr;
    std::vector<float> outputs_;
};

TEST_F(CallWithFunctionInputTest, IdentityInputPassesTheRawProgress) {
    node_->runAction(CallWithFunctionInput::create(
        1.0f, [](float t) { return t; }, [this](float value) { outputs_.push_back(value); }));
    // Eight frames of 0.25 s make 2 s, twice the duration, which leaves room for the end value to
    // arrive.
    runFrames(8, 0.25f);

    ASSERT_GE(outputs_.size(), 2u);
    EXPECT_FLOAT_EQ(outputs_.front(), 0.0f);
    EXPECT_FLOAT_EQ(outputs_.back(), 1.0f);
    for (size_t i = 1; i < outputs_.size(); ++i) EXPECT_GE(outputs_[i], outputs_[i - 1]);
    for (float value : outputs_) {
        EXPECT_GE(value, 0.0f);
        EXPECT_LE(value, 1.0f);
    }
}

TEST_F(CallWithFunctionInputTest, OutputGetsTheInputsValue) {
    // The caller's own easing: 90 degrees along a quadratic curve.
    auto* action = CallWithFunctionInput::create(
        0.5f, [](float t) { return 90 * t * t; }, [this](float angle) { node_->setRotation(angle); });
    ASSERT_NE(action, nullptr);
    action->startWithTarget(node_);
    action->update(0.5f);
    // At half progress the input gives 90 * 0.5 * 0.5 = 22.5.
    EXPECT_FLOAT_EQ(node_->getRotation(), 22.5f);

    // A copy for another node calls the same functions; a mapping has no reverse.
    CallWithFunctionInput* copy = action->clone();
    ASSERT_NE(copy, nullptr);
    EXPECT_FLOAT_EQ(copy->getDuration(), 0.5f);
    // Works without startWithTarget because the output function reaches the node through the
    // fixture, not through the action's target.
    copy->update(1.0f);
    EXPECT_FLOAT_EQ(node_->getRotation(), 90.0f);
    EXPECT_EQ(action->reverse(), nullptr);
}

TEST_F(CallWithFunctionInputTest, AnEmptyFunctionIsAProgrammingError) {
    auto* noOutput = CallWithFunctionInput::create(1, [](float t) { return t; }, {});
    auto* noInput = CallWithFunctionInput::create(1, {}, [](float) {});
    // Creation accepts an empty function; std::function throws once update calls it.
    EXPECT_THROW(noOutput->update(0.5f), std::bad_function_call);
    EXPECT_THROW(noInput->update(0.5f), std::bad_function_call);
    // A negative duration yields null instead of an action.
    EXPECT_EQ(CallWithFunctionInput::create(-0.5f, {}, {}), nullptr);
}

}  // namespace
}  // namespace pool
