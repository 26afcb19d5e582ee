#include "physics/ChipmunkAdapter.h"

#include <chipmunk/chipmunk_structs.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <utility>

namespace pool {
namespace {

bool sameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// The library's debug banner never reaches a player's terminal: the first space of a process
// prints nothing (ctest runs each test in a process of its own).
TEST(ChipmunkAdapterTest, MakingASpacePrintsNothing) {
    ::testing::internal::CaptureStdout();
    { chipmunk::Space space(10, chipmunk::Handlers{}); }
    std::fflush(stdout);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
}

// The direct writes leave a body exactly as the library's own setters do.
TEST(ChipmunkAdapterTest, DirectWritesMatchTheLibrarySetters) {
    for (double angle : {0.0, 0.3, -2.5, 3.14159}) {
        SCOPED_TRACE(angle);
        cpBody* ours = cpBodyNew(1, cpMomentForCircle(1, 0, 10, cpv(0, 0)));
        cpBody* library = cpBodyNew(1, cpMomentForCircle(1, 0, 10, cpv(0, 0)));
        cpBodySetAngle(ours, angle);
        cpBodySetAngle(library, angle);
        chipmunk::setPosition(ours, cpv(123.45678901, -0.5));
        cpBodySetPosition(library, cpv(123.45678901, -0.5));
        chipmunk::setVelocity(ours, cpv(-3.25, 7));
        cpBodySetVelocity(library, cpv(-3.25, 7));
        chipmunk::setAngularVelocity(ours, 1.5);
        cpBodySetAngularVelocity(library, 1.5);
        EXPECT_EQ(std::memcmp(&ours->transform, &library->transform, sizeof ours->transform), 0);
        for (auto [a, b] : {std::pair{ours->p.x, library->p.x}, {ours->p.y, library->p.y},
                            {cpBodyGetVelocity(ours).x, cpBodyGetVelocity(library).x},
                            {cpBodyGetVelocity(ours).y, cpBodyGetVelocity(library).y},
                            {cpBodyGetAngularVelocity(ours), cpBodyGetAngularVelocity(library)}}) {
            EXPECT_TRUE(sameBits(a, b)) << a << " " << b;
        }
        cpBodyFree(ours);
        cpBodyFree(library);
    }
}

// Skipping the rounding of a settled rotation gives the very angles that rounding on every step
// gives, also for angles a single rounding does not leave unchanged.
TEST(ChipmunkAdapterTest, SettledRotationsAreRoundedAsEveryStepWould) {
    for (double angle : {0.0, 1e-9, 0.7853981633974483, 2.0000000049999, -1.23456789012345, 3.141592653589793}) {
        SCOPED_TRACE(angle);
        cpBody* everyStep = cpBodyNew(1, 1);
        cpBody* skipping = cpBodyNew(1, 1);
        cpBodySetAngle(everyStep, angle);
        cpBodySetAngle(skipping, angle);
        double settled = std::nan("");
        for (int step = 0; step < 6; ++step) {
            chipmunk::roundBodyRotation(everyStep);
            settled = chipmunk::roundBodyRotation(skipping, settled);
            ASSERT_TRUE(sameBits(cpBodyGetAngle(everyStep), cpBodyGetAngle(skipping))) << step;
            ASSERT_EQ(std::memcmp(&everyStep->transform, &skipping->transform, sizeof everyStep->transform), 0);
        }
        EXPECT_TRUE(sameBits(settled, cpBodyGetAngle(skipping))) << "settles within a few steps";
        cpBodyFree(everyStep);
        cpBodyFree(skipping);
    }
}

}  // namespace
}  // namespace pool
