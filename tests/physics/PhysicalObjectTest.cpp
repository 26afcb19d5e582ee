/*
 * Checks a physics object built without a shape: its starting values, its type mask, its numbers
 * stored by id and its list of observers. Each test builds its own objects, so nothing carries
 * over from one test to the next.
 */
#include <gtest/gtest.h>

#include <vector>

#include "physics/PhysicalObject.h"

namespace pool {
namespace {

TEST(PhysicalObjectTest, StartsWithItsInitialValues) {
    PhysicalObject ball(nullptr, PhysicalObject::BALL);
    EXPECT_EQ(ball.getShape(), nullptr);
    EXPECT_EQ(ball.spinSpeed, 0);
    EXPECT_EQ(ball.spinAxis.x, 1);
    EXPECT_EQ(ball.spinAxis.y, 0);
    EXPECT_EQ(ball.rotation.w, 1);
    EXPECT_EQ(ball.getLinearVelocity().x, 0);
    for (int id : {100, 300, 400, 500, 600, 700, 12345}) {
        EXPECT_EQ(ball.getProperty(id), 0) << id;
    }
    ball.notifyObservers();  // nothing registered: nothing happens
}

TEST(PhysicalObjectTest, TypeBitsAndProperties) {
    PhysicalObject ball(nullptr, 4);
    PhysicalObject cue(nullptr, 12);
    PhysicalObject rightEdge(nullptr, 17);
    // One shared bit is enough: 4 & 12 is 4, so the ball matches although bit 8 is missing, while
    // 4 & 8 is 0.
    EXPECT_TRUE(ball.isType(12));
    EXPECT_FALSE(ball.isType(8));
    EXPECT_TRUE(cue.isType(8));
    EXPECT_TRUE(rightEdge.isType(PhysicalObject::RIGHT_EDGE));
    EXPECT_FALSE(rightEdge.isType(PhysicalObject::BALL | PhysicalObject::POCKET));

    ball.setProperty(700, 3);
    ball.setProperty(700, 5);
    EXPECT_EQ(ball.getProperty(700), 5);
    // Ids beside the engine's own keep their values apart from them.
    for (int id : {0, 250, 800, 900, -100, 12345}) {
        ball.setProperty(id, id + 1);
    }
    for (int id : {0, 250, 800, 900, -100, 12345}) {
        EXPECT_EQ(ball.getProperty(id), id + 1) << id;
    }
    // Writing the neighbouring ids must leave 700 at its last value, and 200, never written, still
    // reads 0.
    EXPECT_EQ(ball.getProperty(700), 5);
    EXPECT_EQ(ball.getProperty(200), 0);
    ball.setLinearVelocity(cpv(2, -3));
    EXPECT_EQ(ball.getLinearVelocity().y, -3);
    ball.setRotation(QuaternionDouble{0, 0, 1, 0});
    EXPECT_EQ(ball.rotation.z, 1);
}

TEST(PhysicalObjectTest, ObserversRunInOrderAddedAndMayRepeat) {
    PhysicalObject ball(nullptr, 4);
    std::vector<int> calls;
    const PhysicalObject::Observer first = [&](PhysicalObject* o) {
        EXPECT_EQ(o, &ball);
        calls.push_back(1);
    };
    ball.addObserver(first);
    ball.addObserver([&](PhysicalObject*) { calls.push_back(2); });
    // The same function is stored twice, not merged, hence the second 1 in the result.
    ball.addObserver(first);
    ball.notifyObservers();
    EXPECT_EQ(calls, (std::vector<int>{1, 2, 1}));

    ball.removeObservers();
    ball.notifyObservers();
    // Still the three calls from the first round, so the second round reached nobody.
    EXPECT_EQ(calls.size(), 3u);
}

}  // namespace
}  // namespace pool
