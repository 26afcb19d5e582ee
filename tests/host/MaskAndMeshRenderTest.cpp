// Clipping masks and meshes through the real renderer (SDL's software renderer on the offscreen
// driver): a frame is drawn headless, saved as a screenshot and probed pixel by pixel.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/Director.h"
#include "engine/base/GLView.h"
#include "engine/scene/ClippingNode.h"
#include "engine/scene/DrawNode.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/Sprite3D.h"
#include "engine/scene/Texture2D.h"
#include "engine/sdl/SdlPlatform.h"
#include "engine/sdl/SdlRenderer.h"
#include "engine/sdl/SdlTextMeasurer.h"
#include "Screenshot.h"

namespace {

namespace fs = std::filesystem;
using namespace engine;

constexpr int SIDE = 400;  // window and design size: one design point per pixel

const Color4B BACKGROUND(40, 40, 48, 255);
const Color4B RED(220, 30, 30, 255), BLUE(30, 60, 200, 255), GREEN(40, 170, 60, 255);

Texture2D* texture(int w, int h, const std::function<Color4B(int x, int y)>& colour) {
    std::vector<uint8_t> rgba(static_cast<size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            Color4B c = colour(x, y);
            uint8_t* p = &rgba[(static_cast<size_t>(y) * w + x) * 4];
            p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = c.a;
        }
    Texture2D* t = Texture2D::create();
    t->initWithData(rgba.data(), rgba.size(), Texture2D::PixelFormat::RGBA8888, w, h, Size::ZERO);
    return t;
}

Sprite* square(float side, const Color4B& c) {
    Sprite* s = Sprite::createWithTexture(texture(4, 4, [c](int, int) { return c; }));
    s->setScale(side / 4);
    return s;
}

// A cube whose front and other faces show the left half of its texture and whose right face (+x)
// shows the right half.
const char* const CUBE =
    "v -1 -1 1\nv 1 -1 1\nv 1 1 1\nv -1 1 1\nv -1 -1 -1\nv 1 -1 -1\nv 1 1 -1\nv -1 1 -1\n"
    "vt 0.1 0.5\nvt 0.4 0.5\nvt 0.6 0.5\nvt 0.9 0.5\n"
    "f 1/1 2/2 3/1 4/1\nf 6/1 5/1 8/1 7/1\nf 5/1 1/1 4/1 8/1\nf 2/3 6/4 7/4 3/3\nf 4/1 3/1 7/1 8/1\nf "
    "5/1 6/1 2/1 1/1\n";

// A 20-pixel opaque disc on transparency, like the avatar mask.
Texture2D* discMask() {
    return texture(40, 40, [](int x, int y) {
        float dx = x + 0.5f - 20, dy = y + 0.5f - 20;
        return Color4B(255, 255, 255, dx * dx + dy * dy <= 400 ? 255 : 0);
    });
}

class MaskAndMeshRenderTest : public ::testing::Test {
  protected:
    void SetUp() override {
        SdlPlatform::Settings settings;
        settings.headless = true;
        settings.paced = false;
        settings.width = SIDE;
        settings.height = SIDE;
        platform = std::make_unique<SdlPlatform>(settings);
        ASSERT_TRUE(platform->init()) << platform->getError();
        ASSERT_NE(platform->getRenderer(), nullptr);
        renderer = std::make_unique<SdlRenderer>(platform->getRenderer(), measurer);
        renderer->install();
        GLView* view = GLView::create("Pool");
        view->setFrameSize(SIDE, SIDE);
        view->setDesignResolutionSize(SIDE, SIDE, ResolutionPolicy::SHOW_ALL);
        Director::getInstance()->setOpenGLView(view);
    }
    void TearDown() override { renderer.reset(); }

    // Draws one frame of the scene and reads the screenshot back (RGBA rows, y down).
    void shoot(Scene* scene) {
        const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        ASSERT_TRUE(test::shootFrame(*platform, scene, "mask_and_mesh_" + name + ".actual.png", SIDE, SIDE, pixels));
    }
    // The colour under a design point (y up).
    ::testing::AssertionResult at(float x, float y, const Color4B& want) const {
        const uint8_t* p =
            &pixels[(static_cast<size_t>(SIDE - 1 - static_cast<int>(y)) * SIDE + static_cast<int>(x)) * 4];
        for (int i = 0; i < 3; ++i)
            if (std::abs(p[i] - (i == 0 ? want.r : i == 1 ? want.g : want.b)) > 8)
                return ::testing::AssertionFailure() << "(" << x << "," << y << ") is (" << int(p[0]) << ","
                                                     << int(p[1]) << "," << int(p[2]) << ")";
        return ::testing::AssertionSuccess();
    }

