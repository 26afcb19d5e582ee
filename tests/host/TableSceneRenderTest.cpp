// The table as the table view builds it, from the real package (the table's and the balls' sheets,
// the game_pool layout, the ball model and its textures, a cue picture), drawn headless through
// the real renderer at the design size and probed where the reference table's geometry puts the
// cloth, the cushions, the rails, the pockets, the balls and the cue. The frame is kept as
// table_scene.actual.png beside the test binary.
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
#include "engine/scene/SpriteFrame.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/sdl/SdlImageDecoder.h"
#include "engine/sdl/SdlPlatform.h"
#include "engine/sdl/SdlRenderer.h"
#include "engine/sdl/SdlTextMeasurer.h"
#include "physics/ReferenceTable.h"
#include "Screenshot.h"

namespace {

namespace fs = std::filesystem;
using namespace engine;

constexpr int W = 1280, H = 720;
constexpr float BORDER = 27;  // around the table's extent in its picture
constexpr float DEG = 3.14159265358979f / 180;

struct Rgb {
    int r = 0, g = 0, b = 0;
    int light() const { return (r * 30 + g * 59 + b * 11) / 100; }
};

class TableSceneRenderTest : public ::testing::Test {
  protected:
    void SetUp() override {
        const fs::path assets = fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "assets";
        ASSERT_TRUE(fs::exists(assets / "textures" / "table_0.plist")) << "build the sheets and models first";
        FileUtils::getInstance()->addSearchPath(assets.string() + "/", true);
        for (const auto& [name, value] : pool::referenceTableConfig()) table_[name] = value;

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
        ASSERT_TRUE(SpriteFrameCache::getInstance()->addSpriteFramesWithFile("textures/table_0.plist"));
        ASSERT_TRUE(SpriteFrameCache::getInstance()->addSpriteFramesWithFile("textures/balls.plist"));
        layout_ = FileUtils::getInstance()->getValueMapFromFile("layouts/game_pool.plist");
        ASSERT_FALSE(layout_.empty());
    }
    void TearDown() override {
        renderer_.reset();
        ImageDecoder::setCurrent(nullptr);
    }

    Vec2 layoutPoint(const std::string& name) const { return pointFromString(layout_.get(name).asString()); }
    // A table point in display points, as the table view converts it.
    Vec2 display(double x, double y) const {
        return Vec2(static_cast<float>(x * scale_ + origin_.x), static_cast<float>(y * scale_ + origin_.y));
    }
    Vec2 ballAt(int n) const {
        return display(table_.at("ball_positions_" + std::to_string(n) + "_0"),
                       table_.at("ball_positions_" + std::to_string(n) + "_1"));
    }

    // A picture of the sheets in a 3D holder sized as the picture, at a depth.
    Sprite3D* holder(const std::string& frame, float depth, int pictureZ) {
        Sprite* picture = Sprite::createWithSpriteFrameName(frame);
        EXPECT_NE(picture, nullptr) << frame;
        Sprite3D* h = Sprite3D::create();
        h->setContentSize(picture->getContentSize());
        h->setPositionZ(depth);
        h->addChild(picture, pictureZ, 1000);
        return h;
    }

