/*
 * Drives a menu and its items with injected touches and checks which item reacts and when. The
 * fixture runs a scene holding the menu and registers a second touch listener behind it. Item
 * callbacks and that listener write to one shared journal, so an entry shows whether a touch
 * activated an item or went past the menu. A test places its items with button(), plays a gesture,
 * then drains the journal with take() before the next one.
 */
#include "engine/ui/Menu.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestTextures.h"
#include "engine/base/Director.h"
#include "engine/event/EventDispatcher.h"
#include "engine/event/Touch.h"
#include "engine/event/TouchInjector.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/MenuItem.h"

namespace engine {
namespace {

using Journal = std::vector<std::string>;

// A running scene with a menu of 50×50 buttons; a fixed-priority listener after it (the table)
// tells whether the menu let a touch through.
class MenuTest : public ::testing::Test {
  protected:
    void SetUp() override {
        scene = Scene::create();
        Director::getInstance()->runWithScene(scene);
        menu = Menu::create();
        scene->addChild(menu, 400);
        auto* table = EventListenerTouchOneByOne::create();
        table->onTouchBegan = [this](Touch*, Event*) {
            journal.push_back("table");
            // Declining the touch limits this listener to one entry for each touch that begins and
            // gets this far.
            return false;
        };
        // The positive priority puts the listener behind the menu's own: a tap on an item leaves
        // no "table" entry, a tap beside every item leaves one.
        Director::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(table, 1);
    }

    static Sprite* image() { return Sprite::createWithTexture(test::solidTexture(50, 50)); }

    // The callback copies the name because it runs long after this call has returned. The z value
    // only ranks the item among the menu's other items.
    MenuItemSprite* button(const std::string& name, const Vec2& centre, int z = 0) {
        auto* item = MenuItemSprite::create(image(), image(), image(),
                                            [this, name](Ref*) { journal.push_back("activate " + name); });
        item->setName(name);
        item->setPosition(centre);
        menu->addChild(item, z);
        return item;
    }

    // Empties the journal while returning it, so each expectation covers only what happened since
    // the previous take.
    Journal take() { return std::exchange(journal, {}); }

