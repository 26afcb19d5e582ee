/*
 * Drives a three-picture menu button through its states and checks what follows from them: the
 * grey of its label, the state callback, the label's visibility and the activation through a menu
 * touch. State is changed in two ways, by calling selected(), unselected() and setEnabled()
 * directly, or by touches that the menu passes to the button. An activated button appends its
 * sender to activated_, so a test can tell a mere press from a completed one.
 */
#include "ui/QMButton.h"

#include <functional>
#include <string>
#include <vector>

#include "UiFixture.h"
#include "engine/scene/Label.h"
#include "engine/ui/Menu.h"

namespace pool {
namespace {

using testing::addFrame;
using testing::sprite;

class QMButtonTest : public testing::UiFixture {
  protected:
    void SetUp() override {
        UiFixture::SetUp();
        addFrame("btn_play.png", 100, 40);
        addFrame("btn_play_pressed.png", 100, 40);
        addFrame("btn_play_disabled.png", 100, 40);
        menu_ = engine::Menu::create();
        scene_->addChild(menu_);
    }

    QMButton* makeButton(QMButton::StateCallback stateCallback = nullptr) {
        QMButton* button = QMButton::create(
            sprite("btn_play.png"), sprite("btn_play_pressed.png"), sprite("btn_play_disabled.png"),
            [this](engine::Ref* sender) { activated_.push_back(sender); }, std::move(stateCallback));
        button->setPosition(300, 200);
        menu_->addChild(button);
        return button;
    }

    // Reads red only, which is enough to tell 255, 176 and 128 apart.
    static uint8_t shade(engine::Label* label) { return label->getTextColor().r; }

    engine::Menu* menu_ = nullptr;
    std::vector<engine::Ref*> activated_;
};

TEST_F(QMButtonTest, LabelGreyFollowsTheState) {
    QMButton* button = makeButton();
    engine::Label* label = engine::Label::createWithSystemFont("Play", "Arial", 20);
    label->setTextColor(engine::Color4B(10, 20, 30, 255));
    button->setLabel(label);
    EXPECT_EQ(label->getTextColor().r, 10) << "attaching colours nothing";

    struct Step {
        std::string name;
        std::function<void()> change;
        uint8_t shade;
    };
    // The rows build on each other, so their order matters. Disabled wins over pressed: 176 drops
    // to 128, and releasing the button meanwhile leaves 128. Enabling then gives 255, as the press
    // is already over.
    const std::vector<Step> table = {
        {"pressed", [&] { button->selected(); }, 176},
        {"released", [&] { button->unselected(); }, 255},
        {"pressed again", [&] { button->selected(); }, 176},
        {"disabled while pressed", [&] { button->setEnabled(false); }, 128},
        {"released while disabled", [&] { button->unselected(); }, 128},
        {"enabled", [&] { button->setEnabled(true); }, 255},
    };
    for (const Step& step : table) {
        SCOPED_TRACE(step.name);
        step.change();
        EXPECT_EQ(shade(label), step.shade);
        EXPECT_EQ(label->getTextColor().a, 255);
    }
}

TEST_F(QMButtonTest, StateCallbackHearsOnlyRealChanges) {
    int calls = 0;
    QMButton* button = makeButton([&calls](QMButton*) { ++calls; });
    button->selected();
    button->selected();
    EXPECT_EQ(calls, 1);
    button->setEnabled(true);  // already enabled
    EXPECT_EQ(calls, 1);
    button->unselected();
    button->setEnabled(false);
    // The first selected(), unselected() and the disabling make 3; the repeated press and the
    // repeated enabling add nothing.
    EXPECT_EQ(calls, 3);

    // Neither label nor callback: the state still changes, silently.
    QMButton* plain = makeButton();
    plain->selected();
    plain->setEnabled(false);
    EXPECT_TRUE(plain->isSelected());
    EXPECT_FALSE(plain->isEnabled());
}

TEST_F(QMButtonTest, VisibilityCarriesToTheLabel) {
    QMButton* button = makeButton();
    engine::Label* label = engine::Label::createWithSystemFont("Play", "Arial", 20);
    button->setLabel(label);
    button->setVisible(false);
    EXPECT_FALSE(label->isVisible());
    button->setVisible(true);
    EXPECT_TRUE(label->isVisible());
}

TEST_F(QMButtonTest, MenuTouchPressesAndActivates) {
    QMButton* button = makeButton();
    engine::Label* label = engine::Label::createWithSystemFont("Play", "Arial", 20);
    button->setLabel(label);

    // Touching down only presses; activation waits for the finger to lift.
    touches_.began(0, engine::Vec2(300, 200));
    EXPECT_TRUE(button->isSelected());
    EXPECT_EQ(shade(label), 176);
    EXPECT_TRUE(activated_.empty());
    // Lifting 5 points away on each axis still falls on the 100 x 40 button, so it counts.
    touches_.ended(0, engine::Vec2(305, 205));
    EXPECT_EQ(shade(label), 255);
    ASSERT_EQ(activated_.size(), 1u);
    EXPECT_EQ(activated_[0], button);

    // A disabled button takes no touch.
    button->setEnabled(false);
    // The count stays at the 1 of the first touch.
    touches_.tap(engine::Vec2(300, 200));
    EXPECT_EQ(activated_.size(), 1u);
}

}  // namespace
}  // namespace pool
