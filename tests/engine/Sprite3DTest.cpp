/*
 * Checks loading OBJ models, projecting them to 2D triangles, and ordering them among flat
 * pictures by depth. The fixture writes a cube model and a texture to a temporary directory, adds
 * that to the search path and installs a test image decoder, so sprites can be created from file
 * names. Most drawing checks go through drawOne(), which visits a node with an identity transform
 * and returns its single item; ordering tests fill a RenderQueue themselves and read drawOrder().
 * The action tests put the node in a running scene and step the Director by hand.
 */
#include "engine/scene/Sprite3D.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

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
    // A copy is returned because the queue ends with this function; the default item avoids
    // indexing an empty list after the check above has failed.
    return queue.items().empty() ? DrawItem{} : queue.items()[0];
}

class Sprite3DTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ImageDecoder::setCurrent(&decoder_);
        FileUtils::getInstance()->addSearchPath(dir_.path());
        // An output stream does not create missing directories, so this has to come before the
        // files.
        std::filesystem::create_directories(dir_.path() + "models");
        std::ofstream(dir_.path() + "models/cube.obj") << CUBE;
        // Text instead of image data, which works because the test decoder is the current one.
        std::ofstream(dir_.path() + "models/skin.png") << "SOLID 8 8";
    }
    // The decoder is registered by address, so it has to be cleared before the member is
    // destroyed.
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
    // The first quad 1 2 3 4 becomes the triangles 1 2 3 and 1 3 4, stored as six corners counted
    // from zero: 0 1 2 0 2 3.
    EXPECT_EQ(mesh.corners[0].position, 0u);
    EXPECT_EQ(mesh.corners[4].position, 2u);  // second triangle of the fan: 1 3 4
    EXPECT_EQ(mesh.corners[5].position, 3u);
    // OBJ counts texture rows from the bottom; the stored v is 1 - v, so (0,0) turns into (0,1).
    EXPECT_EQ(mesh.uvs[0], Vec2(0, 1));
    EXPECT_EQ(mesh.corners[6].uv, 0);
    EXPECT_EQ(mesh.corners[12].uv, -1);  // "5//1": no texture point
    // Corner 30 opens the sixth face, after five faces of 6 corners. Its first index is -4, and
    // with 8 positions that is number 5, index 4.
    EXPECT_EQ(mesh.corners[30].position, 4u) << "negative indices count back from the end";

    struct Case {
        const char* text;
        const char* error;
    };
    // The texts cover a missing face, a face of two corners, indexes beyond the lists, a vertex
    // short of one number, and index 0, which OBJ does not have because it counts from 1.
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
    EXPECT_EQ(cube->getContentSize(), Size(2, 2)) << "the model's extent";
    EXPECT_EQ(cube->getAnchorPoint(), Vec2::ANCHOR_MIDDLE);
    cube->setPosition(100, 200);
    cube->setScale(10);

    DrawItem front = drawOne(cube);
    EXPECT_TRUE(front.is3D);
    EXPECT_EQ(front.texture, cube->getTexture());
    // The side faces are seen edge-on and the back faces away, so two triangles remain.
    ASSERT_EQ(front.vertices.size(), 6u) << "only the front face, seen straight on";
    for (const Vertex& v : front.vertices) {
        // The corners lie at 1 and -1 in the model; scale 10 puts them 10 from the position.
        EXPECT_NEAR(std::abs(v.x - 100), 10, 1e-3);
        EXPECT_NEAR(std::abs(v.y - 200), 10, 1e-3);
    }

    // Turned 45° about y and 30° about x: three faces show, nearest last.
    cube->setRotation3D(Vec3(30, 45, 0));
    DrawItem turned = drawOne(cube);
    EXPECT_EQ(turned.vertices.size(), 18u);

    // Mirrored, the front still faces the screen: the mirror turns its winding, not its side.
    cube->setRotation3D(Vec3::ZERO);
    cube->setScaleX(-10);
    EXPECT_EQ(drawOne(cube).vertices.size(), 6u);

    // Without culling every face is drawn, the far ones first.
    cube->setScaleX(10);
    cube->setCullFaceEnabled(false);
    EXPECT_EQ(drawOne(cube).vertices.size(), 36u);
}

