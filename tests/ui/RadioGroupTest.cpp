/*
 * Drives three check boxes in a RadioGroup through taps and direct calls, and checks that a new
 * choice unchecks the previous box, that the chosen box cannot be tapped off, and that each change
 * is announced once. The fixture puts the boxes in a menu on the scene and adds them to the group.
 * A listener copies each STATUS_CHANGED payload into changes_, which the tests count and compare.
 */
#include "ui/RadioGroup.h"

#include <vector>

#include "UiFixture.h"
#include "engine/ui/Menu.h"
#include "ui/QMCheckBox.h"

namespace pool {
namespace {

using testing::addFrame;
using testing::sprite;

class RadioGroupTest : public testing::UiFixture {
  protected:
    void SetUp() override {
        UiFixture::SetUp();
        addFrame("chk_mode.png", 40, 40);
        addFrame("chk_mode_checked.png", 40, 40);
        auto* menu = engine::Menu::create();
        scene_->addChild(menu);
        group_ = RadioGroup::create();
        for (int i = 0; i < 3; ++i) {
            QMCheckBox* box =
                QMCheckBox::create(sprite("chk_mode.png"), sprite("chk_mode_checked.png"), nullptr);
            // The centres lie at x 100, 200 and 300, so with frames 40 wide the boxes do not
            // overlap and a tap at (200, 300) meets boxes_[1] alone.
            box->setPosition(100.0f + 100.0f * static_cast<float>(i), 300);
            menu->addChild(box);
            group_->addButton(box);
            boxes_.push_back(box);
        }
        auto* listener =
            engine::EventListenerCustom::create(RadioGroup::STATUS_CHANGED, [this](engine::EventCustom* e) {
                changes_.push_back(*static_cast<RadioGroup::ChangedBoxes*>(e->getUserData()));
            });
        engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(listener, 1);
    }

    // Held by a reference of its own, because the group is never added to the scene as the boxes
    // are.
    engine::RefPtr<RadioGroup> group_;
    std::vector<QMCheckBox*> boxes_;
    std::vector<RadioGroup::ChangedBoxes> changes_;
};

TEST_F(RadioGroupTest, TappingABoxLeavesOnlyItCheckedAndDisabled) {
    boxes_[0]->setChecked(true);  // the screen's initial choice
    // A check made by a call is announced too; the record is then cleared so that the next count
    // covers the tap alone.
    ASSERT_EQ(changes_.size(), 1u);
    changes_.clear();
    // Adding checked nothing else and disabled nothing.
    EXPECT_TRUE(boxes_[1]->isEnabled());

    touches_.tap(engine::Vec2(200, 300));

    EXPECT_FALSE(boxes_[0]->isChecked());
    EXPECT_TRUE(boxes_[1]->isChecked());
    EXPECT_FALSE(boxes_[2]->isChecked());
    EXPECT_TRUE(boxes_[0]->isEnabled());
    EXPECT_FALSE(boxes_[1]->isEnabled());
    EXPECT_TRUE(boxes_[2]->isEnabled());
    ASSERT_EQ(changes_.size(), 1u);
    // The newly checked box comes first, then the one that lost its check.
    EXPECT_EQ(changes_[0], (RadioGroup::ChangedBoxes{boxes_[1], boxes_[0]}));

    // The checked box cannot be tapped off.
    touches_.tap(engine::Vec2(200, 300));
    EXPECT_TRUE(boxes_[1]->isChecked());
    EXPECT_EQ(changes_.size(), 1u);
}

TEST_F(RadioGroupTest, EnablingNeverEnablesTheCheckedBox) {
    boxes_[2]->setChecked(true);
    group_->setEnabled(false);
    for (QMCheckBox* box : boxes_) EXPECT_FALSE(box->isEnabled());
    group_->setEnabled(true);
    EXPECT_TRUE(boxes_[0]->isEnabled());
    EXPECT_TRUE(boxes_[1]->isEnabled());
    EXPECT_FALSE(boxes_[2]->isEnabled());
}

TEST_F(RadioGroupTest, BoxesOutsideOrRemovedAndACleanedGroupAreLeftAlone) {
    EXPECT_TRUE(group_->contains(boxes_[2]));
    group_->removeButton(boxes_[2]);
    EXPECT_FALSE(group_->contains(boxes_[2]));
    boxes_[0]->setChecked(true);
    boxes_[2]->setChecked(true);
    EXPECT_TRUE(boxes_[0]->isChecked()) << "a box outside the group unchecks nothing";
    // The one change comes from boxes_[0]; checking the removed box adds none.
    EXPECT_EQ(changes_.size(), 1u);

    group_->cleanup();
    boxes_[1]->setChecked(true);
    EXPECT_TRUE(boxes_[0]->isChecked());
    EXPECT_EQ(changes_.size(), 1u);
}

}  // namespace
}  // namespace pool
