/*
 * Checks how a ball's record follows its position, when it counts as pocketed or removed, and when
 * it is written to the database. Both coordinates at -12345 mean off the table. A real move or
 * touch raises the save flag, save writes the row and lowers it, and an unchanged ball is not
 * written. Plain tests set positions directly, BallUpdateTest takes them from a physics body
 * through update, and BallSaveTest reads the stored rows back.
 */
#include <gtest/gtest.h>

#include <chipmunk/chipmunk.h>

#include <vector>

#include "core/LocaliserFixture.h"
#include "core/ToString.h"
#include "engine/base/Director.h"
#include "engine/event/EventDispatcher.h"
#include "engine/event/EventListener.h"
#include "model/Ball.h"
#include "model/BallMove.h"
#include "physics/PhysicalObject.h"

namespace pool {
namespace {

TEST(BallTest, StartsOnOrOffTheTableByItsPosition) {
    engine::RefPtr<Ball> on(new Ball(7, 3, 42, -12345, 0));
    // The RefPtr holds its own reference, so the one from new is given back. The pointer is then
    // the sole owner, as the count of 1 further down confirms.
    on->release();
    EXPECT_FALSE(on->isPocketed());  // both coordinates must be off
    EXPECT_FALSE(on->isRemoved());
    EXPECT_FALSE(on->shouldSave());
    EXPECT_EQ(on->getRotation().w, 1);

    engine::RefPtr<Ball> off(new Ball(7, 3, 42, -12345, -12345));
    off->release();
    // A ball built off the table is pocketed but not yet removed, whereas moving an existing ball
    // there with setPos sets both.
    EXPECT_TRUE(off->isPocketed());
    EXPECT_FALSE(off->isRemoved());

    engine::RefPtr<Ball> unused(Ball::newUnusedBall(5, 42));
    unused->release();
    // Placeholders share the id -255 and are told apart by their ball number.
    EXPECT_EQ(unused->getId(), -255);
    EXPECT_EQ(unused->getBallNum(), 5);
    EXPECT_TRUE(unused->isPocketed());
    EXPECT_FALSE(unused->isRemoved());
    EXPECT_FALSE(unused->shouldSave());
    EXPECT_EQ(unused->getReferenceCount(), 1u);
}

// The step lies between 5e-9, which is ignored, and 2e-8, which is taken. Ignored moves leave the
// old coordinates untouched, so tiny noise causes no save.
TEST(BallTest, SetPosIgnoresMovesBelowTheRoundingStep) {
    engine::RefPtr<Ball> ball(new Ball(1, 1, 1, 100, 200));
    ball->release();
    ball->setPos(cpv(100 + 5e-9, 200 - 5e-9));
    EXPECT_FALSE(ball->shouldSave());
    EXPECT_EQ(ball->getPos().x, 100);

    // A change on one axis is enough to store the position and raise the flag.
    ball->setPos(cpv(100, 200 + 2e-8));
    EXPECT_TRUE(ball->shouldSave());
    EXPECT_EQ(ball->getPos().y, 200 + 2e-8);

    ball->setPos(cpv(-12345, -12345));
    EXPECT_TRUE(ball->isPocketed());
    EXPECT_TRUE(ball->isRemoved());
    // Coming back onto the table clears both flags again.
    ball->setPos(cpv(300, 300));
    EXPECT_FALSE(ball->isPocketed());
    EXPECT_FALSE(ball->isRemoved());
}

// The ball gets a rotation and an off-table position first, so that the copied flags and values
// differ from those of a new ball.
TEST(BallTest, CloneCopiesValuesAndFlagsButNoObservers) {
    engine::RefPtr<Ball> ball(new Ball(9, 4, 2, 10, 20));
    ball->release();
    ball->setRotation(QuaternionDouble{0, 1, 0, 0});
    ball->setPos(cpv(-12345, -12345));
    int calls = 0;
    ball->addObserver(this, [&](Ball*) { ++calls; });
    engine::RefPtr<Ball> copy(ball->clone());
    copy->release();
    EXPECT_EQ(copy->getId(), 9);
    EXPECT_EQ(copy->getBallNum(), 4);
    EXPECT_EQ(copy->getMatchId(), 2);
    EXPECT_TRUE(copy->isPocketed());
    EXPECT_TRUE(copy->isRemoved());
    EXPECT_TRUE(copy->shouldSave());
    EXPECT_EQ(copy->getRotation().y, 1);
    // The observer was added before the clone was made, so a call here would mean that the list
    // had been copied along.
    copy->notifyObservers();
    EXPECT_EQ(calls, 0);
}

TEST(BallTest, ObserversAreOnePerTarget) {
    engine::RefPtr<Ball> ball(new Ball(1, 1, 1, 0, 0));
    ball->release();
    std::vector<int> calls;
    int a = 0;
    int b = 0;
    ball->addObserver(&a, [&](Ball*) { calls.push_back(1); });
    ball->addObserver(&b, [&](Ball*) { calls.push_back(2); });
    // Adding target a again replaces its callback but keeps its place in the order, hence 3 before
    // 2, and 1 is not called.
    ball->addObserver(&a, [&](Ball*) { calls.push_back(3); });
    ball->notifyObservers();
    EXPECT_EQ(calls, (std::vector<int>{3, 2}));
    ball->removeObservers();
    ball->notifyObservers();
    EXPECT_EQ(calls.size(), 2u);
}

// A real body and shape carry the pose the ball takes over, as the engine's objects do.
class BallUpdateTest : public ::testing::Test {
  protected:
    // Body and ball both start at (100, 100), so the first update sees no difference unless a test
    // makes one. Observer calls and the pocketed event go into one list, which lets the tests
    // check their order.
    void SetUp() override {
        body_ = cpBodyNew(1, 1);
        shape_ = cpCircleShapeNew(body_, 10, cpvzero);
        object_ = std::make_unique<PhysicalObject>(shape_, PhysicalObject::BALL);
        ball_.reset(new Ball(3, 3, 1, 100, 100));
        ball_->release();
        ball_->addObserver(this, [this](Ball*) { events_.push_back("observer"); });
        listener_ = engine::EventListenerCustom::create(Ball::BALL_POCKETED, [this](engine::EventCustom* e) {
            // The event has to carry the ball itself, since that is how a listener learns which
            // one fell.
            EXPECT_EQ(e->getUserData(), ball_.get());
            events_.push_back("pocketed");
        });
        engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(listener_,
                                                                                                 1);
        cpBodySetPosition(body_, cpv(100, 100));
    }
    void TearDown() override {
        // The dispatcher outlives the test and the callback captures this fixture, so the listener
        // must go first.
        engine::Director::getInstance()->getEventDispatcher()->removeEventListener(listener_);
        // The shape refers to its body and is therefore freed before it.
        cpShapeFree(shape_);
        cpBodyFree(body_);
    }

