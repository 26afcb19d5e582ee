// The controls of the table screens leave the table free: on the own turn (with the options
// popup open and shut), while the opponent plays, with the panel of other matches, during a wait, with the timers of a live turn and with the
// replay controls, no button, panel or text lies over a rail or a pocket.
#include "PlayViewFixture.h"
#include "TableCover.h"
#include "engine/scene/SpriteFrameCache.h"
#include "screens/play/PlayScreenState.h"
#include "screens/play/ReplayScreen.h"
#include "table/ReplayPanel.h"

namespace pool::testing {
namespace {

// A match of the live kind: the turn timer's rings and the match clocks are shown.
constexpr int LIVE_PLAY_STATE = 1003;

class TableControlsTest : public PlayViewFixture {
  protected:
    void SetUp() override {
        PlayViewFixture::SetUp();
        // The replay's texts and fonts too, so that its captions have their sizes.
        const std::string texts = readSourceFile("assets/sql/display-texts-replay.sql");
        for (size_t at = 0, end; (end = texts.find(";\n", at)) != std::string::npos; at = end + 2)
            exec(texts.substr(at, end - at + 1));
    }
    void expectTableFree(GamePlayScreen* view, const std::string& when) {
        const TableGeometry table = tableGeometry(view->getPoolLayer());
        ASSERT_GT(table.extent.size.width, 900) << "the table as the view shows it";
        ASSERT_EQ(table.pockets.size(), 6u);
        std::string faults;
        for (const std::string& fault : controlsOverTheTable(view, table)) faults += "\n  " + fault;
        EXPECT_TRUE(faults.empty()) << when << ":" << faults;
    }
};

TEST_F(TableControlsTest, NoControlOfThePlayScreensCoversARailOrAPocket) {
    for (int state : {PLAY_STATE, LIVE_PLAY_STATE}) {
        SCOPED_TRACE(state);
        current(state);
        PlayScreen* view = open();
        ASSERT_NE(view->getPoolLayer(), nullptr);
        view->updateBoostButtons(-100, false, false);
        view->addMessage("Your turn");
        step();
        expectTableFree(view, "the own turn");
        view->toggleOptionsPopup();
        step();
        expectTableFree(view, "the options popup");
        view->toggleOptionsPopup();
        view->hidePlayButtons();
        view->hideLeftSidePanel();
        view->displayOpponentTurnText();
        step();
        expectTableFree(view, "the opponent's turn");
        // The after-turn table's panel of other matches with its new-match buttons.
        view->showSlider();
        step();
        ASSERT_NE(view->getSlider(), nullptr);
        expectTableFree(view, "the panel of other matches");
        view->showBusy(PlayScreenState::DECIDING_TEXT);
        skip(1);
        expectTableFree(view, "a wait");
        // The replay controls over the same table, as the replay screen adds them.
        engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("textures/game_replay.plist");
        ReplayPanel* panel = ReplayPanel::create();
        ASSERT_NE(panel, nullptr);
        view->addChild(panel, 500);
        step();
        expectTableFree(view, "the replay");
        view->removeFromParent();
        step();
    }
}

// The replay view as the replay controllers show it: its title and its controls around the table.
TEST_F(TableControlsTest, NoControlOfTheReplayCoversARailOrAPocket) {
    current();
    ReplayScreen* view = ReplayScreen::create();
    ASSERT_TRUE(display(view));
    ASSERT_NE(view->getPoolLayer(), nullptr);
    skip(1);
    ASSERT_NE(view->getObject(ReplayScreen::TITLE), nullptr);
    expectTableFree(view, "the replay");
}

}  // namespace
}  // namespace pool::testing
