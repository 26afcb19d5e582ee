// The achievement model against a scripted game server and a real main database: the tier
// arithmetic, the merge of definitions and progress, the daily replacement, the shown flags, the
// claims and the reset on sign-in.
#include <gtest/gtest.h>

#include "core/ConfigStore.h"
#include "core/Database.h"
#include "java/JavaRegistry.h"
#include "model/Achievement.h"
#include "model/Player.h"
#include "net/ServerClientFixture.h"
#include "net/platform/AdHelper.h"

namespace pool {
namespace {

using testing::EventRecorder;
using testing::TestPeer;

// Signs in a user and gives the tests three helpers: fetch pushes a scripted answer through the
// real request path, ids reads the registry in memory, and rows reads the table behind it. A test
// usually checks both sides, since the registry changes at once while the table follows in the
// background.
class AchievementTest : public testing::ServerClientFixture {
  protected:
    void SetUp() override {
        ServerClientFixture::SetUp();
        // A signed-in user is a precondition of fetch: with user -1 no request leaves, as the
        // signed-out test shows.
        ServerRequest::setCurrentUserForTests(7);
    }

    // Fetches with the scripted reply and waits until it has been applied.
    void fetch(const std::string& body, int status = 200) {
        // The reply is scripted and the events are counted before the request starts, so the wait
        // ends on this fetch's own event and not on an earlier one. An ASSERT that fails here
        // leaves only this helper, and the calling test goes on.
        peer.script("GET", "/achievements", TestPeer::Reply{status, body});
        const size_t before = updated.drain().size();
        Achievement::updateAchievementsFromServer();
        ASSERT_TRUE(TestPeer::stepUntil([&] { return updated.drain().size() > before; }));
    }

    // The stored rows (id, claimed tier, shown, progress, base xp), once the background writer
    // has caught up with what is expected (or after the wait ran out).
    static std::vector<DbRow> rows(const std::vector<DbRow>& expected) {
        // Polls for up to three seconds because the writes run in the background. The last rows
        // read are returned even when they never match, so the caller's EXPECT_EQ prints the real
        // difference. A failed query counts as an empty table.
        std::vector<DbRow> found;
        TestPeer::stepUntil([&] {
            auto result = Database::getInstance()->query(
                "SELECT id, claimed_tier, has_shown, progress, base_xp FROM achievement ORDER BY id;", true);
            found = result ? *result : std::vector<DbRow>{};
            return found == expected;
        }, 0.0f, std::chrono::seconds(3));
        return found;
    }

    // Keeps the order of getAchievements, which the tests expect to be ascending by id.
    static std::vector<int> ids() {
        std::vector<int> list;
        for (Achievement* a : Achievement::getAchievements()) list.push_back(a->getId());
        return list;
    }

    // Built with the fixture, before SetUp runs, so it hears every update event a test causes.
    EventRecorder updated{{Achievement::HAS_UPDATED}};
};

// With base tier 2 and three tiers the targets are 10, 25 and 50. Credits start at 50 and xp at
// 20, and both double with each claimed tier: after one claim they are 100 and 40, after two 200
// and 80.
TEST_F(AchievementTest, TiersFollowTheTableAndTheRewardsDoubleUpToTheLastTier) {
    Achievement achievement(5, 2, 20, 50, 3, 4, 0, 0);
    struct Case {
        int claimed, progress;
        int target, credits, xp;
        bool canClaim, completed;
    };
    // The rows sit on the edges: progress 9 misses the target of 10 and 10 meets it. With all
    // three tiers claimed, the getters stay on the last tier's values and even progress 5000
    // leaves nothing to claim.
    const Case cases[] = {
        {0, 9, 10, 50, 20, false, false},   {0, 10, 10, 50, 20, true, false},  {1, 24, 25, 100, 40, false, false},
        {1, 30, 25, 100, 40, true, false},  {2, 50, 50, 200, 80, true, false}, {3, 5000, 50, 200, 80, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "claimed " << c.claimed << " progress " << c.progress);
        Achievement a(5, 2, 20, 50, 3, 4, 0, c.progress);
        a.setClaimedTier(c.claimed);
        EXPECT_EQ(a.getTierTarget(), c.target);
        EXPECT_EQ(a.getCreditsForCurrentTier(), c.credits);
        EXPECT_EQ(a.getXpForCurrentTier(), c.xp);
        EXPECT_EQ(a.canClaim(), c.canClaim);
        EXPECT_EQ(a.isCompleted(), c.completed);
        EXPECT_EQ(a.isNew(), c.canClaim) << "not shown yet";
    }
    EXPECT_FALSE(achievement.hasStarted());
    // Three tiers from base 8 use table entries 8, 9 and 10, which fit. From base 9 they would
    // need entry 11, which is past the end.
    EXPECT_TRUE(Achievement::fitsTierTable(8, 3));
    EXPECT_FALSE(Achievement::fitsTierTable(9, 3));
    EXPECT_FALSE(Achievement::fitsTierTable(-1, 2));
}

// Version 0 and "lu" 0 go out when nothing is stored yet. The "lu" of the answer is kept even
// though its "ac" brings no achievement.
TEST_F(AchievementTest, AnEmptyTableAsksForEveryDefinition) {
    EXPECT_EQ(Achievement::getMaxVersion(), 0);
    EXPECT_EQ(Achievement::getNewAchievementsCount(), 0);
    fetch(R"({"lu": 100, "ac": {}})");
    const auto sent = peer.received("/achievements");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].params.find("version")->second, "0");
    EXPECT_EQ(sent[0].params.find("lu")->second, "0");
    EXPECT_EQ(Achievement::getLastUpdate(), 100);
}

