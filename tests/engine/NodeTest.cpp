/*
 * Checks the scene graph's nodes: child order, parentage, conversion between local, parent and
 * world space, life in the running scene, and the visit that fills a render queue. The plain tests
 * build detached trees and query them directly. The NodeLifeTest cases need a running scene, since
 * a node's timers stand still outside it. There step() advances the director, which fires timers
 * and also empties the autorelease pool, so a node needed after a step must be held by a parent, a
 * retain() or a RefPtr.
 */
#include "engine/scene/Node.h"

#include <gtest/gtest.h>

#include <functional>
#include <utility>

#include "engine/base/Director.h"
#include "engine/event/EventDispatcher.h"
#include "engine/event/EventListener.h"
#include "engine/render/RenderQueue.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"

namespace engine {
namespace {

std::vector<std::string> names(const std::vector<Node*>& nodes) {
    std::vector<std::string> out;
    for (const Node* n : nodes) out.push_back(n->getName());
    return out;
}

void expectNear(const Vec2& actual, const Vec2& expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-3);
    EXPECT_NEAR(actual.y, expected.y, 1e-3);
}

void expectNear(const Rect& actual, const Rect& expected) {
    expectNear(actual.origin, expected.origin);
    EXPECT_NEAR(actual.size.width, expected.size.width, 1e-3);
    EXPECT_NEAR(actual.size.height, expected.size.height, 1e-3);
}

// Children are kept sorted by z, and those with equal z by arrival. A real change of z counts as a
// new arrival, so the child goes behind the others that already have that z.
TEST(NodeTest, ChildrenOrderByZThenArrival) {
    auto* parent = Node::create();
    Node* a = Node::create();
    for (auto [name, z] : std::vector<std::pair<const char*, int>>{{"a", 0}, {"b", -1}, {"c", 0}, {"d", 1}, {"e", 0}}) {
        // Wrapping the literal in a std::string compares the text, not the two pointers. Node a is
        // created beforehand because the later steps move it.
        Node* child = name == std::string("a") ? a : Node::create();
        parent->addChild(child, z, name);
    }
    // b leads with z -1, then a, c and e share z 0 in the order they were added, and d closes with
    // z 1.
    EXPECT_EQ(names(parent->getChildren()), (std::vector<std::string>{"b", "a", "c", "e", "d"}));

    a->setLocalZOrder(1);  // arrives after d among z 1
    EXPECT_EQ(names(parent->getChildren()), (std::vector<std::string>{"b", "c", "e", "d", "a"}));
    a->setLocalZOrder(0);  // and now after e among z 0
    EXPECT_EQ(names(parent->getChildren()), (std::vector<std::string>{"b", "c", "e", "a", "d"}));
    a->setLocalZOrder(0);  // unchanged z keeps its place
    EXPECT_EQ(names(parent->getChildren()), (std::vector<std::string>{"b", "c", "e", "a", "d"}));
}

TEST(NodeTest, TreeOperations) {
    auto* parent = Node::create();
    auto* other = Node::create();
    auto* child = Node::create();
    parent->addChild(child, 3, 42);
    EXPECT_EQ(parent->getChildByTag(42), child);
    EXPECT_EQ(child->getParent(), parent);
    EXPECT_EQ(child->getLocalZOrder(), 3);

    other->addChild(child);  // already has a parent: refused
    EXPECT_EQ(child->getParent(), parent);
    EXPECT_EQ(other->getChildrenCount(), 0u);
    // A node refuses itself as a child, so the count stays at the one child added above.
    parent->addChild(parent);
    EXPECT_EQ(parent->getChildrenCount(), 1u);

    // Leaving the parent drops the parent's reference. This one covers the time without a parent
    // and is given back once the other node holds the child.
    child->retain();
    child->removeFromParent();
    EXPECT_EQ(child->getParent(), nullptr);
    EXPECT_EQ(parent->getChildrenCount(), 0u);
    other->addChild(child);
    EXPECT_EQ(child->getParent(), other);
    child->release();
    other->removeAllChildren();
    EXPECT_EQ(other->getChildrenCount(), 0u);
}

// One node setup and where it should land. Each field feeds the setter of the same meaning, and
// the last two are the expected results.
struct BoxCase {
    const char* name;
    Size size;
    Vec2 anchor;
    bool ignoreAnchor;
    Vec2 position;
    // Rotation is in degrees and turns clockwise for positive values.
    float scaleX, scaleY, rotation;
    Rect box;           // in the parent's space
    Vec2 lowerLeft;     // where local (0,0) lands
};

TEST(NodeTest, BoundingBoxAndTransform) {
    // For "mirrored", the lower-left corner lies (-50, -25) from the anchor, and flipping x moves
    // it to (50, -25). For "ignoreAnchorRotated", the anchor point sits at (10 + 50, 20 + 25) =
    // (60, 45), and half a turn carries the corner from (-50, -25) to (50, 25) relative to it,
    // which gives (110, 70).
    const BoxCase cases[] = {
        {"plain", {100, 50}, {0, 0}, false, {10, 20}, 1, 1, 0, {10, 20, 100, 50}, {10, 20}},
        {"anchoredCentre", {100, 50}, {0.5f, 0.5f}, false, {200, 100}, 1, 1, 0, {150, 75, 100, 50}, {150, 75}},
        // Scale 2 about the anchor, then 90° clockwise: (-100,-50) from the anchor turns to (-50,100).
        {"rotatedScaled", {100, 50}, {0.5f, 0.5f}, false, {200, 100}, 2, 2, 90, {150, 0, 100, 200}, {150, 200}},
        {"mirrored", {100, 50}, {0.5f, 0.5f}, false, {0, 0}, -1, 1, 0, {-50, -25, 100, 50}, {50, -25}},
        {"ignoreAnchor", {100, 50}, {0.5f, 0.5f}, true, {10, 20}, 1, 1, 0, {10, 20, 100, 50}, {10, 20}},
        // The lower-left corner stays at the position whatever the scale...
        {"ignoreAnchorScaled", {100, 50}, {0.5f, 0.5f}, true, {10, 20}, 2, 2, 0, {10, 20, 200, 100}, {10, 20}},
        // ...while rotation still turns about the anchor.
        {"ignoreAnchorRotated", {100, 50}, {0.5f, 0.5f}, true, {10, 20}, 1, 1, 180, {10, 20, 100, 50}, {110, 70}},
    };
    for (const BoxCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto* node = Node::create();
        node->setContentSize(c.size);
        node->setAnchorPoint(c.anchor);
        node->setIgnoreAnchorPointForPosition(c.ignoreAnchor);
        node->setPosition(c.position);
        node->setScaleX(c.scaleX);
        node->setScaleY(c.scaleY);
        node->setRotation(c.rotation);
        expectNear(node->getBoundingBox(), c.box);
        // The box alone cannot tell every case apart: half a turn about the centre covers the same
        // rectangle as no turn. The place where the local origin lands shows the difference.
        expectNear(node->getNodeToParentTransform().apply(Vec2(0, 0)), c.lowerLeft);
    }
}

// The box is read between the changes, so a transform computed once and kept past a setter would
// be caught. Sizes scale from the position: 10 × 3 = 30, then 20 × 3 = 60 after the width alone
// changes.
TEST(NodeTest, TransformFollowsLaterChanges) {
    auto* node = Node::create();
    node->setContentSize(Size(10, 10));
    expectNear(node->getBoundingBox(), Rect(0, 0, 10, 10));
    node->setPosition(5, 5);
    node->setScale(3);
    expectNear(node->getBoundingBox(), Rect(5, 5, 30, 30));
    node->setContentSize(Size(20, 10));
    expectNear(node->getBoundingBox(), Rect(5, 5, 60, 30));
}

// Three levels combine rotation, uneven and negative scale and different anchors, so an inverse
// that is wrong or applied in the wrong order cannot return to the starting point.
TEST(NodeTest, ConversionsRoundTripThroughNestedNodes) {
    auto* root = Node::create();
    root->setPosition(100, 50);
    root->setContentSize(Size(200, 100));
    root->setAnchorPoint(Vec2(0.5f, 0.5f));
    root->setRotation(30);
    root->setScale(1.5f);
    auto* middle = Node::create();
    middle->setPosition(20, 30);
    middle->setContentSize(Size(40, 40));
    middle->setAnchorPoint(Vec2(0, 1));
    middle->setRotation(-45);
    middle->setScaleX(2);
    middle->setScaleY(-1);
    auto* leaf = Layer::create();
    leaf->setContentSize(Size(8, 6));
    leaf->setPosition(3, 4);
    root->addChild(middle);
    middle->addChild(leaf);

    for (Vec2 world : {Vec2(0, 0), Vec2(123.5f, -40), Vec2(-300, 700)}) {
        expectNear(leaf->convertToWorldSpace(leaf->convertToNodeSpace(world)), world);
        expectNear(leaf->convertToWorldSpaceAR(leaf->convertToNodeSpaceAR(world)), world);
    }
    Vec2 local(2, 5);
    // World space is reached from the inside out: the leaf's transform gives a point in middle,
    // middle's a point in root, and root's a point in the world, since root has no parent.
    expectNear(leaf->convertToWorldSpace(local),
               root->getNodeToParentTransform().apply(
                   middle->getNodeToParentTransform().apply(leaf->getNodeToParentTransform().apply(local))));
    // The AR variants measure from the anchor point, so their zero is the anchor point in ordinary
    // local coordinates.
    expectNear(leaf->convertToWorldSpaceAR(Vec2::ZERO), leaf->convertToWorldSpace(leaf->getAnchorPointInPoints()));
}

// Gives each test a fresh running scene, so adding a node to it makes the node enter at once and
// removing it makes it exit.
class NodeLifeTest : public ::testing::Test {
protected:
    void SetUp() override {
        scene = Scene::create();
        Director::getInstance()->runWithScene(scene);
    }
    // Each frame passes 0.1 s of engine time. A frame also releases what the autorelease pool
    // holds, so a node without another owner does not survive it.
    void step(int frames = 1) {
        for (int i = 0; i < frames; ++i) Director::getInstance()->stepFrame(0.1f);
    }
    Scene* scene = nullptr;
};

TEST_F(NodeLifeTest, TimersOfNodesOutsideTheRunningScenePause) {
    auto* parent = Node::create();
    auto* child = Node::create();
    parent->addChild(child);
    // The parent spends several frames outside the scene. This reference keeps it alive there, and
    // the parent in turn keeps the child.
    parent->retain();
    int calls = 0;
    // Interval 0 fires once per frame, so the count equals the number of frames spent in the
    // running scene.
    child->schedule([&](float) { ++calls; }, 0, "tick");
    step(2);
    EXPECT_EQ(calls, 0);
    EXPECT_FALSE(child->isRunning());

    scene->addChild(parent);  // entering the running scene starts the whole subtree
    EXPECT_TRUE(child->isRunning());
    step(2);
    EXPECT_EQ(calls, 2);

    parent->removeFromParentAndCleanup(false);  // leaves but keeps its timers, paused
    EXPECT_FALSE(child->isRunning());
    step(2);
    EXPECT_EQ(calls, 2);
    scene->addChild(parent);
    step();
    EXPECT_EQ(calls, 3);

    // With clean-up the timers of the whole subtree are dropped instead of paused, so entering the
    // scene again brings none back and the count stays at 3.
    parent->removeFromParentAndCleanup(true);
    EXPECT_FALSE(child->isScheduled("tick"));
    scene->addChild(parent);
    step();
    EXPECT_EQ(calls, 3);
    parent->release();
}

TEST_F(NodeLifeTest, ScheduleUpdateCallsUpdateWhileRunning) {
    struct Counter : Node {
        int updates = 0;
        void update(float) override { ++updates; }
    };
    RefPtr<Counter> node(new Counter());
    node->release();  // the RefPtr holds the only reference
    // Scheduling is allowed before the node is in a scene. The updates simply wait until it
    // enters.
    node->scheduleUpdate();
    step();
    EXPECT_EQ(node->updates, 0);
    scene->addChild(node.get());
    step(2);
    EXPECT_EQ(node->updates, 2);
    node->pause();
    step();
    EXPECT_EQ(node->updates, 2);
    node->resume();
    // The node is resumed before it is unscheduled, so the count holds at 2 because the update is
    // gone, not because the node is still paused.
    node->unscheduleUpdate();
    step();
    EXPECT_EQ(node->updates, 2);
}

TEST_F(NodeLifeTest, CleanupAndDestructionDropTimersAndListeners) {
    auto* dispatcher = Director::getInstance()->getEventDispatcher();
    auto* parent = Node::create();
    auto* child = Node::create();
    parent->addChild(child);
    scene->addChild(parent);
    // Registering with a node ties the listener's life to that node: it goes with the node's
    // clean-up or destruction without an explicit removal.
    dispatcher->addEventListenerWithSceneGraphPriority(EventListenerCustom::create("child", [](EventCustom*) {}),
                                                       child);
    child->schedule([](float) {}, 1, "tick");
    parent->removeFromParentAndCleanup(true);  // recursive clean-up
    EXPECT_FALSE(dispatcher->hasEventListener("child"));
    EXPECT_FALSE(child->isScheduled("tick"));

    // This node never gets a parent, so only the autorelease pool holds it.
    auto* doomed = Node::create();
    int calls = 0;
    doomed->schedule([&](float) { ++calls; }, 0, "tick");
    dispatcher->addEventListenerWithSceneGraphPriority(EventListenerCustom::create("doomed", [](EventCustom*) {}),
                                                       doomed);
    step();  // the pool drops the last reference
    EXPECT_FALSE(dispatcher->hasEventListener("doomed"));
    // A timer that outlived its node would fire in this frame and raise the count.
    step();
    EXPECT_EQ(calls, 0);
}

// A node whose chosen hook removes a sibling from their parent, and which counts destructions.
class SiblingRemover : public Node {
public:
    enum class Hook { ENTER, EXIT, CLEANUP };
    // Hands the initial reference to the pool. After the next frame the parent's reference is the
    // only one, so removing the node from its parent destroys it on the spot.
    static SiblingRemover* create(int* destroyed) {
        auto* node = new SiblingRemover(destroyed);
        node->autorelease();
        return node;
    }
    ~SiblingRemover() override { ++*destroyed_; }
    // Arms a single hook. The sibling is not retained, so it must still be alive when the hook
    // fires.
    void removeOn(Hook hook, Node* sibling) {
        hook_ = hook;
        victim_ = sibling;
    }
    void onEnter() override {
        // In all three overrides the base class goes first, so this node has finished its own step
        // before the sibling disappears.
        Node::onEnter();
        fire(Hook::ENTER);
    }
    void onExit() override {
        Node::onExit();
        fire(Hook::EXIT);
    }
    void cleanup() override {
        Node::cleanup();
        fire(Hook::CLEANUP);
    }

private:
    explicit SiblingRemover(int* destroyed) : destroyed_(destroyed) {}
    // Does nothing unless this is the armed hook and a victim is set, so an unarmed node behaves
    // like a plain one.
    void fire(Hook hook) {
        if (hook != hook_ || !victim_) return;
        // The member is cleared before the removal, so one arming fires at most once and no
        // pointer to the freed sibling stays behind.
        Node* victim = std::exchange(victim_, nullptr);
        victim->removeFromParentAndCleanup(true);  // drops the victim's last reference
    }
    // Points to a counter in the test, which has to outlive every node that reports to it.
    int* destroyed_;
    Hook hook_ = Hook::ENTER;
    Node* victim_ = nullptr;
};

// Each walk over children (removeAllChildren, onEnter, onExit, cleanup) meets a hook that frees a
// sibling not yet visited; run under AddressSanitizer this is where a walk over bare pointers
// reads freed memory.
TEST_F(NodeLifeTest, HookRemovingASiblingDuringAWalk) {
    using Hook = SiblingRemover::Hook;
    struct Case {
        const char* name;
        Hook hook;
        // True when the walk itself takes out every child, so all three are destroyed and not just
        // the victim.
        bool removesAll;
        std::function<void(Node* parent)> walk;
    };
    const std::vector<Case> cases = {
        {"removeAllChildren", Hook::EXIT, true, [](Node* parent) { parent->removeAllChildren(); }},
        {"removeAllChildren without clean-up", Hook::EXIT, true,
         [](Node* parent) { parent->removeAllChildrenWithCleanup(false); }},
        {"onEnter", Hook::ENTER, false, [this](Node* parent) { scene->addChild(parent); }},
        {"onExit", Hook::EXIT, false, [](Node* parent) { parent->removeFromParentAndCleanup(false); }},
        {"cleanup", Hook::CLEANUP, false, [](Node* parent) { parent->removeFromParentAndCleanup(true); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int destroyed = 0;
        // Keeps the parent alive through walks that take it out of the scene, which would
        // otherwise drop its last reference.
        RefPtr<Node> parent(Node::create());
        auto* first = SiblingRemover::create(&destroyed);
        auto* second = SiblingRemover::create(&destroyed);
        auto* third = SiblingRemover::create(&destroyed);
        parent->addChild(first, 0);
        parent->addChild(second, 1);
        parent->addChild(third, 2);
        // Exit and clean-up need a parent that is already in the scene. For ENTER the walk does
        // the adding itself.
        if (c.hook != Hook::ENTER) scene->addChild(parent.get());
        step();  // the pool lets go: the parent's references are the only ones
        // Arming comes after the set-up so that entering the scene does not use up the hook. The
        // first child has the lowest z and is visited first, while the second is still ahead in
        // the walk.
        first->removeOn(c.hook, second);

        c.walk(parent.get());
        EXPECT_EQ(destroyed, c.removesAll ? 3 : 1) << "each removed child goes exactly once";
        if (c.hook == Hook::ENTER) {
            EXPECT_TRUE(first->isRunning());
            // The third child is running only if the walk carried on past the gap left by the
            // second.
            EXPECT_TRUE(third->isRunning());
        } else if (!c.removesAll) {
            EXPECT_FALSE(first->isRunning());
        }
        // Frees the survivors: once the scene and then the RefPtr let go of the parent, its
        // remaining children go too, and the total reaches 3 in every case.
        scene->removeAllChildren();
        parent.reset();
        EXPECT_EQ(destroyed, 3);
    }
}

// A visit emits children with negative z, then the node itself, then the rest by z, and skips a
// hidden node with its whole subtree. Sorting then goes by global z and keeps the visit order
// among equals, so "sunk" at -5 comes first and "raised" at 5 last, whatever their local z.
TEST(NodeVisitTest, DrawOrderAndGlobalZ) {
    auto* root = LayerColor::create(Color4B(0, 0, 0, 255), 1, 1);
    root->setName("root");
    auto add = [&](Node* parent, const char* name, int z) {
        auto* layer = LayerColor::create(Color4B(255, 255, 255, 255), 1, 1);
        layer->setName(name);
        parent->addChild(layer, z);
        return layer;
    };
    add(root, "above", 1);
    add(root, "below", -1);
    auto* hidden = add(root, "hidden", 2);
    add(hidden, "underHidden", 0);
    hidden->setVisible(false);
    auto* raised = add(root, "raised", 0);
    raised->setGlobalZOrder(5);
    add(root, "sunk", 3)->setGlobalZOrder(-5);

    RenderQueue queue;
    root->visit(queue, AffineTransform::IDENTITY);
    std::vector<std::string> visited, drawn;
    for (const DrawItem& item : queue.items()) visited.push_back(item.node->getName());
    for (const DrawItem& item : queue.sorted()) drawn.push_back(item.node->getName());
    EXPECT_EQ(visited, (std::vector<std::string>{"below", "root", "raised", "above", "sunk"}));
    EXPECT_EQ(drawn, (std::vector<std::string>{"sunk", "below", "root", "above", "raised"}));
}

TEST(NodeVisitTest, LayerColorItemCarriesColourOpacityAndWorldTransform) {
    auto* parent = Node::create();
    parent->setPosition(100, 0);
    auto* layer = LayerColor::create(Color4B(0, 0, 0, 204), 30, 40);
    layer->setPosition(5, 6);
    // Setting the colour replaces red, green and blue only. The opacity of 204 from creation
    // stays.
    layer->setColor(Color3B(10, 20, 30));
    parent->addChild(layer);
    RenderQueue queue;
    parent->visit(queue, AffineTransform::IDENTITY);
    // The parent is a plain node and adds no item of its own; it only shifts the layer, to (100 +
    // 5, 0 + 6).
    ASSERT_EQ(queue.items().size(), 1u);
    const DrawItem& item = queue.items()[0];
    EXPECT_EQ(item.color, Color4B(10, 20, 30, 204));
    EXPECT_EQ(item.size, Size(30, 40));
    expectNear(item.nodeToWorld.apply(Vec2(0, 0)), Vec2(105, 6));
}

}  // namespace
}  // namespace engine
