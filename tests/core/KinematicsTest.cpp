/*
 * Checks the equations of uniformly accelerated motion, and the fitting of a polynomial through
 * given points, against results worked out by hand. The equations share one table of named calls
 * that a single loop runs and compares. The polynomial tests read the returned coefficients lowest
 * power first, then look at what comes back for points that cannot be fitted.
 */
#include "core/Kinematics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace pool {
namespace {

// The call is kept as a function and not as a finished result, so it runs inside the loop, under
// the trace that names its case.
struct Case {
    std::string name;
    std::function<float()> call;
    float expected;  // NaN: the result must not be a number
};

// Arguments follow the letters after "From": vFromATU(-2500, 0.02, 2500) is 2500 - 2500 * 0.02 =
// 2450. For tFromASV(2, 8, 6) the equation 8 = 6t - t² has the roots 2 and 4, and the larger is
// expected.
TEST(KinematicsTest, HelpersGiveTheEquationsResults) {
    const float nan = std::nanf("");
    const std::vector<Case> cases = {
        {"vFromATU one fling step", [] { return vFromATU(-2500, 0.02f, 2500); }, 2450},
        {"sFromTUV one fling step", [] { return sFromTUV(0.02f, 2500, 2450); }, 49.5f},
        {"uFromAST release speed", [] { return uFromAST(0, 30, 0.1f); }, 300},
        {"aFromTUV stop within 1 s", [] { return aFromTUV(1, 300, 0); }, -300},
        {"tFromASU from rest", [] { return tFromASU(2, 9, 0); }, 3},
        {"tFromASV deceleration", [] { return tFromASV(-2, 9, 8); }, 1},
        {"tFromASV larger root for a > 0", [] { return tFromASV(2, 8, 6); }, 4},
        {"uFromASV negative under the root", [] { return uFromASV(2, 10, 0); }, nan},
        {"vFromASU negative under the root", [] { return vFromASU(-2, 10, 0); }, nan},
        {"tFromASU negative under the root", [] { return tFromASU(-2, 10, 1); }, nan},
        {"aFromSTU", [] { return aFromSTU(10, 2, 1); }, 4},
        {"aFromSTV", [] { return aFromSTV(10, 2, 7); }, 2},
        {"aFromSUV", [] { return aFromSUV(12, 1, 7); }, 2},
        {"sFromATU", [] { return sFromATU(2, 3, 1); }, 12},
        {"sFromATV", [] { return sFromATV(2, 3, 7); }, 12},
        {"sFromAUV", [] { return sFromAUV(2, 1, 7); }, 12},
        {"tFromAUV", [] { return tFromAUV(2, 1, 7); }, 3},
        {"tFromSUV", [] { return tFromSUV(12, 1, 7); }, 3},
        {"uFromASV magnitude", [] { return uFromASV(2, 12, 7); }, 1},
        {"uFromATV", [] { return uFromATV(2, 3, 7); }, 1},
        {"uFromSTV", [] { return uFromSTV(12, 3, 7); }, 1},
        {"vFromAST", [] { return vFromAST(2, 12, 3); }, 7},
        {"vFromASU magnitude", [] { return vFromASU(2, 12, 1); }, 7},
        {"vFromSTU", [] { return vFromSTU(12, 3, 1); }, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const float result = c.call();
        // NaN equals nothing, itself included, so a plain comparison could not pass for these
        // cases.
        if (std::isnan(c.expected))
            EXPECT_TRUE(std::isnan(result)) << result;
        else
            EXPECT_FLOAT_EQ(result, c.expected);
    }
}

TEST(KinematicsTest, SolveCurveFitsThePolynomialThroughThePoints) {
    // 1 + x + x² gives 1, 3 and 7 at x = 0, 1 and 2, so all three coefficients are 1.
    const std::vector<float> parabola = solveCurve({0, 1, 2}, {1, 3, 7});
    ASSERT_EQ(parabola.size(), 3u);
    for (float c : parabola) EXPECT_NEAR(c, 1.0f, 1e-5f);

    EXPECT_EQ(solveCurve({5}, {4}), std::vector<float>{4});
    // Extra y values are not used.
    const std::vector<float> line = solveCurve({1, 3}, {2, 6, 100});
    ASSERT_EQ(line.size(), 2u);
    // The line y = 0 + 2x passes through (1, 2) and (3, 6).
    EXPECT_NEAR(line[0], 0, 1e-5f);
    EXPECT_NEAR(line[1], 2, 1e-5f);
    EXPECT_TRUE(solveCurve({}, {}).empty());
}

TEST(KinematicsTest, SolveCurveLeavesBadInputToItsResult) {
    // Equal x values make a zero pivot: not detected, the coefficients are not finite.
    const std::vector<float> degenerate = solveCurve({2, 2}, {1, 5});
    ASSERT_EQ(degenerate.size(), 2u);
    EXPECT_FALSE(std::isfinite(degenerate[0]) && std::isfinite(degenerate[1]));
    // Too few y values: nothing to fit, and nothing is read past the list.
    EXPECT_TRUE(solveCurve({0, 1, 2}, {1, 3}).empty());
}

}  // namespace
}  // namespace pool