// Every vertex of two items, in order, within a tolerance.
void expectSameVertices(const DrawItem& a, const DrawItem& b) {
    // Fatal only for this helper: it returns before indexing a shorter list, while the calling
    // test goes on.
    ASSERT_EQ(a.vertices.size(), b.vertices.size());
    for (size_t i = 0; i < a.vertices.size(); ++i) {
        EXPECT_NEAR(a.vertices[i].x, b.vertices[i].x, 1e-3) << i;
        EXPECT_NEAR(a.vertices[i].y, b.vertices[i].y, 1e-3) << i;
    }
}

TEST_F(Sprite3DTest, TheAdditionalTransformTurnsTheMeshInModelSpaceBeforeItsRotation) {
    constexpr float DEG = 3.14159265358979f / 180;
    const Quaternion aboutX = Quaternion::fromAxisAngle(Vec3(1, 0, 0), 30 * DEG);
    const Quaternion aboutY = Quaternion::fromAxisAngle(Vec3(0, 1, 0), 45 * DEG);
    // The matrix of a quaternion turns points as the quaternion does.
    const Vec3 p(0.3f, -2, 5);
    // In aboutY * aboutX the right-hand factor turns first, so p is turned about x and then about
    // y.
    const Vec3 byMatrix = Mat4::createRotation(aboutY * aboutX).transformPoint(p);
    const Vec3 byQuaternion = (aboutY * aboutX).rotate(p);
    EXPECT_NEAR(byMatrix.x, byQuaternion.x, 1e-5);
    EXPECT_NEAR(byMatrix.y, byQuaternion.y, 1e-5);
    EXPECT_NEAR(byMatrix.z, byQuaternion.z, 1e-5);
    const Mat4 composed = Mat4::createRotation(aboutY) * Mat4::createRotation(aboutX);
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(composed.m[i], Mat4::createRotation(aboutY * aboutX).m[i], 1e-6);

    auto cube = [](const Vec3& rotation, const Mat4& additional) {
        Sprite3D* c = Sprite3D::create("models/cube.obj", "models/skin.png");
        c->setPosition(50, 60);
        c->setScale(10);
        c->setRotation3D(rotation);
        c->setAdditionalTransform(additional);
        return drawOne(c);
    };
    // A ball's spin alone draws as the same turn given as a rotation.
    expectSameVertices(cube(Vec3::ZERO, Mat4::createRotation(aboutY * aboutX)), cube(Vec3(30, 45, 0), Mat4()));
    // With both, the spin comes first: y after x here equals x as spin and y as rotation.
    expectSameVertices(cube(Vec3(0, 45, 0), Mat4::createRotation(aboutX)),
                       cube(Vec3::ZERO, Mat4::createRotation(aboutY * aboutX)));

    // The spin stays out of the node's 2D transform: the box and the children do not turn.
    Sprite3D* ball = Sprite3D::create("models/cube.obj", "models/skin.png");
    ball->setPosition(50, 60);
    const AffineTransform before = ball->getNodeToParentTransform();
    // A quarter turn about z would show in the 2D matrix, taking a from 1 to 0 and b away from 0,
    // so it is the turn that would reveal a leak.
    ball->setAdditionalTransform(Mat4::createRotation(Quaternion::fromAxisAngle(Vec3(0, 0, 1), 90 * DEG)));
    EXPECT_TRUE(ball->hasAdditionalTransform());
    const AffineTransform after = ball->getNodeToParentTransform();
    EXPECT_EQ(after.a, before.a);
    EXPECT_EQ(after.b, before.b);
    EXPECT_EQ(after.tx, before.tx);
    ball->setAdditionalTransform(Mat4::IDENTITY);
    EXPECT_FALSE(ball->hasAdditionalTransform());
}

