#include "engine/scene/Sprite3D.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "support/TempDir.h"
#include "TestTextures.h"
#include "engine/action/ActionInterval.h"
#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/render/RenderQueue.h"
#include "engine/res/FileUtils.h"
#include "engine/scene/ImageDecoder.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"

namespace engine {
namespace {

// A unit cube centred on the origin, faces wound counter-clockwise seen from outside, with one
// texture point per corner of each face.
const char* const CUBE =
    "# cube\n"
    "v -1 -1 1\nv 1 -1 1\nv 1 1 1\nv -1 1 1\n"
    "v -1 -1 -1\nv 1 -1 -1\nv 1 1 -1\nv -1 1 -1\n"
    "vt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\n"
    "vn 0 0 1\n"
    "usemtl none\n"
    "f 1/1/1 2/2/1 3/3/1 4/4/1\n"  // front (+z)
    "f 6/1 5/2 8/3 7/4\n"          // back
    "f 5//1 1//1 4//1 8//1\n"      // left
    "f 2 6 7 3\n"                  // right
    "f 4 3 7 8\n"                  // top
    "f -4 -3 -7 -8\n";             // bottom: 5 6 2 1

DrawItem drawOne(Node* node) {
    RenderQueue queue;
    node->visit(queue, AffineTransform::IDENTITY);
    EXPECT_EQ(queue.items().size(), 1u);
    return queue.items().empty() ? DrawItem{} : queue.items()[0];
}

class Sprite3DTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ImageDecoder::setCurrent(&decoder_);
        FileUtils::getInstance()->addSearchPath(dir_.path());
        std::filesystem::create_directories(dir_.path() + "models");
        std::ofstream(dir_.path() + "models/cube.obj") << CUBE;
        std::ofstream(dir_.path() + "models/skin.png") << "SOLID 8 8";
    }
    void TearDown() override { ImageDecoder::setCurrent(nullptr); }

    TempDir dir_;
    test::SolidImageDecoder decoder_;
};