    Scene* scene = nullptr;
    Menu* menu = nullptr;
    TouchInjector touches;
    Journal journal;
};

TEST_F(MenuTest, ATapSelectsWhilePressedAndActivatesOnRelease) {
    MenuItemSprite* play = button("play", Vec2(100, 100));
    // A 50×50 item centred on (100, 100) spans 75 to 125 on both axes, so (110, 90) is inside it
    // without being its centre.
    touches.began(0, Vec2(110, 90));
    EXPECT_TRUE(play->isSelected());
    EXPECT_TRUE(play->getSelectedImage()->isVisible());
    EXPECT_FALSE(play->getNormalImage()->isVisible());
    EXPECT_EQ(take(), Journal{});  // claimed and swallowed: the table never hears of it
    touches.ended(0, Vec2(110, 90));
    EXPECT_FALSE(play->isSelected());
    EXPECT_TRUE(play->getNormalImage()->isVisible());
    EXPECT_EQ(take(), Journal{"activate play"});

    touches.tap(Vec2(300, 300));  // no item: the touch goes on
    EXPECT_EQ(take(), Journal{"table"});
}

TEST_F(MenuTest, MovingSwapsTheSelectionAndReleaseOffAnItemActivatesNothing) {
    MenuItemSprite* a = button("a", Vec2(100, 100));
    MenuItemSprite* b = button("b", Vec2(200, 100));
    touches.began(0, Vec2(100, 100));
    // The finger slides from one item to the other without lifting, so the item under the release
    // is activated, not the one under the first contact.
    touches.moved(0, Vec2(200, 100));
    EXPECT_FALSE(a->isSelected());
    EXPECT_TRUE(b->isSelected());
    touches.ended(0, Vec2(200, 100));
    EXPECT_EQ(take(), Journal{"activate b"});

    touches.began(0, Vec2(100, 100));
    // This point is on neither item: both end at y 125.
    touches.moved(0, Vec2(150, 300));
    EXPECT_FALSE(a->isSelected());
    touches.ended(0, Vec2(150, 300));
    EXPECT_EQ(take(), Journal{});

    touches.began(0, Vec2(100, 100));
    // A cancelled touch clears the selection as a release does, but runs no callback even though
    // the finger is still over the item.
    touches.cancelled(0);
    EXPECT_FALSE(a->isSelected());
    EXPECT_EQ(take(), Journal{});
}

TEST_F(MenuTest, OnlyTheTopmostEnabledVisibleItemTakesATouch) {
    MenuItemSprite* under = button("under", Vec2(100, 100), 1);
    MenuItemSprite* over = button("over", Vec2(120, 100), 2);
    MenuItemSprite* sameZEarlier = button("earlier", Vec2(300, 100), 0);
    button("later", Vec2(300, 100), 0);
    struct Case {
        const char* name;
        std::function<void()> arrange;
        Vec2 at;
        Journal expected;
    };
    // Cases run in order on the same items and each change stays in force, so their order matters.
    // The item "under" covers x 75 to 125 and "over" covers 95 to 145: x 110 hits both, x 80 only
    // "under".
    const std::vector<Case> cases = {
        {"the higher z wins where items overlap", [] {}, Vec2(110, 100), {"activate over"}},
        {"the lower item still takes its own part", [] {}, Vec2(80, 100), {"activate under"}},
        {"equal z: the later arrival is on top", [] {}, Vec2(300, 100), {"activate later"}},
        {"a disabled item is passed over",
         [&] { over->setEnabled(false); },
         Vec2(110, 100),
         {"activate under"}},
        {"an invisible one too", [&] { under->setVisible(false); }, Vec2(80, 100), {"table"}},
        {"a disabled menu takes nothing", [&] { menu->setEnabled(false); }, Vec2(300, 100), {"table"}},
        {"nor one under an invisible parent",
         [&] {
             // Undoes the previous case. With the menu still disabled, the touch would pass it by
             // whatever the scene's visibility.
             menu->setEnabled(true);
             scene->setVisible(false);
         },
         Vec2(300, 100),
         {"table"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.arrange();
        touches.tap(c.at);
        EXPECT_EQ(take(), c.expected);
    }
    EXPECT_FALSE(sameZEarlier->isSelected());
}

TEST_F(MenuTest, SpriteItemsShowTheImageOfTheirState) {
    Sprite* normal = image();
    Sprite* pressed = image();
    MenuItemSprite* noDisabled = MenuItemSprite::create(normal, pressed, nullptr);
    EXPECT_EQ(noDisabled->getContentSize(), Size(50, 50));
    // Position and anchor at zero put the image's lower-left corner on the item's origin, so the
    // image fills exactly the content size taken from it.
    EXPECT_EQ(normal->getPosition(), Vec2::ZERO);
    EXPECT_EQ(normal->getAnchorPoint(), Vec2::ZERO);
    noDisabled->setEnabled(false);  // falls back to the normal image
    EXPECT_TRUE(normal->isVisible());
    EXPECT_FALSE(pressed->isVisible());

    MenuItemSprite* full = button("full", Vec2(0, 0));
    // Items from button() have a third image, so here the disabled state has a picture of its own
    // and needs no fallback.
    full->setEnabled(false);
    EXPECT_TRUE(full->getDisabledImage()->isVisible());
    EXPECT_FALSE(full->getNormalImage()->isVisible());
    full->activate();  // disabled: no callback
    EXPECT_EQ(take(), Journal{});
}

TEST_F(MenuTest, TogglesMoveOnBeforeTheirCallback) {
    std::vector<unsigned int> seen;
    MenuItemToggle* toggle = nullptr;
    // The callback asks its sender for the index at the moment it runs. Two taps on two entries
    // give 1 and then 0: the index has already advanced, and wrapped after the last entry.
    toggle = MenuItemToggle::createWithCallback(
        [&](Ref* sender) { seen.push_back(static_cast<MenuItemToggle*>(sender)->getSelectedIndex()); },
        {MenuItemSprite::create(image(), image()), MenuItemSprite::create(image(), image())});
    toggle->setPosition(Vec2(500, 500));
    menu->addChild(toggle);
    EXPECT_EQ(toggle->getSelectedIndex(), 0u);
    // Only the selected entry is a child of the toggle; the full list is kept in getSubItems().
    EXPECT_EQ(toggle->getChildrenCount(), 1u);
    EXPECT_EQ(toggle->getContentSize(), Size(50, 50));

    touches.began(0, Vec2(500, 500));
    EXPECT_TRUE(toggle->getSelectedItem()->isSelected());
    touches.ended(0, Vec2(500, 500));
    touches.tap(Vec2(500, 500));
    EXPECT_EQ(seen, (std::vector<unsigned int>{1, 0}));

    toggle->setSelectedIndex(1);
    EXPECT_EQ(toggle->getSelectedItem(), toggle->getSubItems()[1]);
    EXPECT_EQ(toggle->getChildren().front(), toggle->getSubItems()[1]);
    toggle->setSelectedIndex(5);  // no such entry: nothing changes
    EXPECT_EQ(toggle->getSelectedIndex(), 1u);
    toggle->setEnabled(false);
    // Entry 1 is showing, so this checks that disabling also reaches an entry that is not
    // currently a child.
    EXPECT_FALSE(toggle->getSubItems()[0]->isEnabled());
}

TEST_F(MenuTest, TheHandlersCanBeDrivenDirectly) {
    // A scroll layer removes the menu's listener and forwards saved touches itself.
    button("row", Vec2(100, 100));
    // Without its listener the menu no longer claims the tap, which therefore reaches the table.
    Director::getInstance()->getEventDispatcher()->removeEventListenersForTarget(menu);
    touches.tap(Vec2(100, 100));
    EXPECT_EQ(take(), Journal{"table"});

    Touch* saved = Touch::create();
    saved->setTouchInfo(0, 100, 100);
    // The menu follows one touch at a time: a second begin is refused until onTouchEnded ends the
    // tracking.
    EXPECT_TRUE(menu->onTouchBegan(saved, nullptr));
    EXPECT_FALSE(menu->onTouchBegan(saved, nullptr));  // already tracking
    menu->onTouchEnded(saved, nullptr);
    EXPECT_EQ(take(), Journal{"activate row"});
    EXPECT_FALSE(menu->isTracking());
}

TEST_F(MenuTest, AnItemMayRemoveItsMenuWhenActivated) {
    MenuItemSprite* close = button("close", Vec2(100, 100));
    close->setCallback([this](Ref*) { menu->removeFromParentAndCleanup(true); });
    // Activation happens on release, so the menu leaves the scene from inside its own touch
    // handling and has to get through the rest of it without its parent's reference.
    touches.tap(Vec2(100, 100));
    EXPECT_EQ(scene->getChildrenCount(), 0u);
}

}  // namespace
}  // namespace engine