    cpBody* body_ = nullptr;
    cpShape* shape_ = nullptr;
    std::unique_ptr<PhysicalObject> object_;
    engine::RefPtr<Ball> ball_;
    engine::EventListenerCustom* listener_ = nullptr;
    std::vector<std::string> events_;
};

TEST_F(BallUpdateTest, NothingChangedCallsNoObserver) {
    ball_->update(object_.get());
    EXPECT_TRUE(events_.empty());
    EXPECT_FALSE(ball_->shouldSave());
}

TEST_F(BallUpdateTest, FollowsTheBodyAndMarksThePositionForSaving) {
    cpBodySetPosition(body_, cpv(150, 100));
    ball_->update(object_.get());
    EXPECT_EQ(ball_->getPos().x, 150);
    EXPECT_TRUE(ball_->shouldSave());
    EXPECT_EQ(events_, (std::vector<std::string>{"observer"}));
}

// A ball at rest against another may be moved by less than 1e-8: the record keeps every bit.
TEST_F(BallUpdateTest, FollowsTheBodyToTheBit) {
    // setPos would ignore a shift of 3.5e-9, but update compares and copies exactly. Otherwise the
    // record would drift from the physics body.
    const cpVect nudged = cpv(100 + 3.5e-9, 100 - 3.5e-9);
    cpBodySetPosition(body_, nudged);
    ball_->update(object_.get());
    EXPECT_EQ(ball_->getPos().x, nudged.x);
    EXPECT_EQ(ball_->getPos().y, nudged.y);
    EXPECT_TRUE(ball_->shouldSave());
}

// A turn on the spot must redraw the ball, so the observer is called, but it raises no save flag.
TEST_F(BallUpdateTest, OrientationAloneIsNotSaved) {
    object_->rotation = QuaternionDouble{0, 0, 0.6, 0.8};
    ball_->update(object_.get());
    EXPECT_EQ(ball_->getRotation().z, 0.6);
    EXPECT_FALSE(ball_->shouldSave());
    EXPECT_EQ(events_, (std::vector<std::string>{"observer"}));
}

// The second update finds the ball already pocketed and adds nothing. The later removal adds a
// single event, which makes three.
TEST_F(BallUpdateTest, PocketingIsAnnouncedOnceBeforeTheObservers) {
    object_->setProperty(PhysicalObject::PROPERTY_IN_POCKET, 1);
    ball_->update(object_.get());
    ball_->update(object_.get());
    EXPECT_TRUE(ball_->isPocketed());
    EXPECT_EQ(events_, (std::vector<std::string>{"pocketed", "observer"}));

    object_->setProperty(PhysicalObject::PROPERTY_REMOVED, 1);
    ball_->update(object_.get());
    EXPECT_TRUE(ball_->isRemoved());
    EXPECT_EQ(events_.size(), 3u);
}

TEST(BallMoveTest, CloneIsIndependent) {
    BallMove* move = new BallMove(17, 4, -12345, 25.5);
    BallMove* copy = move->clone();
    // The original is released before the copy is read, so the copy must own its values.
    move->release();
    EXPECT_EQ(copy->getBallId(), 17);
    EXPECT_EQ(copy->getMatchId(), 4);
    EXPECT_EQ(copy->getPos().x, -12345);
    EXPECT_EQ(copy->getPos().y, 25.5);
    EXPECT_EQ(copy->getReferenceCount(), 1u);
    copy->release();
}

TEST(BallHelpersTest, IsEqualAndDecimalText) {
    EXPECT_TRUE(isEqual(1.0, 1.0 + 5e-9));
    EXPECT_FALSE(isEqual(1.0, 1.0 + 2e-8));
    // The text has 15 decimals, so a whole number such as -12345 is padded with zeros.
    EXPECT_EQ(toString<double>(-12345), "-12345.000000000000000");
    EXPECT_EQ(toString<double>(0.5), "0.500000000000000");
}

// The real main database, from the project's seed SQL.
class BallSaveTest : public testing::LocaliserFixture {
  protected:
    static DbResult rows() {
        return *Database::getInstance()->query("select id, ball_num, match_id, x, y from ball;", true);
    }
};

TEST_F(BallSaveTest, WritesAChangedBallOnceAndNeverAPlaceholder) {
    engine::RefPtr<Ball> ball(new Ball(11, 2, 5, 0.5, 100));
    ball->release();
    ball->save(false);
    EXPECT_TRUE(rows().empty());  // unchanged: nothing written

    // Raises the save flag without moving the ball.
    ball->touch();
    ball->save(false);
    EXPECT_FALSE(ball->shouldSave());
    EXPECT_EQ(rows(), (DbResult{{"11", "2", "5", "0.5", "100.0"}}));

    engine::RefPtr<Ball> unused(Ball::newUnusedBall(3, 5));
    unused->release();
    // Even with its flag raised a placeholder is skipped, so the row count stays at 1.
    unused->touch();
    unused->save(false);
    EXPECT_EQ(rows().size(), 1u);
}

TEST_F(BallSaveTest, BackgroundSaveReachesTheTable) {
    engine::RefPtr<Ball> ball(new Ball(12, 1, 5, 10, 20));
    ball->release();
    ball->setPos(cpv(30, 40));
    ball->save(true);
    // The flag falls when the save is handed over, before the row exists, so it does not prove
    // that the write is done.
    EXPECT_FALSE(ball->shouldSave());
    // The batch runs on a database worker: wait for the worker, not for a clock.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (rows().empty() && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
    EXPECT_EQ(rows(), (DbResult{{"12", "1", "5", "30.0", "40.0"}}));
}

}  // namespace
}  // namespace pool
