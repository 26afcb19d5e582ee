// A controller's visit: what a completion books always runs, what it shows only while the visit
// that sent it lasts; a notification observed for a visit stops with it, also when the screen is
// left for another controller.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/event/NotificationCenter.h"
#include "ui/ScreenController.h"
#include "ui/ViewFixture.h"

namespace pool {
namespace {

constexpr const char* TICK = "screen_visit_test_tick";

void post(const char* name) {
    engine::NotificationCenter::getInstance()->postNotification(name);
}

// A controller with no view of its own, holding one visit that its show() starts, as the
// shared controller base does.
class VisitingState : public ScreenState {
  public:
    static VisitingState* create() {
        auto* state = new VisitingState();
        state->autorelease();
        return state;
    }
    ScreenState* show() override {
        visit.begin();
        return this;
    }
    ScreenVisit visit;

  protected:
    void left() override { visit.end(); }
};

class ScreenVisitTest : public testing::ViewFixture {};

TEST_F(ScreenVisitTest, ALateAnswerIsBookedButShowsNothingOnALaterVisit) {
    ScreenVisit visit;
    std::vector<std::string> seen;
    auto completion = [&](const char* tag) {
        return visit.complete([&seen, tag](int n) { seen.push_back(std::string("book ") + tag + std::to_string(n)); },
                              [&seen, tag](int n) { seen.push_back(std::string("show ") + tag + std::to_string(n)); });
    };
    auto first = completion("a");
    first(1);
    visit.begin();
    auto second = completion("b");
    first(2);
    second(3);
    visit.end();
    second(4);
    EXPECT_EQ(seen, (std::vector<std::string>{"book a1", "show a1", "book a2", "book b3", "show b3", "book b4"}));
}

TEST_F(ScreenVisitTest, AnObservationLastsAsLongAsItsVisitOrUntilForgotten) {
    ScreenVisit visit;
    int ticks = 0;
    visit.observe(TICK, [&](engine::Ref*) { ++ticks; });
    visit.observe(TICK, [&](engine::Ref*) { ticks += 100; });  // the first callback stays
    post(TICK);
    EXPECT_EQ(ticks, 1);
    EXPECT_TRUE(visit.observes(TICK));
    visit.forget(TICK);
    post(TICK);
    EXPECT_EQ(ticks, 1);

    visit.observe(TICK, [&](engine::Ref*) { ++ticks; });
    visit.begin();
    post(TICK);
    EXPECT_EQ(ticks, 1) << "a new visit starts with no observation";
    visit.observe(TICK, [&](engine::Ref*) { ++ticks; });
    visit.end();
    visit.observe(TICK, [&](engine::Ref*) { ++ticks; });  // too late: the visit is over
    post(TICK);
    EXPECT_EQ(ticks, 1);
    EXPECT_FALSE(visit.observes(TICK));
}

TEST_F(ScreenVisitTest, AWaitTakesTheNextPostOnlyAndANewWaitReplacesIt) {
    ScreenVisit visit;
    std::vector<std::string> seen;
    visit.await(TICK, [&](engine::Ref*) { seen.push_back("first"); });
    visit.await(TICK, [&](engine::Ref*) {
        seen.push_back("second");
        // The wait is over before the callback runs: it may wait again at once.
        EXPECT_FALSE(visit.observes(TICK));
        visit.await(TICK, [&](engine::Ref*) { seen.push_back("again"); });
    });
    post(TICK);
    post(TICK);
    post(TICK);
    EXPECT_EQ(seen, (std::vector<std::string>{"second", "again"}));

    visit.await(TICK, [&](engine::Ref*) { seen.push_back("late"); });
    visit.begin();
    post(TICK);
    EXPECT_EQ(seen.size(), 2u) << "a wait ends with its visit";
}

TEST_F(ScreenVisitTest, LeavingTheScreenEndsItsVisit) {
    engine::RefPtr<VisitingState> first(VisitingState::create());
    engine::RefPtr<VisitingState> second(VisitingState::create());
    ScreenState::changeState(first.get());
    int ticks = 0, shown = 0;
    first->visit.observe(TICK, [&](engine::Ref*) { ++ticks; });
    auto completion = first->visit.complete([&] { ++shown; });
    post(TICK);
    ScreenState::changeState(second.get());
    post(TICK);
    completion();
    EXPECT_EQ(ticks, 1);
    EXPECT_EQ(shown, 0);
    EXPECT_TRUE(second->visit.lasts());
}

}  // namespace
}  // namespace pool
