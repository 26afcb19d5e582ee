// The play screen's panel of other matches from the packaged layout and sheet, over a plain view:
// which matches get rows and in which order, the handle's slide, the random button while queued,
// where its buttons and rows lead, and the queued random start's notice.
#include <gtest/gtest.h>

#include "engine/scene/Label.h"
#include "engine/scene/Layer.h"
#include "screens/play/AcceptDeclineScreenState.h"
#include "screens/play/FlippingCoinScreenState.h"
#include "screens/play/Slider.h"
#include "screens/play/StartMatchScreenState.h"
#include "screens/social/StartMatchWithFacebookScreenState.h"
#include "ui/MatchPopupFixture.h"
#include "ui/QuillmoorScreen.h"

namespace pool {
namespace {

constexpr int COMPUTER = 30;

class SliderTest : public testing::MatchPopupFixture {
  protected:
    void SetUp() override {
        MatchPopupFixture::SetUp();
        addText("msg_match_random", "en", "Looking...");
        addText("error_10308", "en", "In the queue.");
        Player* computer = Player::create(COMPUTER, "Computer");
        computer->setAvatarId(-1001);
        Player::addPlayer(computer);
        for (int id = 20; id < 26; ++id) Player::addPlayer(Player::create(id, "Player " + std::to_string(id)));
        host_ = QuillmoorScreen::create("gameplay");
        host_->init("", {}, true, false);
        host_->showAsScene();
    }

    // A match of the player against the opponent, seconds old; the player's turn unless waiting.
    Match* match(int id, int opponent, int seconds, int stateId = BREAK, bool waiting = false) {
        auto* m = new Match(id, ME, waiting ? opponent : ME, opponent, getStateForInt(stateId));
        m->setSecondsSinceLastUpdate(seconds);
        m->setShouldUpdateFromServer(false);
        MatchController::getInstance()->setMatch(m);
        return m;
    }

    // Call it once the matches are in the controller: the tests read the rows straight afterwards
    // and nothing here builds them again. The panel joins host_ before init, and one frame passes
    // before it is returned.
    Slider* build() {
        Slider* panel = Slider::create();
        host_->addChild(panel, 598);
        panel->init();
        step();
        return panel;
    }
    // A missing object gives (-1, -1), so a comparison with a layout position fails as an ordinary
    // expectation and the test does not stop on a null pointer.
    static engine::Vec2 at(Slider* panel, const std::string& name) {
        return panel->getObject(name) ? panel->getObject(name)->getPosition() : engine::Vec2(-1, -1);
    }
    // A row's button carries its match as user data, which tells a test which match the row stands
    // for. A row that was not made gives null.
    static Match* rowMatch(Slider* panel, int row) {
        auto* item = dynamic_cast<engine::MenuItem*>(panel->getObject("btn_your_turn_bar_" + std::to_string(row)));
        return item ? static_cast<Match*>(item->getUserData()) : nullptr;
    }
    static engine::MenuItem* item(Slider* panel, const std::string& name) {
        return dynamic_cast<engine::MenuItem*>(panel->getObject(name));
    }