TEST_F(Sprite3DTest, ObjFacesAreFannedAndTextureRowsFlipped) {
    ObjMesh mesh;
    std::string error;
    ASSERT_TRUE(ObjMesh::parse(CUBE, mesh, error)) << error;
    EXPECT_EQ(mesh.positions.size(), 8u);
    EXPECT_EQ(mesh.triangleCount(), 12u);
    EXPECT_EQ(mesh.corners[0].position, 0u);
    EXPECT_EQ(mesh.corners[4].position, 2u);  // second triangle of the fan: 1 3 4
    EXPECT_EQ(mesh.corners[5].position, 3u);
    EXPECT_EQ(mesh.uvs[0], Vec2(0, 1));
    EXPECT_EQ(mesh.corners[6].uv, 0);
    EXPECT_EQ(mesh.corners[12].uv, -1);  // "5//1": no texture point
    EXPECT_EQ(mesh.corners[30].position, 4u) << "negative indices count back from the end";

    struct Case {
        const char* text;
        const char* error;
    };
    for (const Case& c : {Case{"", "no faces"}, Case{"v 0 0 0\nv 1 0 0\nf 1 2\n", "three corners"},
                          Case{"v 0 0 0\nf 1 2 3\n", "out of range"}, Case{"v 0 0\n", "three numbers"},
                          Case{"v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1/4 2 3\n", "out of range"},
                          Case{"v 0 0 0\nv 1 0 0\nv 0 1 0\nf 0 1 2\n", "out of range"}}) {
        EXPECT_FALSE(ObjMesh::parse(c.text, mesh, error)) << c.text;
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
}

TEST_F(Sprite3DTest, OnlyFacesTowardsTheViewerAreDrawn) {
    Sprite3D* cube = Sprite3D::create("models/cube.obj", "models/skin.png");
    ASSERT_NE(cube, nullptr);
    ASSERT_NE(cube->getTexture(), nullptr);
    EXPECT_EQ(cube->getContentSize(), Size::ZERO);
    cube->setPosition(100, 200);
    cube->setScale(10);

    DrawItem front = drawOne(cube);
    EXPECT_TRUE(front.is3D);
    EXPECT_EQ(front.texture, cube->getTexture());
    ASSERT_EQ(front.vertices.size(), 6u) << "only the front face, seen straight on";
    for (const Vertex& v : front.vertices) {
        EXPECT_NEAR(std::abs(v.x - 100), 10, 1e-3);
        EXPECT_NEAR(std::abs(v.y - 200), 10, 1e-3);
    }

    // Turned 45° about y and 30° about x: three faces show, nearest last.
    cube->setRotation3D(Vec3(30, 45, 0));
    DrawItem turned = drawOne(cube);
    EXPECT_EQ(turned.vertices.size(), 18u);

    // Mirrored, the other sides face the screen.
    cube->setRotation3D(Vec3::ZERO);
    cube->setScaleX(-10);
    EXPECT_EQ(drawOne(cube).vertices.size(), 6u);
}

TEST_F(Sprite3DTest, MeshesDrawBeforeFlatItemsOfTheirZBackToFront) {
    Node* root = Node::create();
    Sprite* flat = Sprite::createWithTexture(test::solidTexture(4, 4));
    Sprite3D* far = Sprite3D::create("models/cube.obj", "models/skin.png");
    Sprite3D* near = Sprite3D::create("models/cube.obj", "models/skin.png");
    Sprite* gloss = Sprite::createWithTexture(test::solidTexture(4, 4));
    near->setPositionZ(100);
    gloss->setGlobalZOrder(2);
    root->addChild(flat);
    root->addChild(gloss);
    root->addChild(near);
    root->addChild(far);
    RenderQueue queue;
    root->visit(queue, AffineTransform::IDENTITY);
    std::vector<const DrawItem*> order = queue.drawOrder();
    ASSERT_EQ(order.size(), 4u);
    EXPECT_EQ(order[0]->node, far);
    EXPECT_EQ(order[1]->node, near);
    EXPECT_FLOAT_EQ(order[1]->depth, 100);
    EXPECT_EQ(order[2]->node, flat);
    EXPECT_EQ(order[3]->node, gloss);
}

TEST_F(Sprite3DTest, MissingModelOrTexture) {
    LogCapture log;
    EXPECT_EQ(Sprite3D::create("models/absent.obj", "models/skin.png"), nullptr);
    std::ofstream(dir_.path() + "models/broken.obj") << "v 1 2\n";
    EXPECT_EQ(Sprite3D::create("models/broken.obj", "models/skin.png"), nullptr);
    Sprite3D* plain = Sprite3D::create("models/cube.obj", "models/absent.png");
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->getTexture(), nullptr);
    EXPECT_EQ(drawOne(plain).vertices.size(), 6u);
    EXPECT_TRUE(log.contains("absent.obj"));
    EXPECT_TRUE(log.contains("broken.obj"));
    EXPECT_TRUE(log.contains("absent.png"));

    Sprite3D* holder = Sprite3D::create();
    RenderQueue queue;
    holder->visit(queue, AffineTransform::IDENTITY);
    EXPECT_TRUE(queue.items().empty());
}

TEST_F(Sprite3DTest, RotateByTurnsInThreeDimensions) {
    // The loading ball: half a turn about the vertical axis per second, forever.
    Sprite3D* ball = Sprite3D::create("models/cube.obj", "models/skin.png");
    ball->setRotation3D(Vec3(0, 270, 0));
    Scene* scene = Scene::create();
    scene->addChild(ball);
    Director::getInstance()->runWithScene(scene);
    ball->runAction(RepeatForever::create(RotateBy::create(1.0f, Vec3(0, 180, 0))));
    Director::getInstance()->stepFrame(0);  // an action's first step is its start
    Director::getInstance()->stepFrame(0.25f);
    EXPECT_NEAR(ball->getRotation3D().y, 315, 1e-3);
    Director::getInstance()->stepFrame(1.0f);
    EXPECT_NEAR(ball->getRotation3D().y, 495, 1e-2);
    EXPECT_EQ(ball->getRotation3D().x, 0);
    EXPECT_EQ(ball->getRotation(), 0) << "the 2D rotation is untouched";

    RotateBy* back = RotateBy::create(2, Vec3(10, 0, 90))->reverse();
    Sprite3D* other = Sprite3D::create();
    scene->addChild(other);
    other->runAction(back);
    Director::getInstance()->stepFrame(0);
    Director::getInstance()->stepFrame(2);
    EXPECT_NEAR(other->getRotation3D().x, -10, 1e-3);
    EXPECT_NEAR(other->getRotation(), -90, 1e-3);
}

}  // namespace
}  // namespace engine
