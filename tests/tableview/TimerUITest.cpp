// The turn timer built from the packaged layout, counting down a match's turn clock on a hand-set
// wall clock: the seconds shown and the single end-of-turn notification.
#include <gtest/gtest.h>

#include "core/NotificationQueue.h"
#include "engine/event/NotificationCenter.h"
#include "engine/scene/Label.h"
#include "model/Match.h"
#include "model/WallClock.h"
#include "model/MatchState.h"
#include "table/PlayEvents.h"
#include "table/TimerUI.h"
#include "ui/ViewFixture.h"

namespace pool {
namespace {

// The timer takes its match from the callback and its time from now_, so a test moves the
// countdown only by changing now_ or the match's end time. Running a frame does not change now_.
class TimerUITest : public testing::ViewFixture {
  protected:
    void SetUp() override {
        ViewFixture::SetUp();
        setWallClockForTests([this] { return now_; });
        match_ = new Match(10, 1, 1, 2, getStateForInt(203));
        engine::NotificationCenter::getInstance()->addObserver(
            scene_, [this](engine::Ref*) { ++turnsEnded_; }, PlayEvents::TURN_ENDED);
        timer_ = TimerUI::create([this]() -> const Match* { return match_; });
        ASSERT_NE(timer_, nullptr);
        scene_->addChild(timer_);
    }
    // The timer leaves the scene before the match is released, because its callback hands out the
    // raw match_ pointer. The clock is reset because its lambda captures this fixture.
    void TearDown() override {
        timer_->removeFromParent();
        engine::NotificationCenter::getInstance()->removeObserver(scene_, PlayEvents::TURN_ENDED);
        match_->release();
        resetWallClockForTests();
        ViewFixture::TearDown();
    }
    // The turn ends this many milliseconds from now.
    void turnEndsIn(long long ms) { match_->setTurnEndTime(addMilliseconds(now_, ms)); }
    // A missing label yields a text no expectation matches, so the test fails instead of
    // dereferencing null.
    std::string shown() const {
        auto* label = dynamic_cast<engine::Label*>(timer_->getObject(TimerUI::LABEL));
        return label ? label->getString() : "<no label>";
    }
    // Draining the queue after the step delivers what that frame queued before a test reads
    // turnsEnded_.
    void frame() {
        step();
        NotificationQueue::postAll();
    }

    timeval now_{1800000000, 0};
    Match* match_ = nullptr;
    TimerUI* timer_ = nullptr;
    int turnsEnded_ = 0;
};

TEST_F(TimerUITest, ShowsTheSecondsLeftRoundedUp) {
    EXPECT_EQ(shown(), "0") << "idle after creation";
    struct Case {
        long long ms;
        const char* shown;
    };
    // Any started second counts whole: 59001 ms shows 60, exactly 59000 shows 59, and 1 ms still
    // shows 1.
    for (const Case& c : {Case{59001, "60"}, Case{59000, "59"}, Case{1, "1"}, Case{1000, "1"},
                          Case{1001, "2"}}) {
        turnEndsIn(c.ms);
        timer_->startTimer();
        frame();
        EXPECT_EQ(shown(), c.shown) << c.ms;
    }
    EXPECT_EQ(turnsEnded_, 0);
    // Checked on the static function, since a running timer would end the turn here. Rounding up
    // alone would turn -60000 into -60, so this pins the floor at 0.
    for (const Case& c : {Case{0, "0"}, Case{-999, "0"}, Case{-60000, "0"}}) {
        EXPECT_EQ(TimerUI::secondsShown(static_cast<int>(c.ms)), 0) << c.ms;
    }
}

TEST_F(TimerUITest, TheEndOfTheTurnIsPostedOnceAndStopsTheCount) {
    turnEndsIn(1500);
    timer_->startTimer();
    frame();
    EXPECT_EQ(shown(), "2");
    now_ = addMilliseconds(now_, 1000);
    frame();
    EXPECT_EQ(shown(), "1");
    now_ = addMilliseconds(now_, 500);  // exactly at the end
    frame();
    EXPECT_EQ(shown(), "0");
    EXPECT_EQ(turnsEnded_, 1);
    EXPECT_FALSE(timer_->isCounting());
    now_ = addMilliseconds(now_, 5000);
    for (int i = 0; i < 10; ++i) frame();
    EXPECT_EQ(turnsEnded_, 1) << "later frames post nothing";
    EXPECT_EQ(shown(), "0");

    // Restarted: counts again from the match's clock at that moment.
    turnEndsIn(3000);
    timer_->startTimer();
    frame();
    EXPECT_EQ(shown(), "3");
    timer_->stopTimer();
    // This is 1000 ms past the 3000 ms turn, so a timer still counting would show 0 and post a
    // second end.
    now_ = addMilliseconds(now_, 4000);
    frame();
    EXPECT_EQ(shown(), "3") << "stopped";
    EXPECT_EQ(turnsEnded_, 1);
}

TEST_F(TimerUITest, ATurnAlreadyOverOrOfNoLengthEndsOnTheFirstFrame) {
    for (long long ms : {-999LL, 0LL}) {
        turnEndsIn(ms);
        // The count carries over between passes, so each pass compares with its own starting
        // value.
        const int before = turnsEnded_;
        timer_->startTimer();
        frame();
        EXPECT_EQ(shown(), "0") << ms;
        EXPECT_EQ(turnsEnded_, before + 1) << ms;
    }
}

TEST_F(TimerUITest, WithoutACurrentMatchNothingHappens) {
    // The fixture's own timer_ is never started here, so it adds nothing to turnsEnded_.
    TimerUI* idle = TimerUI::create([]() -> const Match* { return nullptr; });
    scene_->addChild(idle);
    idle->startTimer();
    frame();
    EXPECT_EQ(dynamic_cast<engine::Label*>(idle->getObject(TimerUI::LABEL))->getString(), "0");
    EXPECT_EQ(turnsEnded_, 0);
    idle->removeFromParent();
}

}  // namespace
}  // namespace pool