// Three fetches in a row build on each other: the first creates the entries, the second changes a
// definition and some progress, and the third only moves progress. The shown flag depends on
// whether an entry was claimable before and after each merge.
TEST_F(AchievementTest, DefinitionsAndProgressMergeIntoTheRegistryAndTheTable) {
    fetch(R"({"lu": 100, "ac": {"na": [
        {"id": 3, "bt": 0, "bc": 10, "xp": 5, "t": 4, "c": 2, "av": 1, "v": 7, "p": 1, "ct": 0},
        {"id": 4, "bt": 1, "bc": 20, "xp": 6, "t": 2, "c": 2, "v": 7, "p": 0},
        {"id": 9, "bt": 9, "bc": 20, "xp": 6, "t": 3, "c": 2, "v": 8}],
        "ua": [{"id": 4, "p": 5, "ct": 0}, {"id": 77, "p": 5, "ct": 0}]}})");
    EXPECT_EQ(ids(), (std::vector<int>{3, 4})) << "the definition past the tier table is refused";
    // Achievement 3 meets its first target with progress 1. Achievement 4 is defined with progress
    // 0 and becomes claimable only through its "ua" entry, whose 5 meets the target of base tier
    // 1, so "ua" has to be applied after "na". Progress for the unknown id 77 creates nothing.
    EXPECT_EQ(Achievement::getNewAchievementsCount(), 2);
    // The definitions are kept by background batches: read once every batch asked for has run.
    Database::getInstance()->lock();
    Database::getInstance()->unlock();
    // The refused definition carried version 8, so the maximum stays at 7: only stored definitions
    // count.
    EXPECT_EQ(Achievement::getMaxVersion(), 7);
    EXPECT_FALSE(Achievement::shouldFetchAchievements());

    // Seen on the achievements screen, then a changed definition and progress that keeps it
    // claimable: the stored xp and the shown flag stay.
    Achievement::getAchievement(3)->setHasShown(true);
    Achievement::getAchievement(4)->setHasShown(true);
    // Raised by hand so that the check after the fetch proves that a successful answer clears it.
    Achievement::setShouldFetchAchievements();
    fetch(R"({"lu": 200, "ac": {"na": [{"id": 3, "bt": 1, "bc": 15, "xp": 99, "t": 4, "c": 2, "v": 8}],
        "ua": [{"id": 3, "p": 3, "ct": 0}, {"id": 4, "p": 25, "ct": 1}]}})");
    // This pointer is used again after the next fetch, which works because a merge updates an
    // existing entry in place.
    Achievement* three = Achievement::getAchievement(3);
    // The new definition sends 99 xp, yet the stored 5 stays, while the credits do move from 10 to
    // 15.
    EXPECT_EQ(three->getBaseXp(), 5);
    EXPECT_EQ(three->getBaseCredit(), 15);
    EXPECT_FALSE(three->canClaim()) << "3 of 5";
    // With one tier claimed from base 1, the next target is 10. Progress 25 meets it, so the entry
    // was claimable before and after the merge and its flag is left alone.
    EXPECT_TRUE(Achievement::getAchievement(4)->hasShown()) << "still claimable, for its next tier";
    EXPECT_EQ(Achievement::getNewAchievementsCount(), 0);
    EXPECT_FALSE(Achievement::shouldFetchAchievements());

    // Progress that makes a seen achievement claimable again brings it back into the badge.
    fetch(R"({"lu": 300, "ac": {"ua": [{"id": 3, "p": 5, "ct": 0}]}})");
    // Progress 3 had made it unclaimable, and 5 now meets the target again. That change from
    // unclaimable to claimable is what clears the shown flag.
    EXPECT_FALSE(three->hasShown());
    EXPECT_EQ(Achievement::getNewAchievementsCount(), 1);
    EXPECT_EQ(Achievement::getLastUpdate(), 300);

    // The last column shows that the kept xp of 5 is also what the table holds, and achievement 4
    // keeps its shown flag there.
    const std::vector<DbRow> expected = {{"3", "0", "0", "5", "5"}, {"4", "1", "1", "25", "6"}};
    EXPECT_EQ(rows(expected), expected);
}

