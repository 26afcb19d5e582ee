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

// Observations and waits below share this one name, so a callback that outlives its visit shows up
// in the counters.
constexpr const char* TICK = "screen_visit_test_tick";

// The tests read their counters right after a post, so they rely on the callbacks having run
// before this returns.
void post(const char* name) {
    engine::NotificationCenter::getInstance()->postNotification(name);
}

// A controller with no view of its own on the visit-holding base, whose show() starts its visit.
class VisitingState : public VisitedState {
  public:
    // The new object's only reference goes to the autorelease pool, so a caller that needs it
    // beyond the pool's next drain holds it in a RefPtr.
    static VisitingState* create() {
        auto* state = new VisitingState();
        state->autorelease();
        return state;
    }
    ScreenState* show() override {
        visit().begin();
        return this;
    }
    using VisitedState::visit;
};

// A screen view, or a dialog view that loads itself as its layer (init(), no open()).
template <bool DIALOG>
class VisitView : public BasicScreen {
  public:
    static constexpr const char* SCREEN_NAME = "screen_visit_view";
    static constexpr const char* DIALOG_LAYER = "screen_visit_dialog";
    static VisitView* create() { return made<VisitView>(); }
    // DIALOG flips only the third argument: true for the screen variant, false for the dialog
    // variant.
    bool init() { return BasicScreen::init("", {}, !DIALOG, true); }
    std::string getScreenName() const override { return DIALOG ? "" : SCREEN_NAME; }
    std::string getDialogLayerName() const override { return DIALOG ? DIALOG_LAYER : ""; }

    // T is independent of VisitView: the tests also make their controllers with it, as in
    // ScreenView::made<ViewState>(). The result is autoreleased, so they put it straight into a
    // RefPtr.
    template <class T>
    static T* made() {
        auto* made = new T();
        made->autorelease();
        return made;
    }
};
using ScreenView = VisitView<false>;
using DialogView = VisitView<true>;

class ViewState : public ScreenController<ScreenView> {
  public:
    // What a controller asking for a fresh view over its own does.
    void renew() { showNewView(); }
    using ScreenController::visit;
    // Tells a view shown again (count unchanged) from a view built anew (count one higher).
    int built = 0;

  private:
    // Reached once for each view the controller makes: a show() over the view in place leaves
    // built at 1, renew() brings it to 2.
    void initView(ScreenView* view) override {
        ++built;
        view->init();
    }
};

class DialogState : public DialogController<DialogView> {
  public:
    int opened = 0;
    // No dialog to make, as for one that needs what the controller lacks yet.
    bool nothingToMake = false;

  private:
    // A null here means no dialog at all: initDialog() is not reached, opened stays 0 and back()
    // answers the controller itself.
    DialogView* createDialog() override { return nothingToMake ? nullptr : DialogController::createDialog(); }
    void initDialog(DialogView* dialog) override {
        ++opened;
        DialogController::initDialog(dialog);
    }
    // With a dialog open, back() is expected to answer null, which tells a closed dialog apart
    // from the controller itself, the answer when nothing was open.
    ScreenState* closedTo() override { return nullptr; }
};

class ScreenVisitTest : public testing::ViewFixture {
  protected:
    void SetUp() override {
        ViewFixture::SetUp();
        sheet("bg_wallpaper", {"bg_wallpaper.png"});
    }
    // The screen's controller shown, then the dialog's over it.
    void showDialogOver(ViewState* screen, DialogState* dialog) {
        ScreenState::changeState(screen);
        step();
        ScreenState::changeState(dialog);
        step();
    }
};

TEST_F(ScreenVisitTest, ALateAnswerIsBookedButShowsNothingOnALaterVisit) {
    ScreenVisit visit;
    std::vector<std::string> seen;
    auto completion = [&](const char* tag) {
        return visit.complete([&seen, tag](int n) { seen.push_back(std::string("book ") + tag + std::to_string(n)); },
                              [&seen, tag](int n) { seen.push_back(std::string("show ") + tag + std::to_string(n)); });
    };
    // A completion belongs to the visit running when complete() is called, not when the answer
    // arrives. The visit has had no begin() yet and still counts as lasting, so a1 is both booked
    // and shown.
    auto first = completion("a");
    first(1);
    visit.begin();
    auto second = completion("b");
    // begin() has ended the visit of "a", so a2 is booked only, although another visit is running
    // by now.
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
    // A replaced callback would give 100 here and two callbacks 101.
    EXPECT_EQ(ticks, 1);
    EXPECT_TRUE(visit.observes(TICK));
    // Forgetting also frees the name: the observe() that follows is accepted, where a second one
    // over a live observation was ignored.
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
    // The observation asked for after end() was refused outright, not merely kept silent.
    EXPECT_FALSE(visit.observes(TICK));
}

