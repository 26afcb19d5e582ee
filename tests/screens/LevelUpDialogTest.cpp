// The level-up dialog over the screen of the state it returns to: its content variants (the
// levels passed, the unlocked cue, the league invitation), its exits and the viewed-xp record.
#include <gtest/gtest.h>

#include "engine/scene/Label.h"
#include "engine/scene/Scale9Sprite.h"
#include "model/Conference.h"
#include "model/Cue.h"
#include "screens/MenuFixture.h"
#include "screens/competition/LeagueInformationScreenState.h"
#include "screens/competition/LevelUpDialog.h"
#include "screens/competition/LevelUpDialogScreenState.h"
#include "screens/minigames/ClearTableScreenState.h"
#include "screens/minigames/MiniGameCompetitionSelectionScreenState.h"
#include "screens/menu/MainScreen.h"
#include "screens/menu/MainScreenState.h"

namespace pool::testing {
namespace {

// Levels 1 to 6 start at these totals.
constexpr int LEVEL_1 = 0, LEVEL_3 = 368, LEVEL_4 = 1084, LEVEL_6 = 3898;

class LevelUpDialogTest : public MenuFixture {
  protected:
    void SetUp() override {
        MenuFixture::SetUp();
        ScreenState::changeState(ClearTableScreenState::getInstance());
    }

    // Opens the dialog over the clear-table run and waits until it is up.
    BasicScreen* open() {
        LevelUpDialogScreenState* levelUp = LevelUpDialogScreenState::getInstance();
        levelUp->storeCurrentStateAsPreviousState(ClearTableScreenState::getInstance());
        ScreenState::changeState(levelUp);
        return dialogLayer(LevelUpDialog::DIALOG_LAYER);
    }
    static std::string text(BasicScreen* dialog, const std::string& name) {
        auto* label = dynamic_cast<engine::Label*>(dialog->getObject(name));
        return label ? label->getString() : "";
    }
    static engine::Size panelSize(BasicScreen* dialog) {
        auto* panel = dynamic_cast<engine::Scale9Sprite*>(dialog->getObject(LevelUpDialog::PANEL));
        return panel ? panel->getPreferredSize() : engine::Size();
    }
    // A cue of the catalogue for level 4, with its picture at hand or not.
    static void cueForLevel4(bool picture) {
        Cue::onUpdateCompleted(parseJson(R"({"cl": [{"id": 3, "ml": 4, "c": [100, 0, 0]}]})"));
        if (picture)
            Cue::getCue(3)->setImage({'S', 'O', 'L', 'I', 'D', ' ', '3', '0', '0', ' ', '4', '0'});
    }
    size_t viewedXpRequests() const { return peer.count("/viewed_xp"); }
};

TEST_F(LevelUpDialogTest, ARiseOverSeveralLevelsShowsTheLastOneAndTheSumOfTheRewards) {
    riseFromTo(LEVEL_1, LEVEL_4 + 10);
    BasicScreen* dialog = open();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(ScreenState::getCurrentScreenName(), "gameplay_clear_table") << "over the return state's screen";
    // Every text the dialog adds carries its layout key's font; the level and reward are numbers.
    std::vector<std::string> labels;
    for (engine::Node* child : dialog->getChildren())
        if (auto* label = dynamic_cast<engine::Label*>(child))
            labels.push_back(label->getString());
    EXPECT_NE(std::find(labels.begin(), labels.end(), "4"), labels.end());
    EXPECT_NE(std::find(labels.begin(), labels.end(), std::to_string(2 + 2 + 2)), labels.end());
    EXPECT_NE(std::find(labels.begin(), labels.end(), me()->getLevelName()), labels.end());
    // No cue for level 4: no unlocked-cue text, and the frame keeps its layout size.
    EXPECT_EQ(dialog->getObject(LevelUpDialog::CUE_UNLOCKED), nullptr);
    EXPECT_EQ(panelSize(dialog).height, 300);
}

TEST_F(LevelUpDialogTest, TheUnlockedCueNeedsItsPicture) {
    for (bool picture : {false, true}) {
        SCOPED_TRACE(picture);
        riseFromTo(LEVEL_3, LEVEL_4);
        cueForLevel4(picture);
        BasicScreen* dialog = open();
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->getObject("cue_3") != nullptr, picture);
        EXPECT_EQ(dialog->getObject(LevelUpDialog::CUE_UNLOCKED) != nullptr, picture);
        EXPECT_EQ(panelSize(dialog).height, picture ? 480 : 300);
        ScreenState::changeState(LevelUpDialogScreenState::getInstance()->back());
    }
}

TEST_F(LevelUpDialogTest, OpeningTheLeagueShowsItsInvitationWhileTheSeasonIsNew) {
    riseFromTo(LEVEL_3, LEVEL_6);
    Conference::setCurrentSeasonNum(12);
    BasicScreen* dialog = open();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->getObject(LevelUpDialog::CUE_UNLOCKED), nullptr);
    EXPECT_NE(dialog->getObject(LevelUpDialogScreenState::LEAGUE_BUTTON), nullptr);
    EXPECT_EQ(panelSize(dialog).height, 510);
    ScreenState::changeState(LevelUpDialogScreenState::getInstance()->back());

