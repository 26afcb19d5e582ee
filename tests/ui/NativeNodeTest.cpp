/*
 * Checks that drawing the scene makes a native node tell Java its id and its place in frame
 * pixels. The fixture registers a Java method that does nothing, visits the running scene by hand
 * and reads the calls the registry recorded. Registration comes before the visit, because a node
 * has no method to call otherwise.
 */
#include "ui/NativeNode.h"

#include "UiFixture.h"
#include "engine/render/RenderQueue.h"
#include "java/FakeJava.h"
#include "java/JavaRegistry.h"

namespace pool {
namespace {

class NativeNodeTest : public testing::UiFixture {
  protected:
    void SetUp() override {
        UiFixture::SetUp();
        // Frame of 2560 x 1440 pixels for the 1280 x 720 design: two pixels a point.
        engine::Director::getInstance()->getOpenGLView()->setFrameSize(2560, 1440);
        // Both axes scale by 2, so SHOW_ALL leaves no border that would shift the reported pixels.
        engine::Director::getInstance()->getOpenGLView()->setDesignResolutionSize(
            1280, 720, engine::ResolutionPolicy::SHOW_ALL);
        java::JavaRegistry::getInstance().registerMethod(NativeNode::JAVA_CLASS, NativeNode::UPDATE_METHOD,
                                                         NativeNode::UPDATE_SIGNATURE,
                                                         [](const java::JArgs&) { return java::JValue(); });
    }
    // The visit itself makes the report; the queue it fills is dropped without being rendered.
    static void draw() {
        engine::RenderQueue queue;
        engine::Director::getInstance()->getRunningScene()->visit(queue, engine::AffineTransform::IDENTITY);
    }
    static std::vector<java::JavaRegistry::Call> reports() {
        return java::JavaRegistry::getInstance().callsTo(NativeNode::UPDATE_METHOD);
    }
};

TEST_F(NativeNodeTest, EveryVisitReportsTheIdAndThePositionInPixels) {
    auto* parent = engine::Node::create();
    parent->setPosition(100, 50);
    scene_->addChild(parent);
    NativeNode* node = NativeNode::create(7);
    node->setPosition(10, 20);
    parent->addChild(node);

    draw();
    draw();
    const auto calls = reports();
    ASSERT_EQ(calls.size(), 2u);
    const java::JArgs& args = calls[0].args;
    ASSERT_EQ(args.size(), 3u);
    EXPECT_EQ(std::get<int32_t>(args[0]), 7);
    // The position taken as a point of the node's own space, through its node-to-world transform.
    EXPECT_FLOAT_EQ(std::get<float>(args[1]), (100 + 10 + 10) * 2.0f);
    // x is 120 points, so 240 pixels; y is 90 points, so 180.
    EXPECT_FLOAT_EQ(std::get<float>(args[2]), (50 + 20 + 20) * 2.0f);

    // Hidden, it is still visited and still reports.
    node->setVisible(false);
    draw();
    EXPECT_EQ(reports().size(), 3u);
}

TEST_F(NativeNodeTest, WithoutTheJavaMethodNothingIsReported) {
    // Undoes the registration of SetUp; the visit must then pass quietly.
    java::JavaRegistry::getInstance().clear();
    scene_->addChild(NativeNode::create(1));
    draw();
    EXPECT_TRUE(reports().empty());
}

}  // namespace
}  // namespace pool