// Category 0 ("c": 0) marks a daily, of which only one may exist. Achievement 5 has category 3 and
// must survive each replacement.
TEST_F(AchievementTest, ANewDailyReplacesTheOldOneOnceEvenWhenTwoArriveTogether) {
    fetch(R"({"lu": 10, "ac": {"d": 2, "crd": 40, "e": 3610, "na": [
        {"id": 1, "bt": 0, "t": 1, "c": 0, "v": 1}, {"id": 5, "bt": 0, "t": 1, "c": 3, "v": 1}]}})");
    EXPECT_EQ(ids(), (std::vector<int>{1, 5}));
    EXPECT_EQ(Achievement::getDailyCreditsReward(), 40);

    // A changed definition of the same daily keeps it.
    fetch(R"({"lu": 20, "ac": {"na": [{"id": 1, "bt": 1, "t": 1, "c": 0, "v": 2}]}})");
    EXPECT_EQ(ids(), (std::vector<int>{1, 5}));

    // Two dailies in one answer are handled in order: 11 takes the place of 1, then 12 takes the
    // place of 11. Only the last one stays, in the registry and in the table.
    fetch(R"({"lu": 30, "ac": {"na": [{"id": 11, "t": 1, "c": 0, "v": 3}, {"id": 12, "t": 1, "c": 0, "v": 3}]}})");
    EXPECT_EQ(ids(), (std::vector<int>{5, 12}));
    const std::vector<DbRow> expected = {{"5", "0", "0", "0", "0"}, {"12", "0", "0", "0", "0"}};
    EXPECT_EQ(rows(expected), expected) << "the replaced dailies' rows are gone";
}

// The helper's wait already proves that a refused fetch sends its event. The checks then show that
// the entries, the due flag and the last update time are as before.
TEST_F(AchievementTest, AnErrorChangesNothingButIsStillReported) {
    fetch(R"({"lu": 10, "ac": {"na": [{"id": 3, "t": 2, "c": 1, "v": 1, "p": 0}]}})");
    Achievement::setShouldFetchAchievements();
    fetch(R"({"error": 1})", 422);
    EXPECT_EQ(ids(), (std::vector<int>{3}));
    EXPECT_TRUE(Achievement::shouldFetchAchievements());
    EXPECT_EQ(Achievement::getLastUpdate(), 10);
    EXPECT_NE(updated.lastUserData(), nullptr) << "the response travels with the event";
}

