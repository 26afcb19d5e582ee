// An event run on views from the real asset pack against a scripted server: the timer's texts,
// the shot's eleven members, the join of the table's end and the server's answer in either order
// with the loading dialog from 2 s, the final shot's result dialog with the server's statistics
// (with and without a personal best), a failed answer's time-out form at once, and the forfeit
// dialog's cancel that starts afresh on a new copy of the run's match.
#include <gtest/gtest.h>

#include "core/Localiser.h"
#include "engine/event/EventDispatcher.h"
#include "engine/event/NotificationCenter.h"
#include "engine/scene/Label.h"
#include "model/Match.h"
#include "model/MatchController.h"
#include "model/MiniGameCompetition.h"
#include "model/WallClock.h"
#include "physics/GameConfig.h"
#include "physics/ReferenceTable.h"
#include "screens/MenuFixture.h"
#include "screens/minigames/ClearTableMatchOverScreen.h"
#include "screens/minigames/ClearTableMatchOverScreenState.h"
#include "screens/minigames/ClearTableScreen.h"
#include "screens/minigames/ClearTableScreenState.h"
#include "screens/minigames/MiniGameCompetitionSelectionScreenState.h"
#include "screens/play/ForfeitScreen.h"
#include "screens/play/ForfeitScreenState.h"
#include "screens/shop/CueManagementScreenState.h"
#include "model/Move.h"
#include "table/PoolLayer.h"

namespace pool::testing {
namespace {

constexpr int RUN = 100000001;

// The run's match as the server answers it: the cue ball and two balls, the rest off the table.
std::string run(int state, int cs, const std::string& extra = "") {
    std::string balls;
    for (int i = 0; i < 16; ++i) {
        const double x = i == 0 ? 550 : i == 1 ? 1500 : i == 2 ? 1650 : -12345;
        const double y = i == 0 ? 600 : i == 1 ? 600 : i == 2 ? 450 : -12345;
        // Appended piece by piece: GCC 12 at -O3 warns falsely (-Wrestrict) on one long sum.
        balls += i ? "," : "";
        balls += R"({"bid": )" + std::to_string(RUN * 16 + i);
        balls += R"(, "x": )" + std::to_string(x);
        balls += R"(, "y": )" + std::to_string(y) + "}";
    }
    return R"({"id": )" + std::to_string(RUN) + R"(, "ms": )" + std::to_string(state) + R"(, "cui": 7, "o": 0, "bp": [)" +
           balls + R"(], "cs": )" + std::to_string(cs) + extra + "}";
}

class ClearTableTest : public MenuFixture {
  protected:
    void SetUp() override {
        setWallClockForTests([this] { return timeval{clock / 1000, static_cast<suseconds_t>(clock % 1000 * 1000)}; });
        MenuFixture::SetUp();
        EIGHT_BALL_CONFIG = gameConfigFromNamedNumbers(playingTableConfig());
        recalibrateGameConfig(&EIGHT_BALL_CONFIG);
        addText("pos_event_results", "en", "%1 results");
        addText("mini_game_competition_name_5051", "en", "Clear the Table");
        std::vector<std::unique_ptr<MiniGameCompetitionReward>> bands;
        bands.push_back(std::make_unique<MiniGameCompetitionReward>());
        bands.back()->bestRank = bands.back()->worstRank = 1;
        bands.back()->score = 41000;
        event = new MiniGameCompetition(3, 1, 5051, 3600, -1, -1, 62000, 0, std::move(bands));
        event->release();  // the pointer holds the one reference
        // The entry's answer: the run, 5 s in.
        peer.script("POST", "/mini_game_competitions/enter", {200, run(5051, 5000, R"(, "cr": [900, 0, 0])")});
        event->enter([](WebResponse*) {}, false);
        EXPECT_TRUE(framesUntil([this] { return event->getMatch() != nullptr; }));
    }
    void TearDown() override {
        event.reset();
        MenuFixture::TearDown();
        EIGHT_BALL_CONFIG = GameConfig();
        resetWallClockForTests();
    }
    void tick(float seconds) {
        for (float t = 0; t < seconds - 1e-3f; t += 0.25f) {
            clock += 250;
            step(0.25f);
        }
    }
    static ClearTableScreenState* controller() { return ClearTableScreenState::getInstance(); }
    static ClearTableScreen* view() { return dynamic_cast<ClearTableScreen*>(BasicScreen::getCurrentScreen()); }
    ClearTableScreen* open() {
        controller()->setMiniGameCompetition(event.get());
        ScreenState::changeState(controller());
        EXPECT_TRUE(framesUntil([] { return view() && view()->isEnabled() && controller()->getLocalMatch(); }));
        return view();
    }
    // The player's strike as the table records it on the copy, then the table's "has_hit".
    static void strike() {
        Match* match = controller()->getLocalMatch();
        auto* move = new Move(1, ME, match->getId(), 1);
        move->setForce(cpv(1500, 0));
        move->setCuePos(cpv(550, 600));
        match->setLastMove(move);
        engine::Director::getInstance()->getEventDispatcher()->dispatchCustomEvent(PoolLayer::HAS_HIT);
    }
    static void endOfSimulation() {
        engine::NotificationCenter::getInstance()->postNotification(PoolLayer::COMPLETED_TURN, nullptr);
    }
    static bool loadingShown() {
        BasicScreen* v = BasicScreen::getCurrentScreen();
        return v && v->getChildByTag(BasicScreen::DIALOG_TAG) && v->getLastDialog() &&
               v->getLastDialog()->kind == BasicScreen::WAIT_DIALOG;
    }
    static std::string text(BasicScreen* v, const std::string& name) {
        auto* label = dynamic_cast<engine::Label*>(v ? v->getObject(name) : nullptr);
        return label ? label->getString() : "<none>";
    }
    ClearTableMatchOverScreen* resultDialog() {
        return dynamic_cast<ClearTableMatchOverScreen*>(dialogLayer(ClearTableMatchOverScreen::DIALOG_LAYER_NAME));
    }

