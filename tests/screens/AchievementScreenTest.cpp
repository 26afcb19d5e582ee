// The achievements list: its order and paging, the claim-all button, the shown marks, the single
// claim that waits for both its animation and the server, the last tier's bar, and the level-up
// dialog after a claim.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/scene/Label.h"
#include "model/Achievement.h"
#include "net/WebResponse.h"
#include "screens/MenuFixture.h"
#include "screens/competition/AchievementScreen.h"
#include "screens/competition/AchievementScreenState.h"
#include "screens/competition/LevelUpDialogScreenState.h"
#include "screens/social/ChatScreenState.h"
#include "ui/ScrollableLayer.h"

namespace pool::testing {
namespace {

// Definitions: base tier 1 (targets 5, 10, 25 ...), 50 coins and 20 xp for the first tier.
std::string definition(int id, int tiers, int category = 1) {
    // One element of the reply's "na" array, without a comma, since reply() puts those in.
    // definition(3, 3) has three tiers in category 1. A caller can vary the tiers and the
    // category, while the base tier, coins and xp stay fixed, so the first target is 5 for each
    // definition.
    return R"({"id": )" + std::to_string(id) + R"(, "bt": 1, "bc": 50, "xp": 20, "t": )" + std::to_string(tiers) +
           R"(, "c": )" + std::to_string(category) + R"(, "v": 1})";
}
// One element of the "ua" array: the count reached so far and the tier already claimed.
// progress(3, 5, 0) meets the first target of 5 with nothing claimed, so it can be claimed, while
// progress(5, 1, 0) is only started.
std::string progress(int id, int count, int claimed) {
    return R"({"id": )" + std::to_string(id) + R"(, "p": )" + std::to_string(count) + R"(, "ct": )" +
           std::to_string(claimed) + "}";
}

// The list is built from the achievements the model holds, so a test calls reply() first and
// open() after it. Between two openings in one test the state goes back to the chat, so that the
// list is entered anew.
class AchievementScreenTest : public MenuFixture {
  protected:
    void SetUp() override {
        MenuFixture::SetUp();
        ScreenState::changeState(ChatScreenState::getInstance());
        // Stores the chat as the state to return to. The last test relies on it when it expects
        // the list's back() to give the chat.
        ScreenState::storeCurrentState();
    }

