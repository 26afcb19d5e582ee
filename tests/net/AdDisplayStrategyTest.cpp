/*
 * Checks when an ad is due, which kind it is, and how preparing and showing it fall back when a
 * network has nothing. The strategies see the game through a model and a clock made of lambdas
 * over the fixture's members, so a test changes a member and the next decision sees it. A round
 * goes from the decision through preparing to showing, and a fake Java adapter records the names
 * asked for and answers from sets the test controls. Shot counts, ad counts and the time of the
 * last ad persist between decisions, so the order of calls within a test matters. A last test uses
 * the default model, where the opponent's player record picks the strategy.
 */
#include "model/AdDisplayStrategy.h"

#include <gtest/gtest.h>

#include <set>

#include "core/ConfigStore.h"
#include "core/LocaliserFixture.h"
#include "engine/base/Director.h"
#include "engine/event/EventDispatcher.h"
#include "engine/event/NotificationCenter.h"
#include "java/FakeJava.h"
#include "model/Match.h"
#include "model/Player.h"
#include "net/ServerRequest.h"

namespace pool {
namespace {

using java::JArgs;
using java::JValue;
using Opponent = AdDisplayStrategy::Opponent;

const std::string FULL_SCREEN = java::classPath("ads/FullScreenAdAdapter");
constexpr int64_t DAY = 86400;
constexpr int ME = 42;

// The model the strategies read, set by each case, and a fake full-screen adapter that knows
// which networks are ready and which shows fail.
class AdDisplayStrategyTest : public testing::LocaliserFixture {
  protected:
    void SetUp() override {
        LocaliserFixture::SetUp();
        match = new Match(7, ME, ME, ME + 1, nullptr);
        // The lambdas read the fixture's members when called, not when installed, so a test can
        // change them at any point without setting the model again.
        AdDisplayStrategy::Model model;
        model.currentMatch = [this] { return hasMatch ? match : nullptr; };
        model.opponent = [this](Match*) { return opponent; };
        model.winningUserId = [this](Match*) { return winner; };
        model.shotsCountFromLastMatch = [this] { return shots; };
        model.ballsPotted = [this] { return balls; };
        AdDisplayStrategy::setModel(model);
        AdDisplayStrategy::setClock([this] { return now; });
        ServerRequest::setCurrentUserForTests(ME);
        AdHelper::initAd(AD_TYPE_INTERSTITIAL, "ChartBoost");
        AdHelper::initAd(AD_TYPE_VIDEO, AdHelper::ADMOB_VIDEO);
        AdHelper::initAd(AD_TYPE_INTERSTITIAL, AdHelper::ADMOB_INTERSTITIAL);
        setConfigInt(AdHelper::getWeightKey(AdHelper::ADMOB_INTERSTITIAL), 1, false);
        AdHelper::initAdStrategies();

        java::JavaRegistry& registry = java::JavaRegistry::getInstance();
        // Looks in the set at each call, so clearing it makes every network unready from then on.
        registry.registerMethod(FULL_SCREEN, "hasAd", "(Ljava/lang/String;)Z",
                                [this](const JArgs& a) -> JValue { return ready.count(std::get<std::string>(a[0])) > 0; });
        // Records the name even when the show fails or the name is empty, so that a test can see
        // each step of the fallback chain. Returning false is what sends the chain on to its next
        // step.
        registry.registerMethod(FULL_SCREEN, "show", "(Ljava/lang/String;)Z", [this](const JArgs& a) -> JValue {
            const std::string name = std::get<std::string>(a[0]);
            shown.push_back(name);
            return !name.empty() && !failing.count(name);
        });
        // Only records the request. A network's later report is played by the tests through
        // AdHelper::prepareSuccess and prepareFailed.
        registry.registerMethod(FULL_SCREEN, "prepare", "(Ljava/lang/String;)V", [this](const JArgs& a) -> JValue {
            prepared.push_back(std::get<std::string>(a[0]));
            return {};
        });
        java::registerValue(java::classPath("analytics/AnalyticsAdapter"), "log", "(ILjava/lang/String;)V", JValue{});
    }
    void TearDown() override {
        // The model and the clock hold lambdas that capture this fixture, so they are reset while
        // it is still alive.
        AdDisplayStrategy::resetForTests();
        match->release();
        LocaliserFixture::TearDown();
    }

