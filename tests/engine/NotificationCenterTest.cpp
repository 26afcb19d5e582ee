/*
 * Tests registration, sender filtering and removal in the shared notification centre. Three nodes
 * serve as observer targets, and recorder callbacks append labels to one list, so the list shows
 * who was called and in which order. An observer is identified by its target together with the
 * notification name.
 */
#include "engine/event/NotificationCenter.h"

#include <gtest/gtest.h>

#include "engine/scene/Node.h"

namespace engine {
namespace {

class NotificationCenterTest : public ::testing::Test {
protected:
    NotificationCenter* center = NotificationCenter::getInstance();
    RefPtr<Node> a{Node::create()}, b{Node::create()}, c{Node::create()};
    std::vector<std::string> calls;

    // The label is copied into the callback, while the list is reached through the fixture.
    NotificationCenter::Callback recorder(const std::string& label) {
        return [this, label](Ref*) { calls.push_back(label); };
    }
};

TEST_F(NotificationCenterTest, PostsInRegistrationOrderAndIgnoresDuplicates) {
    center->addObserver(a.get(), recorder("a"), "n");
    center->addObserver(b.get(), recorder("b"), "n");
    center->addObserver(a.get(), recorder("a again"), "n");  // (a, n) exists: nothing changes
    center->addObserver(c.get(), recorder("c other"), "other");
    center->postNotification("n");
    EXPECT_EQ(calls, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(center->observerCount(), 3u);
}

// An observer registered for one sender ignores posts from another sender and also posts that name
// no sender.
TEST_F(NotificationCenterTest, SenderFilter) {
    Ref* objectA = a.get();
    Ref* objectB = b.get();
    center->addObserver(c.get(), recorder("from a"), "n", objectA);
    center->postNotification("n", objectB);
    center->postNotification("n");
    EXPECT_TRUE(calls.empty());
    center->postNotification("n", objectA);
    EXPECT_EQ(calls, std::vector<std::string>{"from a"});
}

TEST_F(NotificationCenterTest, ChangesDuringAPost) {
    center->addObserver(
        a.get(),
        [&](Ref*) {
            calls.push_back("a");
            // Removal takes effect within the running post, so b is skipped although it was
            // registered when the post began. An observer added meanwhile waits for the next post,
            // where c is the only one left.
            center->removeObserver(b.get(), "n");
            center->removeObserver(a.get(), "n");  // itself
            center->addObserver(c.get(), recorder("c"), "n");
        },
        "n");
    center->addObserver(b.get(), recorder("b"), "n");
    center->postNotification("n");
    EXPECT_EQ(calls, std::vector<std::string>{"a"});
    calls.clear();
    center->postNotification("n");
    EXPECT_EQ(calls, std::vector<std::string>{"c"});
}

TEST_F(NotificationCenterTest, RemoveAllObserversOfATarget) {
    center->addObserver(a.get(), recorder("a1"), "n1");
    center->addObserver(a.get(), recorder("a2"), "n2");
    center->addObserver(b.get(), recorder("b"), "n1");
    // The result counts the removed registrations across all names.
    EXPECT_EQ(center->removeAllObservers(a.get()), 2);
    EXPECT_FALSE(center->hasObserver(a.get(), "n1"));
    EXPECT_TRUE(center->hasObserver(b.get(), "n1"));
    center->postNotification("n1");
    center->postNotification("n2");
    EXPECT_EQ(calls, std::vector<std::string>{"b"});
}

}  // namespace
}  // namespace engine