    // Feeds the model directly through the response handler, with no request to the scripted peer.
    // An achievement with a definition but no progress entry counts as untouched.
    static void reply(const std::vector<std::string>& definitions, const std::vector<std::string>& progresses) {
        // The comma is added only when some text is already there, so an empty list gives an empty
        // string and the array around it stays valid JSON.
        auto join = [](const std::vector<std::string>& parts) {
            std::string text;
            for (const std::string& part : parts) text += (text.empty() ? "" : ",") + part;
            return text;
        };
        // The response is reference counted: the reference made here is given up by release() once
        // the handler has returned.
        auto* response = new WebResponse(
            "achievements", "",
            new Json::Value(parseJson(R"({"lu": 1, "ac": {"na": [)" + join(definitions) + R"(], "ua": [)" +
                                      join(progresses) + "]}}")),
            WebResponseType::JSON, 200);
        Achievement::handleResponse(response);
        response->release();
    }
    // Opens the list and waits until it is built.
    AchievementScreen* open() {
        ScreenState::changeState(AchievementScreenState::getInstance());
        // The screen can be current before its scroll view exists, so both are waited for, over at
        // most 120 frames. After that the result is null, which the callers assert on before they
        // use the view.
        for (int i = 0; i < 120; ++i) {
            auto* view = dynamic_cast<AchievementScreen*>(BasicScreen::getCurrentScreen());
            if (view && view->getScrollView())
                return view;
            step();
        }
        return nullptr;
    }
    static AchievementScreen* current() { return dynamic_cast<AchievementScreen*>(BasicScreen::getCurrentScreen()); }
    // Also false when the button is missing, so a false alone does not prove that a disabled
    // button was drawn.
    static bool claimAllEnabled(AchievementScreen* view) {
        auto* button = dynamic_cast<engine::MenuItem*>(view->getObject(AchievementScreen::CLAIM_ALL_BUTTON));
        return button && button->isEnabled();
    }
    // An unknown name and an empty label both give an empty string.
    static std::string text(BasicScreen* view, const std::string& name) {
        auto* label = dynamic_cast<engine::Label*>(view->getObject(name));
        return label ? label->getString() : "";
    }
    // The ids of the panels' claim buttons, in list order.
    static std::vector<int> claimable(AchievementScreen* view) {
        std::vector<int> ids;
        // rfind at position 0 is a plain "starts with" test. The six characters cut off are the
        // length of "claim_", so "claim_3" gives 3; a longer prefix would need the same change
        // here.
        for (const std::string& name : view->getObjectNames())
            if (name.rfind(AchievementScreen::CLAIM_PREFIX, 0) == 0)
                ids.push_back(std::stoi(name.substr(6)));
        return ids;
    }
};

TEST_F(AchievementScreenTest, TheListOrderPutsTheDailyClaimableUnfinishedAndStartedFirst) {
    // id, base tier, base xp, base credits, tiers, category, value, progress
    auto* daily = new Achievement(9, 0, 0, 0, 1, 0, 0, 0);
    // Progress 5 meets the first target and no tier is claimed. The next one has 2 of 5 and is
    // merely started.
    auto* claimable = new Achievement(8, 1, 0, 0, 3, 1, 0, 5);
    auto* started = new Achievement(5, 1, 0, 0, 3, 1, 0, 2);
    // Ids 2 and 4 are alike in everything else, so this pair shows that the smaller id comes first
    // on a tie.
    auto* untouched = new Achievement(2, 1, 0, 0, 3, 1, 0, 0);
    auto* untouchedLater = new Achievement(4, 1, 0, 0, 3, 1, 0, 0);
    // It has the smallest id and the highest progress and must still come last: its single tier is
    // claimed, so nothing is left to earn.
    auto* completed = new Achievement(1, 1, 0, 0, 1, 1, 0, 9);
    completed->setClaimedTier(1);
    const std::vector<Achievement*> order = {daily, claimable, started, untouched, untouchedLater, completed};
    for (size_t i = 0; i < order.size(); ++i)
        for (size_t j = 0; j < order.size(); ++j) {
            SCOPED_TRACE(std::to_string(i) + " before " + std::to_string(j));
            // Checks all 36 ordered pairs. For i == j the answer must be false, because a sort
            // needs a strict order in which no element comes before itself.
            EXPECT_EQ(achievementComparator(order[i], order[j]), i < j);
        }
    for (Achievement* a : order) a->release();
}

TEST_F(AchievementScreenTest, PanelsArriveTenAtATimeAsTheListScrolls) {
    std::vector<std::string> definitions;
    for (int id = 1; id <= 25; ++id) definitions.push_back(definition(id, 3));
    reply(definitions, {});
    AchievementScreen* view = open();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->getAddedCount(), 10);
    EXPECT_FALSE(claimAllEnabled(view)) << "nothing to claim";
    ScrollableLayer* scroll = view->getScrollView();
    // The layer is moved by hand and no frame is stepped, so the test calls addMoreAchievements()
    // itself after each move.
    scroll->getInternalLayer()->setPositionY(1000);  // about seven panels down
    view->addMoreAchievements();
    EXPECT_EQ(view->getAddedCount(), 10) << "the tenth panel is not reached yet";
    scroll->getInternalLayer()->setPositionY(1500);
    view->addMoreAchievements();
    EXPECT_EQ(view->getAddedCount(), 20);
    // The last page is a short one: 20 panels are there and only 5 of the 25 are left.
    scroll->getInternalLayer()->setPositionY(3000);
    view->addMoreAchievements();
    EXPECT_EQ(view->getAddedCount(), 25);
}

TEST_F(AchievementScreenTest, OpeningMarksTheClaimableAsSeenAndEnablesClaimAll) {
    // Achievements 3 and 6 stand at their first target of 5, while 4 has no progress. That gives
    // the count of 2 before opening and the claim buttons 3 and 6 after it: being seen clears the
    // badge but not the claims.
    reply({definition(3, 3), definition(4, 3), definition(6, 7)}, {progress(3, 5, 0), progress(6, 5, 0)});
    ASSERT_EQ(Achievement::getNewAchievementsCount(), 2);
    AchievementScreen* view = open();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(Achievement::getNewAchievementsCount(), 0) << "the menu's badge drops to 0";
    EXPECT_TRUE(claimAllEnabled(view));
    EXPECT_EQ(claimable(view), (std::vector<int>{3, 6}));
    EXPECT_EQ(text(view, "loc_player_achievement_value"), "") << "no texts in this database";
}

TEST_F(AchievementScreenTest, AClaimRebuildsOnlyAfterItsAnimationAndItsAnswer) {
    reply({definition(3, 3)}, {progress(3, 7, 0)});
    // Runs both orders of the two completions. In the first pass the answer is held back until the
    // animation is over, in the second it arrives while the animation still plays.
    for (bool answerFirst : {false, true}) {
        SCOPED_TRACE(answerFirst);
        TestPeer::Reply answer{200, R"({"id": 3, "cr": [900, 0, 0], "xp": 10})"};
        answer.held = !answerFirst;
        peer.script("POST", "/claim_achievement", answer);
        // The first pass leaves tier 1 claimed. Progress 7 covers the target of 5 but not the next
        // one of 10, so without this reset the second pass would have no claim button to press.
        Achievement::getAchievement(3)->setClaimedTier(0);
        ScreenState::changeState(ChatScreenState::getInstance());
        AchievementScreen* view = open();
        ASSERT_NE(view, nullptr);
        press(view, "claim_3");
        EXPECT_FALSE(view->isEnabled());
        EXPECT_EQ(AchievementScreenState::getInstance()->back(), AchievementScreenState::getInstance())
            << "the back key waits for the claim";
        if (answerFirst) {
            // One of the two completions is in and the animation is still awaited, so the old view
            // must stay.
            ASSERT_TRUE(framesUntil([] { return AchievementScreenState::getInstance()->getAwaitedCompletions() == 1; }));
            EXPECT_EQ(current(), view);
            advance(0.9f);
        } else {
            advance(0.9f);  // the sparkle has reached its marker
            EXPECT_EQ(AchievementScreenState::getInstance()->getAwaitedCompletions(), 1);
            EXPECT_EQ(current(), view) << "the answer is still out";
            peer.releaseHeld();
            // The count drops to 0 only with the second completion, and that one triggers the
            // rebuild.
            ASSERT_TRUE(framesUntil([] { return AchievementScreenState::getInstance()->getAwaitedCompletions() == 0; }));
        }
        EXPECT_NE(current(), view) << "rebuilt from the model";
        EXPECT_EQ(Achievement::getAchievement(3)->getClaimedTier(), 1);
        EXPECT_EQ(Player::getCredits(CreditType::COINS), 900);
    }
}

TEST_F(AchievementScreenTest, AClaimAnsweredAfterTheListIsLeftIsBookedButShowsNothing) {
    reply({definition(3, 3)}, {progress(3, 7, 0)});
    // With the viewed xp at 0, the 1100 xp of the answer would be a level rise. Only then does the
    // missing dialog at the end say anything.
    setConfigInt(Player::VIEWED_XP_KEY, 0, false);
    TestPeer::Reply answer{200, R"({"id": 3, "cr": [900, 0, 0], "xp": 1100})"};
    answer.held = true;
    peer.script("POST", "/claim_achievement", answer);
    AchievementScreen* view = open();
    ASSERT_NE(view, nullptr);
    press(view, "claim_3");
    advance(0.9f);  // the sparkle has reached its marker
    // Another controller takes over while the answer is out, as the central handling does.
    ScreenState::changeState(ChatScreenState::getInstance());
    BasicScreen* shown = BasicScreen::getCurrentScreen();
    peer.releaseHeld();
    // Waits on the model and not on a screen, since the claimed tier is the only visible sign that
    // the answer was handled.
    ASSERT_TRUE(framesUntil([] { return Achievement::getAchievement(3)->getClaimedTier() == 1; }));
    // Ten more frames give a late rebuild or dialog the time to show up before the checks.
    for (int i = 0; i < 10; ++i) step();
    EXPECT_EQ(Player::getCredits(CreditType::COINS), 900) << "the claim is booked";
    EXPECT_EQ(BasicScreen::getCurrentScreen(), shown) << "no list rebuilt over the screen shown since";
    EXPECT_EQ(ScreenState::getCurrentState(), ChatScreenState::getInstance()) << "nor the level-up dialog";
}

TEST_F(AchievementScreenTest, TheLastTierGrowsTheOverallBarAndALevelRiseOpensTheDialog) {
    // Both achievements have a single tier, so claiming it completes number 3 and moves the bar
    // from 0 of 2 to 1 of 2, a scale of 0.5.
    reply({definition(3, 1), definition(4, 1)}, {progress(3, 5, 0)});
    setConfigInt(Player::VIEWED_XP_KEY, 0, false);
    peer.script("POST", "/claim_achievement", {200, R"({"id": 3, "cr": [10, 0, 0], "xp": 1100})"});
    AchievementScreen* view = open();
    ASSERT_NE(view, nullptr);
    engine::Node* bar = view->getObject(AchievementScreen::OVERALL_BAR);
    ASSERT_NE(bar, nullptr);
    EXPECT_FLOAT_EQ(bar->getScaleX(), 0) << "0 of 2 completed";
    press(view, "claim_3");
    advance(1.2f);
    EXPECT_GT(bar->getScaleX(), 0) << "growing towards 1 of 2";
    advance(0.8f);
    // The claim's completion rebuilds the list, so the bar is read from the view shown now.
    EXPECT_TRUE(framesUntil([] {
        BasicScreen* shown = BasicScreen::getCurrentScreen();
        engine::Node* now = shown ? shown->getObject(AchievementScreen::OVERALL_BAR) : nullptr;
        return now && std::abs(now->getScaleX() - 0.5f) < 1e-3f;
    })) << "1 of 2 completed";
    ASSERT_TRUE(framesUntil([] { return ScreenState::getCurrentState() == LevelUpDialogScreenState::getInstance(); }));
    EXPECT_EQ(LevelUpDialogScreenState::getInstance()->getPreviousState(), AchievementScreenState::getInstance());
    ASSERT_NE(dialogLayer("level_up_popup"), nullptr);
    // back() only names the state to go to; changeState() makes the switch.
    ScreenState::changeState(LevelUpDialogScreenState::getInstance()->back());
    EXPECT_EQ(ScreenState::getCurrentState(), AchievementScreenState::getInstance());
    EXPECT_TRUE(current()->isEnabled()) << "back from the dialog, the list only takes input again";
}

TEST_F(AchievementScreenTest, ACompletedPanelAndOneWithMoreTiersThanMarkersAreDrawn) {
    // Number 3 has claimed both of its tiers and number 5 has 1 of the 5 it needs, so neither gets
    // a claim button.
    reply({definition(3, 2), definition(5, 7)}, {progress(3, 50, 2), progress(5, 1, 0)});
    AchievementScreen* view = open();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->getAddedCount(), 2);
    EXPECT_TRUE(claimable(view).empty());
    EXPECT_FALSE(claimAllEnabled(view));
    // No achievement at all: an empty bar, no division by nothing.
    Achievement::resetForTests();
    // Leaves the list first, so that open() enters it again and builds from the emptied model.
    ScreenState::changeState(ChatScreenState::getInstance());
    view = open();
    ASSERT_NE(view, nullptr);
    EXPECT_FLOAT_EQ(view->getObject(AchievementScreen::OVERALL_BAR)->getScaleX(), 0);
    EXPECT_EQ(AchievementScreenState::getInstance()->back(), ChatScreenState::getInstance());
}

}  // namespace
}  // namespace pool::testing