    long long clock = 1700000000000;
    engine::RefPtr<MiniGameCompetition> event;
};

TEST_F(ClearTableTest, TheTimerShowsMinutesSecondsAndMillisecondsUpToAnHour) {
    const struct {
        int ms;
        std::array<std::string, 3> shown;
    } cases[] = {{61005, {"1", "1", "5"}},
                 {0, {"0", "0", "0"}},
                 {3599999, {"59", "59", "999"}},
                 {3600000, {"-", "-", "-"}},
                 {MiniGameCompetition::NO_SCORE, {"-", "-", "-"}}};
    for (const auto& c : cases) EXPECT_EQ(ClearTableScreen::getTimerTexts(c.ms), c.shown) << c.ms;

    // On the view: the run's time from the server's "cs", on by the device clock.
    ClearTableScreen* v = open();
    ASSERT_NE(v, nullptr);
    tick(56);
    EXPECT_EQ(text(v, ClearTableScreen::TIMER_MINUTES), "1");
    EXPECT_EQ(text(v, ClearTableScreen::TIMER_SECONDS), "1");
    EXPECT_EQ(text(v, ClearTableScreen::TIMER_MILLISECONDS), "0");
    EXPECT_EQ(text(v, ClearTableScreen::TOP_TIMER), "0:41:000") << "the first band's best";
    EXPECT_EQ(text(v, ClearTableScreen::YOUR_BEST_TIMER), "1:02:000");
    EXPECT_EQ(MatchController::getInstance()->getCurrentMatchId(), RUN);
}

// The answer comes first: no loading dialog, and play goes on when the balls stop, on a new copy
// that stands where the server put the balls; the shot carries its eleven members.
TEST_F(ClearTableTest, AnEarlyAnswerWaitsForTheTableThenTheNextShotStartsFromTheServersBalls) {
    ClearTableScreen* v = open();
    ASSERT_NE(v, nullptr);
    Match* first = controller()->getLocalMatch();
    tick(2);
    peer.script("POST", "/mini_game_competitions/play", {200, run(5051, 7200)});
    strike();
    EXPECT_FALSE(v->isEnabled());
    EXPECT_TRUE(dynamic_cast<engine::MenuItem*>(v->getObject(ClearTableScreen::BACK_BUTTON))->isEnabled())
        << "only the way out answers while the shot runs";
    ASSERT_TRUE(framesUntil([] { return controller()->getPendingCompletions() == 1; }));
    const Json::Value body = parseJson(peer.received().back().body);
    for (const char* key : {"id", "cue_id", "force_x", "force_y", "cue_angle", "spin_radius", "spin_angle", "cue_x",
                            "cue_y", "guideline_type", "score"})
        EXPECT_TRUE(body.isMember(key)) << key;
    EXPECT_EQ(body["id"], RUN);
    EXPECT_EQ(body["score"], 7000) << "the run's time as the device shows it";
    EXPECT_EQ(first->getLastMove(), nullptr) << "the shot is cleared once sent";
    tick(3);
    EXPECT_FALSE(loadingShown());
    EXPECT_EQ(controller()->getLocalMatch(), first) << "the table still plays the shot";
    endOfSimulation();
    EXPECT_FALSE(loadingShown());
    EXPECT_EQ(controller()->getPendingCompletions(), 0);
    EXPECT_NE(controller()->getLocalMatch(), first) << "a fresh copy for the next shot";
    EXPECT_TRUE(v->isEnabled());
    EXPECT_EQ(ScreenState::getCurrentState(), controller());
    EXPECT_EQ(event->getCurrentScore(), 10200) << "re-based on the server's 7.2 s, 3 s ago";
}

TEST_F(ClearTableTest, ALateAnswerShowsTheLoadingDialogTwoSecondsAfterTheBallsStop) {
    ClearTableScreen* v = open();
    ASSERT_NE(v, nullptr);
    TestPeer::Reply held{200, run(5051, 9000)};
    held.held = true;
    peer.script("POST", "/mini_game_competitions/play", held);
    strike();
    endOfSimulation();
    tick(1.75f);
    EXPECT_FALSE(loadingShown());
    tick(0.5f);
    EXPECT_TRUE(loadingShown());
    EXPECT_EQ(v->getLastDialog()->text, Localiser::getText("msg_loading"));
    peer.releaseHeld();
    ASSERT_TRUE(framesUntil([] { return controller()->getPendingCompletions() == 0; }));
    EXPECT_FALSE(loadingShown());
    EXPECT_TRUE(v->isEnabled());
}

// The last shot: the answer's run allows its result; the timer stops and the dialog shows what
// the server counted, the accuracy exactly as sent.
TEST_F(ClearTableTest, TheFinalShotOpensTheResultWithTheServersStatistics) {
    const struct {
        bool best;
    } cases[] = {{true}, {false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.best ? "a personal best" : "no personal best");
        controller()->setShouldForceShow(true);
        ClearTableScreen* v = open();
        ASSERT_NE(v, nullptr);
        peer.script("POST", "/mini_game_competitions/play",
                    {200, run(5150, 48250,
                              std::string(R"(, "r": 2, "st": 6, "bc": 2, "a": "33.3%", "as": 8041, "ib": )") +
                                  (c.best ? "true" : "false"))});
        strike();
        ASSERT_TRUE(framesUntil([] { return controller()->getPendingCompletions() == 1; }));
        endOfSimulation();
        EXPECT_FALSE(v->isTimerRunning());
        EXPECT_EQ(ScreenState::getCurrentState(), ClearTableMatchOverScreenState::getInstance());
        ClearTableMatchOverScreen* dialog = resultDialog();
        ASSERT_NE(dialog, nullptr);
        EXPECT_FALSE(dialog->isExpired());
        EXPECT_EQ(BasicScreen::getCurrentScreen(), v) << "over the run's table";
        EXPECT_EQ(text(dialog, ClearTableMatchOverScreen::TIME), "0:48:250");
        EXPECT_EQ(text(dialog, ClearTableMatchOverScreen::RANK), "2");
        EXPECT_EQ(text(dialog, ClearTableMatchOverScreen::SHOTS), "6");
        EXPECT_EQ(text(dialog, ClearTableMatchOverScreen::BALLS), "2");
        EXPECT_EQ(text(dialog, ClearTableMatchOverScreen::ACCURACY), "33.3%");
        EXPECT_EQ(text(dialog, ClearTableMatchOverScreen::AVERAGE), "0:08:041");
        EXPECT_EQ(text(dialog, ClearTableMatchOverScreen::TITLE), "Clear the Table results");
        ASSERT_NE(dialog->getObject(ClearTableMatchOverScreen::PERSONAL_BEST), nullptr);
        EXPECT_EQ(dialog->getObject(ClearTableMatchOverScreen::PERSONAL_BEST)->isVisible(), c.best);
        EXPECT_EQ(dialog->getObject(ClearTableMatchOverScreen::PERSONAL_BEST_TEXT) != nullptr, c.best);

        // Shown again while the table still holds it: the same layer, not a second one.
        ClearTableMatchOverScreenState::getInstance()->show();
        EXPECT_EQ(v->getDialogLayer(ClearTableMatchOverScreen::DIALOG_LAYER_NAME), dialog);
        EXPECT_EQ(ClearTableMatchOverScreenState::getInstance()->execute(
                      dynamic_cast<engine::MenuItem*>(dialog->getObject(ClearTableMatchOverScreen::CLOSE_BUTTON))),
                  MiniGameCompetitionSelectionScreenState::getInstance());
        // The next run starts from the entry's answer again.
        peer.script("POST", "/mini_game_competitions/enter", {200, run(5051, 0)});
        event->enter([](WebResponse*) {}, false);
        ASSERT_TRUE(framesUntil([this] { return event->getMatch()->isValidAction(MatchAction::SHOOT); }));
    }
}

// A failed answer ends the run at once, the balls still rolling: the time-out form, "-" for every
// statistic and none of the time, rank or personal-best items.
TEST_F(ClearTableTest, AFailedAnswerOpensTheTimeOutFormAtOnce) {
    ClearTableScreen* v = open();
    ASSERT_NE(v, nullptr);
    peer.script("POST", "/mini_game_competitions/play", {409, R"({"error": 11001})"});
    strike();
    ASSERT_TRUE(framesUntil([] { return ScreenState::getCurrentState() == ClearTableMatchOverScreenState::getInstance(); }));
    EXPECT_EQ(controller()->getPendingCompletions(), 2) << "the table had not stopped";
    EXPECT_FALSE(v->isTimerRunning());
    ClearTableMatchOverScreen* dialog = resultDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isExpired());
    for (const char* name : {ClearTableMatchOverScreen::SHOTS, ClearTableMatchOverScreen::BALLS,
                             ClearTableMatchOverScreen::ACCURACY, ClearTableMatchOverScreen::AVERAGE})
        EXPECT_EQ(text(dialog, name), "-") << name;
    for (const char* name : {ClearTableMatchOverScreen::TIME, ClearTableMatchOverScreen::RANK,
                             ClearTableMatchOverScreen::PERSONAL_BEST, ClearTableMatchOverScreen::PERSONAL_BEST_TEXT})
        EXPECT_EQ(dialog->getObject(name), nullptr) << name;
    EXPECT_NE(dialog->getObject("loc_event_timeout"), nullptr);
}

// Back opens the forfeit dialog over the table with the timer stopped; its cancel restarts the
// timer on the same view and binds a fresh copy of the run's match; its confirm gives the run up
// and leads to the event list.
TEST_F(ClearTableTest, TheForfeitDialogsCancelStartsAfreshAndItsConfirmLeadsToTheEvents) {
    ClearTableScreen* v = open();
    ASSERT_NE(v, nullptr);
    Match* before = controller()->getLocalMatch();
    ScreenState::changeState(controller()->execute(
        dynamic_cast<engine::MenuItem*>(v->getObject(ClearTableScreen::BACK_BUTTON))));
    EXPECT_EQ(ScreenState::getCurrentState(), ForfeitScreenState::getInstance());
    EXPECT_FALSE(v->isTimerRunning());
    EXPECT_EQ(ForfeitScreenState::getInstance()->getMatch(), before);
    BasicScreen* popup = dialogLayer(ForfeitScreen::DIALOG_LAYER_NAME);
    ASSERT_NE(popup, nullptr);
    ASSERT_TRUE(framesUntil([&] { return popup->isEnabled(); }));
    press(popup, ForfeitScreenState::CANCEL_BUTTON);
    EXPECT_EQ(ScreenState::getCurrentState(), controller());
    EXPECT_EQ(view(), v) << "the same table";
    EXPECT_TRUE(v->isTimerRunning());
    EXPECT_NE(controller()->getLocalMatch(), before) << "a fresh copy of the run's match";
    EXPECT_EQ(controller()->getPendingCompletions(), 0);

    peer.script("PUT", "/forfeit/" + std::to_string(RUN), {200, R"({"lu": 9, "m": []})"});
    peer.script("GET", "/mini_game_competitions", {200, R"({"c": []})"});
    ScreenState::changeState(controller()->back());
    popup = dialogLayer(ForfeitScreen::DIALOG_LAYER_NAME);
    ASSERT_NE(popup, nullptr);
    ASSERT_TRUE(framesUntil([&] { return popup->isEnabled(); }));
    press(popup, ForfeitScreenState::FORFEIT_BUTTON);
    EXPECT_TRUE(framesUntil(
        [] { return ScreenState::getCurrentState() == MiniGameCompetitionSelectionScreenState::getInstance(); }));
    EXPECT_EQ(requests("PUT", "/forfeit/" + std::to_string(RUN)), 1u);
}

// A shot's answer moves play on only on the showing that struck it: once the forfeit dialog's
// cancel has laid a fresh table, the earlier shot's answer is booked into the run and joins
// nothing; but an answer that ends the run while the dialog holds a stopped table opens the result.
TEST_F(ClearTableTest, AShotsAnswerJoinsOnlyTheShowingThatStruckIt) {
    ClearTableScreen* v = open();
    ASSERT_NE(v, nullptr);
    TestPeer::Reply late{200, run(5051, 9000)};
    late.held = true;
    peer.script("POST", "/mini_game_competitions/play", late);
    strike();
    ASSERT_TRUE(framesUntil([&] { return requests("POST", "/mini_game_competitions/play") == 1; }));
    auto cancelForfeit = [&] {
        ScreenState::changeState(controller()->back());
        BasicScreen* popup = dialogLayer(ForfeitScreen::DIALOG_LAYER_NAME);
        ASSERT_NE(popup, nullptr);
        ASSERT_TRUE(framesUntil([&] { return popup->isEnabled(); }));
        press(popup, ForfeitScreenState::CANCEL_BUTTON);
        ASSERT_EQ(ScreenState::getCurrentState(), controller());
    };
    cancelForfeit();
    Match* fresh = controller()->getLocalMatch();
    peer.releaseHeld();
    ASSERT_TRUE(framesUntil([&] { return event->getCurrentScore() >= 9000; })) << "the run takes the answer";
    tick(0.5f);
    EXPECT_EQ(controller()->getPendingCompletions(), 0);
    EXPECT_EQ(controller()->getLocalMatch(), fresh) << "no second fresh table";
    EXPECT_TRUE(v->isEnabled());

    TestPeer::Reply last{200, run(5150, 48250, R"(, "r": 2, "st": 6, "bc": 2, "a": "33.3%", "as": 8041, "ib": false)")};
    last.held = true;
    peer.script("POST", "/mini_game_competitions/play", last);
    strike();
    ASSERT_TRUE(framesUntil([&] { return requests("POST", "/mini_game_competitions/play") == 2; }));
    endOfSimulation();
    ScreenState::changeState(controller()->back());
    ASSERT_EQ(ScreenState::getCurrentState(), ForfeitScreenState::getInstance());
    peer.releaseHeld();
    EXPECT_TRUE(framesUntil([] { return ScreenState::getCurrentState() == ClearTableMatchOverScreenState::getInstance(); }));
    ASSERT_NE(resultDialog(), nullptr);
    EXPECT_FALSE(resultDialog()->isExpired());
}

// A run whose record holds no balls leaves the table empty rather than aiming from nowhere.
TEST_F(ClearTableTest, ARunRecordWithoutBallsLeavesTheTableEmpty) {
    peer.script("POST", "/mini_game_competitions/enter", {200, R"({"id": 100000002, "ms": 5051, "cui": 7, "cs": 0})"});
    event->enter([](WebResponse*) {}, false);
    ASSERT_TRUE(framesUntil([this] { return event->getMatchId() == 100000002 && event->getMatch(); }));
    controller()->setShouldForceShow(true);
    controller()->setMiniGameCompetition(event.get());
    ScreenState::changeState(controller());
    ASSERT_TRUE(framesUntil([] { return view() && view()->isEnabled(); }));
    EXPECT_EQ(view()->getPoolLayer()->getMatch(), nullptr);
    EXPECT_TRUE(view()->isTimerRunning());
}

// The cue shop's button opens the cue collection, whose back returns to the run on a new table
// with a fresh copy of the run's match.
TEST_F(ClearTableTest, TheCueShopLeadsToTheCueCollectionAndBackToTheRun) {
    ClearTableScreen* v = open();
    ASSERT_NE(v, nullptr);
    // Held, so that neither address is taken again by what replaces them.
    engine::RefPtr<ClearTableScreen> shown(v);
    engine::RefPtr<Match> before(controller()->getLocalMatch());
    ScreenState* next =
        controller()->execute(dynamic_cast<engine::MenuItem*>(v->getObject(ClearTableScreen::CUE_SHOP_BUTTON)));
    EXPECT_EQ(next, CueManagementScreenState::getInstance());
    EXPECT_EQ(ScreenState::getStoredState(), controller());
    ScreenState::changeState(next);
    ASSERT_TRUE(framesUntil([] { return ScreenState::getCurrentScreenName() == "cue_management"; }));
    ASSERT_TRUE(framesUntil([] { return BasicScreen::getCurrentScreen() && BasicScreen::getCurrentScreen()->isEnabled(); }));
    ScreenState::changeState(CueManagementScreenState::getInstance()->back());
    ASSERT_TRUE(framesUntil([&] {
        return view() && view() != v && view()->isEnabled() && controller()->getLocalMatch() != before.get();
    }));
    EXPECT_EQ(view()->getPoolLayer()->getMatch(), controller()->getLocalMatch());
    EXPECT_EQ(ScreenState::getCurrentState(), controller());
    EXPECT_TRUE(view()->isTimerRunning());
}

}  // namespace
}  // namespace pool::testing
