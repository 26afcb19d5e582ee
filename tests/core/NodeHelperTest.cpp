/*
 * Builds small scene trees and checks the node helpers against edges worked out by hand from
 * positions and sizes. The fixture gives the Director a fresh test view before each test, so a new
 * layer has a known size. Its builders box() and layer() return nodes already attached to a
 * parent, and the tests then change z order, visibility or position and ask the helpers again. The
 * view held by the Director is shared state: the scaling test swaps it for other design widths, so
 * a tree must be built after the view it depends on.
 */
#include "core/NodeHelper.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/base/Application.h"
#include "engine/base/Director.h"
#include "engine/base/GLView.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "core/DisplayHelper.h"

namespace pool {
namespace {

using engine::Layer;
using engine::Node;
using engine::Rect;
using engine::Size;
using engine::Vec2;

// A window of the design size: layers are 1280 x 720.
class NodeHelperTest : public ::testing::Test {
protected:
    void SetUp() override { setDesign(1280, 720); }

    // Frame and design size are equal, so SHOW_ALL neither scales nor leaves borders.
    static void setDesign(float width, float height) {
        engine::GLView* view = engine::GLView::create("test");
        view->setFrameSize(width, height);
        view->setDesignResolutionSize(width, height, engine::ResolutionPolicy::SHOW_ALL);
        engine::Director::getInstance()->setOpenGLView(view);
    }

    // A plain node (not a layer) at (x, y), lower-left anchored, of the given size.
    static Node* box(Node* parent, float x, float y, float w, float h, int z = 0) {
        Node* node = Node::create();
        node->setAnchorPoint(Vec2::ZERO);
        node->setPosition(x, y);
        node->setContentSize(Size(w, h));
        parent->addChild(node, z);
        return node;
    }

