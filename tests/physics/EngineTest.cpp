#include "physics/Engine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace pool {
namespace {

constexpr double OFF = Engine::OFF_TABLE;

// A small box table: 1000 by 500, ball radius 10, friction model switched on, no cushions or
// pockets unless a test adds them.
GameConfig boxConfig() {
    GameConfig c;
    c.gravity = 1000;
    c.ball_radius = 10;
    c.ball_mass = 1;
    c.ball_elasticity = 0.9;
    c.ball_friction = 0.25;
    c.edge_elasticity = 0.8;
    c.edge_friction = 0.5;
    c.pocket_elasticity = 0.5;
    c.pocket_friction = 0.5;
    c.ball_table_linear_friction_multiplier = 8;
    c.ball_table_angular_friction_multiplier = 0.125;
    c.ball_spin_energy_loss_ratio = 0.25;
    c.lower_gripping_threshold = 2500;
    c.grip_rate = 1.03125;
    c.max_contact_angular_deceleration = 5;
    c.ungripped_deceleration_multiplier = 4;
    c.breaking_area_0 = 0, c.breaking_area_1 = 0, c.breaking_area_2 = 1000, c.breaking_area_3 = 500;
    c.playing_area_0 = 0, c.playing_area_1 = 0, c.playing_area_2 = 1000, c.playing_area_3 = 500;
    c.empty_area_0 = 100, c.empty_area_1 = 50, c.empty_area_2 = 900, c.empty_area_3 = 450;
    return c;
}

const TableEdge RIGHT_EDGE{1000, 0, 980, 20, 980, 480, 1000, 500};
const TableEdge LEFT_EDGE{0, 500, 20, 480, 20, 20, 0, 0};

class EngineTest : public testing::Test {
  protected:
    void SetUp() override { Engine::resetForTests(); }
    void TearDown() override { Engine::resetForTests(); }

    Engine& engine() { return Engine::getInstance(); }

    // Builds the table of `config_` (recalibrated once) and puts the balls down.
    std::vector<PhysicalObject*> build(const std::vector<cpVect>& balls) {
        recalibrateGameConfig(&config_);
        engine().configure(&config_);
        return engine().configureBalls(balls, std::vector<QuaternionDouble>(balls.size()));
    }

    // A fresh box table with only the right cushion and one ball.
    std::vector<PhysicalObject*> buildWithRightCushion(cpVect ball) {
        config_ = boxConfig();
        config_.table_edges = {RIGHT_EDGE};
        config_.table_edge_count = 1;
        return build({ball});
    }

    void playUntilDone(int maxFrames = 6000) {
        for (int i = 0; i < maxFrames && !engine().isDone(); ++i) {
            engine().play(1.0f / 60.0f);
        }
    }

    static cpBody* bodyOf(PhysicalObject* object) { return cpShapeGetBody(object->getShape()); }
    static cpVect positionOf(PhysicalObject* object) { return cpBodyGetPosition(bodyOf(object)); }