    // The same rise with the season already seen: no invitation.
    setConfigInt(Conference::VIEWED_SEASON_KEY, 12, false);
    riseFromTo(LEVEL_3, LEVEL_6);
    dialog = open();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->getObject(LevelUpDialogScreenState::LEAGUE_BUTTON), nullptr);
}

TEST_F(LevelUpDialogTest, ClosingRecordsTheViewedXpAndReturns) {
    riseFromTo(LEVEL_1, LEVEL_4);
    LevelUpDialogScreenState* levelUp = LevelUpDialogScreenState::getInstance();
    levelUp->storeCurrentStateAsPreviousState(ClearTableScreenState::getInstance());
    ScreenState::changeState(levelUp);
    // The back key before the dialog is up does nothing and records nothing.
    EXPECT_EQ(levelUp->back(), levelUp);
    BasicScreen* dialog = dialogLayer(LevelUpDialog::DIALOG_LAYER);
    ASSERT_NE(dialog, nullptr);

    press(dialog, LevelUpDialogScreenState::CLOSE_BUTTON);
    EXPECT_EQ(ScreenState::getCurrentState(), ClearTableScreenState::getInstance());
    EXPECT_EQ(BasicScreen::getCurrentScreen()->getDialogLayer(LevelUpDialog::DIALOG_LAYER), nullptr);
    EXPECT_TRUE(BasicScreen::getCurrentScreen()->isEnabled());
    EXPECT_EQ(Player::getViewedXp(), LEVEL_4);
    EXPECT_FALSE(Player::hasLevelledUp());
    ASSERT_TRUE(TestPeer::stepUntil([&] { return viewedXpRequests() == 1; }));
    EXPECT_EQ(peer.received().back().method, "PUT");
}

TEST_F(LevelUpDialogTest, TheLeagueButtonLeavesTheReturnStateForTheLeagueInformation) {
    riseFromTo(LEVEL_3, LEVEL_6);
    Conference::setCurrentSeasonNum(3);
    ScreenState::storeState(nullptr);
    BasicScreen* dialog = open();
    ASSERT_NE(dialog, nullptr);
    press(dialog, LevelUpDialogScreenState::LEAGUE_BUTTON);
    EXPECT_EQ(ScreenState::getCurrentState(), LeagueInformationScreenState::getInstance());
    EXPECT_EQ(Player::getViewedXp(), LEVEL_6);
    // The league information's way back is the dialog's return state.
    EXPECT_EQ(ScreenState::getStoredState(), ClearTableScreenState::getInstance());
}

TEST_F(LevelUpDialogTest, LeftBeforeItsReturnStatesScreenIsUpTheDialogStaysAway) {
    riseFromTo(LEVEL_1, LEVEL_4);
    LevelUpDialogScreenState* levelUp = LevelUpDialogScreenState::getInstance();
    levelUp->storeCurrentStateAsPreviousState(MainScreenState::getInstance());
    ScreenState::changeState(levelUp);  // the main menu is built first
    ScreenState::changeState(recorder_);  // a controller without a screen of its own
    ASSERT_TRUE(framesUntil([] {
        auto* menu = dynamic_cast<MainScreen*>(BasicScreen::getCurrentScreen());
        return menu && menu->getLayer();
    }));
    EXPECT_EQ(dialogLayer(LevelUpDialog::DIALOG_LAYER, 30), nullptr) << "not over the screen of what came since";
    EXPECT_TRUE(Player::hasLevelledUp()) << "nothing recorded as seen";
}

}  // namespace
}  // namespace pool::testing
