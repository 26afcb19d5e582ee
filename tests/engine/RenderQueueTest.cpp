#include "engine/render/RenderQueue.h"

#include <gtest/gtest.h>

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
    EXPECT_TRUE(items[3].clipped);
    EXPECT_EQ(items[3].clipRect.size, Size(0, 0));
    EXPECT_EQ(items[4].clipRect, Rect(0, 0, 100, 100));
    EXPECT_FALSE(items[5].clipped);
    EXPECT_FALSE(queue.isClipping());

    // Drawing order: by global z, ties in visit order.
    std::vector<DrawItem> sorted = queue.sorted();
    EXPECT_EQ(sorted[0].globalZ, -1);
    EXPECT_EQ(sorted[1].clipped, false);
    EXPECT_EQ(sorted[2].clipRect, Rect(50, 60, 50, 40));
    EXPECT_EQ(sorted[5].globalZ, 5);
}

}  // namespace
}  // namespace engine