// A sprite drawn again keeps its last projection only while nothing that places or colours it
// changed: after each change it draws as a new sprite in that state does.
// Models are parsed once per text: sprites of one model share it, and a model file that
// changed on disk is read as it is now.
TEST_F(Sprite3DTest, ModelsAreReadAsTheyAreNow) {
    Sprite3D* first = Sprite3D::create("models/cube.obj", "models/skin.png");
    Sprite3D* second = Sprite3D::create("models/cube.obj", "models/skin.png");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->getMesh().triangleCount(), 12u);
    EXPECT_EQ(second->getMesh().triangleCount(), 12u);
    // Opening the stream empties the old file and the end of the statement closes it, so the next
    // create reads a single triangle.
    std::ofstream(dir_.path() + "models/cube.obj") << "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n";
    Sprite3D* changed = Sprite3D::create("models/cube.obj", "models/skin.png");
    ASSERT_NE(changed, nullptr);
    EXPECT_EQ(changed->getMesh().triangleCount(), 1u);
    // The face now names vertices 2 and 3, which do not exist. Creation is tried twice, because
    // the second try could otherwise be answered from something the first one left behind.
    std::ofstream(dir_.path() + "models/cube.obj") << "v 0 0 0\nf 1 2 3\n";
    EXPECT_EQ(Sprite3D::create("models/cube.obj", "models/skin.png"), nullptr);
    EXPECT_EQ(Sprite3D::create("models/cube.obj", "models/skin.png"), nullptr);
}

TEST_F(Sprite3DTest, ADrawnSpriteFollowsEveryChangeOfWhatPlacesIt) {
    struct Change {
        const char* what;
        std::function<void(Sprite3D*)> apply;
    };
    // Each entry changes one property that decides where vertices land, which faces show or how
    // they are coloured.
    const std::vector<Change> changes = {
        {"position", [](Sprite3D* s) { s->setPosition(52, 60); }},
        {"rotation", [](Sprite3D* s) { s->setRotation3D(Vec3(10, 20, 0)); }},
        {"spin", [](Sprite3D* s) {
             s->setAdditionalTransform(Mat4::createRotation(Quaternion::fromAxisAngle(Vec3(1, 0, 0), 0.3f)));
         }},
        {"scale", [](Sprite3D* s) { s->setScale(12); }},
        {"z rotation", [](Sprite3D* s) { s->setRotation(15); }},
        {"colour", [](Sprite3D* s) { s->setColor(Color3B(255, 0, 0)); }},
        {"opacity", [](Sprite3D* s) { s->setOpacity(100); }},
        {"culling", [](Sprite3D* s) { s->setCullFaceEnabled(false); }},
    };
    // Gives both sprites of a comparison the same starting state, tilted so that three faces show.
    auto placed = [] {
        Sprite3D* c = Sprite3D::create("models/cube.obj", "models/skin.png");
        c->setPosition(50, 60);
        c->setScale(10);
        c->setRotation3D(Vec3(30, 45, 0));
        return c;
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.what);
        Sprite3D* drawn = placed();
        // Drawn twice before the change, so that a projection kept from an earlier visit would be
        // in use when the change arrives.
        drawOne(drawn);
        drawOne(drawn);
        change.apply(drawn);
        Sprite3D* fresh = placed();
        change.apply(fresh);
        const DrawItem again = drawOne(drawn), expected = drawOne(fresh);
        expectSameVertices(again, expected);
        // Two empty lists would compare equal, so this guards the comparison above as well as the
        // index below.
        ASSERT_FALSE(again.vertices.empty());
        EXPECT_EQ(again.vertices[0].color, expected.vertices[0].color);
    }
}