    GameConfig config_ = boxConfig();
};

int countShapes(cpSpace* space) {
    int count = 0;
    cpSpaceEachShape(
        space, [](cpShape*, void* data) { ++*static_cast<int*>(data); }, &count);
    return count;
}

TEST_F(EngineTest, RecalibrationMovesTheAreasInAndDerivesTheDecelerations) {
    GameConfig c = boxConfig();
    recalibrateGameConfig(&c);
    EXPECT_EQ(c.empty_area_0, 110);
    EXPECT_EQ(c.empty_area_1, 60);
    EXPECT_EQ(c.empty_area_2, 890);
    EXPECT_EQ(c.empty_area_3, 440);
    EXPECT_EQ(c.under_table_area_0, 150);
    EXPECT_EQ(c.under_table_area_1, 100);
    EXPECT_EQ(c.under_table_area_2, 850);
    EXPECT_EQ(c.under_table_area_3, 400);
    EXPECT_EQ(c.breaking_area_0, 10);
    EXPECT_EQ(c.playing_area_3, 490);
    EXPECT_EQ(c.linear_deceleration, 1000.0 * 1 * 0.25 * 0.5 * 8);
    EXPECT_EQ(c.angular_deceleration, 1000.0 * 1 * 0.125 / 10);
    // Not idempotent: a second call shrinks again.
    recalibrateGameConfig(&c);
    EXPECT_EQ(c.empty_area_0, 120);
}

TEST_F(EngineTest, TableBuildsCushionsPocketsAndRimsInOrder) {
    config_.table_edges = {RIGHT_EDGE, LEFT_EDGE, TableEdge{0, 0, 20, 20, 980, 20, 1000, 0}};
    config_.table_edge_count = 3;
    config_.pockets = {Pocket{500, 0, 25, 530, 0, 470, 0}, Pocket{0, 500, 25, 20, 520, 20, 520}};
    config_.pocket_count = 2;
    const auto balls = build({cpv(300, 250), cpv(400, 250)});
    const auto& objects = engine().getObjects();
    ASSERT_EQ(objects.size(), 7u);
    EXPECT_EQ(objects[0]->getTypes(), 17);
    EXPECT_EQ(objects[1]->getTypes(), 1);
    EXPECT_EQ(objects[2]->getTypes(), 1);  // P0.y equals P3.y
    EXPECT_EQ(objects[0]->getShape(), nullptr);
    EXPECT_EQ(objects[3]->getTypes(), 2);
    EXPECT_EQ(cpCircleShapeGetRadius(objects[3]->getShape()), 15);
    EXPECT_TRUE(cpShapeGetSensor(objects[3]->getShape()));
    EXPECT_EQ(objects[5]->getTypes(), 12);
    EXPECT_EQ(objects[6]->getTypes(), 4);
    EXPECT_EQ(engine().getCueBall(), balls[0]);
    // Three cushions, two sensors with nine rim segments each (the second rim on one ray), two
    // balls.
    EXPECT_EQ(countShapes(engine().getSpace()), 3 + 2 * 10 + 2);
    EXPECT_EQ(engine().getContactIndex(), -1);
}

TEST_F(EngineTest, AbsentBallsStayOutOfTheSpaceButTheCueBallIsAlwaysIn) {
    std::vector<cpVect> balls(6, cpv(200, 200));
    balls[0] = cpv(OFF, OFF);
    balls[5] = cpv(OFF, OFF);
    for (int i = 1; i < 5; ++i) {
        balls[i] = cpv(200 + 50 * i, 200);
    }
    const auto objects = build(balls);
    EXPECT_FALSE(cpSpaceContainsShape(engine().getSpace(), objects[5]->getShape()));
    EXPECT_EQ(objects[5]->getProperty(100), 1);
    EXPECT_EQ(objects[5]->getProperty(400), 1);
    EXPECT_EQ(objects[5]->getProperty(500), 5);
    EXPECT_TRUE(cpSpaceContainsShape(engine().getSpace(), objects[0]->getShape()));
    EXPECT_EQ(positionOf(objects[0]).x, OFF);
    EXPECT_EQ(objects[0]->getProperty(100), 0);
    EXPECT_EQ(objects[0]->getProperty(400), 0);
}

TEST_F(EngineTest, AccumulatorStepsOnlyWhenMoreThanOneStepIsWaiting) {
    const auto balls = build({cpv(300, 250)});
    engine().hit(cpv(1000, 0), 0, 0, 0, 1, cpv(300, 250));
    engine().play(0.004f);
    EXPECT_EQ(positionOf(balls[0]).x, 300);
    EXPECT_EQ(engine().getTimeAccumulator(), 0.004f);
    engine().play(0.004f);
    EXPECT_GT(positionOf(balls[0]).x, 300);
    EXPECT_NEAR(engine().getTimeAccumulator(), 0.003f, 1e-6);

    // Frames of 0.005 in single precision: none on the first call, then exactly one per call.
    build({cpv(300, 250)});
    engine().hit(cpv(1000, 0), 0, 0, 0, 1, cpv(300, 250));
    PhysicalObject* cue = engine().getCueBall();
    engine().play(0.005f);
    EXPECT_EQ(positionOf(cue).x, 300);
    double last = 300;
    for (int i = 0; i < 5; ++i) {
        engine().play(0.005f);
        const double x = positionOf(cue).x;
        EXPECT_NEAR(x - last, 5.0, 0.1) << "one sub-step of about 1000 * 0.005";
        last = x;
    }
}

TEST_F(EngineTest, CentreHitTravelsWithoutSpin) {
    build({cpv(300, 250)});
    engine().hit(cpv(1000, 0), 0, 0, 0, 1, cpv(300, 250));
    PhysicalObject* cue = engine().getCueBall();
    EXPECT_EQ(cue->getLinearVelocity().x, 1000);
    EXPECT_EQ(cue->getLinearVelocity().y, 0);
    EXPECT_EQ(cue->spinSpeed, 0);
    EXPECT_EQ(cue->spinAxis.x, 0);
    EXPECT_EQ(cue->spinAxis.y, 0);
    EXPECT_EQ(cue->spinAxis.z, 0);
    const cpVect angle = engine().getAngleBetweenForceAndLinearVelocity(cpv(1000, 0), 0, 0, 0, 1);
    EXPECT_EQ(angle.x, 1);
    EXPECT_EQ(angle.y, 0);
}

TEST_F(EngineTest, TopAndBackSpinTurnAboutTheHorizontalAxis) {
    build({cpv(300, 250)});
    PhysicalObject* cue = engine().getCueBall();
    engine().hit(cpv(1000, 0), 0, 0.5, M_PI / 2, 1, cpv(300, 250));
    EXPECT_GT(cue->spinSpeed, 0);
    EXPECT_NEAR(cue->spinAxis.y, 1, 1e-7);
    engine().hit(cpv(1000, 0), 0, 0.5, -M_PI / 2, 1, cpv(300, 250));
    EXPECT_NEAR(cue->spinAxis.y, -1, 1e-7);
    engine().hit(cpv(1000, 0), 0, 0.5, 0, 1, cpv(300, 250));
    EXPECT_NEAR(cue->spinAxis.z, 1, 1e-7);
    EXPECT_LT(cue->getLinearVelocity().x, 1000);
}

TEST_F(EngineTest, ShotEndsOnceEveryBallIsBelowTheStopSpeed) {
    const auto balls = build({cpv(300, 250)});
    engine().hit(cpv(300, 0), 0, 0, 0, 1, cpv(300, 250));
    playUntilDone();
    ASSERT_TRUE(engine().isDone());
    const cpVect v = cpBodyGetVelocity(bodyOf(balls[0]));
    EXPECT_EQ(v.x, 0);
    EXPECT_EQ(v.y, 0);
    EXPECT_GT(positionOf(balls[0]).x, 300);
    EXPECT_LE(std::fabs(balls[0]->spinSpeed), 1e-7);

    // With no balls at all the first sub-step ends the shot.
    recalibrateGameConfig(&config_);
    engine().configure(&config_);
    engine().play(0.006f);
    EXPECT_TRUE(engine().isDone());
}

// A ball that spins faster than it travels slips: it loses spin at the ungripped rate, scaled by
// how far it is beyond the limit, but never falls below the limit in that step.
TEST_F(EngineTest, SlippingSpinFallsFastButNotBelowTheGripLimit) {
    const auto balls = build({cpv(300, 250)});
    engine().hit(cpv(0, 0), 0, 0, 0, 1, cpv(300, 250));
    PhysicalObject* ball = balls[0];
    // Pure side spin: no spin term, so the body does not travel at all.
    ball->spinAxis = Vec3Double{0, 0, 1};
    const double lim = config_.lower_gripping_threshold / config_.ball_radius;  // 250
    const double perStep = std::round(config_.angular_deceleration * 0.005 * 1e8) / 1e8;
    ball->spinSpeed = 300;
    engine().play(0.0051f);
    EXPECT_DOUBLE_EQ(ball->spinSpeed, 300 - perStep * config_.ungripped_deceleration_multiplier * (300 / lim));
    ball->spinSpeed = lim + 0.01;
    engine().play(0.0051f);
    EXPECT_EQ(ball->spinSpeed, lim);
    engine().play(0.0051f);
    EXPECT_EQ(ball->spinSpeed, lim - perStep);
    EXPECT_FALSE(engine().isDone());
}

TEST_F(EngineTest, HitLevelsAreCappedAtOne) {
    EXPECT_EQ(Engine::getHitLevel(cpv(600, 0), 0, 1200), 0.5f);
    EXPECT_EQ(Engine::getHitLevel(cpv(0, 2400), 0, 1200), 1.0f);
}

// The library's circle-to-rounded-polygon contact points are corrected, so a ball that overlaps
// a cushion is pushed out instead of staying in.
TEST_F(EngineTest, BallOverlappingACushionIsPushedOut) {
    struct Case {
        const char* name;
        cpVect start;
        cpVect core;   // nearest point of the cushion's core quadrilateral
        cpVect along;  // a slow roll along the surface, which alone would never push it out
    };
    // Right cushion core face at x = 980; surface at 970. Corner P1 at (980, 20).
    const Case cases[] = {
        {"face", cpv(965, 250), cpv(980, 250), cpv(0, 150)},
        {"corner", cpv(980 - 9, 20 - 9), cpv(980, 20), cpv(-106, 106)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto balls = buildWithRightCushion(c.start);
        engine().hit(c.along, 0, 0, 0, 1, c.start);
        for (int i = 0; i < 200; ++i) {
            engine().play(0.02f);
        }
        const cpVect p = positionOf(balls[0]);
        const double distance = std::hypot(p.x - c.core.x, p.y - c.core.y);
        EXPECT_GE(distance, 10 + 10 - 0.2) << "still inside at (" << p.x << ", " << p.y << ")";
    }
}

// Only the game's own handling moves a resting ball here: the solver's overlap correction is
// switched off and the space is stepped directly. The first five contact steps only count; from
// the sixth on the ball is put one radius from the contact point, which lies on the line to the
// cushion's core at r / (r + 10) of the way, so each push takes half of what is left of the
// overlap (r = 10) and the ball moves out, never in, even from deep inside the rounding.
TEST_F(EngineTest, BallHeldAgainstACushionIsPushedOutFromTheContactPoint) {
    struct Case {
        const char* name;
        cpVect start;
        cpVect core;  // nearest point of the cushion's core quadrilateral
    };
    // Right cushion core face at x = 980; surface at 970. Corner P1 at (980, 20).
    const Case cases[] = {
        {"shallow", cpv(965, 250), cpv(980, 250)},
        {"centre within the rounding", cpv(975, 250), cpv(980, 250)},
        {"corner", cpv(980 - 9, 20 - 9), cpv(980, 20)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto balls = buildWithRightCushion(c.start);
        cpSpaceSetCollisionBias(engine().getSpace(), 1.0);
        const auto distance = [&] {
            const cpVect p = positionOf(balls[0]);
            return std::hypot(p.x - c.core.x, p.y - c.core.y);
        };
        double expected = std::hypot(c.start.x - c.core.x, c.start.y - c.core.y);
        for (int step = 1; step <= 40; ++step) {
            SCOPED_TRACE(step);
            cpSpaceStep(engine().getSpace(), Engine::STEP);
            if (step >= 6) {
                expected = expected * 10 / (10 + 10) + 10;
            }
            ASSERT_NEAR(distance(), expected, 1e-7);
        }
        EXPECT_NEAR(distance(), 20, 1e-7);
        // Pushed straight away from the core.
        const cpVect p = positionOf(balls[0]);
        const double cross = (p.x - c.core.x) * (c.start.y - c.core.y) - (p.y - c.core.y) * (c.start.x - c.core.x);
        EXPECT_NEAR(cross, 0, 1e-5);
    }
}

TEST_F(EngineTest, CushionEventsTellTheRightEdgeApart) {
    config_.table_edges = {RIGHT_EDGE, LEFT_EDGE};
    config_.table_edge_count = 2;
    build({cpv(900, 250), cpv(100, 250)});
    std::vector<EngineEvent> events;
    int owner = 0;
    engine().addObserver(&owner, [&](EngineEvent event, void*) { events.push_back(event); });
    engine().hit(cpv(1000, 0), 0, 0, 0, 1, cpv(900, 250));
    // The object ball is sent at the left cushion by hand.
    engine().getObjects()[3]->setLinearVelocity(cpv(-1000, 0));
    playUntilDone();
    EXPECT_NE(std::find(events.begin(), events.end(), EngineEvent::CUE_TO_RIGHT_EDGE_COLLISION),
              events.end());
    EXPECT_NE(std::find(events.begin(), events.end(), EngineEvent::BALL_TO_TABLE_COLLISION), events.end());
    EXPECT_EQ(std::find(events.begin(), events.end(), EngineEvent::CUE_TO_TABLE_COLLISION), events.end());
    EXPECT_GE(engine().getEdgeContactCount(), 2);
}

// A ball entering a pocket leaves toward the centre at a speed that depends on its own.
TEST_F(EngineTest, PocketedBallIsDrivenTowardThePocketCentre) {
    struct Case {
        double speed;
        double low, high;
    };
    for (const Case& c : {Case{200, 450, 450}, Case{500, 735, 750}, Case{700, 600, 600}}) {
        SCOPED_TRACE(c.speed);
        config_ = boxConfig();
        config_.pockets = {Pocket{500, 480, 25, 470, 480, 530, 480}};
        config_.pocket_count = 1;
        const auto balls = build({cpv(200, 200), cpv(500, 452)});
        balls[1]->setLinearVelocity(cpv(0, c.speed));
        std::vector<float> levels;
        int owner = 0;
        PhysicalObject* ball = balls[1];
        cpVect leaving{0, 0};
        engine().addObserver(&owner, [&](EngineEvent event, void*) {
            if (event == EngineEvent::BALL_POCKETED) {
                levels.push_back(0);
            }
        });
        engine().hit(cpv(0, 0), 0, 0, 0, 1, cpv(200, 200));
        for (int i = 0; i < 600 && ball->getProperty(100) == 0; ++i) {
            engine().play(0.0051f);
            leaving = ball->getLinearVelocity();
        }
        ASSERT_EQ(ball->getProperty(100), 1);
        const double speed = std::hypot(leaving.x, leaving.y);
        EXPECT_GE(speed, c.low - 1e-6);
        EXPECT_LE(speed, c.high + 1e-6);
        EXPECT_GT(leaving.y, 0) << "toward the centre, which lies ahead";
        EXPECT_EQ(engine().getPocketedBallsIndexes(), std::vector<int>{1});
        engine().removeObserver(&owner);
    }
}

// Two balls that reach pockets in the same sub-step are pocketed in ball-number order, not in
// the order of their objects in memory: here ball 9 belongs to a set of balls made before the
// set holding ball 3.
TEST_F(EngineTest, BallsPocketedInOneStepComeInBallNumberOrder) {
    config_.pockets = {Pocket{200, 480, 25, 170, 480, 230, 480}, Pocket{800, 480, 25, 770, 480, 830, 480}};
    config_.pocket_count = 2;
    std::vector<cpVect> first(10, cpv(OFF, OFF));
    first[0] = cpv(500, 100);
    first[9] = cpv(200, 440);
    const auto firstSet = build(first);
    std::vector<cpVect> second(4, cpv(OFF, OFF));
    second[0] = cpv(500, 300);
    second[3] = cpv(800, 440);
    const auto secondSet = engine().configureBalls(second, std::vector<QuaternionDouble>(4));
    firstSet[9]->setLinearVelocity(cpv(0, 400));
    secondSet[3]->setLinearVelocity(cpv(0, 400));
    engine().hit(cpv(0, 0), 0, 0, 0, 1, cpv(500, 300));
    for (int i = 0; i < 200 && engine().getPocketedBallsIndexes().size() < 2; ++i) {
        engine().play(0.0051f);
    }
    EXPECT_EQ(engine().getPocketedBallsIndexes(), (std::vector<int>{3, 9}));
}

TEST_F(EngineTest, PocketedBallLeavesInTheUnderTableBandAndPassesThroughBalls) {
    config_.pockets = {Pocket{500, 480, 25, 470, 480, 530, 480}};
    config_.pocket_count = 1;
    const auto balls = build({cpv(500, 415), cpv(500, 450)});
    int collisions = 0;
    int owner = 0;
    engine().addObserver(&owner, [&](EngineEvent event, void*) {
        collisions += event == EngineEvent::CUE_TO_BALL_COLLISION ? 1 : 0;
    });
    balls[1]->setLinearVelocity(cpv(0, 300));
    engine().hit(cpv(0, 0), 0, 0, 0, 1, cpv(500, 415));
    playUntilDone();
    EXPECT_TRUE(engine().isDone());
    // Driven back down through the cue ball and out of the simulation in the band.
    EXPECT_EQ(balls[1]->getProperty(400), 1);
    EXPECT_TRUE(Engine::isPocketed(balls[1]));
    EXPECT_FALSE(cpSpaceContainsShape(engine().getSpace(), balls[1]->getShape()));
    EXPECT_EQ(collisions, 0);
    EXPECT_EQ(positionOf(balls[0]).y, 415);
}

TEST_F(EngineTest, CueBallInAPocketIsReportedEverySubStep) {
    config_.pockets = {Pocket{500, 480, 25, 470, 480, 530, 480}};
    config_.pocket_count = 1;
    config_.empty_area_3 = 10000;  // no under-table band: the ball stays in the pocket
    config_.empty_area_1 = 5000;
    build({cpv(500, 452)});
    int pocketedEvents = 0;
    int owner = 0;
    engine().addObserver(&owner, [&](EngineEvent event, void* data) {
        if (event == EngineEvent::CUE_BALL_POCKETED) {
            EXPECT_EQ(data, nullptr);
            ++pocketedEvents;
        }
    });
    engine().hit(cpv(200, 0), 0, 0, 0, 1, cpv(500, 452));
    engine().getCueBall()->setLinearVelocity(cpv(0, 200));
    for (int i = 0; i < 10; ++i) {
        engine().play(0.0051f);
    }
    EXPECT_GE(pocketedEvents, 5);
    EXPECT_EQ(engine().getPocketedBallsIndexes(), std::vector<int>{0});
}

TEST_F(EngineTest, ObserversMayRemoveThemselvesWhileCalled) {
    build({});
    int a = 0, b = 0, c = 0;
    std::vector<int> calls;
    Engine& e = engine();
    void* first = &a < &b ? static_cast<void*>(&a) : static_cast<void*>(&b);
    void* second = first == &a ? static_cast<void*>(&b) : static_cast<void*>(&a);
    e.addObserver(first, [&](EngineEvent, void*) {
        calls.push_back(1);
        e.removeObserver(first);
        e.removeObserver(second);
        e.addObserver(&c, [&](EngineEvent, void*) { calls.push_back(3); });
    });
    e.addObserver(second, [&](EngineEvent, void*) { calls.push_back(2); });
    e.notifyObservers(EngineEvent::BALL_TO_BALL_COLLISION, nullptr);
    EXPECT_EQ(calls, std::vector<int>{1});
    e.notifyObservers(EngineEvent::BALL_TO_BALL_COLLISION, nullptr);
    EXPECT_EQ(calls, (std::vector<int>{1, 3}));
}

TEST_F(EngineTest, PlacementTests) {
    config_.table_edges = {RIGHT_EDGE};
    config_.table_edge_count = 1;
    config_.pockets = {Pocket{0, 0, 25, 30, 0, 0, 30}};
    config_.pocket_count = 1;
    build({cpv(500, 250), cpv(300, 250)});
    Engine& e = engine();
    EXPECT_FALSE(e.isValidCueBallPosition(cpv(305, 250), false)) << "overlaps ball 1";
    EXPECT_TRUE(e.isValidCueBallPosition(cpv(400, 250), false));
    EXPECT_FALSE(e.isValidCueBallPosition(cpv(15, 15), false)) << "inside the pocket";
    EXPECT_FALSE(e.isValidCueBallPosition(cpv(965, 250), false)) << "on the cushion";
    EXPECT_FALSE(e.isValidCueBallPosition(cpv(-5, 250), false)) << "outside the playing area";
    // Exactly radius + rounding from the cushion's nose is not on it; closer is.
    EXPECT_FALSE(e.isOnEdge(cpv(960, 250)));
    EXPECT_TRUE(e.isOnEdge(cpv(960.5, 250)));
    EXPECT_TRUE(e.isOnEdge(cpv(990, 250))) << "inside the quadrilateral";
    EXPECT_TRUE(e.isBlockedByEdges(cpv(900, 30), cpv(999, 30)));
    EXPECT_FALSE(e.isBlockedByEdges(cpv(100, 250), cpv(800, 250)));
    EXPECT_TRUE(tableEdgeContainsPos(RIGHT_EDGE, cpv(990, 250)));
    EXPECT_FALSE(tableEdgeContainsPos(RIGHT_EDGE, cpv(970, 250)));

    config_.breaking_area_0 = 100, config_.breaking_area_1 = 50;
    config_.breaking_area_2 = 200, config_.breaking_area_3 = 150;
    const cpVect found = e.findNearestValidPosInBreakingArea(cpv(0, 0), cpBBNew(100, 50, 200, 150));
    EXPECT_EQ(found.x, 100);
    EXPECT_EQ(found.y, 50);
    // A box narrower than one unit would never lead in: the search clamps instead.
    const cpVect clamped = e.findNearestValidPosInBreakingArea(cpv(0, 0), cpBBNew(300.2, 60, 300.5, 70));
    EXPECT_TRUE(e.isInBreakingArea(clamped));
}

TEST_F(EngineTest, SetCueBallPosOffTheTableKeepsThePocketingState) {
    const auto balls = build({cpv(300, 250)});
    balls[0]->setProperty(100, 1);
    balls[0]->setProperty(400, 1);
    engine().setCueBallPos(cpv(OFF, OFF));
    EXPECT_EQ(balls[0]->getProperty(100), 1);
    EXPECT_EQ(positionOf(balls[0]).x, OFF);
    engine().setCueBallPos(cpv(400.123456789, 250));
    EXPECT_EQ(balls[0]->getProperty(100), 0);
    EXPECT_EQ(balls[0]->getProperty(400), 0);
    EXPECT_EQ(positionOf(balls[0]).x, 400.12345679);
}

// A contact of zero elasticity would divide by zero; the spin stays a number.
TEST_F(EngineTest, ZeroElasticityContactKeepsSpinFinite) {
    config_.ball_elasticity = 0;
    const auto balls = build({cpv(300, 250), cpv(400, 250)});
    engine().hit(cpv(1500, 0), 0, 0.5, M_PI / 2, 1, cpv(300, 250));
    playUntilDone();
    for (PhysicalObject* ball : balls) {
        EXPECT_TRUE(std::isfinite(ball->spinSpeed));
        EXPECT_TRUE(std::isfinite(positionOf(ball).x));
    }
}

}  // namespace
}  // namespace pool

namespace pool {
namespace {

// A table or a shot the engine cannot simulate is refused and reported; none of it may reach a
// Chipmunk assertion, which ends the process (a shot before the configuration had loaded, a
// NaN position as a replay started).
TEST(EngineRefusalTest, TablesBallsAndStrikesItCannotSimulateAreRefused) {
    const double nan = std::nan("");
    const double inf = INFINITY;
    struct Case {
        const char* name;
        void (*spoil)(GameConfig&);
    };
    const Case tables[] = {
        {"not loaded", [](GameConfig& c) { c = GameConfig(); }},
        {"no ball radius", [](GameConfig& c) { c.ball_radius = 0; }},
        {"negative mass", [](GameConfig& c) { c.ball_mass = -1; }},
        {"tiny mass", [](GameConfig& c) { c.ball_mass = 1e-320; }},
        {"NaN gravity", [](GameConfig& c) { c.gravity = std::nan(""); }},
        {"infinite friction", [](GameConfig& c) { c.ball_friction = INFINITY; }},
        {"flat cushion", [](GameConfig& c) { c.table_edges = {TableEdge{}}; }},
        {"NaN pocket", [](GameConfig& c) { c.pockets = {Pocket{std::nan(""), 0, 20, 0, 0, 0, 0}}; }},
        {"NaN rack", [](GameConfig& c) { c.ball_positions = {cpv(std::nan(""), 1)}; }},
        // Finite but far beyond any table: the step's products overflow inside Chipmunk.
        {"huge gravity and ball", [](GameConfig& c) { c.gravity = 1.2e308; c.ball_radius = 2.7e298; }},
        {"huge ball only", [](GameConfig& c) { c.ball_radius = 2.7e298; }},
    };
    for (const Case& table : tables) {
        SCOPED_TRACE(table.name);
        Engine::resetForTests();
        Engine& engine = Engine::getInstance();
        GameConfig config = boxConfig();
        recalibrateGameConfig(&config);
        table.spoil(config);
        EXPECT_FALSE(engine.configure(&config));
        EXPECT_FALSE(engine.getRefusal().empty());
        EXPECT_TRUE(engine.configureBalls({cpv(300, 250)}, {QuaternionDouble{}}).empty());
        EXPECT_FALSE(engine.hit(cpv(1000, 0), 0, 0, 0, 1, cpv(300, 250)));
        engine.play(1.0f / 60);
        EXPECT_TRUE(engine.isDone()) << "nobody waits for a shot that cannot run";
        engine.setCueBallPos(cpv(1, 1));
    }

    Engine::resetForTests();
    Engine& engine = Engine::getInstance();
    GameConfig config = boxConfig();
    recalibrateGameConfig(&config);
    ASSERT_TRUE(engine.configure(&config));
    EXPECT_TRUE(engine.getRefusal().empty());
    EXPECT_TRUE(engine.configureBalls({cpv(300, 250), cpv(nan, 250)}, {}).empty());
    EXPECT_FALSE(engine.getRefusal().empty());
    ASSERT_TRUE(engine.configure(&config));
    EXPECT_TRUE(engine.configureBalls({cpv(300, 250), cpv(1e305, 250)}, {}).empty()) << "beyond what rounding holds";
    GameConfig bouncing = config;
    bouncing.ball_elasticity = -0.5;
    EXPECT_FALSE(engine.configure(&bouncing)) << "Chipmunk asserts on a negative elasticity";

    ASSERT_TRUE(engine.configure(&config));
    ASSERT_EQ(engine.configureBalls({cpv(300, 250), cpv(600, 250)}, {}).size(), 2u);
    struct Strike {
        const char* name;
        cpVect force, at;
        double cueAngle, spinRadius, spinAngle, maxSpin;
    };
    const Strike strikes[] = {
        {"NaN force", cpv(nan, 0), cpv(300, 250), 0, 0, 0, 1},
        {"infinite force", cpv(inf, 0), cpv(300, 250), 0, 0, 0, 1},
        {"force beyond range", cpv(1e200, 1e200), cpv(300, 250), 0, 0, 0, 1},
        {"NaN cue ball", cpv(1000, 0), cpv(nan, 250), 0, 0, 0, 1},
        {"NaN angle", cpv(1000, 0), cpv(300, 250), nan, 0, 0, 1},
        {"spin off the ball", cpv(1000, 0), cpv(300, 250), 0, 2, 0, 1},
        {"infinite spin", cpv(1000, 0), cpv(300, 250), 0, 0.5, 0, inf},
    };
    for (const Strike& strike : strikes) {
        SCOPED_TRACE(strike.name);
        EXPECT_FALSE(engine.hit(strike.force, strike.cueAngle, strike.spinRadius, strike.spinAngle, strike.maxSpin,
                                strike.at));
        EXPECT_FALSE(engine.getRefusal().empty());
        engine.play(1.0f / 60);
        EXPECT_TRUE(engine.isDone());
        const cpVect p = cpBodyGetPosition(cpShapeGetBody(engine.getCueBall()->getShape()));
        EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
    }
    engine.setCueBallPos(cpv(nan, nan));
    // A good strike afterwards runs as ever.
    EXPECT_TRUE(engine.hit(cpv(1000, 0), 0, 0, 0, 1, cpv(300, 250)));
    EXPECT_TRUE(engine.getRefusal().empty());
    for (int i = 0; i < 6000 && !engine.isDone(); ++i) engine.play(1.0f / 60);
    EXPECT_TRUE(engine.isDone());
}

}  // namespace
}  // namespace pool