// The due flag stays set until an answer comes, so the flag alone cannot tell whether a request is
// needed. What counts is whether the reason was raised before or after the latest request was
// sent.
TEST_F(AchievementTest, ADueFetchIsNotSentAgainWhileOneSentForTheSameReasonIsOnItsWay) {
    TestPeer::Reply late{200, R"({"lu": 20, "ac": {}})"};
    // A held reply keeps the first fetch unanswered until releaseHeld, which gives the test time
    // to ask again in between.
    late.held = true;
    peer.script("GET", "/achievements", late);
    // As after a counted action's answer: flagged, and fetched at once.
    Achievement::setShouldFetchAchievements();
    Achievement::updateAchievementsFromServer();
    ASSERT_TRUE(TestPeer::stepUntil([&] { return peer.count("/achievements") == 1u; }));
    Achievement::updateAchievementsIfDue();
    // That no request comes cannot be waited for, so a wrongly sent one gets 50 ms to reach the
    // peer before the count is read.
    TestPeer::stepFor(std::chrono::milliseconds(50));
    EXPECT_EQ(peer.count("/achievements"), 1u) << "the menu reached meanwhile asks nothing again";

    // A new reason while that fetch is on its way: its answer may have the old count.
    Achievement::setShouldFetchAchievements();
    // The flag was raised after the first request left, so that request does not cover it and a
    // second one goes out although the first is still unanswered.
    Achievement::updateAchievementsIfDue();
    ASSERT_TRUE(TestPeer::stepUntil([&] { return peer.count("/achievements") == 2u; }));
    peer.releaseHeld();
    ASSERT_TRUE(TestPeer::stepUntil([&] { return !Achievement::shouldFetchAchievements(); }));
    Achievement::updateAchievementsIfDue();
    TestPeer::stepFor(std::chrono::milliseconds(50));
    EXPECT_EQ(peer.count("/achievements"), 2u) << "answered: nothing is due";
}

// A failed fetch must both keep its reason and stop counting as under way. If it still counted,
// the due check would wait for an answer that never comes.
TEST_F(AchievementTest, AFetchThatFailsLeavesItsReasonDue) {
    // Refused, or never answered: a server that cannot be reached hands the call over to the
    // status check after its last try, and the fetch's callback never runs.
    for (int status : {422, 500}) {
        SCOPED_TRACE(status);
        peer.script("GET", "/achievements", TestPeer::Reply{status, R"({"error": 1})"});
        // Both counts are taken before the fetch because the two failures show themselves
        // differently: 422 ends in an update event, 500 in a call to "/status".
        const size_t events = updated.drain().size(), checks = peer.count("/status");
        Achievement::setShouldFetchAchievements();
        Achievement::updateAchievementsIfDue();
        if (status == 500)
            ASSERT_TRUE(statusChecked(checks + 1));
        else
            ASSERT_TRUE(TestPeer::stepUntil([&] { return updated.drain().size() > events; }));
        EXPECT_TRUE(Achievement::shouldFetchAchievements());
        const size_t sent = peer.count("/achievements");
        Achievement::updateAchievementsIfDue();
        EXPECT_TRUE(TestPeer::stepUntil([&] { return peer.count("/achievements") > sent; })) << "due again";
        // Lets the repeated request finish, so that its event does not fall into the next round's
        // count.
        TestPeer::stepFor(std::chrono::milliseconds(20));
    }
}

// Listeners still get their one event, checked straight after the call with no wait for the peer,
// so a screen waiting for the update is not left hanging.
TEST_F(AchievementTest, SignedOutFetchesNothingAndStillAnswers) {
    ServerRequest::setCurrentUserForTests(-1);
    Achievement::updateAchievementsFromServer();
    EXPECT_EQ(updated.drain().size(), 1u);
    EXPECT_EQ(peer.count("/achievements"), 0u);
}

TEST_F(AchievementTest, AClaimRaisesTheTierKeepsItAndCreditsTheRewards) {
    fetch(R"({"lu": 10, "ac": {"na": [{"id": 62, "bt": 0, "bc": 10, "xp": 5, "t": 3, "c": 1, "v": 1, "p": 5},
        {"id": 63, "bt": 0, "t": 3, "c": 1, "v": 1, "p": 5}]}})");
    java::JavaRegistry::getInstance().setRecording(true);
    // The two replies are used in order: the claim of 62 is accepted, the claim of 63 is refused.
    peer.script("POST", "/claim_achievement",
                {TestPeer::Reply{200, R"({"id": 62, "cr": [510, 0, 3], "xp": 105})"},
                 TestPeer::Reply{409, R"({"error": 1})"}});
    int done = 0;
    Achievement::claim(62, [&] { ++done; });
    ASSERT_TRUE(TestPeer::stepUntil([&] { return done == 1; }));
    EXPECT_EQ(Achievement::getAchievement(62)->getClaimedTier(), 1);
    // The coins come from the first "cr" element of the reply.
    EXPECT_EQ(Player::getCredits(CreditType::COINS), 510);
    EXPECT_EQ(Player::getCurrentPlayer()->getXp(), 105);
    // A claim makes a new fetch due.
    EXPECT_TRUE(Achievement::shouldFetchAchievements());
    EXPECT_TRUE(getConfigBool(AdHelper::HAS_COMPLETED_ENGAGEMENT, false));
    const std::vector<DbRow> expected = {{"62", "1", "0", "5", "5"}, {"63", "0", "0", "5", "0"}};
    EXPECT_EQ(rows(expected), expected) << "a restart before the next fetch does not offer the tier again";

    // The callback runs for a refused claim too, so a caller can end its waiting state either way.
    Achievement::claim(63, [&] { ++done; });
    ASSERT_TRUE(TestPeer::stepUntil([&] { return done == 2; }));
    EXPECT_EQ(Achievement::getAchievement(63)->getClaimedTier(), 0) << "a refused claim changes nothing";
    EXPECT_EQ(testing::parseJson(peer.received("/claim_achievement")[0].body)["id"].asInt(), 62);
}