    // Gets no size of its own, so it takes the window's: at (300, 200) its box is 300..1580 by
    // 200..920. The extent tests count on that.
    static Layer* layer(Node* parent, float x, float y, int z = 0) {
        Layer* l = Layer::create();
        l->setPosition(x, y);
        parent->addChild(l, z);
        return l;
    }
};

TEST_F(NodeHelperTest, AncestryAndVisibility) {
    engine::Scene* scene = engine::Scene::create();
    Node* middle = box(scene, 0, 0, 10, 10);
    Node* leaf = box(middle, 0, 0, 10, 10);
    // The node comes first and the supposed ancestor second. A node is not its own ancestor, and
    // null is nobody's.
    EXPECT_TRUE(isAncestor(leaf, middle));
    EXPECT_TRUE(isAncestor(leaf, scene));
    EXPECT_FALSE(isAncestor(leaf, leaf));
    EXPECT_FALSE(isAncestor(leaf, nullptr));
    EXPECT_FALSE(isAncestor(middle, leaf));

    EXPECT_TRUE(isAncestorVisible(leaf));
    // The leaf's own flag stays set, so the false result has to come from walking up the parents.
    middle->setVisible(false);
    EXPECT_FALSE(isAncestorVisible(leaf));
    EXPECT_FALSE(isAncestorVisible(nullptr));
}

TEST_F(NodeHelperTest, IsTopAgainstSiblingsAndAncestorsSiblings) {
    engine::Scene* scene = engine::Scene::create();
    Node* screen = box(scene, 0, 0, 1280, 720);
    Node* sceneSibling = box(scene, 0, 0, 1280, 720, 9);
    Layer* view = layer(screen, 0, 0, 0);
    Node* target = box(view, 100, 100, 50, 50, 5);
    // Inside target, whose box is 100..150 on both axes.
    const Vec2 inside(120, 120);

    EXPECT_TRUE(isTop(screen, inside)) << "siblings under the scene are not compared";
    EXPECT_TRUE(isTop(target, inside));

    Node* lower = box(view, 100, 100, 50, 50, 4);
    EXPECT_TRUE(isTop(target, inside)) << "a lower z never covers";

    Node* equal = box(view, 100, 100, 50, 50, 5);
    EXPECT_FALSE(isTop(target, inside)) << "an equal z covers whatever the order of addition";
    // The third argument lists siblings that are left out of the comparison.
    EXPECT_TRUE(isTop(target, inside, {equal}));
    equal->setVisible(false);
    EXPECT_TRUE(isTop(target, inside));
    // Asks whether something covers the point, not whether the node contains it: (300, 300) is
    // outside target's own box as well.
    EXPECT_TRUE(isTop(target, Vec2(300, 300))) << "no sibling contains the point";

    // A layer above covers only where it has visible non-layer content.
    Layer* overlay = layer(view, 0, 0, 10);
    // The overlay's z of 10 and its window-sized box would cover the point if an empty layer
    // counted.
    EXPECT_TRUE(isTop(target, inside));
    Layer* inner = layer(overlay, 0, 0);
    // Spans 110..130 and sits two layers deep, so the search has to go down through nested layers
    // to find it.
    Node* content = box(inner, 110, 110, 20, 20);
    EXPECT_FALSE(isTop(target, inside));
    content->setVisible(false);
    EXPECT_TRUE(isTop(target, inside));
    content->setVisible(true);
    // The content is visible again, but its layer is hidden, and that hides the whole subtree.
    inner->setVisible(false);
    EXPECT_TRUE(isTop(target, inside));
    // Taken away so that the next results depend on cover alone; equal is still hidden and lower
    // has a smaller z.
    overlay->removeFromParent();

    // A sibling of an ancestor covers too; the ignored set is the node's own siblings only.
    Node* cover = box(screen, 0, 0, 500, 500, 1);
    // The z that counts is that of view, target's ancestor: 0 against cover's 1. Target's own 5
    // matters only among the children of view.
    EXPECT_FALSE(isTop(target, inside));
    EXPECT_FALSE(isTop(target, inside, {cover}));
    (void)lower;
    (void)sceneSibling;
}

TEST_F(NodeHelperTest, HasChildAtPosition) {
    Node* root = Node::create();
    // The root has no parent to hold it, so the test keeps a reference until the release() at the
    // end.
    root->retain();
    EXPECT_FALSE(hasChildAtPosition(root, Vec2(5, 5)));
    Layer* empty = layer(root, 0, 0);
    EXPECT_FALSE(hasChildAtPosition(root, Vec2(5, 5))) << "an empty layer is no content";
    Node* child = box(empty, 0, 0, 10, 10);
    EXPECT_TRUE(hasChildAtPosition(root, Vec2(5, 5)));
    // (50, 50) is inside the layer's box but outside the child's 0..10, so the layer itself does
    // not count as a hit.
    EXPECT_FALSE(hasChildAtPosition(root, Vec2(50, 50)));
    child->setVisible(false);
    EXPECT_FALSE(hasChildAtPosition(root, Vec2(5, 5)));
    root->release();
}

TEST_F(NodeHelperTest, ExtentsOfVisibleContent) {
    Node* root = Node::create();
    root->retain();
    // The four helpers share one signature, and a node without children gives 0 for each.
    for (auto f : {getMinXForObject, getMinYForObject, getMaxXForObject, getMaxYForObject}) {
        EXPECT_EQ(f(root), 0);
    }
    box(root, 10, 20, 30, 40);  // x 10..40, y 20..60
    // Spans -500..1500 on both axes, so it would change all four results if hidden nodes were
    // counted.
    Node* far = box(root, -500, -500, 2000, 2000);
    far->setVisible(false);
    EXPECT_EQ(getMinXForObject(root), 10);
    EXPECT_EQ(getMinYForObject(root), 20);
    EXPECT_EQ(getMaxXForObject(root), 40);
    EXPECT_EQ(getMaxYForObject(root), 60);

    // A child layer counts by its content moved by its position, not by its own box.
    Layer* list = layer(root, 100, -100);
    box(list, 5, 5, 10, 10);  // in root: x 105..115, y -95..-85
    // Only min y (20 to -95) and max x (40 to 115) move. The layer's own box would have given a
    // max x of 1380.
    EXPECT_EQ(getMinXForObject(root), 10);
    EXPECT_EQ(getMinYForObject(root), -95);
    EXPECT_EQ(getMaxXForObject(root), 115);
    EXPECT_EQ(getMaxYForObject(root), 60);
    root->release();
}

TEST_F(NodeHelperTest, EmptyChildLayerExtents) {
    Node* root = Node::create();
    root->retain();
    layer(root, 300, 200);  // box 300..1580 x 200..920
    // Min y and max x take the empty layer's box edge that lists grow away from; min x and max y
    // take 0 plus its position.
    EXPECT_EQ(getMinXForObject(root), 300);
    // 200 + 720, the top edge of the empty layer's box.
    EXPECT_EQ(getMinYForObject(root), 920);
    EXPECT_EQ(getMaxXForObject(root), 300);
    EXPECT_EQ(getMaxYForObject(root), 200);
    root->release();
}

// Supplies the lifecycle callbacks a concrete application must have, with nothing behind them.
class TestApplication : public engine::Application {
    bool applicationDidFinishLaunching() override { return true; }
    void applicationDidEnterBackground() override {}
    void applicationWillEnterForeground() override {}
};

TEST_F(NodeHelperTest, AnchorAndResizeScalesWithTheDesignWidth) {
    TestApplication application;
    // Sets the intended size, 1280 wide, against which the design width is measured.
    DisplayHelper::init("test", 1280, 720);
    struct Case {
        float designWidth;
        float maxX, maxY;
        float scaleX, scaleY;
    };
    // The expected scale is design width / 1280, capped by the maximum of its axis and then held
    // at 1 or more. 1920 gives 1.5, capped to 1.2; 1600 gives 1.25, below the cap of 2; a cap of
    // 0.5 still gives 1.
    const std::vector<Case> cases = {
        {1280, 1.2f, 1.2f, 1, 1},
        {1920, 1.2f, 1.2f, 1.2f, 1.2f},
        {1600, 2, 2, 1.25f, 1.25f},
        {1920, 1.2f, 0.5f, 1.2f, 1},
        {960, 1.2f, 1.2f, 1, 1},  // narrower than intended: never shrunk
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("design width " + std::to_string(c.designWidth));
        setDesign(c.designWidth, 720);
        engine::Scene* scene = engine::Scene::create();
        Node* menu = box(scene, 440, 600, 400, 100);  // x 440..840, y 600..700
        // The anchor goes to the middle of the box in x, (440 + 840) / 2 = 640, and to the given
        // y, 650, which is halfway up 600..700. Both anchor parts are therefore 0.5, whatever the
        // design width.
        anchorAndResize(menu, scene, 650, c.maxX, c.maxY);
        EXPECT_EQ(menu->getPosition(), Vec2(640, 650));
        EXPECT_FLOAT_EQ(menu->getAnchorPoint().x, 0.5f);
        EXPECT_FLOAT_EQ(menu->getAnchorPoint().y, 0.5f);
        EXPECT_FALSE(menu->isIgnoreAnchorPointForPosition());
        EXPECT_FLOAT_EQ(menu->getScaleX(), c.scaleX);
        EXPECT_FLOAT_EQ(menu->getScaleY(), c.scaleY);
    }
    // The same place on screen before scaling: the box did not move.
    setDesign(1280, 720);
    engine::Scene* scene = engine::Scene::create();
    Node* menu = box(scene, 440, 600, 400, 100);
    // With y at 680 the anchor is (680 - 600) / 100 = 0.8 of the height, so position and anchor
    // move together and the box stays put.
    anchorAndResize(menu, scene, 680, 1.2f);
    EXPECT_EQ(menu->getBoundingBox(), Rect(440, 600, 400, 100));
}

TEST_F(NodeHelperTest, AnchorAndResizeOfAnEmptyNodeStaysFinite) {
    // No application: no intended size yet. A node without content must not get a NaN anchor.
    engine::Scene* scene = engine::Scene::create();
    Node* empty = box(scene, 10, 10, 0, 0);
    anchorAndResize(empty, scene, 100, 1.2f);
    // A zero height would make the anchor 0 / 0, so the anchor keeps the zero that box() gave it.
    EXPECT_EQ(empty->getAnchorPoint(), Vec2(0, 0));
    EXPECT_EQ(empty->getScaleX(), 1);
    EXPECT_EQ(empty->getScaleY(), 1);
}

TEST_F(NodeHelperTest, SegmentAgainstRectangle) {
    const Rect rect(0, 0, 10, 10);
    struct Case {
        Vec2 a, b;
        bool hit;
        const char* what;
    };
    // Touching an edge or a corner counts as a hit. The line from (-10, 0) to (0, 10) ends exactly
    // on the corner; the one from (-10, 10) to (0, 20) runs 10 above it and misses.
    const std::vector<Case> cases = {
        {{-5, 5}, {15, 5}, true, "crosses"},
        {{2, 2}, {3, 3}, true, "inside"},
        {{-5, -5}, {-1, 20}, false, "left of it"},
        {{10, -5}, {10, 20}, true, "vertical on the right edge"},
        {{5, 11}, {5, 20}, false, "vertical above it"},
        {{5, 20}, {5, 10}, true, "vertical touching the top"},
        {{-10, 20}, {20, -10}, true, "diagonal through it"},
        {{-10, 10}, {0, 20}, false, "diagonal passing the corner"},
        {{-10, 0}, {0, 10}, true, "diagonal touching the corner (0, 10)"},
        {{12, 0}, {20, 10}, false, "right of it"},
        {{-5, 10}, {15, 10}, true, "along the top edge"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(isSegmentIntersectRectangle(rect, c.a, c.b), c.hit);
        // Swapping the ends must not change the answer.
        EXPECT_EQ(isSegmentIntersectRectangle(rect, c.b, c.a), c.hit);
    }
}

}  // namespace
}  // namespace pool
