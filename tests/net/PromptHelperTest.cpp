// Like and rate prompts: the server status, the player's match count, the growing gaps and the
// one-prompt-a-day rule, on the real configuration store with a clock the test moves.
#include <gtest/gtest.h>

#include <string>

#include "core/ConfigStore.h"
#include "java/FakeJava.h"
#include "model/Player.h"
#include "net/ServerClientFixture.h"
#include "net/platform/LikeHelper.h"
#include "net/platform/PesterHelper.h"
#include "net/platform/RateHelper.h"

namespace pool {
namespace {

using testing::TestPeer;

constexpr time_t DAY = 86400;

class PromptHelperTest : public testing::ServerClientFixture {
  protected:
    void SetUp() override {
        ServerClientFixture::SetUp();
        PesterHelper::setClock([this] { return now_; });
        player_ = Player::create(5, "Ann");
        BasicPlayer::addPlayer(player_);
    }

    void setMatches(int completed) { player_->setWins(completed); }
    // Noon of day d since the epoch.
    void setDay(int day) { now_ = day * DAY + DAY / 2; }

    time_t now_ = 20000 * DAY;
    Player* player_ = nullptr;
};

TEST_F(PromptHelperTest, AnUnknownStatusAsksTheServerOncePerCallAndAnswersFalse) {
    peer.script("GET", "/users/has_liked_facebook", {200, R"({"l": true})"});
    peer.script("GET", "/users/has_rated", {{422, R"({"error": 10106})"}, {200, R"({"r": false})"}});
    setMatches(10);

    EXPECT_FALSE(LikeHelper::canLike(player_));
    EXPECT_FALSE(LikeHelper::canLike(player_));
    // Both requests are in flight side by side: the first answer can come before the second ask.
    ASSERT_TRUE(TestPeer::stepUntil([&] {
        return getConfigInt(LikeHelper::LIKE_STATUS, 0) == 1 && peer.count("/users/has_liked_facebook") == 2u;
    }));
    EXPECT_FALSE(LikeHelper::canLike(player_)) << "liked: never again";
    EXPECT_EQ(peer.count("/users/has_liked_facebook"), 2u);

    // A failed status request leaves it unknown; the next call asks again.
    EXPECT_FALSE(RateHelper::canRate(player_));
    TestPeer::stepFor(std::chrono::milliseconds(300));
    EXPECT_EQ(getConfigInt(RateHelper::RATE_STATUS, 99), 0);
    EXPECT_FALSE(RateHelper::canRate(player_));
    ASSERT_TRUE(TestPeer::stepUntil([&] { return getConfigInt(RateHelper::RATE_STATUS, 0) == -1; }));
    EXPECT_TRUE(RateHelper::canRate(player_));
}

TEST_F(PromptHelperTest, TheLikePromptNeedsMoreThanFiveMatchesAndWaitsTheGrowingGaps) {
    setConfigInt(LikeHelper::LIKE_STATUS, -1, false);
    setMatches(5);
    EXPECT_FALSE(LikeHelper::canLike(player_));
    setMatches(6);
    ASSERT_TRUE(LikeHelper::canLike(player_));

    // After each prompt: the next one from 1, 5, 10, 20 and again 20 days later.
    int day = 20000;
    for (int gap : {1, 5, 10, 20, 20}) {
        SCOPED_TRACE(gap);
        setDay(day);
        LikeHelper::showedLike();
        EXPECT_EQ(LikeHelper::getDaysBetweenLikePester(), gap);
        setDay(day + gap - 1);
        EXPECT_FALSE(LikeHelper::canLike(player_));
        day += gap;
        setDay(day);
        EXPECT_TRUE(LikeHelper::canLike(player_));
    }
    LikeHelper::liked();
    EXPECT_FALSE(LikeHelper::canLike(player_));
    EXPECT_EQ(peer.count("/users/has_liked_facebook"), 0u);
}

TEST_F(PromptHelperTest, TheRatingGapsGrowToTwoWeeksAndAnyCountOutsideTheTableTakesTheLast) {
    for (auto [count, gap] : {std::pair{-3, 14}, {0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 7}, {5, 14}, {40, 14}}) {
        SCOPED_TRACE(count);
        setConfigInt(RateHelper::RATE_PESTER_COUNT, count, false);
        EXPECT_EQ(RateHelper::getDaysBetweenRatePester(), gap);
    }
    setConfigInt(LikeHelper::LIKE_PESTER_COUNT, -1, false);
    EXPECT_EQ(LikeHelper::getDaysBetweenLikePester(), 20);
}

TEST_F(PromptHelperTest, OnlyOnePromptOfAnyKindADay) {
    setConfigInt(LikeHelper::LIKE_STATUS, -1, false);
    setConfigInt(RateHelper::RATE_STATUS, -1, false);
    setMatches(6);
    ASSERT_TRUE(LikeHelper::canLike(player_));
    ASSERT_TRUE(RateHelper::canRate(player_));
    LikeHelper::showedLike();
    EXPECT_FALSE(RateHelper::canRate(player_));
    setDay(20001);
    EXPECT_TRUE(RateHelper::canRate(player_));
}

TEST_F(PromptHelperTest, APlayerWhoNeverRatedNeedsThreeMatchesButNoWait) {
    setConfigInt(RateHelper::RATE_STATUS, -1, false);
    setMatches(3);
    // Never rated: the start day defaults to 0.
    EXPECT_TRUE(RateHelper::canRate(player_));
    EXPECT_EQ(getConfigInt("rate-version-start-20", -1), 0);
    setMatches(2);
    EXPECT_FALSE(RateHelper::canRate(player_));
}

TEST_F(PromptHelperTest, APlayerWhoRatedAnEarlierVersionStartsAfreshWithTheCountCapped) {
    // Rated version 19 with a long history of prompts: a fresh start on the first day this
    // version is considered, and the pester count back at 2.
    setConfigInt(RateHelper::RATE_STATUS, -1, false);
    setConfigInt(RateHelper::RATED_VERSION, 19, false);
    setConfigInt(RateHelper::RATE_PESTER_COUNT, 5, false);
    setMatches(3);
    setDay(20000);
    EXPECT_FALSE(RateHelper::canRate(player_));
    EXPECT_EQ(getConfigInt("rate-version-start-20", -1), 20000);
    EXPECT_EQ(getConfigInt(RateHelper::RATE_PESTER_COUNT, -1), 2);
    setDay(20003);
    EXPECT_FALSE(RateHelper::canRate(player_));
    setDay(20004);
    EXPECT_TRUE(RateHelper::canRate(player_));
}

TEST_F(PromptHelperTest, RatingRemembersTheVersionTellsTheServerAndOpensTheStorePage) {
    java::registerValue(java::classPath("QMActivity"), "showAppStore", "()V", {});
    java::registerValue(java::classPath("QMActivity"), "showAppStore", "(Ljava/lang/String;)V", {});
    peer.script("POST", "/users/rate", {200, "{}"});
    RateHelper::rate(20);
    EXPECT_EQ(getConfigInt(RateHelper::RATED_VERSION, 0), 20);
    EXPECT_EQ(getConfigInt(RateHelper::RATE_STATUS, 0), 1);
    EXPECT_FALSE(RateHelper::canRate(player_));
    EXPECT_EQ(java::JavaRegistry::getInstance().callsTo("showAppStore").size(), 1u);
    ASSERT_TRUE(TestPeer::stepUntil([&] { return peer.count("/users/rate") == 1; }));
    EXPECT_EQ(peer.count("/users/has_rated"), 0u);
}

}  // namespace
}  // namespace pool
