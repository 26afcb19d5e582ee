/*
 * Checks rounding to a fixed number of decimals, normalising, products, angles and rotation in the
 * plane. Rounding is compared exactly or bit by bit, while EXPECT_DOUBLE_EQ elsewhere allows a few
 * units in the last place.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "physics/Vec3Double.h"

namespace pool {
namespace {

// Scaling by this before rounding keeps eight decimals: 0.123456785 becomes about 12345678.5, then
// 12345679, then 0.12345679.
constexpr double K = 100000000;

TEST(Vec3DoubleTest, RoundsToMultiplesOf1e8WithHalvesAwayFromZero) {
    struct Case {
        double in;
        double out;
    };
    const Case cases[] = {
        {0.123456785, 0.12345679},
        {-0.123456785, -0.12345679},
        {1.5e-8, 1e-8},  // 1.5e-8 * 1e8 is 1.4999999999999998
        {1e-9, 0},
        {-12345, -12345},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(cpvround(cpv(c.in, -c.in), K).x, c.out);
        EXPECT_EQ(cpvround(cpv(c.in, -c.in), K).y, -c.out);
        const Vec3Double v = cpvround(vec3double(c.in, 0, c.in), K);
        EXPECT_EQ(v.x, c.out);
        EXPECT_EQ(v.z, c.out);
    }
    // Divided by 1e8, not multiplied by 1e-8, which would give 0.7000000000000001.
    EXPECT_EQ(cpvround(cpv(0.7, 0.57), K).x, 0.7);
    EXPECT_EQ(cpvround(cpv(0.7, 0.57), K).y, 0.57);
}

// The inline rounding must give std::round's bits everywhere, or devices and the server part.
TEST(Vec3DoubleTest, RoundHalfAwayGivesTheLibrarysBits) {
    // Bit patterns are compared because == takes 0.0 and -0.0 as equal and would miss a lost sign:
    // std::round turns -0.49999999999999994 into -0.0.
    auto bits = [](double x) {
        std::uint64_t b = 0;
        std::memcpy(&b, &x, sizeof b);
        return b;
    };
    // 0.49999999999999994 is the largest double below 0.5; adding 0.5 gives 1.0, so floor(x + 0.5)
    // would return 1 instead of 0. 4503599627370495.5 is 2^52 - 0.5, the largest double with a
    // fraction.
    std::vector<double> values = {0.0, -0.0, 0.5, -0.5, 1.5, -2.5, 0.49999999999999994, -0.49999999999999994,
                                  std::nextafter(1.5, 0.0), 4503599627370495.5, -4503599627370495.5,
                                  4503599627370496.0, 9007199254740993.0, 1e300, -1e300,
                                  std::numeric_limits<double>::max(), std::numeric_limits<double>::denorm_min(),
                                  -std::numeric_limits<double>::denorm_min(),
                                  std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()};
    // The fixed seed gives the same values on every run, scaled by powers of two from 2^-60 to
    // 2^59.
    std::mt19937_64 random(11);
    for (int i = 0; i < 200000; ++i) {
        const double magnitude = std::ldexp(1.0, static_cast<int>(random() % 120) - 60);
        const double x = (static_cast<double>(random() % 2000001) - 1000000.0) / 1000000.0 * magnitude;
        values.push_back(x);
        // Random numbers seldom fall on a half, so one is made from each; a very large x has no
        // room for the fraction and stays whole.
        values.push_back(std::floor(x) + 0.5);
    }
    for (double x : values) {
        SCOPED_TRACE(x);
        ASSERT_EQ(bits(roundHalfAway(x)), bits(std::round(x)));
    }
    // A NaN has many bit patterns, so only its being a NaN is checked.
    EXPECT_TRUE(std::isnan(roundHalfAway(std::nan(""))));
}

TEST(Vec3DoubleTest, NormalizeLeavesUnitAndTinyVectorsAlone) {
    struct Case {
        Vec3Double in;
        Vec3Double out;
    };
    const Case cases[] = {
        {{0, 0, 0}, {0, 0, 0}}, {{1e-40, 0, 0}, {1e-40, 0, 0}}, {{3, 0, 4}, {0.6, 0, 0.8}},
        {{1, 0, 0}, {1, 0, 0}}, {{0, -2, 0}, {0, -1, 0}},
    };
    for (const Case& c : cases) {
        const Vec3Double n = vec3normalize(c.in);
        EXPECT_DOUBLE_EQ(n.x, c.out.x);
        EXPECT_DOUBLE_EQ(n.y, c.out.y);
        EXPECT_DOUBLE_EQ(n.z, c.out.z);
    }
    // 1e-40 is below the single-precision floor but not zero: it must come back bit for bit.
    EXPECT_EQ(vec3normalize({1e-40, 0, 0}).x, 1e-40);
}

TEST(Vec3DoubleTest, DotLengthCrossAndAngle) {
    EXPECT_EQ(vec3dot({1, 2, 3}, {4, -5, 6}), 12.0);
    EXPECT_EQ(vec3length({3, 0, 4}), 5.0);
    const Vec3Double c = vec3cross({1, 0, 0}, {0, 1, 0});
    EXPECT_EQ(c.x, 0);
    EXPECT_EQ(c.y, 0);
    EXPECT_EQ(c.z, 1);

    const double same = vec3angle({1, 0, 0}, {1, 0, 0});
    // Equal directions give a tiny positive angle rather than 0.
    EXPECT_GT(same, 0.0);
    EXPECT_LT(same, 1e-36);
    EXPECT_DOUBLE_EQ(vec3angle({1, 0, 0}, {-1, 0, 0}), M_PI);
    EXPECT_DOUBLE_EQ(vec3angle({1, 0, 0}, {0, 0, 2}), M_PI / 2);
}

TEST(Vec3DoubleTest, RotateXyTurnsInThePlaneOnly) {
    Vec3Double v{1, 0, 7};
    rotatexy(&v, cpv(0, 1));
    EXPECT_EQ(v.x, 0);
    EXPECT_EQ(v.y, 1);
    EXPECT_EQ(v.z, 7);
    // v is carried over from the first turn: (0, 1) turned by (-1, 0), a half turn, gives (0, -1).
    rotatexy(&v, cpv(-1, 0));
    EXPECT_EQ(v.x, 0);
    EXPECT_EQ(v.y, -1);
}

}  // namespace
}  // namespace pool
