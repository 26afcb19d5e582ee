// The settings as a player meets them from the main menu: the settings row, the general settings,
// a language chosen from the list (the menu and every later view in it, the server told), and the
// tutorial list with the spin tutorial played through to its end and back to the list; the server
// counts the finished tutorial. Each screen is photographed.
#include "core/ConfigStore.h"
#include "core/Localiser.h"
#include "engine/scene/Label.h"
#include "model/Achievement.h"
#include "net/ServerRequest.h"
#include "screens/menu/GameSettingsScreen.h"
#include "screens/menu/GeneralTutorialScreenState.h"
#include "screens/menu/MainScreen.h"
#include "screens/menu/MainScreenState.h"
#include "screens/menu/PesterScreenState.h"
#include "screens/menu/SettingsScreenState.h"
#include "screens/menu/SpinTutorialScreenState.h"
#include "screens/menu/TutorialListScreen.h"
#include "screens/menu/TutorialListScreenState.h"
#include "screens/start/EntryViewState.h"
#include "screens/start/FirstScreen.h"
#include "screens/start/FirstScreenState.h"
#include "server/Database.h"
#include "server/Store.h"
#include "support/GameDriver.h"

namespace pool::testing {
namespace {

class SettingsFlowTest : public GameDriver {
  protected:
    // Signed in as a guest who has seen the gameplay tutorial, on the main menu.
    void toMenu() {
        ASSERT_TRUE(untilScreen("splash_screen"));
        ScreenState::changeState(FirstScreenState::getInstance());
        ASSERT_TRUE(until([] {
            FirstScreen* entry = EntryViewState::getView();
            return entry && entry->isRunning() && isShown(FirstScreen::WIDE_BUTTON);
        }));
        seconds(0.5f);
        setConfigBool(GeneralTutorialScreenState::HAS_SHOWN_KEY, true, false);
        ASSERT_TRUE(press(FirstScreen::WIDE_BUTTON));
        ASSERT_TRUE(until([] { return state() == PesterScreenState::getInstance(); })) << "on " << screen();
        ScreenState::changeState(MainScreenState::getInstance());
        ASSERT_TRUE(untilShown("btn_challenge")) << shownNames();
    }
    // The text of the shown label of that name.
    static std::string label(const std::string& name) {
        auto* text = dynamic_cast<engine::Label*>(object(name));
        return text ? text->getString() : "";
    }
    // Shot once the screen has settled.
    void picture(const std::string& name) {
        seconds(0.6f);
        EXPECT_FALSE(screenshot("i42-" + name + ".png").empty()) << name;
    }
    std::string serverLanguage() {
        server::Database database(serverDatabasePath());
        server::Store store(database);
        std::optional<server::UserRecord> user = store.findUser(ServerRequest::getCurrentUser());
        return user ? user->language : "";
    }
};

TEST_F(SettingsFlowTest, ALanguageChosenInTheGeneralSettingsRedrawsTheMenuInIt) {
    toMenu();
    ASSERT_TRUE(press("btn_settings"));
    ASSERT_TRUE(untilShown("btn_general_settings")) << shownNames();
    EXPECT_EQ(state(), SettingsScreenState::getInstance());
    EXPECT_EQ(label("loc_general_settings"), "General Settings");
    picture("settings");

    ASSERT_TRUE(press("btn_general_settings"));
    ASSERT_TRUE(untilScreen(GameSettingsScreen::SCREEN_NAME));
    ASSERT_TRUE(untilShown(GameSettingsScreen::LANGUAGE_BUTTON)) << shownNames();
    EXPECT_TRUE(isShown("chk_setting_1"));
    picture("general-settings");

    ASSERT_TRUE(press(GameSettingsScreen::LANGUAGE_BUTTON));
    ASSERT_TRUE(untilScreen(LanguageSettingScreen::SCREEN_NAME));
    ASSERT_TRUE(untilShown("chk_languageja")) << shownNames();
    picture("language-list");
    ASSERT_TRUE(press("chk_languageja"));
    EXPECT_EQ(Localiser::getCurrentLanguage(), "ja");
    EXPECT_EQ(label(LanguageSettingScreen::TITLE), "Language") << "the list keeps its words";
    ASSERT_TRUE(until([this] { return serverLanguage() == "ja"; })) << "the server was not told";

    // Back: the general settings and then the menu are built in Japanese.
    ASSERT_TRUE(press("btn_back"));
    ASSERT_TRUE(untilScreen(GameSettingsScreen::SCREEN_NAME));
    ASSERT_TRUE(untilShown(GameSettingsScreen::LANGUAGE_BUTTON));
    EXPECT_EQ(label("loc_general_settings"), "一般設定");
    picture("general-settings-ja");
    ASSERT_TRUE(press("btn_back"));
    ASSERT_TRUE(untilShown("btn_general_settings"));
    ASSERT_TRUE(press("btn_back"));
    ASSERT_TRUE(until([] { return state() == MainScreenState::getInstance() && isShown("btn_challenge"); }))
        << "on " << screen();
    EXPECT_EQ(label("pos_league"), "対戦");
    picture("main-menu-ja");
}

TEST_F(SettingsFlowTest, TheSpinTutorialFromTheListIsPlayedToItsEndAndCounted) {
    toMenu();
    ASSERT_TRUE(press("btn_settings"));
    ASSERT_TRUE(untilShown("btn_tutorial")) << shownNames();
    ASSERT_TRUE(press("btn_tutorial"));
    ASSERT_TRUE(untilScreen(TutorialListScreen::SCREEN_NAME));
    ASSERT_TRUE(untilShown("btn_spin")) << shownNames();
    picture("tutorial-list");

    ASSERT_TRUE(press("btn_spin"));
    ASSERT_TRUE(until([] { return state() == SpinTutorialScreenState::getInstance(); })) << "on " << screen();
    ASSERT_TRUE(playSpinTutorial([this](const std::string& step) { picture("spin-" + step); }));
    ASSERT_TRUE(until([] { return state() == TutorialListScreenState::getInstance() && isShown("btn_spin"); }))
        << "on " << screen();

    // Leaving the list reads the achievements again: the spin tutorial's now has its progress.
    ASSERT_TRUE(press("btn_back"));
    ASSERT_TRUE(until([] {
        Achievement* spin = Achievement::getAchievement(Achievement::SPIN_ACHIEVEMENT_ID);
        return spin && spin->getProgress() == 1;
    })) << "the server did not count the tutorial";
    ASSERT_TRUE(untilShown("btn_general_settings")) << "back in the settings; on " << screen();
}

}  // namespace
}  // namespace pool::testing
