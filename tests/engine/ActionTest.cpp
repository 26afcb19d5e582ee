/*
 * Steps engine actions by hand on nodes of a running scene and checks the node's state after each
 * frame. The fixture puts a scene and one node in place, a test attaches actions, and frame()
 * pushes the director forward by a chosen time. Because the first frame is time 0, an action of
 * duration D stepped by dt takes D/dt + 1 frames, and the expected values are laid out on that
 * count. Besides the timing of single and combined actions, the tests cover clones, reverses,
 * tags, stopping from inside a callback and pausing.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/action/ActionInstant.h"
#include "engine/action/ActionInterval.h"
#include "engine/action/ActionManager.h"
#include "engine/base/Director.h"
#include "engine/scene/Scene.h"

namespace engine {
namespace {

// Actions run on nodes of a running scene; every frame is stepped by hand. The first frame after
// runAction is the action's time 0.
class ActionTest : public ::testing::Test {
  protected:
    // The scene is made the running one before the node joins it, so the node runs from the start.
    // An action on a node outside a running scene waits, and the frame counts of the tests would
    // not hold.
    void SetUp() override {
        scene = Scene::create();
        Director::getInstance()->runWithScene(scene);
        node = Node::create();
        scene->addChild(node);
    }
    // Steps the whole director, not one action: every running node moves on by dt seconds.
    static void frame(float dt) { Director::getInstance()->stepFrame(dt); }

    Scene* scene = nullptr;
    Node* node = nullptr;
};

// One row of the timing table. The length of perFrame also sets how many frames are stepped: a
// duration of 1 at dt 0.25 needs five values, for the times 0, 0.25, 0.5, 0.75 and 1.
struct TimingCase {
    const char* name;
    // A factory and not a ready action, so that each action is made when its own row is run.
    std::function<Action*()> make;
    float dt;
    // Reduces the node's state to one number, so that a single loop can check positions, opacity,
    // scale and rotation.
    std::function<float(const Node&)> probe;
    std::vector<float> perFrame;  // the probe after each frame; the action ends with the last
};

float x(const Node& n) {
    return n.getPositionX();
}
float y(const Node& n) {
    return n.getPositionY();
}
float opacity(const Node& n) {
    return n.getOpacity();
}
float scaleX(const Node& n) {
    return n.getScaleX();
}
float rotation(const Node& n) {
    return n.getRotation();
}

TEST_F(ActionTest, IntervalKindsFollowTheirProgress) {
    // Half of a fade from 255 is 127.5, but opacity drops the fraction, hence 127; a fade to 153
    // is halfway at 255 - 51 = 204. The spawn row packs both coordinates into one number as x +
    // 1000 * y: at 0.25 s x is 25 and y is 5, which gives 5025, and from 0.5 s on y stays at 10
    // while x still moves.
    const std::vector<TimingCase> cases = {
        {"move to", [] { return MoveTo::create(1, Vec2(100, 0)); }, 0.25f, x, {0, 25, 50, 75, 100}},
        {"move to in no time jumps on the first step",
         [] { return MoveTo::create(0, Vec2(100, 0)); },
         0.25f,
         x,
         {100}},
        {"move by", [] { return MoveBy::create(0.5f, Vec2(0, -40)); }, 0.25f, y, {0, -20, -40}},
        {"fade out", [] { return FadeOut::create(0.5f); }, 0.25f, opacity, {255, 127, 0}},
        {"fade to", [] { return FadeTo::create(0.5f, 153); }, 0.25f, opacity, {255, 204, 153}},
        {"scale to", [] { return ScaleTo::create(1, 2); }, 0.5f, scaleX, {1, 1.5f, 2}},
        {"rotate by, never reduced", [] { return RotateBy::create(1, 450); }, 0.5f, rotation, {0, 225, 450}},
        {"delay", [] { return DelayTime::create(0.5f); }, 0.25f, x, {0, 0, 0}},
        {"sequence runs one after the other",
         [] {
             // The third frame, at 0.5 s, ends the first move at 10. The fourth is halfway through
             // the second move, 10 + 20 / 2 = 20, and the fifth ends it at 30.
             return Sequence::create(MoveBy::create(0.5f, Vec2(10, 0)), MoveBy::create(0.5f, Vec2(20, 0)));
         },
         0.25f,
         x,
         {0, 5, 10, 20, 30}},
        {"zero-duration steps of a sequence all happen on its first step",
         [] { return Sequence::create(MoveBy::create(0, Vec2(10, 0)), MoveBy::create(0, Vec2(5, 0))); },
         0.25f,
         x,
         {15}},
        {"spawn runs side by side and lasts as long as its longest",
         [] { return Spawn::create(MoveTo::create(1, Vec2(100, 0)), MoveBy::create(0.5f, Vec2(0, 10))); },
         0.25f,
         [](const Node& n) { return n.getPositionX() + 1000 * n.getPositionY(); },
         {0, 25 + 5000, 50 + 10000, 75 + 10000, 100 + 10000}},
        {"repeat",
         [] { return Repeat::create(MoveBy::create(0.5f, Vec2(10, 0)), 2); },
         0.25f,
         x,
         {0, 5, 10, 15, 20}},
    };
    for (const TimingCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new node for each row starts at position 0, full opacity and scale 1, so no row sees
        // what an earlier one left behind.
        Node* n = Node::create();
        scene->addChild(n);
        n->runAction(c.make());
        for (size_t i = 0; i < c.perFrame.size(); ++i) {
            // Together with the check after the loop this pins the end to the last listed frame:
            // the action may finish neither earlier nor later. A failure here leaves the whole
            // test, so the rows after it are not run.
            ASSERT_EQ(n->getNumberOfRunningActions(), 1u) << "ended before frame " << i + 1;
            frame(c.dt);
            EXPECT_NEAR(c.probe(*n), c.perFrame[i], 1e-3) << "after frame " << i + 1;
        }
        EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
    }
}

TEST_F(ActionTest, ADurationOfSixtyFramesEndsOnTheSixtyFirst) {
    // Sixty sums of 1/60 fall a hair short of 1; the action must still end on time.
    node->runAction(MoveTo::create(1, Vec2(60, 0)));
    // The first frame only starts the action at time 0, which leaves sixty steps of 1/60 s for the
    // one second.
    for (int i = 0; i < 61; ++i) frame(1.0f / 60);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
    EXPECT_FLOAT_EQ(node->getPositionX(), 60);
}

TEST_F(ActionTest, CallsRunInSequenceOrderOnTime) {
    // The frames below fall at 0, 0.25 and 0.5 s. The first call takes no time and runs at 0; the
    // second has to wait out the delay and comes on the third frame.
    std::vector<std::string> calls;
    node->runAction(
        Sequence::create(CallFunc::create([&] { calls.push_back("first"); }), DelayTime::create(0.5f),
                         CallFuncN::create([&](Node* n) { calls.push_back(n ? "second" : "no node"); })));
    frame(0.25f);
    EXPECT_EQ(calls, std::vector<std::string>{"first"});
    frame(0.25f);
    EXPECT_EQ(calls, std::vector<std::string>{"first"});
    frame(0.25f);
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "second"}));
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);

    // "Next frame": a delay of 0 followed by a call runs on the first step.
    int later = 0;
    // runAction itself runs nothing: the counter is still 0 right after it, and the call comes
    // with the next frame.
    node->runAction(Sequence::create(DelayTime::create(0), CallFunc::create([&] { ++later; })));
    EXPECT_EQ(later, 0);
    frame(0.25f);
    EXPECT_EQ(later, 1);
}

TEST_F(ActionTest, RepeatForeverKeepsItsPeriod) {
    // The cursor blink: out over 0.25 s, in over 0.25 s, again and again without a gap.
    node->runAction(RepeatForever::create(Sequence::create(FadeOut::create(0.25f), FadeIn::create(0.25f))));
    // One round lasts 0.5 s, which is four frames of 0.125 s, so frames 1, 5 and 9 show 255 and
    // frames 3 and 7 show 0. These times are exact in binary, so the list can be compared for
    // equality without a tolerance.
    std::vector<float> seen;
    for (int i = 0; i < 9; ++i) {
        frame(0.125f);
        seen.push_back(node->getOpacity());
    }
    EXPECT_EQ(seen, (std::vector<float>{255, 127, 0, 127, 255, 127, 0, 127, 255}));
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
}

TEST_F(ActionTest, RoundsOfNoDurationRunOncePerFrame) {
    // A round without duration uses up none of the frame's time, so repeating until the time is
    // spent would not end. The rule is one round per frame: three frames give three calls. Neither
    // action ends by itself, so both still run afterwards.
    int forever = 0, everyFrame = 0;
    node->runAction(
        RepeatForever::create(Sequence::create(DelayTime::create(0), CallFunc::create([&] { ++forever; }))));
    node->runAction(EveryFrame::create([&] { ++everyFrame; }));
    for (int i = 0; i < 3; ++i) frame(0.1f);
    EXPECT_EQ(forever, 3);
    EXPECT_EQ(everyFrame, 3);
    EXPECT_EQ(node->getNumberOfRunningActions(), 2u);
}

TEST_F(ActionTest, EveryFrameInsideASpawnEndsWithIt) {
    // The animated scroll: a move followed by stopping everything, side by side with a call on
    // every frame.
    int calls = 0;
    node->runAction(Spawn::create(EveryFrame::create([&] { ++calls; }),
                                  Sequence::create(MoveTo::create(0.5f, Vec2(0, 100)),
                                                   CallFunc::create([this] { node->stopAllActions(); }))));
    // The third frame, at 0.5 s, completes the move and stops everything. The progress values
    // noted below are fractions of that half second, and the three further frames must add no
    // call.
    for (int i = 0; i < 6; ++i) frame(0.25f);
    EXPECT_EQ(calls, 3);  // t = 0, 0.5 and 1
    EXPECT_FLOAT_EQ(node->getPositionY(), 100);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionTest, ClonesAndReverses) {
    // All the cases are relative moves that start from (0, 0), so the forward run must end at the
    // exact negative of afterReverse.
    struct Case {
        const char* name;
        std::function<FiniteTimeAction*()> make;
        Vec2 afterReverse;  // from (0, 0) after the reverse has run alone
    };
    const std::vector<Case> cases = {
        {"move by", [] { return MoveBy::create(0.5f, Vec2(10, 20)); }, Vec2(-10, -20)},
        {"sequence reverses its order",
         [] { return Sequence::create(MoveBy::create(0.5f, Vec2(10, 0)), MoveBy::create(0, Vec2(0, 5))); },
         Vec2(-10, -5)},
        {"spawn", [] { return Spawn::create(MoveBy::create(0.5f, Vec2(3, 0)), DelayTime::create(1)); },
         Vec2(-3, 0)},
        {"repeat", [] { return Repeat::create(MoveBy::create(0.25f, Vec2(1, 1)), 3); }, Vec2(-3, -3)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FiniteTimeAction* original = c.make();
        Node* a = Node::create();
        Node* b = Node::create();
        scene->addChild(a);
        scene->addChild(b);
        // Each node runs its own copy, and the copy is as good as the original.
        a->runAction(original->clone());
        b->runAction(original->reverse());
        // Eight frames reach 1.75 s, enough for the longest case, the spawn that lasts 1 s because
        // of its delay.
        for (int i = 0; i < 8; ++i) frame(0.25f);
        EXPECT_EQ(a->getPosition(), Vec2(-c.afterReverse.x, -c.afterReverse.y));
        EXPECT_EQ(b->getPosition(), c.afterReverse);
    }
    // A reverse keeps the duration and may be of another type: fading in turns into fading out,
    // showing into hiding.
    EXPECT_FLOAT_EQ(RotateBy::create(1, 30)->reverse()->getDuration(), 1);
    EXPECT_NE(dynamic_cast<FadeOut*>(FadeIn::create(1)->reverse()), nullptr);
    EXPECT_NE(dynamic_cast<Hide*>(Show::create()->reverse()), nullptr);
    // A move to a fixed point does not know where it came from, so it has no reverse and gives
    // null. One such part is enough to make a whole sequence irreversible. A negative duration
    // gives no action at all.
    EXPECT_EQ(MoveTo::create(1, Vec2(1, 1))->reverse(), nullptr);
    EXPECT_EQ(Sequence::create(MoveBy::create(1, Vec2(1, 0)), ScaleTo::create(1, 2))->reverse(), nullptr);
    EXPECT_EQ(DelayTime::create(-1), nullptr);
}

TEST_F(ActionTest, StoppingFromInsideAnActionIsSafe) {
    std::vector<std::string> calls;
    // All three steps take no time and would run in the same frame. The stop in the middle must
    // cut off the rest of that frame too: x ends at 1, not at 101.
    node->runAction(Sequence::create(MoveBy::create(0, Vec2(1, 0)), CallFunc::create([&] {
                                         calls.push_back("stop");
                                         node->stopAllActions();
                                     }),
                                     MoveBy::create(0, Vec2(100, 0))));
    // The second action is stopped during its first frame, at time 0, so y stays 0.
    node->runAction(MoveBy::create(1, Vec2(0, 10)));
    frame(0.25f);
    frame(0.25f);
    EXPECT_EQ(calls, std::vector<std::string>{"stop"});
    EXPECT_EQ(node->getPosition(), Vec2(1, 0));
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);

    // A node that removes itself while its actions run.
    RefPtr<Node> leaving(Node::create());
    scene->addChild(leaving.get());
    // The removal comes on the second frame and cleans up the node's actions, including the
    // sequence that is just running, so its last call must not happen. The RefPtr keeps the node
    // readable after its parent let go of it.
    leaving->runAction(Sequence::create(DelayTime::create(0.25f), RemoveSelf::create(),
                                        CallFunc::create([&] { calls.push_back("after removal"); })));
    frame(0.25f);
    frame(0.25f);
    EXPECT_EQ(leaving->getParent(), nullptr);
    // The manager must forget the node itself as well, not just its actions.
    EXPECT_EQ(Director::getInstance()->getActionManager()->getNumberOfTargets(), 0u);
    EXPECT_EQ(calls, std::vector<std::string>{"stop"});
}

TEST_F(ActionTest, ActionsWaitWhileTheNodeIsNotRunningAndStopOnCleanup) {
    Node* outside = Node::create();
    outside->runAction(MoveBy::create(0.5f, Vec2(10, 0)));
    frame(0.25f);
    frame(0.25f);
    EXPECT_EQ(outside->getPositionX(), 0);  // paused outside the running scene
    scene->addChild(outside);
    // The two frames spent outside did not count: the action starts at time 0 on the first of
    // these three and ends at 0.5 s on the third.
    for (int i = 0; i < 3; ++i) frame(0.25f);
    EXPECT_EQ(outside->getPositionX(), 10);

    // Removed without cleanup, actions wait and resume with the node; with cleanup they stop.
    RefPtr<Node> keep(node);
    node->runAction(MoveBy::create(1, Vec2(4, 0)));
    // The RefPtr above holds the node while it has no parent. After its return the first frame is
    // time 0 and the second 0.25 s, a quarter of the way: 4 * 0.25 = 1.
    node->removeFromParentAndCleanup(false);
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
    frame(0.25f);
    EXPECT_EQ(node->getPositionX(), 0);
    scene->addChild(node);
    frame(0.25f);
    frame(0.25f);
    EXPECT_FLOAT_EQ(node->getPositionX(), 1);
    node->removeFromParentAndCleanup(true);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);

    // The director's pause holds every action.
    Node* held = Node::create();
    scene->addChild(held);
    // A move without duration would finish on the very next frame, so one frame is enough to show
    // that the pause holds it.
    held->runAction(MoveBy::create(0, Vec2(5, 0)));
    Director::getInstance()->pause();
    frame(0.25f);
    EXPECT_EQ(held->getPositionX(), 0);
    Director::getInstance()->resume();
    frame(0.25f);
    EXPECT_EQ(held->getPositionX(), 5);
}

TEST_F(ActionTest, TagsFindAndStopOneAction) {
    Action* move = MoveBy::create(1, Vec2(10, 0));
    move->setTag(7);
    node->runAction(move);
    node->runAction(FadeOut::create(1));
    EXPECT_EQ(node->getActionByTag(7), move);
    EXPECT_EQ(node->getActionByTag(8), nullptr);
    // Only the tagged move stops and loses its target; the untagged fade goes on. No frame is
    // stepped in this test, as its end would empty the autorelease pool while the move is still
    // read below.
    node->stopActionByTag(7);
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
    EXPECT_EQ(move->getTarget(), nullptr);
    // Running null is accepted and gives null back.
    EXPECT_EQ(node->runAction(nullptr), nullptr);
}

}  // namespace
}  // namespace engine