    SdlTextMeasurer measurer;
    std::unique_ptr<SdlPlatform> platform;
    std::unique_ptr<SdlRenderer> renderer;
    std::vector<uint8_t> pixels;
};

TEST_F(MaskAndMeshRenderTest, MasksAndMeshesDrawWhereTheyShould) {
    Scene* scene = Scene::create();
    scene->addChild(LayerColor::create(BACKGROUND, SIDE, SIDE), -10);

    // Top left: a red square inside a circle stencil of radius 50 at (100, 300).
    DrawNode* circle = DrawNode::create();
    circle->drawSolidCircle(Vec2::ZERO, 50, 0, 360, Color4B(0, 0, 0, 0));  // colour does not count
    ClippingNode* round = ClippingNode::create(circle);
    round->setPosition(100, 300);
    round->addChild(square(100, RED));
    scene->addChild(round);

    // Top right: an avatar, a blue square clipped by a sprite mask scaled to radius 50, at (300, 300).
    Sprite* maskSprite = Sprite::createWithTexture(discMask());
    maskSprite->setAnchorPoint(Vec2::ZERO);
    ClippingNode* avatar = ClippingNode::create(maskSprite);
    avatar->setAlphaThreshold(0.01f);
    avatar->setContentSize(Size(40, 40));
    avatar->setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    avatar->setPosition(300, 300);
    avatar->setScale(2.5f);
    Sprite* picture = square(40, BLUE);
    picture->setAnchorPoint(Vec2::ZERO);
    avatar->addChild(picture);
    scene->addChild(avatar);

    // Bottom left: inverted, a green square with a hole of radius 25 at (100, 100).
    DrawNode* hole = DrawNode::create();
    hole->drawSolidCircle(Vec2::ZERO, 25, 0, 360, Color4B::WHITE);
    ClippingNode* ring = ClippingNode::create(hole);
    ring->setInverted(true);
    ring->setPosition(100, 100);
    ring->addChild(square(100, GREEN));
    scene->addChild(ring);

    // Bottom right: a cube turned to show its front (red) and, turned 30° about y, a blue side.
    fs::path model = fs::temp_directory_path() / "mask_and_mesh_cube.obj";
    { std::ofstream(model) << CUBE; }
    Sprite3D* mesh = Sprite3D::create(model.string(), "absent.png");
    ASSERT_NE(mesh, nullptr);
    mesh->setTexture(texture(10, 2, [](int x, int) { return x < 5 ? RED : BLUE; }));
    mesh->setScale(50);
    mesh->setPosition(300, 100);
    mesh->setRotation3D(Vec3(0, -30, 0));
    mesh->setGlobalZOrder(1);  // meshes draw before the flat items of their own z
    scene->addChild(mesh);

    shoot(scene);
    fs::remove(model);

    EXPECT_TRUE(at(100, 300, RED));
    EXPECT_TRUE(at(100, 345, RED));
    EXPECT_TRUE(at(140, 340, BACKGROUND)) << "the square's corner lies outside the circle";
    EXPECT_TRUE(at(300, 300, BLUE));
    EXPECT_TRUE(at(300, 345, BLUE));
    EXPECT_TRUE(at(342, 342, BACKGROUND)) << "the sprite mask's transparent corner";
    EXPECT_TRUE(at(100, 100, BACKGROUND)) << "the inverted stencil's hole";
    EXPECT_TRUE(at(100, 135, GREEN));
    EXPECT_TRUE(at(60, 60, GREEN));
    // Turned by -30° about y the front face leans left and the right face (+x) shows on the right.
    EXPECT_TRUE(at(280, 100, RED));
    EXPECT_TRUE(at(340, 100, BLUE));
    EXPECT_TRUE(at(300, 170, BACKGROUND));
}

TEST_F(MaskAndMeshRenderTest, HoldersGradientsSpunMeshesAndPolygonsDrawWhereTheyShould) {
    Scene* scene = Scene::create();
    // Below the 3D items, as the table's floor is.
    LayerColor* background = LayerColor::create(BACKGROUND, SIDE, SIDE);
    background->setGlobalZOrder(-1);
    scene->addChild(background);

    // Top left: a bar fading from red at its near end to blue at its far end.
    LayerGradient* bar = LayerGradient::create(RED, BLUE, Vec2(1, 0));
    bar->setIgnoreAnchorPointForPosition(false);
    bar->setAnchorPoint(Vec2(0, 0.5f));
    bar->setContentSize(Size(200, 40));
    bar->setPosition(0, 360);
    scene->addChild(bar);

    // Top right: a ball between its shadow and its gloss, each picture in a holder at its depth; the
    // shadow is added last and still lies below the ball.
    auto holder = [&](float depth, float side, const Color4B& colour) {
        Sprite* picture = square(side, colour);
        Sprite3D* h = Sprite3D::create();
        h->setContentSize(Size(side, side));
        h->setAnchorPoint(Vec2::ANCHOR_MIDDLE);
        h->setPosition(300, 300);
        h->setPositionZ(depth);
        h->addChild(picture, 0, 1000);
        return h;
    };
    fs::path model = fs::temp_directory_path() / "holder_and_spin_cube.obj";
    { std::ofstream(model) << CUBE; }
    auto mesh = [&](const Vec2& at, float scale) {
        Sprite3D* m = Sprite3D::create(model.string(), "absent.png");
        m->setTexture(texture(10, 2, [](int x, int) { return x < 5 ? RED : BLUE; }));
        m->setScale(scale);
        m->setPosition(at);
        return m;
    };
    scene->addChild(holder(103, 10, BLUE));
    Sprite3D* ball = mesh(Vec2(300, 300), 20);
    ball->setPositionZ(102);
    scene->addChild(ball);
    scene->addChild(holder(101, 60, GREEN));

    // Bottom left: a cube spun a quarter turn about y by its additional transform shows its right
    // face (blue) in front.
    Sprite3D* spun = mesh(Vec2(100, 100), 30);
    spun->setAdditionalTransform(
        Mat4::createRotation(Quaternion::fromAxisAngle(Vec3(0, 1, 0), -3.14159265f / 2)));
    scene->addChild(spun);

    // Bottom right: a solid polygon and, over it, a disc.
    DrawNode* shapes = DrawNode::create();
    const Vec2 quad[4] = {Vec2(-40, -30), Vec2(40, -30), Vec2(40, 30), Vec2(-40, 30)};
    shapes->drawSolidPoly(quad, 4, GREEN);
    shapes->drawSolidCircle(Vec2(0, 0), 15, 0, 360, RED);
    shapes->setPosition(300, 100);
    scene->addChild(shapes);

    shoot(scene);
    fs::remove(model);

    EXPECT_TRUE(at(5, 360, RED));
    EXPECT_TRUE(at(195, 360, BLUE));
    EXPECT_TRUE(at(100, 360, Color4B(125, 45, 115, 255))) << "half way";
    EXPECT_TRUE(at(100, 385, BACKGROUND));
    EXPECT_TRUE(at(300, 300, BLUE)) << "the gloss over the ball";
    EXPECT_TRUE(at(312, 300, RED)) << "the ball over its shadow";
    EXPECT_TRUE(at(325, 300, GREEN)) << "the shadow around the ball";
    EXPECT_TRUE(at(100, 100, BLUE));
    EXPECT_TRUE(at(100, 135, BACKGROUND));
    EXPECT_TRUE(at(300, 100, RED));
    EXPECT_TRUE(at(335, 100, GREEN));
    EXPECT_TRUE(at(345, 100, BACKGROUND));
}

TEST_F(MaskAndMeshRenderTest, UnchangedMaskedPicturesAreComposedOnce) {
    Scene* scene = Scene::create();
    DrawNode* circle = DrawNode::create();
    circle->drawSolidCircle(Vec2::ZERO, 50, 0, 90, Color4B::WHITE);
    ClippingNode* round = ClippingNode::create(circle);
    round->setPosition(100, 300);
    Sprite* picture = square(100, RED);
    round->addChild(picture);
    scene->addChild(round);
    Director::getInstance()->runWithScene(scene);

    ASSERT_EQ(platform->run(3), 3u);
    EXPECT_EQ(renderer->getMaskCompositionCount(), 1u);
    EXPECT_EQ(renderer->getCachedMaskedCount(), 1u);

    picture->setColor(Color3B(0, 255, 0));  // what it shows changed: composed again
    ASSERT_EQ(platform->run(2), 2u);
    EXPECT_EQ(renderer->getMaskCompositionCount(), 2u);
    round->setPositionX(120);
    ASSERT_EQ(platform->run(1), 1u);
    EXPECT_EQ(renderer->getMaskCompositionCount(), 3u);
}

// The software renderer's shortcuts draw what the plain way draws: a mesh that stands still is
// copied from its picture, and the opaque cells of a large picture are copied unblended.
TEST_F(MaskAndMeshRenderTest, StillMeshesAndOpaquePartsDrawAsBlendedTrianglesDo) {
    Scene* scene = Scene::create();
    LayerColor* background = LayerColor::create(BACKGROUND, SIDE, SIDE);
    background->setGlobalZOrder(-1);
    scene->addChild(background);
    // A sheet 100 wide, 64 high: opaque stripes on the left, red at half alpha from x = 70 on,
    // not on a cell's edge.
    Sprite* sheet = Sprite::createWithTexture(texture(100, 64, [](int x, int y) {
        return x >= 70 ? Color4B(220, 30, 30, 128) : (y / 8) % 2 ? GREEN : BLUE;
    }));
    sheet->setPosition(250, 300);
    scene->addChild(sheet);
    // The cube seen at an angle, its left half of the texture blue, its right half green.
    fs::path model = fs::temp_directory_path() / "still_mesh_cube.obj";
    { std::ofstream(model) << CUBE; }
    Sprite3D* cube = Sprite3D::create(model.string(), "absent.png");
    ASSERT_NE(cube, nullptr);
    cube->setTexture(texture(10, 2, [](int x, int) { return x < 5 ? BLUE : GREEN; }));
    cube->setScale(40);
    cube->setPosition(120, 120);
    cube->setRotation3D(Vec3(20, 35, 0));
    scene->addChild(cube);

    std::vector<uint8_t> moving, still;
    ASSERT_TRUE(test::shootFrame(*platform, scene, "still_mesh_1.actual.png", SIDE, SIDE, moving));
    EXPECT_EQ(renderer->getCachedMeshPictureCount(), 0u);  // first seen: drawn as triangles
    ASSERT_TRUE(test::shootNextFrame(*platform, "still_mesh_2.actual.png", SIDE, SIDE, still));
    EXPECT_EQ(renderer->getCachedMeshPictureCount(), 1u);
    ASSERT_TRUE(test::shootNextFrame(*platform, "still_mesh_3.actual.png", SIDE, SIDE, still));
    EXPECT_EQ(renderer->getCachedMeshPictureCount(), 1u);
    EXPECT_TRUE(moving == still) << "the still cube's copy differs from its triangles";

    pixels = still;
    // Blue and green stripes as they are, the red blended half and half over the background.
    EXPECT_TRUE(at(201, 331, BLUE));
    EXPECT_TRUE(at(201, 323, GREEN));
    EXPECT_TRUE(at(269, 300, GREEN));
    const Color4B half((220 + 40) / 2, (30 + 40) / 2, (30 + 48) / 2, 255);
    EXPECT_TRUE(at(271, 300, half));
    EXPECT_TRUE(at(299, 280, half));
    EXPECT_TRUE(at(301, 280, BACKGROUND));

    // Turned: drawn as triangles again, where the turned cube is.
    cube->setRotation3D(Vec3(20, 60, 0));
    ASSERT_TRUE(test::shootNextFrame(*platform, "still_mesh_4.actual.png", SIDE, SIDE, moving));
    EXPECT_EQ(renderer->getCachedMeshPictureCount(), 0u);
    EXPECT_FALSE(moving == still);
    ASSERT_TRUE(test::shootNextFrame(*platform, "still_mesh_5.actual.png", SIDE, SIDE, still));
    ASSERT_TRUE(test::shootNextFrame(*platform, "still_mesh_6.actual.png", SIDE, SIDE, still));
    EXPECT_TRUE(moving == still);
}

}  // namespace
