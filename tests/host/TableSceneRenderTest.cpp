// The table as the table view builds it, from the real package (the table's and the balls' sheets,
// the game_pool layout, the ball model and its textures, a cue picture), drawn headless through
// the real renderer at the design size and probed where the reference table's geometry puts the
// cloth, the cushions, the rails, the pockets, the balls and the cue. The frame is kept as
// table_scene_<test>.actual.png beside the test binary.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/Director.h"
#include "engine/base/GLView.h"
#include "engine/base/Value.h"
#include "engine/res/FileUtils.h"
#include "engine/res/TextureCache.h"
#include "engine/scene/DrawNode.h"
#include "engine/scene/ImageDecoder.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/Sprite3D.h"
#include "engine/scene/Texture2D.h"
#include "engine/scene/SpriteFrame.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/sdl/SdlImageDecoder.h"
#include "engine/sdl/SdlPlatform.h"
#include "engine/sdl/SdlRenderer.h"
#include "engine/sdl/SdlTextMeasurer.h"
#include "support/TableScene.h"
#include "Screenshot.h"

namespace {

namespace fs = std::filesystem;
using namespace engine;

constexpr int W = 1280, H = 720;

struct Rgb {
    int r = 0, g = 0, b = 0;
    int light() const { return (r * 30 + g * 59 + b * 11) / 100; }
};

class TableSceneRenderTest : public ::testing::Test {
  protected:
    void SetUp() override {
        const fs::path assets = fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "assets";
        FileUtils::getInstance()->addSearchPath(assets.string() + "/", true);
        SdlPlatform::Settings settings;
        settings.headless = true;
        settings.paced = false;
        settings.width = W;
        settings.height = H;
        platform_ = std::make_unique<SdlPlatform>(settings);
        ASSERT_TRUE(platform_->init()) << platform_->getError();
        ImageDecoder::setCurrent(&decoder_);
        renderer_ = std::make_unique<SdlRenderer>(platform_->getRenderer(), measurer_);
        renderer_->install();
        GLView* view = GLView::create("Pool");
        view->setFrameSize(W, H);
        view->setDesignResolutionSize(W, H, ResolutionPolicy::SHOW_ALL);
        Director::getInstance()->setOpenGLView(view);
        ASSERT_TRUE(scene_.load()) << "build the sheets, the layouts and the models first";
    }
    void TearDown() override {
        renderer_.reset();
        ImageDecoder::setCurrent(nullptr);
    }

    void shoot(Scene* scene) {
        // One file per test: the suite's tests run in parallel processes.
        const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        ASSERT_TRUE(test::shootFrame(*platform_, scene, "table_scene_" + name + ".actual.png", W, H, pixels_));
    }
    // The colour under a design point (y up).
    Rgb at(const Vec2& p) const {
        const uint8_t* px = &pixels_[(static_cast<size_t>(H - 1 - static_cast<int>(p.y)) * W + static_cast<int>(p.x)) * 4];
        return {px[0], px[1], px[2]};
    }
    Rgb atTable(double x, double y) const { return at(scene_.display(x, y)); }