TEST_F(Sprite3DTest, AFlatNodeTakesTheAdditionalTransformInItsPlane) {
    constexpr float DEG = 3.14159265358979f / 180;
    Sprite* bar = Sprite::createWithTexture(test::solidTexture(40, 10));
    bar->setPosition(100, 100);
    // The turn maps (x,y) to (-y,x), so the box covers x -10 to 0 and y 0 to 40. Moving by the
    // anchor's (-20,-5) and the position (100,100) gives x 70 to 80 and y 95 to 135.
    bar->setAdditionalTransform(Mat4::createRotation(Quaternion::fromAxisAngle(Vec3(0, 0, 1), 90 * DEG)));
    // Turned a quarter counter-clockwise about its own origin (the lower-left corner), before the
    // anchor's offset (20, 5): the 40x10 box stands upright, left of x 80.
    const Rect box = bar->getBoundingBox();
    EXPECT_NEAR(box.size.width, 10, 1e-4);
    EXPECT_NEAR(box.size.height, 40, 1e-4);
    EXPECT_NEAR(box.getMinX(), 70, 1e-4);
    EXPECT_NEAR(box.getMinY(), 95, 1e-4);
    // Replaces the turn and does not add to it: 100 - 20 + 5 = 85.
    bar->setAdditionalTransform(Mat4::createTranslation(Vec3(5, 0, 0)));
    EXPECT_NEAR(bar->getBoundingBox().getMinX(), 85, 1e-4);
}

TEST_F(Sprite3DTest, HoldersHangTheirPictureAtTheirPositionAndSortItByWorldDepth) {
    // The table's structure: a floor below everything, pocket and table pictures in holders, a
    // ball with its shadow and gloss in holders, and a flat cue over them.
    Node* view = Node::create();
    // Builds a picture inside a sprite without a mesh, both of the same size. The holder's middle
    // anchor centres the picture on its position, and pictureDepth is added to the holder's own
    // depth when drawn.
    auto holder = [&](float depth, int z, float pictureDepth = 0) {
        Sprite* picture = Sprite::createWithTexture(test::solidTexture(40, 20));
        picture->setPositionZ(pictureDepth);
        Sprite3D* h = Sprite3D::create();
        h->setContentSize(picture->getContentSize());
        h->setAnchorPoint(Vec2::ANCHOR_MIDDLE);
        h->setPositionZ(depth);
        h->addChild(picture, z, 1000);
        view->addChild(h);
        return h;
    };
    Sprite* floor = Sprite::createWithTexture(test::solidTexture(4, 4));
    floor->setGlobalZOrder(-500);
    view->addChild(floor);
    Sprite* cue = Sprite::createWithTexture(test::solidTexture(4, 4));
    // Added before the holders but drawn last: flat items of one global z come after the
    // three-dimensional ones.
    view->addChild(cue, 5);
    Sprite3D* table = holder(99, 99);
    table->setPosition(300, 200);
    Sprite3D* pocket = holder(-499, -499);
    pocket->setRotation(90);
    pocket->setPosition(100, 50);
    // Added before the shadow and the ball, so only its depth can put it after them.
    Sprite3D* gloss = holder(103, 103, 103);
    Sprite3D* shadow = holder(101, 101);
    Sprite3D* ball = Sprite3D::create("models/cube.obj", "models/skin.png");
    ball->setPositionZ(102);
    view->addChild(ball, 102);

    RenderQueue queue;
    view->visit(queue, AffineTransform::IDENTITY);
    std::vector<const DrawItem*> order = queue.drawOrder();
    ASSERT_EQ(order.size(), 7u);
    std::vector<const Node*> drawn;
    // A picture is replaced by its holder, the direct child of view; the floor, the cue and the
    // ball are direct children already.
    for (const DrawItem* item : order)
        drawn.push_back(item->node->getParent() == view ? item->node : item->node->getParent());
    // World depths rise from pocket -499 through table 99, shadow 101 and ball 102 to gloss 103 +
    // 103 = 206; the floor comes first by its global z of -500.
    EXPECT_EQ(drawn, (std::vector<const Node*>{floor, pocket, table, shadow, ball, gloss, cue}));
    EXPECT_TRUE(order[2]->is3D);
    EXPECT_FLOAT_EQ(order[2]->depth, 99);
    EXPECT_FLOAT_EQ(order[5]->depth, 206) << "the gloss picture's own depth adds to its holder's";
    EXPECT_FALSE(order[6]->is3D) << "outside a holder a picture stays flat";

    // The holder's box is centred on its position, and so is its picture.
    EXPECT_EQ(table->getBoundingBox(), Rect(280, 190, 40, 20));
    float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
    for (const Vertex& v : order[2]->vertices) {
        minX = std::min(minX, v.x), maxX = std::max(maxX, v.x);
        minY = std::min(minY, v.y), maxY = std::max(maxY, v.y);
    }
    EXPECT_FLOAT_EQ(minX, 280);
    EXPECT_FLOAT_EQ(maxX, 320);
    EXPECT_FLOAT_EQ(minY, 190);
    EXPECT_FLOAT_EQ(maxY, 210);
    // A turned holder turns its picture about the position: a quarter turn stands it upright.
    for (const Vertex& v : order[1]->vertices) {
        // The 40x20 picture now stands 20 wide and 40 high: 10 to either side, 20 up and down.
        EXPECT_NEAR(std::abs(v.x - 100), 10, 1e-3);
        EXPECT_NEAR(std::abs(v.y - 50), 20, 1e-3);
    }
}

