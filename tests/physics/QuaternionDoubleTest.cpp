/*
 * Checks how a rotation quaternion is built from an axis and an angle, and how two are multiplied.
 * The values are compared exactly, so a change of precision in the formula fails here even when
 * the rotation looks the same.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "physics/QuaternionDouble.h"

namespace pool {
namespace {

TEST(QuaternionDoubleTest, FromAxisAngle) {
    const QuaternionDouble none = quaternionDoubleFromAxisAngle({0, 1, 0}, 0);
    EXPECT_EQ(none.x, 0);
    EXPECT_EQ(none.y, 0);
    EXPECT_EQ(none.z, 0);
    EXPECT_EQ(none.w, 1);

    const QuaternionDouble zeroAxis = quaternionDoubleFromAxisAngle({0, 0, 0}, 1.0);
    EXPECT_EQ(zeroAxis.x, 0);
    EXPECT_EQ(zeroAxis.y, 0);
    EXPECT_EQ(zeroAxis.z, 0);
    // A zero axis has no direction to normalise, so x, y and z stay 0 while w is still the cosine,
    // about 0.878; the result is not a unit quaternion.
    EXPECT_EQ(zeroAxis.w, static_cast<double>(std::cos(0.5f)));

    // Half angle, sine and cosine in single precision; the axis is normalised first.
    const QuaternionDouble q = quaternionDoubleFromAxisAngle({0, 0, 2}, 1.0);
    EXPECT_EQ(q.z, static_cast<double>(std::sin(0.5f)));
    EXPECT_EQ(q.w, static_cast<double>(std::cos(0.5f)));
    EXPECT_NE(q.w, std::cos(0.5));
}

TEST(QuaternionDoubleTest, MultiplyIsTheHamiltonProduct) {
    const QuaternionDouble a = quaternionDouble(0.1, -0.2, 0.3, 0.9);
    const QuaternionDouble identity{};
    // The default value has w = 1 and must leave the other factor unchanged on either side.
    for (const QuaternionDouble& r :
         {quaternionDoubleMultiply(a, identity), quaternionDoubleMultiply(identity, a)}) {
        EXPECT_EQ(r.x, a.x);
        EXPECT_EQ(r.y, a.y);
        EXPECT_EQ(r.z, a.z);
        EXPECT_EQ(r.w, a.w);
    }
    // i * j = k, j * i = -k: the order of the factors matters.
    const QuaternionDouble i = quaternionDouble(1, 0, 0, 0);
    const QuaternionDouble j = quaternionDouble(0, 1, 0, 0);
    EXPECT_EQ(quaternionDoubleMultiply(i, j).z, 1);
    EXPECT_EQ(quaternionDoubleMultiply(j, i).z, -1);
    EXPECT_EQ(quaternionDoubleMultiply(i, i).w, -1);
}

}  // namespace
}  // namespace pool
