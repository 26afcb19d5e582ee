// The league information: the locked texts for a player without a division, the first place's
// reward from the division rewards reply, its absence while the rewards are unknown, the plus
// buttons' shops and the way back.
#include <gtest/gtest.h>

#include "engine/scene/Label.h"
#include "engine/ui/MenuItem.h"
#include "model/Conference.h"
#include "model/Player.h"
#include "screens/MenuFixture.h"
#include "screens/competition/LeagueInformationScreen.h"
#include "screens/competition/LeagueInformationScreenState.h"
#include "screens/competition/LeagueScreenState.h"
#include "screens/shop/CoinsShopScreenState.h"
#include "screens/shop/GemShopScreenState.h"
#include "screens/shop/StoreScreenState.h"
#include "ui/CreditsUI.h"

namespace pool::testing {
namespace {

// Each test places the player in a division and scripts the rewards reply before calling open,
// which shows the screen and returns once that reply has been handled. The readers then compare
// label texts and visibility.
class LeagueInformationScreenTest : public MenuFixture {
  protected:
    void SetUp() override {
        MenuFixture::SetUp();
        // The division rewards are shared by all tests through Conference, so without the reset a
        // test for unknown rewards could find those of an earlier one.
        Conference::resetForTests();
        addText("loc_level", "en", "Level %1");
        addText("loc_league_info_min_level", "en", "Opens at %1 in %2");
        addText("loc_division_info_detail", "en", "%1: %2");
        // Text names count divisions from 1 while the array starts at 0, so division_4 is
        // NAMES[3], "Sapphire".
        for (int i = 1; i <= 9; ++i) addText("division_" + std::to_string(i), "en", NAMES[i - 1]);
    }
    static constexpr const char* NAMES[] = {"Bronze",  "Silver", "Gold",    "Sapphire", "Emerald",
                                            "Ruby",    "Amethyst", "Diamond", "Black Ball"};
    // Puts the division in through the same kind of player list that a reply carries, with "did"
    // as the division.
    static void placeIn(int division) {
        Json::Value list;
        list["u"][0]["id"] = ME;
        list["u"][0]["n"] = "Me";
        list["u"][0]["did"] = division;
        Player::updatePlayers(list, false);
    }
    void rewards(const std::string& body, int status = 200) {
        peer.script("GET", REWARDS_PATH, {status, body});
    }
    // Opened from the league screen; waits until the rewards request this opening sent has been
    // answered and its event handled (an event of an earlier opening's request proves nothing).
    LeagueInformationScreen* open() {
        // The stored state is where the screen's back leads, so it is set before the change.
        ScreenState::storeState(LeagueScreenState::getInstance());
        // Counted before the screen opens, so only a request sent by this opening can satisfy the
        // wait.
        const size_t asked = peer.count(REWARDS_PATH);
        int replies = 0;
        // Declared after the counter its listener writes to, so it is destroyed first when the
        // method returns.
        Observer heard;
        heard.addListener(Conference::HAS_UPDATED_DIVISION_REWARDS, [&](engine::EventCustom*) { ++replies; });
        ScreenState::changeState(LeagueInformationScreenState::getInstance());
        LeagueInformationScreen* view = nullptr;
        // An expectation is used because a fatal gtest assertion cannot stand in a method that
        // returns a value. After a timeout the view may therefore be null, and callers check it.
        EXPECT_TRUE(TestPeer::stepUntil([&] {
            view = dynamic_cast<LeagueInformationScreen*>(BasicScreen::getCurrentScreen());
            return view && view->isEnabled() && peer.count(REWARDS_PATH) > asked && !TestPeer::answerOnItsWay() &&
                   replies > 0;
        }, 1.0f / 60, std::chrono::seconds(60)))
            << "requests " << peer.count(REWARDS_PATH) - asked << ", events " << replies;
        step();
        return view;
    }
    static constexpr const char* REWARDS_PATH = "/conference/division_rewards";
    static std::string text(BasicScreen* view, const std::string& name) {
        auto* label = dynamic_cast<engine::Label*>(view ? view->getObject(name) : nullptr);
        return label ? label->getString() : "<none>";
    }
    // A missing node counts as not visible, so a test that expects something hidden must first
    // check that it exists. Unlike text, this needs a view that is not null.
    static bool visible(BasicScreen* view, const std::string& name) {
        engine::Node* node = view->getObject(name);
        return node && node->isVisible();
    }
    static std::vector<std::string> labels(engine::Node* layer) {
        std::vector<std::string> texts;
        for (engine::Node* child : layer->getChildren())
            if (auto* label = dynamic_cast<engine::Label*>(child))
                texts.push_back(label->getString());
        return texts;
    }
};

TEST_F(LeagueInformationScreenTest, APlayerWithoutADivisionSeesTheLockedTextsAndTheFirstDivisionsReward) {
    placeIn(Conference::NO_DIVISION);
    // Without a division the first one's reward is shown: 100 times the first multiplier 3.0 gives
    // 300. Division 4 and the second multiplier are there to show a wrong choice, such as 100 *
    // 2.0 = 200.
    rewards(R"({"d": [{"dn": 1, "r": 100}, {"dn": 4, "r": 500}], "m": {"1": 3.0, "2": 2.0}})");
    LeagueInformationScreen* view = open();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(text(view, LeagueInformationScreen::LEVEL_TEXT), "Level 5");
    EXPECT_EQ(text(view, LeagueInformationScreen::MIN_LEVEL_TEXT), "Opens at 5 in Bronze");
    EXPECT_EQ(view->getObject("loc_league_info_unlocked"), nullptr);
    EXPECT_TRUE(visible(view, LeagueInformationScreen::HEADER));
    EXPECT_EQ(text(view, LeagueInformationScreen::DETAIL), "Bronze: 300");
    // The nine divisions by name, lowest first.
    std::vector<std::string> shown = labels(view);
    for (const char* name : NAMES)
        EXPECT_NE(std::find(shown.begin(), shown.end(), name), shown.end()) << name;
}

TEST_F(LeagueInformationScreenTest, TheRewardIsTheDivisionsTimesTheFirstMultiplierWithTheCoinBesideIt) {
    // The first case is 500 * 2.0 = 1000, the second 333 * 1.5 = 499.5, cut to 499. In the third
    // the reply has no entry for division 6, so the reward is 0 and the line still shows, unlike
    // when no rewards are known at all.
    const struct {
        int division;
        const char* reply;
        const char* detail;
    } cases[] = {
        {4, R"({"d": [{"dn": 4, "r": 500}], "m": {"1": 2.0}})", "Sapphire: 1000"},
        // Truncated toward zero, not rounded.
        {4, R"({"d": [{"dn": 4, "r": 333}], "m": {"1": 1.5}})", "Sapphire: 499"},
        {6, R"({"d": [{"dn": 4, "r": 500}], "m": {"1": 2.0}})", "Ruby: 0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply);
        // Clears the previous case's rewards, so the text can come only from this reply.
        Conference::resetForTests();
        placeIn(c.division);
        rewards(c.reply);
        // Leaves the screen of the previous case, so that open makes a real change of state and a
        // new request follows.
        ScreenState::changeState(StoreScreenState::getInstance());
        LeagueInformationScreen* view = open();
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->getObject(LeagueInformationScreen::LEVEL_TEXT), nullptr) << "the unlocked layout";
        EXPECT_NE(view->getObject("loc_league_info_unlocked"), nullptr);
        EXPECT_EQ(text(view, LeagueInformationScreen::DETAIL), c.detail);
        engine::Node* detail = view->getObject(LeagueInformationScreen::DETAIL);
        engine::Node* coin = view->getObject(LeagueInformationScreen::COIN);
        ASSERT_TRUE(detail && coin);
        EXPECT_TRUE(coin->isVisible());
        // The coin sits 30 to the right of the text's right edge, so its place follows the width
        // of the text.
        EXPECT_FLOAT_EQ(coin->getPositionX(), detail->getBoundingBox().getMaxX() + 30);
    }
}

TEST_F(LeagueInformationScreenTest, UnknownRewardsHideTheRewardLineAlsoAfterAFailedReply) {
    placeIn(2);
    // A refused reply must still raise the rewards event, since open waits for it before
    // returning.
    rewards(R"({"error": "refused"})", 422);
    LeagueInformationScreen* view = open();
    ASSERT_NE(view, nullptr);
    for (const char* name : {LeagueInformationScreen::HEADER, LeagueInformationScreen::DETAIL,
                             LeagueInformationScreen::COIN}) {
        // The nodes must exist and be hidden; visible alone would also be false for a node that
        // was never made.
        ASSERT_NE(view->getObject(name), nullptr) << name;
        EXPECT_FALSE(visible(view, name)) << name;
    }
    EXPECT_TRUE(view->isEnabled()) << "the rewards never block the screen";
}

TEST_F(LeagueInformationScreenTest, PlusButtonsOpenTheShopsAndBackReturnsToTheOpener) {
    placeIn(3);
    rewards(R"({"d": [{"dn": 3, "r": 300}], "m": {"1": 3.0}})");
    LeagueInformationScreen* view = open();
    ASSERT_NE(view, nullptr);
    LeagueInformationScreenState* state = LeagueInformationScreenState::getInstance();
    // The plus buttons belong to the credits panel, not to the screen itself, so they are looked
    // up there.
    auto button = [&](const char* name) {
        auto* item = dynamic_cast<engine::MenuItem*>(view->getCreditsPanel()->getObject(name));
        EXPECT_NE(item, nullptr) << name;
        return item;
    };
    // The two shops differ in their way back: from the coins it leads to the store, from the gems
    // to this screen.
    EXPECT_EQ(state->execute(button(LeagueInformationScreenState::COINS_PLUS)), CoinsShopScreenState::getInstance());
    EXPECT_EQ(CoinsShopScreenState::getInstance()->back(), StoreScreenState::getInstance()) << "the coin shop's back";
    EXPECT_EQ(state->execute(button(LeagueInformationScreenState::GEMS_PLUS)), GemShopScreenState::getInstance());
    EXPECT_EQ(GemShopScreenState::getInstance()->back(), state) << "the gem shop's back";

    // After both shops were chosen, back still leads to the league screen, so opening a shop must
    // not lose this screen's own opener.
    EXPECT_EQ(state->back(), LeagueScreenState::getInstance());
    view->setEnabled(false);
    EXPECT_EQ(state->back(), state) << "nothing while a dialog is up";
    view->setEnabled(true);
    // The earlier calls only read returned states; this press goes through the button and really
    // changes the state, which needs the screen enabled again.
    press(view, LeagueInformationScreenState::BACK_BUTTON);
    EXPECT_EQ(ScreenState::getCurrentState(), LeagueScreenState::getInstance());
}

}  // namespace
}  // namespace pool::testing