    QuillmoorScreen* host_ = nullptr;
};

TEST_F(SliderTest, ThreeRowsOfTheActionableMatchesPeopleFirstTheFirstFarthestAlong) {
    // The open match, a waiting one, one against the computer, and five to act on.
    match(50, 20, 1);
    // Match 50 is the most recent, so it would head the order if being current did not leave it
    // out. Match 51, at 2 seconds, drops out because it waits for the opponent.
    MatchController::getInstance()->setCurrentMatchId(50);
    match(51, 21, 2, BREAK, true);
    // At 3 seconds this match is more recent than the five against people, yet it gets no row:
    // people come before recency.
    match(52, COMPUTER, 3);
    match(53, 22, 500);
    match(54, 23, 400);
    match(55, 24, 300, INVITATION);
    match(56, 25, 200);
    match(57, 21, 100);
    Slider* panel = build();
    ASSERT_EQ(panel->getRowCount(), 3);
    // Sorted: 57, 56, 55 ...; the first is in the last row.
    ASSERT_NE(rowMatch(panel, 0), nullptr);
    // Fewest seconds come first: 57 (100), 56 (200), 55 (300). Rows fill from the end, so 57 takes
    // row 2 and 55 row 0, while 54 and 53 find no place among the three.
    EXPECT_EQ(rowMatch(panel, 0)->getId(), 55);
    EXPECT_EQ(rowMatch(panel, 1)->getId(), 56);
    EXPECT_EQ(rowMatch(panel, 2)->getId(), 57);
    EXPECT_EQ(panel->getObject("btn_your_turn_bar_3"), nullptr);

    const engine::ValueMap& layout = panel->getLayoutPlist(Slider::LAYOUT);
    // One row's offset is the way in the layout from the random button to the row bar. Row n
    // stands n offsets from row 0, and the handle and arrow move by one offset for each row, here
    // three.
    const engine::Vec2 step = BasicScreen::getPositionFromDict(layout, "btn_your_turn_bar") -
                              BasicScreen::getPositionFromDict(layout, "btn_random_opponent");
    EXPECT_EQ(at(panel, "btn_your_turn_bar_2"), at(panel, "btn_your_turn_bar_0") + step * 2.0f);
    EXPECT_EQ(at(panel, "pos_new_opponent_name_1"), at(panel, "pos_new_opponent_name_0") + step);
    EXPECT_EQ(at(panel, Slider::TOGGLE), BasicScreen::getPositionFromDict(layout, Slider::TOGGLE) + step * 3.0f);
    EXPECT_EQ(at(panel, Slider::ARROW), BasicScreen::getPositionFromDict(layout, Slider::ARROW) + step * 3.0f);

    // The rows lead to the match's controller (these are at their toss); an invitation to its answer.
    ScreenState* next = panel->execute(item(panel, "btn_your_turn_bar_2"));
    EXPECT_EQ(next, FlippingCoinScreenState::getInstance());
    EXPECT_TRUE(next->shouldForceShow());
    EXPECT_EQ(MatchController::getInstance()->getCurrentMatchId(), 57);
    EXPECT_EQ(panel->execute(item(panel, "btn_your_turn_bar_0")), AcceptDeclineScreenState::getInstance());
}

TEST_F(SliderTest, WithoutOtherMatchesNoRowsAndTheHandleSlidesOncePerPress) {
    Slider* panel = build();
    EXPECT_EQ(panel->getRowCount(), 0);
    const engine::ValueMap& layout = panel->getLayoutPlist(Slider::LAYOUT);
    EXPECT_EQ(at(panel, Slider::TOGGLE), BasicScreen::getPositionFromDict(layout, Slider::TOGGLE));
    // With a distance of zero the two resting positions would be equal and the checks below would
    // prove nothing.
    const float distance = panel->getSlideDistance();
    ASSERT_GT(distance, 0);

    EXPECT_EQ(panel->execute(item(panel, Slider::TOGGLE)), nullptr);
    // Had this press counted, the panel would head back and not come to rest at -distance.
    EXPECT_EQ(panel->execute(item(panel, Slider::TOGGLE)), nullptr) << "ignored while sliding";
    advance(0.6f);
    EXPECT_FLOAT_EQ(panel->getSliderLayer()->getPositionY(), -distance);
    EXPECT_EQ(panel->getObject(Slider::ARROW)->getRotation(), 180);
    EXPECT_FALSE(panel->getIsSliding());
    // The base works as a second handle: this press slides the panel back to 0 and turns the arrow
    // back too.
    panel->execute(item(panel, Slider::BASE));
    advance(0.6f);
    EXPECT_FLOAT_EQ(panel->getSliderLayer()->getPositionY(), 0);
    EXPECT_EQ(panel->getObject(Slider::ARROW)->getRotation(), 0);

    EXPECT_EQ(panel->execute(item(panel, Slider::NEW_BUTTON)), StartMatchScreenState::getInstance());
    EXPECT_EQ(panel->execute(item(panel, Slider::FRIENDS_BUTTON)), StartMatchWithFacebookScreenState::getInstance());
}

TEST_F(SliderTest, AQueuedRandomStartIsAnnouncedAndKeepsTheRandomButtonOff) {
    Slider* panel = build();
    // The reply's code 10308 selects the text error_10308 from SetUp. The press returns no next
    // state, so the panel stays and shows the wait first, then the notice.
    peer.script("POST", "/start_match_with_random", {{200, R"({"q": true, "message": 10308})"}});
    EXPECT_EQ(panel->execute(item(panel, Slider::RANDOM_BUTTON)), nullptr);
    ASSERT_NE(shownDialog(host_), nullptr);
    EXPECT_EQ(shownDialog(host_)->text, "Looking...");
    ASSERT_TRUE(until([&] { return shownDialog(host_) && shownDialog(host_)->kind == BasicScreen::SUCCESS_DIALOG; }));
    EXPECT_EQ(shownDialog(host_)->text, "In the queue.");
    advance(3.1f);
    EXPECT_EQ(shownDialog(host_), nullptr);
    // Enabling the whole panel must not bring back the random button while the player is queued;
    // the new-match button shows that the call did take effect.
    panel->setEnabled(true);
    EXPECT_FALSE(item(panel, Slider::RANDOM_BUTTON)->isEnabled());
    EXPECT_TRUE(item(panel, Slider::NEW_BUTTON)->isEnabled());
}

}  // namespace
}  // namespace pool