    // The table pieces, the floor and the table's scale, as the table view adds them.
    void addTable(Node* view) {
        Size tile = SpriteFrameCache::getInstance()->getSpriteFrameByName("cmp_floor_tile.png")->getOriginalSize();
        for (float x = 0; x < W; x += tile.width)
            for (float y = 0; y < H; y += tile.height) {
                Sprite* floor = Sprite::createWithSpriteFrameName("cmp_floor_tile.png");
                floor->setAnchorPoint(Vec2::ZERO);
                floor->setPosition(x, y);
                floor->setGlobalZOrder(-500);
                view->addChild(floor);
            }
        Sprite3D* table = holder("cmp_table.png", 99, 99);
        table->setPosition(layoutPoint("cmp_table"));
        view->addChild(table, 0);
        const Rect box = table->getBoundingBox();
        scale_ = (box.getMaxY() - box.getMinY() - 2 * BORDER) / table_.at("table_size_1");
        origin_ = Vec2(box.getMinX() + BORDER, box.getMinY() + BORDER);
        tableCentre_ = table->getPosition();
        tableSize_ = table->getContentSize();
        for (int i = 0; i < 4; ++i) {
            Sprite3D* pocket = holder("cmp_table_pocket_corner.png", -499, -499);
            pocket->setPosition(layoutPoint("cmp_table_pocket_corner_" + std::to_string(i)));
            pocket->setRotation(i * 90.0f);
            view->addChild(pocket, 94);
        }
        for (int i = 0; i < 2; ++i) {
            Sprite3D* pocket = holder("cmp_table_pocket_middle.png", -499, -499);
            pocket->setPosition(layoutPoint("cmp_table_pocket_middle_" + std::to_string(i)));
            if (i == 1)
                pocket->setScaleY(-1);
            view->addChild(pocket, 94);
        }
    }

    // A ball as the table view shows it: the mesh, its gloss and its shadow.
    Sprite3D* addBall(Node* view, int n, const Vec2& at, float depth = 102) {
        Sprite3D* mesh =
            Sprite3D::create("models/pool_ball.obj", "models/ball_" + std::to_string(n) + ".png");
        EXPECT_NE(mesh, nullptr);
        mesh->setScale(scale_);
        mesh->setPositionZ(depth);
        mesh->setPosition(at);
        view->addChild(mesh, 102);
        Sprite3D* gloss = holder("ball_gloss.png", depth + 1, 103);
        gloss->getChildByTag(1000)->setPositionZ(103);
        gloss->getChildByTag(1000)->setScale(scale_);
        gloss->setScale(scale_);
        gloss->setPosition(at);
        view->addChild(gloss, 0);
        Sprite3D* shadow = holder("ball_shadow.png", depth - 1, 101);
        shadow->setScale(scale_);
        shadow->setPosition(Vec2(at.x + 10 * (at.x - tableCentre_.x) / tableSize_.width,
                                 at.y + 10 * (at.y - tableCentre_.y) / tableSize_.height));
        view->addChild(shadow, 0);
        return mesh;
    }

    void shoot(Scene* scene) {
        ASSERT_TRUE(test::shootFrame(*platform_, scene, "table_scene.actual.png", W, H, pixels_));
    }
    // The colour under a design point (y up).
    Rgb at(const Vec2& p) const {
        const uint8_t* px = &pixels_[(static_cast<size_t>(H - 1 - static_cast<int>(p.y)) * W + static_cast<int>(p.x)) * 4];
        return {px[0], px[1], px[2]};
    }
    Rgb atTable(double x, double y) const { return at(display(x, y)); }

    std::map<std::string, double> table_;
    ValueMap layout_;
    double scale_ = 1;
    Vec2 origin_, tableCentre_;
    Size tableSize_;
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
    addTable(view);
    EXPECT_NEAR(scale_, 0.45, 1e-6) << "the sheet's table picture and the layout agree on the scale";

    // The rack and the cue ball where the physics starts them; the 9 turned by its spin so its
    // stripe stands upright, and the 5 sunk in the upper left pocket.
    std::vector<Sprite3D*> balls(16);
    for (int n = 0; n <= 15; ++n)
        if (n != 5)
            balls[static_cast<size_t>(n)] = addBall(view, n, ballAt(n));
    balls[9]->setAdditionalTransform(Mat4::createRotation(Quaternion::fromAxisAngle(Vec3(0, 0, 1), 90 * DEG)));
    const Vec2 pocketed = display(table_.at("pockets_5_0"), table_.at("pockets_5_1"));
    addBall(view, 5, pocketed, -497)->setScale(static_cast<float>(scale_ * 0.8));

