// The practice table on the real table view: the daily practice stock, a boost spent for one
// shot, the back key held while a shot runs, the re-rack in the middle of a shot, the top bar
// sliding out of the cue's way, and no request to the server at any time.
#include <cmath>

#include "PlayViewFixture.h"
#include "core/ConfigStore.h"
#include "engine/ui/MenuItem.h"
#include "net/TestPeer.h"
#include "screens/menu/TutorialListScreenState.h"
#include "screens/play/PracticePlayScreen.h"
#include "screens/play/PracticePlayScreenState.h"

namespace pool::testing {
namespace {

using engine::Vec2;

constexpr long DAY = 86400;

class PracticeTableTest : public PlayViewFixture {
  protected:
    void SetUp() override {
        PlayViewFixture::SetUp();
        // Any request would reach this peer, which answers none.
        peer_ = std::make_unique<TestPeer>();
        ServerRequest::init(20, peer_->url(), peer_->url() + "status", false);
        BasicScreen::setClock([this] { return static_cast<int64_t>(clock_.tv_sec) * 1000000 + clock_.tv_usec; });
        const std::string texts = readSourceFile("assets/sql/display-texts-practice.sql");
        for (size_t at = 0, end; (end = texts.find(";\n", at)) != std::string::npos; at = end + 2)
            exec(texts.substr(at, end - at + 1));
        // Noon of day 20 000 (UTC).
        clock_.tv_sec = 20000 * DAY + DAY / 2;
    }
    void TearDown() override {
        TestPeer::stepFor(std::chrono::milliseconds(20));
        EXPECT_EQ(peer_->received().size(), 0u) << "the practice table never calls the server";
        peer_.reset();
        PlayViewFixture::TearDown();
    }

    static PracticePlayScreenState* practice() { return PracticePlayScreenState::getInstance(); }
    static PracticePlayScreen* view() { return PracticePlayScreenState::getView(); }
    static PoolLayer* table() { return view() ? view()->getPoolLayer() : nullptr; }
    static Match* match() { return practice()->getPracticeMatch(); }

    bool until(const std::function<bool()>& condition, int frames = 1200) {
        for (int i = 0; i < frames && !condition(); ++i) step();
        return condition();
    }
    void open() {
        ScreenState::changeState(practice());
        for (int i = 0; i < 600 && !(view() && table() && view()->isEnabled() && !match()->getBalls().empty()); ++i) {
            engine::SpriteFrameCache::getInstance()->waitForLoader();
            step();
        }
        ASSERT_TRUE(view() && table() && view()->isEnabled()) << "the practice table was not shown";
    }
    static engine::MenuItem* item(const char* name) {
        return dynamic_cast<engine::MenuItem*>(view()->getObject(name));
    }
    static bool shown(const char* name) {
        engine::Node* node = view()->getObject(name);
        return node && node->isVisible();
    }
    static int practiceCount(BoostType type) { return Player::getBoosts(type, true); }
    static void setStock(int extended, int twoBall, int rebound) {
        Player::setBoosts(extended, BoostType::EXTENDED, true);
        Player::setBoosts(twoBall, BoostType::TWO_BALL, true);
        Player::setBoosts(rebound, BoostType::REBOUND, true);
    }
    ScreenState* press(const char* name) {
        engine::MenuItem* button = item(name);
        EXPECT_NE(button, nullptr) << name;
        return button ? practice()->execute(button) : nullptr;
    }
    // The power bar pulled and let go; true once the strike has started.
    bool strike(float pull) {
        return pullPowerBar(table(), pull) && until([] { return !view()->isEnabled(); }, 120);
    }

