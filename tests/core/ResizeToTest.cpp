/*
 * Steps the director by hand-picked times and reads the node's content size after each step. Each
 * test begins with a node of 100 by 20 in the running scene, since the actions advance only when
 * the director steps. Expected sizes follow linear progress from the size at the action's start to
 * its target, for single actions, sequences and clones.
 */
#include "core/ResizeTo.h"

#include <gtest/gtest.h>

#include "engine/action/ActionInterval.h"
#include "engine/base/Director.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"

namespace pool {
namespace {

// A node in the running scene, so that its actions run as the director steps.
class ResizeToTest : public ::testing::Test {
  protected:
    void SetUp() override {
        auto* scene = engine::Scene::create();
        engine::Director::getInstance()->runWithScene(scene);
        node_ = engine::Node::create();
        node_->setContentSize(engine::Size(100, 20));
        scene->addChild(node_);
    }
    static void step(float dt) { engine::Director::getInstance()->stepFrame(dt); }

    engine::Node* node_ = nullptr;
};

TEST_F(ResizeToTest, MovesWidthAndHeightTogetherToTheTarget) {
    node_->runAction(ResizeTo::create(1.0f, 300, 60));
    // Six steps of 0.25 add up to 1.5 against a duration of 1, so the action has finished and been
    // removed when the checks after the loop run.
    for (int frame = 0; frame < 6; ++frame) {
        step(0.25f);
        const engine::Size size = node_->getContentSize();
        SCOPED_TRACE(frame);
        // Both sides follow the same progress: (w - 100) / 200 == (h - 20) / 40.
        EXPECT_NEAR((size.width - 100) / 200, (size.height - 20) / 40, 1e-5f);
    }
    EXPECT_EQ(node_->getContentSize(), engine::Size(300, 60));
    EXPECT_EQ(node_->getNumberOfRunningActions(), 0u);
}

TEST_F(ResizeToTest, DurationZeroSetsTheFinalSizeOnTheFirstStep) {
    node_->runAction(ResizeTo::create(0, engine::Size(40, 8)));
    step(0.016f);
    EXPECT_EQ(node_->getContentSize(), engine::Size(40, 8));
}

TEST_F(ResizeToTest, StartSizeIsReadWhenTheActionStarts) {
    // One after the other: the second starts from where the first ended.
    node_->runAction(
        engine::Sequence::create(ResizeTo::create(0.1f, 200, 40), ResizeTo::create(0.1f, 200, 80)));
    // A step of zero starts the sequence without spending any of its time, so the next 0.1 covers
    // the first resize.
    step(0);
    step(0.1f);
    EXPECT_EQ(node_->getContentSize(), engine::Size(200, 40));
    // Half of the second resize: 40 + (80 - 40) * 0.5 = 60, while the width goes from 200 to 200.
    step(0.05f);
    EXPECT_NEAR(node_->getContentSize().height, 60, 1e-3f);
    EXPECT_FLOAT_EQ(node_->getContentSize().width, 200);
    for (int i = 0; i < 3; ++i) step(0.05f);
    EXPECT_EQ(node_->getContentSize(), engine::Size(200, 80));

    // Queued behind a delay, the resize starts from the size the node has by then.
    node_->runAction(engine::Sequence::create(engine::DelayTime::create(0.2f), ResizeTo::create(0.2f, 0, 0)));
    step(0);
    // Set while the delay still runs, so the resize must start from 1000 by 100. After the delay's
    // 0.2, a step of 0.1 is half of the resize: 500 by 50.
    node_->setContentSize(engine::Size(1000, 100));
    step(0.2f);
    step(0.1f);
    EXPECT_NEAR(node_->getContentSize().width, 500, 1e-2f);
    EXPECT_NEAR(node_->getContentSize().height, 50, 1e-2f);
}

TEST_F(ResizeToTest, CloneCopiesTheTargetAndThereIsNoReverse) {
    ResizeTo* original = ResizeTo::create(0.5f, 30, 40);
    ResizeTo* copy = original->clone();
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, original);
    EXPECT_FLOAT_EQ(copy->getDuration(), 0.5f);
    EXPECT_EQ(original->reverse(), nullptr);

    node_->runAction(copy);
    step(0);
    step(0.5f);
    EXPECT_EQ(node_->getContentSize(), engine::Size(30, 40));
    // A negative duration yields no action, unlike zero, which is accepted.
    EXPECT_EQ(ResizeTo::create(-1, 1, 1), nullptr);
}

}  // namespace
}  // namespace pool