    test::TableScene scene_;
    SdlTextMeasurer measurer_;
    SdlImageDecoder decoder_;
    std::unique_ptr<SdlPlatform> platform_;
    std::unique_ptr<SdlRenderer> renderer_;
    std::vector<uint8_t> pixels_;
};

::testing::AssertionResult isCloth(const Rgb& c) {
    if (c.g > c.r + 40 && c.g > c.b + 20)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << c.r << "," << c.g << "," << c.b << ") is no cloth";
}

TEST_F(TableSceneRenderTest, TheRackedTableShowsEveryBallOnTheClothThePhysicsHas) {
    Scene* scene = Scene::create();
    Layer* view = Layer::create();
    scene->addChild(view);
    scene_.addTable(view, Size(W, H));
    EXPECT_NEAR(scene_.scale, 0.45, 1e-6) << "the sheet's table picture and the layout agree on the scale";
    const std::map<std::string, double>& table = scene_.table;

    // The rack and the cue ball where the physics starts them; the 9 turned by its spin so its
    // stripe stands upright, and the 5 sunk in the upper left pocket.
    std::vector<test::TableScene::Ball> balls(16);
    for (int n = 0; n <= 15; ++n)
        if (n != 5) {
            balls[static_cast<size_t>(n)] = scene_.addBall(view, n, scene_.ballAt(n));
            ASSERT_NE(balls[static_cast<size_t>(n)].mesh, nullptr);
        }
    balls[9].mesh->setAdditionalTransform(
        Mat4::createRotation(Quaternion::fromAxisAngle(Vec3(0, 0, 1), 90 * test::TableScene::DEG)));
    const Vec2 pocketed = scene_.display(table.at("pockets_5_0"), table.at("pockets_5_1"));
    scene_.addBall(view, 5, pocketed, -497).mesh->setScale(static_cast<float>(scene_.scale * 0.8));

    // The cue aimed at the apex ball, its tip behind the cue ball, and the aim line.
    const Vec2 cueBall = scene_.ballAt(0), apex = scene_.ballAt(1);
    Sprite* cue = scene_.addCue(view, balls[0], apex);
    ASSERT_NE(cue, nullptr);
    const float rotation = cue->getRotation() * test::TableScene::DEG;
    scene_.addAimLine(view, Vec2(cueBall.x + 12, cueBall.y), apex.x - cueBall.x - 30);

    shoot(scene);

    // Cloth inside the cushions' noses, cushion just outside them, wood on the rails, and the
    // pocket (dark) in each hole.
    const double right = table.at("playing_area_2"), top = table.at("playing_area_3");
    for (double x : {300.0, 1475.0, 1975.0}) {
        SCOPED_TRACE(x);
        EXPECT_TRUE(isCloth(atTable(x, top - 6)));
        const Rgb cushion = atTable(x, top + 6), bed = atTable(x, top - 6), rail = atTable(x, 1175);
        EXPECT_LT(cushion.light(), bed.light() - 15) << "the cushion is darker than the bed";
        EXPECT_TRUE(rail.r > rail.g + 20 && rail.g > rail.b) << "wood: " << rail.r << "," << rail.g << "," << rail.b;
    }
    EXPECT_TRUE(isCloth(atTable(right - 6, 300)));
    EXPECT_LT(atTable(right + 6, 300).light(), atTable(right - 6, 300).light() - 15);
    for (int p = 0; p < 6; ++p) {
        if (p == 5)
            continue;  // the 5 lies there
        SCOPED_TRACE(p);
        const std::string prefix = "pockets_" + std::to_string(p) + "_";
        EXPECT_LT(atTable(table.at(prefix + "0"), table.at(prefix + "1")).light(), 30);
    }
    // Each ball in its colour, off its numbered spot, where its body is; cloth beside the rack.
    const float r = static_cast<float>(table.at("ball_radius") * scene_.scale);
    auto colourOf = [&](const Vec2& centre, float off = 0.7f) { return at(Vec2(centre.x, centre.y - r * off)); };
    const Rgb cueColour = colourOf(cueBall), yellow = colourOf(apex), blue = colourOf(scene_.ballAt(2)),
              red = colourOf(scene_.ballAt(3)), black = colourOf(scene_.ballAt(8)), orange = colourOf(pocketed, 0.5f);
    EXPECT_GT(cueColour.light(), 190);
    EXPECT_TRUE(yellow.r > 170 && yellow.g > 120 && yellow.b < 90) << yellow.r << "," << yellow.g << "," << yellow.b;
    EXPECT_TRUE(blue.b > blue.r + 60) << blue.r << "," << blue.g << "," << blue.b;
    EXPECT_TRUE(red.r > red.g + 80) << red.r << "," << red.g << "," << red.b;
    EXPECT_LT(black.light(), 60);
    EXPECT_TRUE(orange.r > orange.b + 80) << "the sunk ball shows in its pocket: " << orange.r << "," << orange.g;
    EXPECT_TRUE(isCloth(at(Vec2(apex.x - r * 2.5f, apex.y + r * 2.5f))));
    // The stripe of the 9, turned upright: coloured above and below its spot, white beside it.
    const Vec2 nine = scene_.ballAt(9);
    const Rgb stripeTop = at(Vec2(nine.x, nine.y + r * 0.7f)), beside = at(Vec2(nine.x + r * 0.75f, nine.y));
    EXPECT_TRUE(stripeTop.g > stripeTop.b + 40) << "the 9's yellow: " << stripeTop.r << "," << stripeTop.g;
    EXPECT_GT(beside.light(), 180) << "white beside the upright stripe";

    // The cue's shaft behind the cue ball, and the aim line in front of it.
    const Vec2 shaft(cue->getPositionX() + 200 * std::cos(rotation), cue->getPositionY() - 200 * std::sin(rotation));
    const Rgb wood = at(shaft);
    EXPECT_TRUE(wood.r > wood.g && wood.r > wood.b + 40) << wood.r << "," << wood.g << "," << wood.b;
    EXPECT_GT(at(Vec2(cueBall.x + 40, cueBall.y)).light(), atTable(900, 700).light() + 40);
}

TEST_F(TableSceneRenderTest, ALargeTurnedPictureKeepsItsShape) {
    // Drawn as two triangles, a picture as large as the table, turned, came out sheared by SDL's
    // software renderer: its triangles are cut smaller on the way. Four quarters of a 1100x600
    // picture, each its own colour.
    const int w = 1100, h = 600;
    std::vector<uint8_t> rgba(static_cast<size_t>(w) * h * 4);
    const Rgb quarters[4] = {{220, 30, 30}, {30, 60, 200}, {40, 170, 60}, {250, 250, 250}};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const Rgb& c = quarters[(y < h / 2 ? 0 : 2) + (x < w / 2 ? 0 : 1)];
            uint8_t* p = &rgba[(static_cast<size_t>(y) * w + x) * 4];
            p[0] = static_cast<uint8_t>(c.r), p[1] = static_cast<uint8_t>(c.g), p[2] = static_cast<uint8_t>(c.b),
            p[3] = 255;
        }
    Texture2D* texture = Texture2D::create();
    texture->initWithData(rgba.data(), rgba.size(), Texture2D::PixelFormat::RGBA8888, w, h, Size::ZERO);
    Scene* scene = Scene::create();
    Sprite* picture = Sprite::createWithTexture(texture);
    picture->setPosition(640, 360);
    picture->setRotation(1);
    scene->addChild(picture);
    shoot(scene);
    // Each quarter's middle, turned clockwise by 1° about the picture's centre: (x, y) goes to
    // (cx + sy, -sx + cy). Texture rows run top down: red is the upper left.
    const float c = std::cos(test::TableScene::DEG), s = std::sin(test::TableScene::DEG);
    for (int q = 0; q < 4; ++q) {
        SCOPED_TRACE(q);
        const float x = q % 2 ? 275.0f : -275.0f, y = q < 2 ? 150.0f : -150.0f;
        const Rgb got = at(Vec2(640 + c * x + s * y, 360 - s * x + c * y));
        EXPECT_LE(std::abs(got.r - quarters[q].r) + std::abs(got.g - quarters[q].g) + std::abs(got.b - quarters[q].b), 24)
            << got.r << "," << got.g << "," << got.b;
    }
}

}  // namespace