    // The cue aimed at the apex ball, its tip behind the cue ball, and the aim line.
    const Vec2 cueBall = ballAt(0), apex = ballAt(1);
    Texture2D* cueTexture = TextureCache::getInstance()->addImage("layouts/cue/1.png");
    ASSERT_NE(cueTexture, nullptr);
    Sprite* cue = Sprite::createWithTexture(cueTexture);
    cue->setAnchorPoint(Vec2(0, 0.5f));
    cue->setFlippedX(true);
    const float rotation = std::atan2(apex.y - cueBall.y, apex.x - cueBall.x) * -57.29578f + 180;
    cue->setRotation(rotation);
    const float d = layoutPoint("off_cue_distance").x + balls[0]->getContentSize().width / 2;
    cue->setPosition(cueBall.x + d * std::cos(rotation * DEG), cueBall.y - d * std::sin(rotation * DEG));
    view->addChild(cue, 5);
    LayerGradient* line = LayerGradient::create(Color4B(230, 230, 230, 200), Color4B(230, 230, 230, 50), Vec2(1, 0));
    line->setIgnoreAnchorPointForPosition(false);
    line->setAnchorPoint(Vec2(0, 0.5f));
    line->setContentSize(Size(apex.x - cueBall.x - 30, 4));
    line->setPosition(cueBall.x + 12, cueBall.y);
    view->addChild(line, 2);
    DrawNode* ghost = DrawNode::create();
    ghost->drawSolidCircle(Vec2(apex.x - 20, apex.y), 10, 0, 360, Color4B(255, 255, 255, 90));
    view->addChild(ghost, 2);

    shoot(scene);

    // Cloth inside the cushions' noses, cushion just outside them, wood on the rails, and the
    // pocket (dark) in each hole.
    const double right = table_.at("playing_area_2"), top = table_.at("playing_area_3");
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
        EXPECT_LT(atTable(table_.at(prefix + "0"), table_.at(prefix + "1")).light(), 30);
    }
    // Each ball in its colour, off its numbered spot, where its body is; cloth beside the rack.
    const float r = static_cast<float>(table_.at("ball_radius") * scale_);
    auto colourOf = [&](const Vec2& centre, float off = 0.7f) { return at(Vec2(centre.x, centre.y - r * off)); };
    const Rgb cueColour = colourOf(cueBall), yellow = colourOf(apex), blue = colourOf(ballAt(2)),
              red = colourOf(ballAt(3)), black = colourOf(ballAt(8)), orange = colourOf(pocketed, 0.5f);
    EXPECT_GT(cueColour.light(), 190);
    EXPECT_TRUE(yellow.r > 170 && yellow.g > 120 && yellow.b < 90) << yellow.r << "," << yellow.g << "," << yellow.b;
    EXPECT_TRUE(blue.b > blue.r + 60) << blue.r << "," << blue.g << "," << blue.b;
    EXPECT_TRUE(red.r > red.g + 80) << red.r << "," << red.g << "," << red.b;
    EXPECT_LT(black.light(), 60);
    EXPECT_TRUE(orange.r > orange.b + 80) << "the sunk ball shows in its pocket: " << orange.r << "," << orange.g;
    EXPECT_TRUE(isCloth(at(Vec2(apex.x - r * 2.5f, apex.y + r * 2.5f))));
    // The stripe of the 9, turned upright: coloured above and below its spot, white beside it.
    const Vec2 nine = ballAt(9);
    const Rgb stripeTop = at(Vec2(nine.x, nine.y + r * 0.7f)), beside = at(Vec2(nine.x + r * 0.75f, nine.y));
    EXPECT_TRUE(stripeTop.g > stripeTop.b + 40) << "the 9's yellow: " << stripeTop.r << "," << stripeTop.g;
    EXPECT_GT(beside.light(), 180) << "white beside the upright stripe";

    // The cue's shaft behind the cue ball, and the aim line in front of it.
    const Vec2 shaft(cue->getPositionX() + 200 * std::cos(rotation * DEG),
                     cue->getPositionY() - 200 * std::sin(rotation * DEG));
    const Rgb wood = at(shaft);
    EXPECT_TRUE(wood.r > wood.g && wood.r > wood.b + 40) << wood.r << "," << wood.g << "," << wood.b;
    EXPECT_GT(at(Vec2(cueBall.x + 40, cueBall.y)).light(), atTable(900, 700).light() + 40);
}

}  // namespace