    // Not a mere query: deciding on an ad also moves the stored time and the counters, so two
    // calls in a row can give different answers.
    AdType decide() {
        AdDisplayStrategy* strategy = AdDisplayStrategy::getStrategy(nullptr, hasMatch ? match : nullptr);
        return strategy->getAdTypeToShow(hasMatch ? match : nullptr);
    }
    // One whole after-match round: decide, prepare, show.
    AdType round() {
        AdDisplayStrategy::prepareAd();
        // Read between preparing and showing, so that it is the kind this round decided on.
        AdType kind = AdDisplayStrategy::getCurrentAdType();
        AdDisplayStrategy::showAd();
        return kind;
    }

    Match* match = nullptr;
    bool hasMatch = true;
    Opponent opponent = Opponent::PERSON;
    // By default nobody has won and no shots were made, so the rule for people finds no reason for
    // an ad until a test supplies one.
    int winner = 0;
    int shots = 0;
    // Exactly the number of potted balls that the rule for people asks for; 19 is too few.
    int balls = 20;
    int64_t now = 1000 * DAY;
    std::set<std::string> ready{"ChartBoost", AdHelper::ADMOB_VIDEO, AdHelper::ADMOB_INTERSTITIAL};
    std::set<std::string> failing;
    std::vector<std::string> shown;
    std::vector<std::string> prepared;
};

TEST_F(AdDisplayStrategyTest, ThePeopleRuleWantsPlayTimeAndOneOfThreeReasons) {
    struct Case {
        const char* what;
        int balls, actions, shots, winner;
        int64_t sinceLastAd;
        AdType expected;
    };
    // The cases sit on both sides of each bound: 19 and 20 balls, 89 and 90 seconds, 4 and 5 shots
    // since the last ad, 2 and 3 shots in the last match. The fourth row has 20 balls and 1000
    // seconds, but 4 is below 5, 2 is below 3 and nobody won, so no ad is due.
    const Case cases[] = {
        {"19 balls potted never", 19, 9, 9, ME, 1000, AD_TYPE_NONE},
        {"89 s after the last ad", 20, 9, 9, ME, 89, AD_TYPE_NONE},
        {"90 s and enough shots since the last ad", 20, 5, 0, 0, 90, AD_TYPE_INTERSTITIAL},
        {"four shots are not enough", 20, 4, 2, 0, 1000, AD_TYPE_NONE},
        {"three shots in the last match", 20, 0, 3, 0, 1000, AD_TYPE_INTERSTITIAL},
        {"a win always qualifies", 20, 0, 0, ME, 1000, AD_TYPE_INTERSTITIAL},
        {"someone else's win does not", 20, 0, 0, ME + 1, 1000, AD_TYPE_NONE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        balls = c.balls;
        shots = c.shots;
        winner = c.winner;
        // Written anew for each case, because a decided ad in the case before has changed the
        // stored values.
        setConfigInt(AdDisplayStrategy::ACTIONS_SINCE_LAST_AD, c.actions, true);
        setConfigLong(AdDisplayStrategy::LAST_AD_TIME, static_cast<long>(now - c.sinceLastAd), true);
        // The check after this one uses the expected kind as a condition, which relies on
        // AD_TYPE_NONE being zero.
        EXPECT_EQ(decide(), c.expected);
        // A decided ad starts the 90 s again.
        EXPECT_EQ(getConfigLong(AdDisplayStrategy::LAST_AD_TIME, 0), c.expected ? now : now - c.sinceLastAd);
    }
}

TEST_F(AdDisplayStrategyTest, AfterAVideoThreeInterstitialsComeAndThenAVideo) {
    // A win gives each round a reason for an ad, so only the choice of the kind is under test.
    winner = ME;
    std::vector<AdType> kinds;
    // The second interstitial fails and falls to the default, which counts the same.
    for (int i = 0; i < 8; ++i) {
        // 100 seconds pass the 90 second wait; with the clock standing still, the second round
        // would decide on no ad.
        now += 100;
        failing = i == 1 ? std::set<std::string>{"ChartBoost"} : std::set<std::string>{};
        kinds.push_back(round());
    }
    EXPECT_EQ(kinds, (std::vector<AdType>{AD_TYPE_INTERSTITIAL, AD_TYPE_INTERSTITIAL, AD_TYPE_INTERSTITIAL,
                                          AD_TYPE_VIDEO, AD_TYPE_INTERSTITIAL, AD_TYPE_INTERSTITIAL,
                                          AD_TYPE_INTERSTITIAL, AD_TYPE_VIDEO}));
    // The eighth round ended with a video, so the count of ads since the last video is back at
    // zero.
    EXPECT_EQ(AdDisplayStrategy::getActionsSinceLastAd(), 0);
    EXPECT_EQ(AdDisplayStrategy::getAdsSinceLastVideo(), 0);
    // Eight rounds leave 5, because the counter stops there.
    EXPECT_EQ(getConfigInt(AdDisplayStrategy::ADS_COUNT, 0), 5);
}

TEST_F(AdDisplayStrategyTest, TheComputerRuleRunsFourFourFourFive) {
    opponent = Opponent::COMPUTER;
    std::vector<AdType> kinds;
    // Neither the clock nor the winner changes and nothing is shown, yet each call yields an ad:
    // this rule has no 90 second wait, and its cycle of three short videos and a video advances
    // with the decision alone.
    for (int i = 0; i < 8; ++i) kinds.push_back(decide());
    EXPECT_EQ(kinds, (std::vector<AdType>{AD_TYPE_SHORT_VIDEO, AD_TYPE_SHORT_VIDEO, AD_TYPE_SHORT_VIDEO,
                                          AD_TYPE_VIDEO, AD_TYPE_SHORT_VIDEO, AD_TYPE_SHORT_VIDEO,
                                          AD_TYPE_SHORT_VIDEO, AD_TYPE_VIDEO}));
    EXPECT_EQ(AdDisplayStrategy::getCurrentStrategyType(), AdDisplayStrategy::STRATEGY_COMPUTER);
    // Without a match the computer strategy answers as well.
    hasMatch = false;
    // Set back to a person, so that the missing match alone explains the computer strategy.
    opponent = Opponent::PERSON;
    decide();
    EXPECT_EQ(AdDisplayStrategy::getCurrentStrategyType(), AdDisplayStrategy::STRATEGY_COMPUTER);
}

TEST_F(AdDisplayStrategyTest, TheShowChainFallsThroughToTheDefaultAndThenCloses) {
    std::vector<std::string> closed;
    struct Target : engine::Ref {} target;
    // The target lives on the stack, so its observers have to be removed before the test returns.
    engine::NotificationCenter::getInstance()->addObserver(
        &target, [&](engine::Ref*) { closed.push_back("closed"); }, AdHelper::FULL_SCREEN_AD_CLOSED);

    // Nothing decided: the screen goes on and nothing is shown.
    AdDisplayStrategy* strategy = NewPlayerAdDisplayStrategy::getInstance();
    // Passing the kind directly skips the decision, so the rule's conditions play no part in this
    // test.
    strategy->prepare(AD_TYPE_NONE);
    AdDisplayStrategy::showAd();
    // Notifications are queued and reach the observers only here; without this call the list would
    // still be empty.
    NotificationQueue::postAll();
    EXPECT_TRUE(shown.empty());
    EXPECT_EQ(closed.size(), 1u);

    // A video that is not ready: video, short video and interstitial names are empty, then the default.
    ready.clear();
    // The default network must fail too, or the chain would end with an ad on screen instead of
    // the closing notice.
    failing = {AdHelper::ADMOB_INTERSTITIAL};
    strategy->prepare(AD_TYPE_VIDEO);
    EXPECT_EQ(prepared, std::vector<std::string>{AdHelper::ADMOB_VIDEO});
    AdDisplayStrategy::showAd();
    NotificationQueue::postAll();
    // Three empty names for the kinds with nothing ready, then the default, each refused by the
    // fake adapter. Only after the last refusal does the second closing notice follow.
    EXPECT_EQ(shown, (std::vector<std::string>{"", "", "", AdHelper::ADMOB_INTERSTITIAL}));
    EXPECT_EQ(closed.size(), 2u);
    // A show that failed all the way must not leave the game paused.
    EXPECT_FALSE(engine::Director::getInstance()->isPaused());
    engine::NotificationCenter::getInstance()->removeAllObservers(&target);
}

TEST_F(AdDisplayStrategyTest, APreparedAdIsReadyWhenItsNetworkReports) {
    std::vector<std::string> completed;
    struct Target : engine::Ref {} target;
    engine::NotificationCenter::getInstance()->addObserver(
        &target, [&](engine::Ref*) { completed.push_back("done"); }, AdDisplayStrategy::AD_PREPARE_COMPLETED);
    // With no network ready, preparing leaves the name pending until a report comes in.
    ready.clear();
    opponent = Opponent::COMPUTER;
    AdDisplayStrategy* strategy = ComputerAdDisplayStrategy::getInstance();
    strategy->prepare(AD_TYPE_SHORT_VIDEO);
    strategy->prepare(AD_TYPE_SHORT_VIDEO);
    EXPECT_EQ(strategy->getPendingName(), AdHelper::ADMOB_VIDEO);
    AdHelper::prepareSuccess(AdHelper::ADMOB_VIDEO);
    NotificationQueue::postAll();
    // One observer per name, however often it was prepared.
    EXPECT_EQ(completed.size(), 1u);
    // The report alone makes the name current: the set of ready networks is still empty.
    EXPECT_EQ(AdDisplayStrategy::getCurrentShortVideoName(), AdHelper::ADMOB_VIDEO);
    EXPECT_EQ(strategy->getPendingName(), "");
    // A failed preparation completes as well, so whoever waits for the notice isn't left hanging.
    // It also shows that the observer outlives the first report.
    AdHelper::prepareFailed(AdHelper::ADMOB_VIDEO);
    NotificationQueue::postAll();
    EXPECT_EQ(completed.size(), 2u);

    // A network that is ready at once raises nothing.
    ready = {AdHelper::ADMOB_VIDEO};
    strategy->prepare(AD_TYPE_VIDEO);
    NotificationQueue::postAll();
    EXPECT_EQ(completed.size(), 2u);
    EXPECT_EQ(AdDisplayStrategy::getCurrentVideoName(), AdHelper::ADMOB_VIDEO);
    engine::NotificationCenter::getInstance()->removeAllObservers(&target);
}

TEST_F(AdDisplayStrategyTest, ShotsCountOnlyInMatchesAgainstPeople) {
    // Both strategies exist before the first hit, so the count of 2 after two hits also shows that
    // a shot isn't counted once per strategy.
    NewPlayerAdDisplayStrategy::getInstance();
    ComputerAdDisplayStrategy::getInstance();
    auto hit = [] { engine::Director::getInstance()->getEventDispatcher()->dispatchCustomEvent(AdDisplayStrategy::HAS_HIT); };
    // Makes the strategy for people the current one. The default values give no reason for an ad,
    // so this decision shows none.
    decide();  // people
    hit();
    hit();
    EXPECT_EQ(AdDisplayStrategy::getActionsSinceLastAd(), 2);
    for (Opponent other : {Opponent::COMPUTER, Opponent::NONE}) {
        opponent = other;
        hit();
    }
    // A person as opponent doesn't count without a match either.
    hasMatch = false;
    opponent = Opponent::PERSON;
    hit();
    EXPECT_EQ(AdDisplayStrategy::getActionsSinceLastAd(), 2);
}

TEST_F(AdDisplayStrategyTest, FreeGamesRefillOncePerUtcDay) {
    // Second 86399 of day 1000. One second later the day number is 1001, although hardly any time
    // has passed: the refill goes by calendar day, not by 24 hours since the last use.
    now = 1000 * DAY + DAY - 1;  // the last second of a day
    EXPECT_EQ(AdDisplayStrategy::getRemainingFreeGameCount(), 2);
    // Three decreases on two games: the count stops at 0 and doesn't go negative.
    for (int i = 0; i < 3; ++i) AdDisplayStrategy::decreaseRemainingFreeGameCount();
    EXPECT_EQ(AdDisplayStrategy::getRemainingFreeGameCount(), 0);
    now += 1;  // midnight UTC
    EXPECT_EQ(AdDisplayStrategy::getRemainingFreeGameCount(), 2);
    AdDisplayStrategy::decreaseRemainingFreeGameCount();
    // Now the last second of day 1001, still the same day, so the game used just after midnight
    // stays used and 1 is left.
    now += DAY - 1;
    EXPECT_EQ(AdDisplayStrategy::getRemainingFreeGameCount(), 1);
}

TEST_F(AdDisplayStrategyTest, TheFifthAdIsLoggedOnce) {
    // Two calls beyond the fifth show that neither the event nor the counter moves on: one log
    // entry and a count of 5 remain.
    for (int i = 0; i < 7; ++i) AdDisplayStrategy::trackAdsDisplayCount();
    const auto logged = java::JavaRegistry::getInstance().callsTo("log");
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_EQ(std::get<int32_t>(logged[0].args[0]), 1);
    EXPECT_EQ(std::get<std::string>(logged[0].args[1]), AdDisplayStrategy::FIVE_ADS_EVENT);
    EXPECT_EQ(getConfigInt(AdDisplayStrategy::ADS_COUNT, 0), 5);
}

}  // namespace
}  // namespace pool

namespace pool {
namespace {

// The model as the game reads it: the opponent's player record decides the strategy.
class AdStrategyModelTest : public testing::LocaliserFixture {};

TEST_F(AdStrategyModelTest, TheOpponentsRecordChoosesTheStrategy) {
    // The pointer takes a reference of its own, so the release drops the one from new and the
    // match is freed together with the pointer.
    engine::RefPtr<Match> match(new Match(3, 1, 1, 2, nullptr));
    match->release();
    // No record of the opponent: not the computer.
    AdDisplayStrategy::getStrategy(nullptr, match.get());
    EXPECT_EQ(AdDisplayStrategy::getCurrentStrategyType(), AdDisplayStrategy::STRATEGY_PEOPLE);
    Player* computer = Player::create(2, "Computer", "", BasicPlayer::LAST_SERVER_AVATAR - 1);
    BasicPlayer::addPlayer(computer);
    EXPECT_EQ(AdDisplayStrategy::getStrategy(nullptr, match.get()), ComputerAdDisplayStrategy::getInstance());
    // Adding a player with the same id replaces the record, and the strategy follows although the
    // match is unchanged: the record is looked up at each call.
    BasicPlayer::addPlayer(Player::create(2, "Person"));
    EXPECT_EQ(AdDisplayStrategy::getStrategy(nullptr, match.get()), NewPlayerAdDisplayStrategy::getInstance());
    EXPECT_EQ(AdDisplayStrategy::defaultModel().winningUserId(match.get()), Match::NO_WINNER);
}

}  // namespace
}  // namespace pool