    std::unique_ptr<TestPeer> peer_;
};

TEST_F(PracticeTableTest, TheDailyRefillSetsTheStockToTwoOnANewUtcDayOnly) {
    const long now = 20000 * DAY + DAY / 2;
    const struct {
        const char* name;
        long lastRefill;
        int before;
        int after;
        long storedAfter;
    } cases[] = {
        {"a new day: set to two, not added to", 19999 * DAY + DAY - 1, 5, 2, now},
        {"never refilled", 0, 0, 2, now},
        {"the same day: as they are", 20000 * DAY, 0, 0, 20000 * DAY},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        setConfigInt(PracticePlayScreenState::BOOST_UPDATE_TIME_KEY, static_cast<int>(c.lastRefill), false);
        setStock(c.before, c.before, c.before);
        Player::setBoosts(7, BoostType::EXTENDED, false);
        practice()->setPracticeBoost();
        for (BoostType type : {BoostType::EXTENDED, BoostType::TWO_BALL, BoostType::REBOUND})
            EXPECT_EQ(practiceCount(type), c.after);
        EXPECT_EQ(getConfigInt(PracticePlayScreenState::BOOST_UPDATE_TIME_KEY, -1), c.storedAfter);
        EXPECT_EQ(Player::getBoosts(BoostType::EXTENDED, false), 7) << "the bought boosts stay untouched";
    }
}

TEST_F(PracticeTableTest, OnlyTheFirstOpeningOfARunChecksTheDay) {
    setConfigInt(PracticePlayScreenState::BOOST_UPDATE_TIME_KEY, static_cast<int>(19999 * DAY), false);
    setStock(0, 0, 0);
    open();
    EXPECT_EQ(practiceCount(BoostType::EXTENDED), 2);
    EXPECT_TRUE(shown(GamePlayScreen::AIM_BUTTON));

    // Opened again in the same run on a later day, the day is not checked again.
    setStock(0, 0, 0);
    clock_.tv_sec += 3 * DAY;
    ASSERT_EQ(practice()->back(), TutorialListScreenState::getInstance());
    ScreenState::changeState(TutorialListScreenState::getInstance());
    open();
    EXPECT_EQ(practiceCount(BoostType::EXTENDED), 0);
    EXPECT_FALSE(shown(GamePlayScreen::AIM_BUTTON));
}

TEST_F(PracticeTableTest, ABoostLastsOneShotAndBackWaitsForTheBallsToStop) {
    setConfigInt(PracticePlayScreenState::BOOST_UPDATE_TIME_KEY, 0, false);
    open();
    ASSERT_EQ(match()->getBalls().size(), 16u);
    EXPECT_EQ(match()->getState()->getId(), 990099) << "practice rule 99 in practice mode 9900";
    EXPECT_EQ(match()->getCurrentCueId(), Player::getDefaultCueId());
    EXPECT_NEAR(engine::Director::getInstance()->getAnimationInterval(), 1.0 / 60, 1e-9);

    // The aim boost with two left: one left, all three buttons gone, the extended line drawn.
    EXPECT_EQ(press(GamePlayScreen::AIM_BUTTON), practice());
    EXPECT_EQ(practiceCount(BoostType::EXTENDED), 1);
    EXPECT_EQ(match()->getGuidelineType(), 0);
    for (const char* button : {GamePlayScreen::AIM_BUTTON, GamePlayScreen::COLLIDE_BUTTON,
                               GamePlayScreen::REBOUND_BUTTON})
        EXPECT_FALSE(shown(button)) << button;
    EXPECT_TRUE(shown("cmp_aim_selected"));

    // The shot: the screen disabled, the boost spent; back (button or key) does nothing meanwhile
    // though both buttons stay pressable.
    ASSERT_TRUE(strike(220));
    EXPECT_EQ(match()->getGuidelineType(), Match::STANDARD_GUIDELINE);
    EXPECT_TRUE(item(GamePlayScreen::BACK_BUTTON)->isEnabled());
    EXPECT_TRUE(item(PracticePlayScreen::REFRESH_BUTTON)->isEnabled());
    EXPECT_EQ(press(GamePlayScreen::BACK_BUTTON), practice());
    EXPECT_EQ(practice()->back(), practice());

    // The balls stop: aiming again from where they lie, the buttons back for the kinds left.
    ASSERT_TRUE(until([] { return view()->isEnabled(); }, 3000)) << "the balls never stopped";
    const cpVect cueBall = match()->getBalls()[0]->getPos();
    EXPECT_NE(cueBall.x, EIGHT_BALL_CONFIG.ball_positions[0].x) << "the cue ball moved";
    for (const char* button : {GamePlayScreen::AIM_BUTTON, GamePlayScreen::COLLIDE_BUTTON,
                               GamePlayScreen::REBOUND_BUTTON})
        EXPECT_TRUE(shown(button)) << button;
    EXPECT_TRUE(table()->getCue()->isVisible());

    // With the last rebound boost spent and a shot played, its button stays away.
    setStock(1, 1, 1);
    EXPECT_EQ(press(GamePlayScreen::REBOUND_BUTTON), practice());
    EXPECT_EQ(match()->getGuidelineType(), 2);
    EXPECT_EQ(practiceCount(BoostType::REBOUND), 0);
    ASSERT_TRUE(strike(120));
    ASSERT_TRUE(until([] { return view()->isEnabled(); }, 3000));
    EXPECT_FALSE(shown(GamePlayScreen::REBOUND_BUTTON));
    EXPECT_TRUE(shown(GamePlayScreen::COLLIDE_BUTTON));

    // Aiming, back leads to the tutorial list.
    EXPECT_EQ(press(GamePlayScreen::BACK_BUTTON), TutorialListScreenState::getInstance());
}

TEST_F(PracticeTableTest, ReRackingStopsARunningShotAndStartsAFreshRackWithTheCueAt180) {
    open();
    Match* first = match();
    ASSERT_TRUE(strike(300));
    step();
    EXPECT_FALSE(view()->isEnabled());

    EXPECT_EQ(press(PracticePlayScreen::REFRESH_BUTTON), practice());
    EXPECT_NE(match(), first) << "a new practice match";
    EXPECT_TRUE(view()->isEnabled());
    EXPECT_FLOAT_EQ(table()->getCue()->getRotation(), 180);
    const cpVect cueBall = match()->getBalls()[0]->getPos();
    // The stopped shot never ends: no turn end re-enables or moves anything later.
    for (int i = 0; i < 300; ++i) step();
    EXPECT_EQ(match()->getBalls()[0]->getPos().x, cueBall.x);
    EXPECT_TRUE(view()->isEnabled());

    // The new rack can be shot at once.
    ASSERT_TRUE(strike(200));
    EXPECT_TRUE(until([] { return view()->isEnabled(); }, 3000));
}

TEST_F(PracticeTableTest, TheTopBarSlidesOutOfTheCuesWayAndBackWhenTheCueIsReleased) {
    open();
    engine::Sprite* cue = table()->getCue();
    engine::Node* banner = view()->getObject(PracticePlayScreen::TOP_BANNER);
    ASSERT_NE(banner, nullptr);
    const float height = banner->getContentSize().height;
    auto cueMoving = [] {
        engine::NotificationCenter::getInstance()->postNotification(PoolLayer::CUE_MOVING, nullptr);
    };

    // Pointing up at the bar from just below it.
    cue->setPosition(Vec2(640, banner->getBoundingBox().getMinY() - 40));
    cue->setRotation(-90);
    cueMoving();
    EXPECT_TRUE(view()->isTopLayerHidden());
    EXPECT_TRUE(view()->isMovingTopLayer());
    for (int i = 0; i < 30; ++i) step();
    EXPECT_FALSE(view()->isMovingTopLayer());
    EXPECT_FLOAT_EQ(view()->getPracticeLayer()->getPosition().y, height);

    // Turned away, the bar comes back.
    cue->setRotation(90);
    cueMoving();
    EXPECT_FALSE(view()->isTopLayerHidden());
    for (int i = 0; i < 30; ++i) step();
    EXPECT_FLOAT_EQ(view()->getPracticeLayer()->getPosition().y, 0);

    // Released, the bar and the boost panel return whatever the cue points at.
    cue->setRotation(-90);
    cueMoving();
    view()->animateLeftSidePanel(false);
    NotificationQueue::pushEvent(PoolLayer::CUE_RELEASED, nullptr, true);
    EXPECT_FALSE(view()->isTopLayerHidden());
    EXPECT_FALSE(view()->isLeftSidePanelHidden());
}

}  // namespace
}  // namespace pool::testing
