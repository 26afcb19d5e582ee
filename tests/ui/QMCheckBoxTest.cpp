/*
 * Checks a box with an unchecked and a checked picture, each with its own label. The fixture
 * writes both the tap callback and the status event into one journal_, so the tests see how often
 * each happened and in which order. The checked state decides which label is visible, while
 * pressing and disabling decide how that label is coloured.
 */
#include "ui/QMCheckBox.h"

#include <string>
#include <vector>

#include "UiFixture.h"
#include "engine/scene/Label.h"
#include "engine/ui/Menu.h"

namespace pool {
namespace {

using testing::addFrame;
using testing::sprite;

class QMCheckBoxTest : public testing::UiFixture {
  protected:
    void SetUp() override {
        UiFixture::SetUp();
        addFrame("chk_sound_unchecked.png", 40, 40);
        addFrame("chk_sound_checked.png", 40, 40);
        menu_ = engine::Menu::create();
        scene_->addChild(menu_);
        box_ = QMCheckBox::create(sprite("chk_sound_unchecked.png"), sprite("chk_sound_checked.png"),
                                  [this](engine::Ref*) { journal_.push_back("tap"); });
        box_->setPosition(200, 200);
        menu_->addChild(box_);
        // The event goes through the director's dispatcher and not to a listener of one box, so
        // the user data is compared with box_ to name the sender.
        auto* listener =
            engine::EventListenerCustom::create(QMCheckBox::STATUS_CHANGED, [this](engine::EventCustom* e) {
                journal_.push_back(e->getUserData() == box_ ? "changed" : "changed (other)");
            });
        engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(listener, 1);
        off_ = engine::Label::createWithSystemFont("Off", "Arial", 20);
        on_ = engine::Label::createWithSystemFont("On", "Arial", 20);
        box_->setUncheckedLabel(off_);
        box_->setCheckedLabel(on_);
    }

    QMCheckBox* box_ = nullptr;
    engine::Menu* menu_ = nullptr;
    engine::Label* off_ = nullptr;
    engine::Label* on_ = nullptr;
    std::vector<std::string> journal_;
};

TEST_F(QMCheckBoxTest, SetCheckedRaisesOneEventOnARealChangeOnly) {
    EXPECT_FALSE(box_->isChecked());
    EXPECT_TRUE(off_->isVisible());
    EXPECT_FALSE(on_->isVisible());

    box_->setChecked(false);
    EXPECT_TRUE(journal_.empty());
    box_->setChecked(true);
    // Changing the state from code raises the event without running the tap callback, so there is
    // no "tap" entry.
    EXPECT_EQ(journal_, std::vector<std::string>{"changed"});
    EXPECT_TRUE(box_->isChecked());
    EXPECT_EQ(box_->getSelectedIndex(), 1u);
    EXPECT_FALSE(off_->isVisible());
    EXPECT_TRUE(on_->isVisible());
    box_->setChecked(true);
    EXPECT_EQ(journal_.size(), 1u);
}

TEST_F(QMCheckBoxTest, ATapRunsTheCallbackThenRaisesTheEvent) {
    touches_.tap(engine::Vec2(200, 200));
    EXPECT_EQ(journal_, (std::vector<std::string>{"tap", "changed"}));
    EXPECT_TRUE(box_->isChecked());
    EXPECT_TRUE(on_->isVisible());
    EXPECT_FALSE(off_->isVisible());
    EXPECT_EQ(on_->getTextColor().r, 255);

    touches_.tap(engine::Vec2(200, 200));
    // Each tap adds two entries, so two taps make 4.
    EXPECT_EQ(journal_.size(), 4u);
    EXPECT_FALSE(box_->isChecked());
}

TEST_F(QMCheckBoxTest, CurrentLabelIsShadedByTheTransparencies) {
    // The two values turn up as the red channel of the label text: 200 while pressed, 50 while
    // disabled, 255 otherwise.
    box_->setPressedLabelTransparency(200);
    box_->setDisabledLabelTransparency(50);
    box_->selected();
    EXPECT_EQ(off_->getTextColor().r, 200);
    box_->unselected();
    EXPECT_EQ(off_->getTextColor().r, 255);
    box_->setEnabled(false);
    EXPECT_EQ(off_->getTextColor().r, 50);
    // Only the current state's label is coloured.
    EXPECT_EQ(on_->getTextColor(), engine::Color4B::WHITE);
}

TEST_F(QMCheckBoxTest, HidingHidesBothLabelsAndShowingFollowsTheState) {
    // Checked first, so that showing the box again must bring back the On label alone, not both.
    box_->setChecked(true);
    box_->setVisible(false);
    EXPECT_FALSE(off_->isVisible());
    EXPECT_FALSE(on_->isVisible());
    box_->setVisible(true);
    EXPECT_FALSE(off_->isVisible());
    EXPECT_TRUE(on_->isVisible());
}

}  // namespace
}  // namespace pool
