/*
 * Checks how a view maps a frame in pixels onto a design area in points: the scale, the part of
 * the design that stays visible, and the conversion of single pixels. SHOW_ALL takes the smaller
 * of the two axis ratios, NO_BORDER the larger, and EXACT_FIT scales each axis by itself. Pixel y
 * runs down from the top of the frame and design y runs up, so conversions also flip y. Zero sizes
 * must still give usable numbers.
 */
#include "engine/base/GLView.h"

#include <gtest/gtest.h>

#include <cmath>

namespace engine {
namespace {

// scaleX and scaleY are pixels per design point, while visible and visibleOrigin are in design
// points.
struct PolicyCase {
    const char* name;
    Size frame;
    Size design;
    ResolutionPolicy policy;
    float scaleX, scaleY;
    Size visible;
    Vec2 visibleOrigin;
};

class GLViewPolicyTest : public ::testing::TestWithParam<PolicyCase> {};

TEST_P(GLViewPolicyTest, ScaleAndVisibleArea) {
    const PolicyCase& c = GetParam();
    RefPtr<GLView> view(GLView::create("Pool"));
    view->setFrameSize(c.frame.width, c.frame.height);
    view->setDesignResolutionSize(c.design.width, c.design.height, c.policy);
    EXPECT_NEAR(view->getScaleX(), c.scaleX, 1e-4);
    EXPECT_NEAR(view->getScaleY(), c.scaleY, 1e-4);
    EXPECT_NEAR(view->getVisibleSize().width, c.visible.width, 1e-2);
    EXPECT_NEAR(view->getVisibleSize().height, c.visible.height, 1e-2);
    EXPECT_NEAR(view->getVisibleOrigin().x, c.visibleOrigin.x, 1e-2);
    EXPECT_NEAR(view->getVisibleOrigin().y, c.visibleOrigin.y, 1e-2);
}

// The display bridge passes (W·s, H·s) with s = max(1280/W, 720/H), so both policies agree there.
constexpr float WIDE_DESIGN_W = 2560.0f * (720.0f / 1080.0f);

// In WideRawNoBorder the ratios are 2560 / 1280 = 2 and 1080 / 720 = 1.5. The larger one wins, so
// 1080 / 2 = 540 points of height stay visible and (720 - 540) / 2 = 90 are cut off below. Case
// names become test names, so they must be unique and hold only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Table, GLViewPolicyTest,
    ::testing::Values(
        PolicyCase{"FullHdShowAll", {1920, 1080}, {1280, 720}, ResolutionPolicy::SHOW_ALL, 1.5f, 1.5f, {1280, 720}, {0, 0}},
        PolicyCase{"FullHdNoBorder", {1920, 1080}, {1280, 720}, ResolutionPolicy::NO_BORDER, 1.5f, 1.5f, {1280, 720}, {0, 0}},
        PolicyCase{"WideFittedNoBorder", {2560, 1080}, {WIDE_DESIGN_W, 720}, ResolutionPolicy::NO_BORDER, 1.5f, 1.5f, {WIDE_DESIGN_W, 720}, {0, 0}},
        PolicyCase{"WideFittedShowAll", {2560, 1080}, {WIDE_DESIGN_W, 720}, ResolutionPolicy::SHOW_ALL, 1.5f, 1.5f, {WIDE_DESIGN_W, 720}, {0, 0}},
        PolicyCase{"SmallFittedShowAll", {800, 480}, {1280, 768}, ResolutionPolicy::SHOW_ALL, 0.625f, 0.625f, {1280, 768}, {0, 0}},
        PolicyCase{"SmallFittedNoBorder", {800, 480}, {1280, 768}, ResolutionPolicy::NO_BORDER, 0.625f, 0.625f, {1280, 768}, {0, 0}},
        // An unfitted design area: SHOW_ALL letterboxes, NO_BORDER crops, EXACT_FIT stretches.
        PolicyCase{"WideRawShowAll", {2560, 1080}, {1280, 720}, ResolutionPolicy::SHOW_ALL, 1.5f, 1.5f, {1280, 720}, {0, 0}},
        PolicyCase{"WideRawNoBorder", {2560, 1080}, {1280, 720}, ResolutionPolicy::NO_BORDER, 2.0f, 2.0f, {1280, 540}, {0, 90}},
        PolicyCase{"WideRawExactFit", {2560, 1080}, {1280, 720}, ResolutionPolicy::EXACT_FIT, 2.0f, 1.5f, {1280, 720}, {0, 0}},
        // Zero sizes keep scale 1 instead of dividing by zero.
        PolicyCase{"ZeroDesign", {800, 480}, {0, 0}, ResolutionPolicy::SHOW_ALL, 1, 1, {800, 480}, {0, 0}},
        PolicyCase{"ZeroFrame", {0, 0}, {1280, 720}, ResolutionPolicy::NO_BORDER, 1, 1, {1280, 720}, {0, 0}},
        PolicyCase{"ZeroDesignHeight", {800, 480}, {1280, 0}, ResolutionPolicy::NO_BORDER, 1, 1, {800, 480}, {0, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

struct PointCase {
    ResolutionPolicy policy;
    Vec2 pixel;
    Vec2 design;
};

TEST(GLViewTest, ConvertsPixelsToDesignPointsThroughTheViewport) {
    // Frame 2560x1080, design 1280x720: SHOW_ALL has 320 px side bars, NO_BORDER crops 180 px of
    // design height top and bottom.
    const PointCase cases[] = {
        {ResolutionPolicy::SHOW_ALL, {320, 0}, {0, 720}},
        {ResolutionPolicy::SHOW_ALL, {2240, 1080}, {1280, 0}},
        {ResolutionPolicy::SHOW_ALL, {1280, 540}, {640, 360}},
        {ResolutionPolicy::NO_BORDER, {0, 0}, {0, 630}},
        {ResolutionPolicy::NO_BORDER, {2560, 1080}, {1280, 90}},
        {ResolutionPolicy::EXACT_FIT, {2560, 0}, {1280, 720}},
    };
    for (const PointCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "pixel " << c.pixel.x << "," << c.pixel.y);
        RefPtr<GLView> view(GLView::create("Pool"));
        view->setFrameSize(2560, 1080);
        view->setDesignResolutionSize(1280, 720, c.policy);
        Vec2 p = view->convertToDesign(c.pixel);
        EXPECT_NEAR(p.x, c.design.x, 1e-3);
        EXPECT_NEAR(p.y, c.design.y, 1e-3);
    }
}

TEST(GLViewTest, WithoutDesignResolutionPixelsOnlyFlip) {
    RefPtr<GLView> view(GLView::create("Pool"));
    view->setFrameSize(800, 480);
    Vec2 p = view->convertToDesign(Vec2(10, 30));
    EXPECT_FLOAT_EQ(p.x, 10);
    // With no design area the scale is 1, so y is just 480 - 30.
    EXPECT_FLOAT_EQ(p.y, 450);
    view->setFrameSize(0, 0);
    p = view->convertToDesign(Vec2(10, 30));
    // An empty frame promises no particular point, just finite numbers.
    EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
}

}  // namespace
}  // namespace engine