TEST_F(Sprite3DTest, AThreeDimensionalMoveCarriesTheDepth) {
    Sprite3D* ball = Sprite3D::create("models/cube.obj", "models/skin.png");
    ball->setPosition(10, 20);
    ball->setPositionZ(102);
    Scene* scene = Scene::create();
    scene->addChild(ball);
    Director::getInstance()->runWithScene(scene);
    ball->runAction(MoveTo::create(2.0f, Vec3(110, 220, 102)));
    // A step of 0 starts the action; the 1.0 after it is then half of the 2 seconds, giving x = 10
    // + 50 and y = 20 + 100.
    Director::getInstance()->stepFrame(0);
    Director::getInstance()->stepFrame(1.0f);
    EXPECT_NEAR(ball->getPositionX(), 60, 1e-3);
    EXPECT_NEAR(ball->getPositionY(), 120, 1e-3);
    EXPECT_FLOAT_EQ(ball->getPositionZ(), 102) << "the ball keeps its depth";
    // The depth moves with the rest, and a copy moves it too.
    ball->stopAllActions();
    ball->runAction(MoveTo::create(1.0f, Vec3(0, 0, -498))->clone());
    Director::getInstance()->stepFrame(0);
    Director::getInstance()->stepFrame(0.5f);
    // Halfway from 102 to -498 is 102 - 300 = -198.
    EXPECT_NEAR(ball->getPositionZ(), -198, 1e-3);
    Director::getInstance()->stepFrame(0.5f);
    EXPECT_NEAR(ball->getPositionZ(), -498, 1e-3);
    EXPECT_NEAR(ball->getPositionX(), 0, 1e-3);
}

TEST_F(Sprite3DTest, MeshesDrawBeforeFlatItemsOfTheirZBackToFront) {
    Node* root = Node::create();
    Sprite* flat = Sprite::createWithTexture(test::solidTexture(4, 4));
    Sprite3D* far = Sprite3D::create("models/cube.obj", "models/skin.png");
    Sprite3D* near = Sprite3D::create("models/cube.obj", "models/skin.png");
    Sprite* gloss = Sprite::createWithTexture(test::solidTexture(4, 4));
    near->setPositionZ(100);
    gloss->setGlobalZOrder(2);
    // Added as flat, gloss, near, far; the result must instead be far, near, flat, gloss: by
    // global z first, then meshes by depth before flat items.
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
    // Without a readable model there is no sprite, whereas a missing texture only leaves the
    // texture null and the mesh is still drawn.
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
    // A quarter of a second adds 45 to 270. The next second crosses the end of the first round and
    // reaches 450 + 45 = 495, so angles are not wrapped at 360 and no time is lost between rounds.
    EXPECT_NEAR(ball->getRotation3D().y, 315, 1e-3);
    Director::getInstance()->stepFrame(1.0f);
    EXPECT_NEAR(ball->getRotation3D().y, 495, 1e-2);
    EXPECT_EQ(ball->getRotation3D().x, 0);
    EXPECT_EQ(ball->getRotation(), 0) << "the 2D rotation is untouched";

    // Reversing negates the angles. The z part ends up in the 2D rotation, which is why -90 is
    // read from getRotation().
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