TEST_F(ScreenVisitTest, AWaitTakesTheNextPostOnlyAndANewWaitReplacesIt) {
    ScreenVisit visit;
    std::vector<std::string> seen;
    visit.await(TICK, [&](engine::Ref*) { seen.push_back("first"); });
    // Unlike observe(), where the first callback stays, a second await() for the same name drops
    // the first.
    visit.await(TICK, [&](engine::Ref*) {
        seen.push_back("second");
        // The wait is over before the callback runs: it may wait again at once.
        EXPECT_FALSE(visit.observes(TICK));
        visit.await(TICK, [&](engine::Ref*) { seen.push_back("again"); });
    });
    // The first post runs "second", which waits again; the next runs "again"; the last finds no
    // wait and adds nothing.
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
    // The RefPtr keeps the first controller alive after it is left, so its completion can still be
    // called then.
    engine::RefPtr<VisitingState> first(VisitingState::create());
    engine::RefPtr<VisitingState> second(VisitingState::create());
    ScreenState::changeState(first.get());
    int ticks = 0, shown = 0;
    first->visit().observe(TICK, [&](engine::Ref*) { ++ticks; });
    // With a single callback there is only the part that shows, so a late call does nothing at
    // all.
    auto completion = first->visit().complete([&] { ++shown; });
    post(TICK);
    // No end() is called by hand: the change of controller ends the first visit, and the second
    // one's show() begins its own. Only the post before this line is counted.
    ScreenState::changeState(second.get());
    post(TICK);
    completion();
    EXPECT_EQ(ticks, 1);
    EXPECT_EQ(shown, 0);
    EXPECT_TRUE(second->visit().lasts());
}

TEST_F(ScreenVisitTest, AFreshViewOverTheControllersOwnStartsANewVisit) {
    engine::RefPtr<ViewState> state(ScreenView::made<ViewState>());
    ScreenState::changeState(state.get());
    BasicScreen* first = BasicScreen::getCurrentScreen();
    ASSERT_NE(dynamic_cast<ScreenView*>(first), nullptr);
    int shown = 0;
    auto late = state->visit().complete([&] { ++shown; });
    state->show();
    EXPECT_EQ(BasicScreen::getCurrentScreen(), first) << "shown again as it stands";
    EXPECT_EQ(state->built, 1);

    // One completion is taken before the repeated show() and one after it, so renew() must leave
    // neither able to show, and shown stays 0.
    auto current = state->visit().complete([&] { ++shown; });
    state->renew();
    EXPECT_EQ(state->built, 2);
    EXPECT_NE(BasicScreen::getCurrentScreen(), first);
    EXPECT_NE(ViewState::getView(), nullptr);
    late();
    current();
    EXPECT_EQ(shown, 0) << "both belong to visits the fresh view ended";
}

TEST_F(ScreenVisitTest, ADialogThatLoadsItselfIsOpenedOnceAndClosedByBack) {
    engine::RefPtr<ViewState> screen(ScreenView::made<ViewState>());
    engine::RefPtr<DialogState> dialog(ScreenView::made<DialogState>());
    showDialogOver(screen.get(), dialog.get());
    ASSERT_NE(DialogState::getDialog(), nullptr);
    EXPECT_EQ(dialog->opened, 1);
    dialog->show();
    EXPECT_EQ(dialog->opened, 1) << "the dialog the screen holds is shown again";
    // Closing takes effect within the call: getDialog() is null right after it, with no frame
    // stepped between.
    EXPECT_EQ(dialog->back(), nullptr);
    EXPECT_EQ(DialogState::getDialog(), nullptr);
}

TEST_F(ScreenVisitTest, WithNoDialogToMakeNothingOpensAndBackStays) {
    engine::RefPtr<ViewState> screen(ScreenView::made<ViewState>());
    engine::RefPtr<DialogState> dialog(ScreenView::made<DialogState>());
    dialog->nothingToMake = true;
    showDialogOver(screen.get(), dialog.get());
    EXPECT_EQ(DialogState::getDialog(), nullptr);
    EXPECT_EQ(dialog->opened, 0);
    // Answering itself means the controller stays current, as there was no dialog to close.
    EXPECT_EQ(dialog->back(), dialog.get());

    dialog->nothingToMake = false;
    // The failed attempt leaves nothing behind that blocks a retry: show() asks createDialog()
    // again, and opened reaches 1 because the first attempt never got to initDialog().
    dialog->show();
    step();
    ASSERT_NE(DialogState::getDialog(), nullptr);
    EXPECT_EQ(dialog->opened, 1);
}

}  // namespace
}  // namespace pool