// The reply names the tier each achievement has reached, which may be several steps on.
// Achievement 3 reaches 3 of 3 and is completed; 62 reaches 2 of 3 and is not, so the completed
// count is 1.
TEST_F(AchievementTest, ClaimAllSetsTheTiersAndMarksThemShown) {
    fetch(R"({"lu": 10, "ac": {"na": [{"id": 3, "t": 3, "c": 1, "v": 1, "p": 50}, {"id": 62, "t": 3, "c": 1, "v": 1, "p": 5}]}})");
    peer.script("POST", "/claim_all",
                TestPeer::Reply{200, R"({"a": [{"id": 3, "ct": 3}, {"id": 62, "ct": 2}, {"id": 99, "ct": 1}],
                                      "cr": [900, 0, 0], "xp": 300})"});
    bool done = false;
    Achievement::claimAll([&] { done = true; });
    ASSERT_TRUE(TestPeer::stepUntil([&] { return done; }));
    EXPECT_TRUE(Achievement::getAchievement(3)->isCompleted());
    EXPECT_EQ(Achievement::getAchievement(62)->getClaimedTier(), 2);
    EXPECT_TRUE(Achievement::getAchievement(62)->hasShown());
    EXPECT_EQ(Achievement::getAchievementsCount(), 2) << "an unknown id is skipped";
    EXPECT_EQ(Achievement::getCompletedAchievementsCount(), 1);
    EXPECT_EQ(Player::getCredits(CreditType::COINS), 900);
    EXPECT_TRUE(getConfigBool(AdHelper::HAS_COMPLETED_ENGAGEMENT, false));
}

// The reset keeps the definitions and clears only what belongs to the player. It has to run before
// the new player's progress is applied, or it would wipe that progress again.
TEST_F(AchievementTest, ASignInStartsEveryAchievementOverBeforeItsProgressApplies) {
    fetch(R"({"lu": 10, "ac": {"na": [{"id": 3, "t": 3, "c": 1, "v": 1, "p": 50, "ct": 2}, {"id": 4, "t": 3, "c": 1, "v": 1, "p": 9}]}})");
    // Set so that the reset has a shown flag to clear; achievement 3 brings a claimed tier and
    // progress.
    Achievement::getAchievement(4)->setHasShown(true);
    Achievement::resetAchievements();
    for (Achievement* a : Achievement::getAchievements()) {
        EXPECT_EQ(a->getProgress(), 0);
        EXPECT_EQ(a->getClaimedTier(), 0);
        EXPECT_FALSE(a->hasShown());
    }
    // With the time back at 0, the next fetch no longer asks from the former player's last update.
    EXPECT_EQ(Achievement::getLastUpdate(), 0);
    const Json::Value reply = testing::parseJson(R"({"ac": {"ua": [{"id": 4, "p": 2, "ct": 1}]}})");
    // The answer names only achievement 4, so 3 must stay at zero and not get its old 50 back.
    Achievement::updateUserAchievements(&reply);
    EXPECT_EQ(Achievement::getAchievement(4)->getClaimedTier(), 1);
    EXPECT_EQ(Achievement::getAchievement(3)->getProgress(), 0);
}

}  // namespace
}  // namespace pool
