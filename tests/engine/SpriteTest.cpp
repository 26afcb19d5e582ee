/*
 * Checks how pixel data becomes a texture and how a sprite turns a texture or sprite frame into a
 * drawn quad. The drawing tests visit one sprite with an identity transform, take the single item
 * it puts in a render queue, and compare corner positions and texture coordinates with values
 * worked out by hand. World y grows upwards while texture v grows downwards, so the top corners
 * have the smaller v. The decoder and the frame cache are process-wide, so tests that change them
 * undo it before ending.
 */
#include "engine/scene/Sprite.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestTextures.h"
#include "engine/render/RenderQueue.h"
#include "engine/scene/Image.h"
#include "engine/scene/ImageDecoder.h"
#include "engine/scene/SpriteFrame.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/scene/Texture2D.h"

namespace engine {
namespace {

// The four corners of a quad item (bl, br, tr, tl) as emitted by appendQuad.
struct Quad {
    Vertex bl, br, tr, tl;
};

// The six vertices are two triangles. Indices 0, 1 and 2 give bottom left, bottom right and top
// right, and 5 gives top left; 3 and 4 are not needed. The item must hold all six.
Quad quadOf(const DrawItem& item) {
    EXPECT_EQ(item.vertices.size(), 6u);
    return {item.vertices[0], item.vertices[1], item.vertices[2], item.vertices[5]};
}

void expectCorner(const Vertex& v, Vec2 world, Vec2 uv) {
    EXPECT_NEAR(v.x, world.x, 1e-4);
    EXPECT_NEAR(v.y, world.y, 1e-4);
    EXPECT_NEAR(v.u, uv.x, 1e-4);
    EXPECT_NEAR(v.v, uv.y, 1e-4);
}

// Expects the node to emit exactly one item. The item is returned by value because the queue ends
// with this function, and an empty queue yields a default item instead of an invalid read.
DrawItem drawOne(Node* node) {
    RenderQueue queue;
    node->visit(queue, AffineTransform::IDENTITY);
    EXPECT_EQ(queue.items().size(), 1u);
    return queue.items().empty() ? DrawItem{} : queue.items()[0];
}

TEST(SpriteTest, TexturesKeepPixelsAsRgba) {
    // The text cursor's bar: zero bytes in 24-bit colour are opaque black.
    std::vector<uint8_t> zeros(4 * 20 * 3, 0);
    Texture2D* bar = Texture2D::create();
    ASSERT_TRUE(
        bar->initWithData(zeros.data(), zeros.size(), Texture2D::PixelFormat::RGB888, 4, 20, Size::ZERO));
    // A zero content size means the size in pixels is used. The 240 input bytes (4 × 20 × 3) grow
    // to 320 because each pixel gains an alpha byte, which is 255.
    EXPECT_EQ(bar->getContentSize(), Size(4, 20));
    EXPECT_EQ(bar->getPixels().size(), 4u * 20 * 4);
    EXPECT_EQ(bar->getPixels()[3], 255);
    EXPECT_EQ(bar->getPixels()[0], 0);

    Texture2D* again = Texture2D::create();
    // Ten bytes are fewer than the 240 needed, and the next call has a width of zero. Both are
    // refused and leave the texture without pixels, but it can still be initialised afterwards.
    EXPECT_FALSE(again->initWithData(zeros.data(), 10, Texture2D::PixelFormat::RGB888, 4, 20, Size::ZERO));
    EXPECT_FALSE(
        again->initWithData(zeros.data(), zeros.size(), Texture2D::PixelFormat::RGB888, 0, 20, Size::ZERO));
    EXPECT_FALSE(again->hasPixels());
    // One byte per pixel needs 80 bytes, so the 240 passed show that surplus data is accepted. The
    // content size given, 2 by 10, takes precedence over the 4 by 20 pixels.
    ASSERT_TRUE(
        again->initWithData(zeros.data(), zeros.size(), Texture2D::PixelFormat::A8, 4, 20, Size(2, 10)));
    EXPECT_EQ(again->getContentSize(), Size(2, 10));
    EXPECT_NE(again->getId(), bar->getId());
}

TEST(SpriteTest, ImagesDecodeThroughTheInstalledDecoder) {
    const std::string bytes = "SOLID 3 2";
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    Image* image = Image::create();
    EXPECT_FALSE(image->initWithImageData(data, bytes.size()));  // no decoder installed

    test::SolidImageDecoder decoder;
    // The decoder is a local object, so it has to be uninstalled before the test ends. The image
    // keeps its decoded pixels after that.
    ImageDecoder::setCurrent(&decoder);
    EXPECT_FALSE(image->initWithImageData(reinterpret_cast<const unsigned char*>("JUNK"), 4));
    EXPECT_TRUE(image->isEmpty());
    ASSERT_TRUE(image->initWithImageData(data, bytes.size()));
    ImageDecoder::setCurrent(nullptr);
    EXPECT_EQ(image->getWidth(), 3);
    EXPECT_EQ(image->getHeight(), 2);

    Texture2D* texture = Texture2D::create();
    ASSERT_TRUE(texture->initWithImage(image));
    Sprite* sprite = Sprite::createWithTexture(texture);
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->getContentSize(), Size(3, 2));
    EXPECT_EQ(Sprite::createWithTexture(nullptr), nullptr);
}

TEST(SpriteTest, FramesComeFromTheCacheByName) {
    Texture2D* texture = test::solidTexture(64, 32);
    SpriteFrameCache* cache = SpriteFrameCache::getInstance();
    cache->addSpriteFrame(SpriteFrame::createWithTexture(texture, Rect(0, 0, 10, 10)), "dot.png");
    cache->addSpriteFrame(SpriteFrame::createWithTexture(texture, Rect(0, 0, 20, 12)),
                          "dot.png");  // replaces
    Sprite* sprite = Sprite::createWithSpriteFrameName("dot.png");
    ASSERT_NE(sprite, nullptr);
    // The size of the second frame shows that adding under a taken name replaces the first.
    EXPECT_EQ(sprite->getContentSize(), Size(20, 12));
    EXPECT_EQ(sprite->getAnchorPoint(), Vec2(0.5f, 0.5f));
    EXPECT_EQ(Sprite::createWithSpriteFrameName("missing.png"), nullptr);
    cache->removeSpriteFrameByName("dot.png");
    EXPECT_EQ(cache->getSpriteFrameByName("dot.png"), nullptr);
}

TEST(SpriteTest, AQuadOfTheFrameInWorldCoordinates) {
    Texture2D* texture = test::solidTexture(64, 32);
    Sprite* sprite = Sprite::createWithTexture(texture, Rect(16, 0, 32, 16));
    sprite->setPosition(100, 50);
    sprite->setColor(Color3B(255, 128, 0));
    sprite->setOpacity(100);
    // The 32 by 16 sprite is anchored at its centre, so around (100, 50) it spans x 84 to 116 and
    // y 42 to 58. In the 64 by 32 texture, u runs from 16/64 = 0.25 to 48/64 = 0.75 and v from 0
    // to 16/32 = 0.5.
    DrawItem item = drawOne(sprite);
    EXPECT_EQ(item.kind, DrawItem::Kind::SHAPE);
    EXPECT_EQ(item.texture, texture);
    // Opacity becomes the alpha of the vertex colour, and the colour channels are not multiplied
    // by it.
    EXPECT_EQ(item.vertices[0].color, Color4B(255, 128, 0, 100));
    Quad q = quadOf(item);
    expectCorner(q.bl, Vec2(84, 42), Vec2(0.25f, 0.5f));
    expectCorner(q.br, Vec2(116, 42), Vec2(0.75f, 0.5f));
    expectCorner(q.tr, Vec2(116, 58), Vec2(0.75f, 0));
    expectCorner(q.tl, Vec2(84, 58), Vec2(0.25f, 0));

    // Mirrored: the box stays, the picture flips inside it.
    sprite->setFlippedX(true);
    q = quadOf(drawOne(sprite));
    expectCorner(q.bl, Vec2(84, 42), Vec2(0.75f, 0.5f));
    expectCorner(q.tr, Vec2(116, 58), Vec2(0.25f, 0));

    // A rotation of the node turns the quad, not its texture coordinates.
    sprite->setFlippedX(false);
    sprite->setRotation(90);
    // Positive angles turn clockwise: an offset (x, y) from the centre becomes (y, -x). Bottom
    // left, at (-16, -8), moves to (-8, 16), which is (92, 66) in the world.
    q = quadOf(drawOne(sprite));
    expectCorner(q.bl, Vec2(92, 66), Vec2(0.25f, 0.5f));
    expectCorner(q.tr, Vec2(108, 34), Vec2(0.75f, 0));
}

TEST(SpriteTest, RotatedAndTrimmedFrames) {
    Texture2D* texture = test::solidTexture(100, 100);
    // A 30×40 picture stored turned clockwise in the 40×30 region at (10, 20).
    Sprite* rotated = Sprite::createWithSpriteFrame(
        SpriteFrame::createWithTexture(texture, Rect(10, 20, 30, 40), true, Vec2::ZERO, Size(30, 40)));
    rotated->setAnchorPoint(Vec2::ZERO);
    // In the texture the region spans u 0.1 to 0.5 and v 0.2 to 0.5. The clockwise turn put the
    // picture's top left at the region's top right, so that corner reads (0.5, 0.2), and the
    // others follow round.
    Quad q = quadOf(drawOne(rotated));
    expectCorner(q.tl, Vec2(0, 40), Vec2(0.5f, 0.2f));
    expectCorner(q.bl, Vec2(0, 0), Vec2(0.1f, 0.2f));
    expectCorner(q.tr, Vec2(30, 40), Vec2(0.5f, 0.5f));
    expectCorner(q.br, Vec2(30, 0), Vec2(0.1f, 0.5f));

    // A 20×10 picture trimmed out of 40×40, its centre 5 right of and 5 below the original's.
    Sprite* trimmed = Sprite::createWithSpriteFrame(
        SpriteFrame::createWithTexture(texture, Rect(0, 0, 20, 10), false, Vec2(5, -5), Size(40, 40)));
    trimmed->setAnchorPoint(Vec2::ZERO);
    EXPECT_EQ(trimmed->getContentSize(), Size(40, 40));
    // The quad is centred in the original box and then shifted by the offset: left is (40 - 20) /
    // 2 + 5 = 15 and bottom is (40 - 10) / 2 - 5 = 10.
    q = quadOf(drawOne(trimmed));
    expectCorner(q.bl, Vec2(15, 10), Vec2(0, 0.1f));
    expectCorner(q.tr, Vec2(35, 20), Vec2(0.2f, 0));

    // Uses its own queue because drawOne would report a failure for a node that emits nothing.
    RenderQueue queue;
    Sprite::create()->visit(queue, AffineTransform::IDENTITY);  // no picture: nothing drawn
    EXPECT_TRUE(queue.items().empty());
}

}  // namespace
}  // namespace engine
