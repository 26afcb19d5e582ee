/*
 * Checks that a render queue stamps the current clip on items as they are added, orders them for
 * drawing, and sums up what will be drawn in a signature. The clip test adds items while clips are
 * pushed and popped, then reads them back in emission order and in sorted order. The signature
 * test builds the same small queue again and again with one variation and compares the result with
 * that of the plain queue.
 */
#include "engine/render/RenderQueue.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "engine/scene/Texture2D.h"

namespace engine {
namespace {

DrawItem at(float globalZ) {
    DrawItem item;
    item.globalZ = globalZ;
    return item;
}

TEST(RenderQueueTest, ItemsCarryTheClipCurrentWhenEmitted) {
    RenderQueue queue;
    queue.add(at(0));
    queue.pushClipRect(Rect(0, 0, 100, 100));
    queue.add(at(5));  // a child with its own global z is still clipped
    // A nested clip is cut to the one around it: from (50,60) only 100 - 50 = 50 by 100 - 60 = 40
    // remains inside.
    queue.pushClipRect(Rect(50, 60, 100, 100));
    queue.add(at(0));
    queue.pushClipRect(Rect(500, 500, 10, 10));  // disjoint: an empty clip
    queue.add(at(0));
    queue.popClipRect();
    queue.popClipRect();
    queue.add(at(0));
    queue.popClipRect();
    queue.add(at(-1));
    queue.popClipRect();  // unbalanced: ignored

    const auto& items = queue.items();
    ASSERT_EQ(items.size(), 6u);
    EXPECT_FALSE(items[0].clipped);
    EXPECT_EQ(items[1].clipRect, Rect(0, 0, 100, 100));
    EXPECT_EQ(items[2].clipRect, Rect(50, 60, 50, 40));
    // An empty clip must still count as one; an item marked unclipped would be drawn in full.
    EXPECT_TRUE(items[3].clipped);
    EXPECT_EQ(items[3].clipRect.size, Size(0, 0));
    EXPECT_EQ(items[4].clipRect, Rect(0, 0, 100, 100));
    EXPECT_FALSE(items[5].clipped);
    EXPECT_FALSE(queue.isClipping());

    // Drawing order: by global z, ties in visit order.
    std::vector<DrawItem> sorted = queue.sorted();
    EXPECT_EQ(sorted[0].globalZ, -1);
    // The four items with z 0 keep their order at indexes 1 to 4, so index 2 is the item under the
    // nested clip.
    EXPECT_EQ(sorted[1].clipped, false);
    EXPECT_EQ(sorted[2].clipRect, Rect(50, 60, 50, 40));
    EXPECT_EQ(sorted[5].globalZ, 5);
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

// Every part of an item that decides pixels changes the queue's signature; which node emitted
// it does not.
TEST(RenderQueueTest, TheSignatureFollowsEverythingThatIsDrawn) {
    auto textured = Texture2D::create();
    const uint8_t pixel[4] = {1, 2, 3, 4};
    textured->initWithData(pixel, 4, Texture2D::PixelFormat::RGBA8888, 1, 1, Size(1, 1));
    // Hands change the item before it is added and the queue before it holds anything, so a clip
    // or mask pushed there applies to both items.
    auto build = [&](const std::function<void(DrawItem&, RenderQueue&)>& change) {
        RenderQueue queue;
        DrawItem item;
        item.vertices.resize(3);
        item.vertices[1].x = 10;
        item.vertices[2].y = 10;
        DrawItem text;
        text.kind = DrawItem::Kind::TEXT;
        auto info = std::make_shared<TextDrawInfo>();
        info->lines = {"Hello"};
        change(item, queue);
        if (!item.text)
            text.text = info;
        queue.add(item);
        queue.add(text);
        return queue.signature();
    };
    const uint64_t plain = build([](DrawItem&, RenderQueue&) {});
    // The node pointer is made up and must never be followed; the signature has to leave it out
    // altogether.
    EXPECT_EQ(plain, build([](DrawItem& item, RenderQueue&) { item.node = reinterpret_cast<const Node*>(8); }));
    const std::vector<std::pair<const char*, std::function<void(DrawItem&, RenderQueue&)>>> changes = {
        {"a vertex moved", [](DrawItem& item, RenderQueue&) { item.vertices[2].y = 11; }},
        {"a vertex's colour", [](DrawItem& item, RenderQueue&) { item.vertices[0].color.a = 3; }},
        {"a texture", [&](DrawItem& item, RenderQueue&) { item.texture = textured; }},
        {"blending", [](DrawItem& item, RenderQueue&) { item.blend = BlendMode::ADDITIVE; }},
        {"a clip", [](DrawItem&, RenderQueue& queue) { queue.pushClipRect(Rect(0, 0, 5, 5)); }},
        {"the order", [](DrawItem& item, RenderQueue&) { item.globalZ = 1; }},
        {"a text", [](DrawItem& item, RenderQueue&) {
             auto info = std::make_shared<TextDrawInfo>();
             info->lines = {"Hellp"};
             item.kind = DrawItem::Kind::TEXT;
             item.text = info;
         }},
        {"a mask", [](DrawItem&, RenderQueue& queue) {
             auto mask = std::make_shared<ClipMask>();
             mask->stencil.push_back(DrawItem());
             queue.pushMask(mask);
         }},
    };
    for (const auto& [what, change] : changes) EXPECT_NE(plain, build(change)) << what;
    // New pixels in a texture give it a new id.
    const uint64_t before = build([&](DrawItem& item, RenderQueue&) { item.texture = textured; });
    // The bytes are the same as before, so only the new id can make the signatures differ.
    textured->initWithData(pixel, 4, Texture2D::PixelFormat::RGBA8888, 1, 1, Size(1, 1));
    EXPECT_NE(before, build([&](DrawItem& item, RenderQueue&) { item.texture = textured; }));
}

}  // namespace
}  // namespace engine
