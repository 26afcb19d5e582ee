// The settings menu and the screens it leads to, built from the packaged layouts and sheets: the
// menu's routing, the credits and the coming-soon popup, the tutorial list's return chain, the
// general settings' switches acting on the mixer and the push bridge, the registration-id branch,
// and the language list with its capped rows, its change and the server's copy of it.
#include <gtest/gtest.h>

#include <json/value.h>

#include <map>

#include "core/ConfigStore.h"
#include "core/Localiser.h"
#include "engine/audio/RecordingAudio.h"
#include "engine/scene/Label.h"
#include "engine/ui/MenuItem.h"
#include "model/Achievement.h"
#include "net/platform/DeviceNotificationHelper.h"
#include "net/platform/SoundHelper.h"
#include "screens/MenuFixture.h"
#include "screens/competition/KnockoutTournamentSelectionScreenState.h"
#include "screens/menu/CreditsScreen.h"
#include "screens/menu/CreditsScreenState.h"
#include "screens/menu/GameSettingsScreen.h"
#include "screens/menu/GameSettingsScreenState.h"
#include "screens/menu/GeneralTutorialScreenState.h"
#include "screens/menu/HelpFanScreenState.h"
#include "screens/menu/MainScreen.h"
#include "screens/menu/MainScreenState.h"
#include "screens/menu/PesterScreenState.h"
#include "screens/menu/SettingLayer.h"
#include "screens/menu/SettingsScreenState.h"
#include "screens/menu/SpinTutorialScreenState.h"
#include "screens/menu/TutorialListScreen.h"
#include "screens/menu/TutorialListScreenState.h"
#include "screens/play/PracticePlayScreenState.h"
#include "screens/shop/StoreScreenState.h"
#include "screens/social/BlockManagementScreenState.h"
#include "screens/start/AccountSettingsScreenState.h"
#include "screens/start/ConfigUpdateScreenState.h"
#include "ui/PoolTutorial.h"
#include "ui/QMCheckBox.h"

namespace pool::testing {
namespace {

// The tests drive the screen states' singletons and check them on two sides: the state that
// execute() or back() returns, and the effects left in recorders. The fixture owns three of those
// recorders, audio_ for the mixer and channels_ and pushSound_ for the notification switches;
// requests are read from the inherited peer. A returned state is only an answer, so a test that
// wants to go there passes it to changeState() or enter() itself. Views are built over several
// frames, so enter() has to come before item(), box() or text() looks anything up.
class SettingsScreensTest : public MenuFixture {
  protected:
    // Runs before each test, on a fixture object GoogleTest has just made, so the recorders start
    // from their initial values. The Java methods are registered anew each time because their
    // lambdas capture this fixture.
    void SetUp() override {
        MenuFixture::SetUp();
        engine::AudioEngine::setCurrent(&audio_);
        for (const char* file : {"assets/sql/display-texts-main-menu.sql", "assets/sql/display-texts-settings.sql",
                                 "assets/sql/display-texts-languages.sql"})
            execAll(readSourceFile(file));
        // Both replies are scripted up front: a language change sends the PUT, and leaving the
        // tutorial list after a finished tutorial sends the GET.
        peer.script("PUT", "/users/7", {200, "{}"});
        peer.script("GET", "/achievements", {200, R"({"lu": 2})"});
        // The notification adapter keeps a switch per kind, and the sound's.
        const std::string adapter = java::classPath("notification/NotificationAdapter");
        auto& registry = java::JavaRegistry::getInstance();
        // The third argument is the JNI signature, here one string in and a boolean out. The
        // lambda has to match it, since std::get by type takes only the type that was really
        // passed.
        registry.registerMethod(adapter, "isPostNotificationEnabled", "(Ljava/lang/String;)Z",
                                [this](const java::JArgs& a) -> java::JValue {
                                    // A kind missing from the map is inserted by operator[] as
                                    // false, so an unknown kind reads as switched off.
                                    return channels_[std::get<std::string>(a[0])];
                                });
        registry.registerMethod(adapter, "setPostNotificationEnabled", "(Ljava/lang/String;Z)V",
                                [this](const java::JArgs& a) -> java::JValue {
                                    channels_[std::get<std::string>(a[0])] = std::get<bool>(a[1]);
                                    return java::JValue();
                                });
        registry.registerMethod(adapter, "isNotificationSoundEnabled", "()Z",
                                [this](const java::JArgs&) -> java::JValue { return pushSound_; });
        registry.registerMethod(adapter, "setNotificationSoundEnabled", "(Z)V",
                                [this](const java::JArgs& a) -> java::JValue {
                                    pushSound_ = std::get<bool>(a[0]);
                                    return java::JValue();
                                });
        // Opening the FAQ does nothing here; the test of the menu only counts the call through
        // javaCalls().
        registry.registerMethod(java::classPath("FaqAdapter"), "showFaq",
                                "(Ljava/lang/String;Ljava/lang/String;)V",
                                [](const java::JArgs&) { return java::JValue(); });
    }
    // The engine's static pointer is cleared before the base class tears down, because audio_ is a
    // member and dies with the fixture. Left set, the pointer would outlive the recorder.
    void TearDown() override {
        engine::AudioEngine::setCurrent(nullptr);
        MenuFixture::TearDown();
    }
    // Runs a script one statement at a time. Each statement must end in a semicolon directly
    // followed by a newline: "A;\nB;\n" runs "A;" and then "B;", as the length end - at + 1 keeps
    // the semicolon and the step of 2 skips the newline. Text after the last such pair is not run.
    void execAll(const std::string& sql) {
        for (size_t at = 0, end; (end = sql.find(";\n", at)) != std::string::npos; at = end + 2)
            exec(sql.substr(at, end - at + 1));
    }

    // Changes to the controller and frames until its view says it is shown.
    BasicScreen* enter(ScreenState* state, const std::string& screen) {
        ScreenState::changeState(state);
        // An enabled view that already has named objects counts as shown. The null check on the
        // current screen comes first because the predicate is also asked while the change is still
        // under way.
        framesUntil([&] {
            BasicScreen* current = BasicScreen::getCurrentScreen();
            return ScreenState::getCurrentScreenName() == screen && current && current->isEnabled() &&
                   !current->getObjectNames().empty();
        });
        // The result is judged by the screen's name alone, so a null tells the caller that the
        // change led somewhere else or did not happen in time.
        return ScreenState::getCurrentScreenName() == screen ? BasicScreen::getCurrentScreen() : nullptr;
    }
    // Finds a button by name, first in the current screen and then in the layer the main menu
    // hosts. A null means that no such object exists or that it is not a menu item; the casts pass
    // a null through. A current screen must exist already.
    static engine::MenuItem* item(const std::string& name) {
        auto* found = dynamic_cast<engine::MenuItem*>(BasicScreen::getCurrentScreen()->getObject(name));
        if (found)
            return found;
        // A layer's own button, as the menu hosts it.
        if (MainScreen* menu = MainScreenState::getMainScreen(); menu && menu->getLayer())
            return dynamic_cast<engine::MenuItem*>(menu->getLayer()->getObject(name));
        return nullptr;
    }
    // Also null when the name belongs to a button that is no check box, so tests can use it to
    // prove that a box is absent.
    static QMCheckBox* box(const std::string& name) { return dynamic_cast<QMCheckBox*>(item(name)); }
    // A tap on the box as a finger gives it: the box toggles, then the view passes it on.
    static void toggle(const std::string& name) {
        // A failed ASSERT leaves only this helper, not the test that called it, and needs the
        // helper to return void. The name is streamed so that the report tells which box was
        // missing.
        QMCheckBox* b = box(name);
        ASSERT_NE(b, nullptr) << name;
        b->activate();
    }
    // Searches the current screen only, not a hosted layer, and gives the same empty string for a
    // missing label as for a blank one.
    static std::string text(const std::string& name) {
        auto* label = dynamic_cast<engine::Label*>(BasicScreen::getCurrentScreen()->getObject(name));
        return label ? label->getString() : "";
    }
    // Adds each comparison as 0 or 1, so a record of play, stop, play gives 2 for play. It counts
    // from the start of the test, not since the last call.
    static size_t countOps(const engine::RecordingAudio& audio, engine::RecordingAudio::Op op) {
        size_t n = 0;
        for (const auto& call : audio.calls()) n += call.op == op;
        return n;
    }

    engine::RecordingAudio audio_;
    // The starting values are those the boxes 4, 5 and 6 must show when the view opens. They are
    // mixed, so a box wired to the wrong kind can be told from the right one.
    std::map<std::string, bool> channels_{{"m", true}, {"l", false}, {"c", true}};
    bool pushSound_ = false;
};

// The main menu has to stand first, since the settings appear as a layer inside its view. No
// returned state is entered, so the same layer serves every row of the table.
TEST_F(SettingsScreensTest, TheSettingsMenuSwapsTheLayerAndRoutesEachButton) {
    ASSERT_NE(enter(MainScreenState::getInstance(), MainScreen::SCREEN_NAME), nullptr);
    MainScreen* menu = MainScreenState::getMainScreen();
    SettingsScreenState* settings = SettingsScreenState::getInstance();
    ScreenState::changeState(settings);
    step();
    ASSERT_EQ(MainScreenState::getMainScreen(), menu) << "the same menu view, another layer";
    ASSERT_EQ(menu->getLayer()->getScreenName(), SettingLayer::SCREEN_NAME);
    MenuLayer* layer = menu->getLayer();
    // A second show() must leave the layer's pointer as it is; a rebuilt layer would leave the
    // pointers already taken by the test stale.
    settings->show();
    EXPECT_EQ(menu->getLayer(), layer) << "shown again, the layer stays";
    EXPECT_EQ(layer->getLayerTitle(), "loc_settings");

    // One row pairs a button's name with the state execute() must return for it. A row that
    // expects the settings themselves is a button that acts without leaving.
    struct Route {
        const char* button;
        ScreenState* next;
    };
    for (const Route& r : {Route{"btn_general_settings", GameSettingsScreenState::getInstance()},
                           Route{"btn_account_settings", AccountSettingsScreenState::getInstance()},
                           Route{"btn_fan", HelpFanScreenState::getInstance()},
                           Route{"btn_tutorial", TutorialListScreenState::getInstance()},
                           Route{"btn_credits", CreditsScreenState::getInstance()},
                           Route{"btn_more_games", settings}, Route{"btn_help", settings},
                           Route{"btn_bc_shop", StoreScreenState::getInstance()},
                           Route{"btn_back", PesterScreenState::getInstance()}}) {
        SCOPED_TRACE(r.button);
        // The stored state is shared by all screens, so it is cleared for each row. Otherwise
        // btn_bc_shop would pass on the value btn_account_settings had left behind.
        ScreenState::storeState(nullptr);
        // Set to true for each row so that the false expected after btn_help can only come from
        // that press.
        ConfigUpdateScreenState::getInstance()->setShouldCheckUpdates(true);
        engine::MenuItem* pressed = item(r.button);
        if (!pressed) {  // the broadcast centre's and the top bar's buttons are the menu's own
            // A bare item with the right name is enough here, because these routes are chosen by
            // the name of the item pressed.
            pressed = engine::MenuItem::create();
            pressed->setName(r.button);
        }
        EXPECT_EQ(settings->execute(pressed), r.next);
        const std::string name = r.button;
        if (name == "btn_account_settings" || name == "btn_bc_shop") {
            EXPECT_EQ(ScreenState::getStoredState(), settings) << "the way back";
        }
        if (name == "btn_tutorial") {
            EXPECT_EQ(TutorialListScreenState::getInstance()->getPreviousState(), settings);
        }
        if (name == "btn_help") {
            EXPECT_FALSE(ConfigUpdateScreenState::getInstance()->getShouldCheckUpdates());
            // The count covers the whole test, and is exactly one because btn_help stands in the
            // table once.
            EXPECT_EQ(javaCalls("showFaq"), 1u);
        }
    }
    // With a dialog up the back key does nothing.
    menu->setEnabled(false);
    EXPECT_EQ(settings->back(), settings);
}

TEST_F(SettingsScreensTest, TheCreditsShowOnceAndLeadBackToTheSettings) {
    CreditsScreenState* credits = CreditsScreenState::getInstance();
    BasicScreen* view = enter(credits, CreditsScreen::SCREEN_NAME);
    ASSERT_NE(view, nullptr);
    engine::Node* text = view->getObject(CreditsScreen::TEXT);
    ASSERT_NE(text, nullptr);
    EXPECT_NE(dynamic_cast<engine::Label*>(text)->getString().find("Quillmoor"), std::string::npos);
    // The state is already on show, so this call must find its view and keep it. The frame after
    // it gives a second screen the chance to turn up before the pointers are compared.
    credits->show();
    step();
    EXPECT_EQ(BasicScreen::getCurrentScreen(), view) << "no second screen";
    EXPECT_EQ(credits->execute(item("btn_back")), SettingsScreenState::getInstance());
    // A disabled view stands for one covered by a dialog: back() then returns the state itself
    // instead of the settings.
    view->setEnabled(false);
    EXPECT_EQ(credits->back(), credits);
}

TEST_F(SettingsScreensTest, TheComingSoonPopupIsBuiltOnceAndClosesToTheTournaments) {
    ComingSoonDialogState* popup = ComingSoonDialogState::getInstance();
    ScreenState::changeState(popup);
    BasicScreen* dialog = dialogLayer(ComingSoonDialog::DIALOG_LAYER);
    ASSERT_NE(dialog, nullptr);
    // Kept because the later lookups ask this screen for the popup's layer, both while it is open
    // and once it is gone.
    BasicScreen* under = BasicScreen::getCurrentScreen();
    EXPECT_EQ(ScreenState::getCurrentScreenName(), "main_menu") << "the tournament cards beneath";
    popup->show();
    step();
    EXPECT_EQ(under->getDialogLayer(ComingSoonDialog::DIALOG_LAYER), dialog) << "the same layer again";
    // An item with any other name must neither route nor close; the close button is still found in
    // the dialog afterwards.
    auto* other = engine::MenuItem::create();
    other->setName("btn_framed_blue");
    EXPECT_EQ(popup->execute(other), popup);
    auto* close = dynamic_cast<engine::MenuItem*>(dialog->getObject(ComingSoonDialogState::CLOSE_BUTTON));
    ASSERT_NE(close, nullptr);
    // The press itself removes the layer. The returned state is not entered, so the next line sees
    // the effect of execute() alone.
    EXPECT_EQ(popup->execute(close), KnockoutTournamentSelectionScreenState::getInstance());
    EXPECT_EQ(under->getDialogLayer(ComingSoonDialog::DIALOG_LAYER), nullptr);
    EXPECT_EQ(popup->back(), popup) << "nothing to close any more";
}

TEST_F(SettingsScreensTest, TheTutorialListLeadsToItsOpenerAfterAnyNumberOfTutorials) {
    ScreenState* opener = SettingsScreenState::getInstance();
    TutorialListScreenState* list = TutorialListScreenState::getInstance();
    // The opener is recorded before the list is entered, as whoever opens the list would do. Every
    // later way out of the list is measured against it.
    list->storeCurrentStateAsPreviousState(opener);
    BasicScreen* view = enter(list, TutorialListScreen::SCREEN_NAME);
    ASSERT_NE(view, nullptr);
    for (const char* name : {"btn_general", "btn_spin", "btn_practice", "btn_back"})
        EXPECT_NE(item(name), nullptr) << name;
    EXPECT_EQ(list->execute(item("btn_spin")), SpinTutorialScreenState::getInstance());
    EXPECT_EQ(ScreenState::getStoredState(), list) << "the tutorials come back to the list";
    EXPECT_EQ(list->execute(item("btn_general")), GeneralTutorialScreenState::getInstance());

    // The practice table and back.
    PracticePlayScreenState* practice = PracticePlayScreenState::getInstance();
    EXPECT_EQ(list->execute(item("btn_practice")), practice);
    // A real round trip, unlike the two routes above. Entering the list again from the practice
    // table must not replace its recorded opener, which the back button is still expected to
    // return below.
    ScreenState::changeState(practice);
    ScreenState::changeState(practice->back());
    ASSERT_NE(enter(list, TutorialListScreen::SCREEN_NAME), nullptr);
    EXPECT_EQ(ScreenState::getCurrentState(), list);

    // Leaving sends nothing, unless a finished tutorial asked for the achievements.
    EXPECT_EQ(list->execute(item("btn_back")), opener);
    EXPECT_EQ(requests("GET", "/achievements"), 0u);
    // The list has not been left, as the state returned by its back button was not entered, so it
    // can be asked to go back again. Only this flag differs between the two calls, which ties the
    // request to it.
    Achievement::setShouldFetchAchievements();
    EXPECT_EQ(list->back(), opener);
    EXPECT_TRUE(framesUntil([&] { return requests("GET", "/achievements") == 1u; }));
    BasicScreen::getCurrentScreen()->setEnabled(false);
    EXPECT_EQ(list->back(), list) << "nothing while a dialog is up";
}

TEST_F(SettingsScreensTest, EachSwitchActsOnItsSettingAtOnce) {
    // An id that is not empty selects the push section, and it has to be set before the view is
    // built, because the section is laid out then.
    DeviceNotificationHelper::setRegistrationIdForTests("device-1");
    setBackgroundMusic("music_theme_1.mp3");
    // Sound is switched off before the view opens, so box 2 has to start unchecked and its toggle
    // has to end in true.
    setConfigBool("sound-enabled", false, false);
    BasicScreen* view = enter(GameSettingsScreenState::getInstance(), GameSettingsScreen::SCREEN_NAME);
    ASSERT_NE(view, nullptr);
    // Each box shows its setting as it stands.
    for (const auto& [name, checked] : {std::pair{"chk_setting_1", true}, std::pair{"chk_setting_2", false},
                                        std::pair{"chk_setting_4", true}, std::pair{"chk_setting_5", false},
                                        std::pair{"chk_setting_6", true}, std::pair{"chk_setting_7", false}}) {
        // Stops the test on a missing box, as the next line dereferences it.
        ASSERT_NE(box(name), nullptr) << name;
        EXPECT_EQ(box(name)->isChecked(), checked) << name;
    }
    EXPECT_EQ(item("btn_framed_blue_wide_4"), nullptr) << "no services section beside the push one";

    // Each box moves its own setting only.
    toggle("chk_setting_5");
    // The kind "l" goes from false to true while "m" keeps its true, so box 5 is shown to act on
    // its own kind. The toggles after it each flip a starting value in the same way.
    EXPECT_TRUE(channels_["l"]);
    EXPECT_TRUE(channels_["m"]);
    toggle("chk_setting_4");
    EXPECT_FALSE(channels_["m"]);
    toggle("chk_setting_6");
    EXPECT_FALSE(channels_["c"]);
    toggle("chk_setting_7");
    EXPECT_TRUE(pushSound_);
    toggle("chk_setting_2");
    EXPECT_TRUE(isSoundEnabled());

    // The music twice: stopped, then played again; the setting ends as it began.
    toggle("chk_setting_1");
    EXPECT_FALSE(isMusicEnabled());
    // The recorder has counted since SetUp, so exactly one stop also means that opening the view
    // stopped nothing.
    EXPECT_EQ(countOps(audio_, engine::RecordingAudio::Op::STOP_MUSIC), 1u);
    toggle("chk_setting_1");
    EXPECT_TRUE(isMusicEnabled());
    // One play in the whole test: neither choosing the track nor opening the settings played it,
    // only the second toggle did.
    EXPECT_EQ(countOps(audio_, engine::RecordingAudio::Op::PLAY_MUSIC), 1u);

    // The hints come back; the buttons lead to the blocked players and the languages.
    PoolTutorial::setShouldShow(PoolTutorial::BREAKING_HINT_NAME, false);
    GameSettingsScreenState* settings = GameSettingsScreenState::getInstance();
    EXPECT_EQ(settings->execute(item("btn_framed_blue_wide_0")), settings);
    // The hint was set to false just above, so a true here can only come from the press of button
    // 0, which stays on the same screen.
    EXPECT_TRUE(PoolTutorial::shouldShow(PoolTutorial::BREAKING_HINT_NAME));
    EXPECT_EQ(settings->execute(item("btn_framed_blue_wide_1")), BlockManagementScreenState::getInstance());
    // As with the buttons before it, the returned state is not entered, so btn_back can still be
    // found on this view.
    EXPECT_EQ(settings->execute(item(GameSettingsScreen::LANGUAGE_BUTTON)), LanguageSettingScreenState::getInstance());
    EXPECT_EQ(settings->execute(item("btn_back")), SettingsScreenState::getInstance());
    view->setEnabled(false);
    EXPECT_EQ(settings->back(), settings);
}

TEST_F(SettingsScreensTest, WithoutARegistrationIdTheServicesSectionStandsInForThePushOne) {
    // The counterpart of the test above: the empty id has to be in place before the view is built,
    // since that is when one of the two sections is laid out.
    DeviceNotificationHelper::setRegistrationIdForTests("");
    BasicScreen* view = enter(GameSettingsScreenState::getInstance(), GameSettingsScreen::SCREEN_NAME);
    ASSERT_NE(view, nullptr);
    for (const char* name : {"chk_setting_4", "chk_setting_5", "chk_setting_6", "chk_setting_7"})
        EXPECT_EQ(item(name), nullptr) << name;
    ASSERT_NE(item("btn_framed_blue_wide_4"), nullptr);
    // The returned state is not looked at; what counts is the one call that goes out to the
    // platform.
    GameSettingsScreenState::getInstance()->execute(item("btn_framed_blue_wide_4"));
    EXPECT_EQ(javaCalls("openUrl"), 1u) << "the services' store page";
}

TEST_F(SettingsScreensTest, ALanguageChosenIsCurrentAtOnceToldToTheServerAndShownFromTheNextView) {
    // Fixes the starting language, so that the checks for "en" and the later change to "de" do not
    // depend on the device or on another test.
    Localiser::setCurrentLanguage("en");
    ASSERT_EQ(Localiser::getSupportedLanguages().size(), 6u);
    LanguageSettingScreenState* languages = LanguageSettingScreenState::getInstance();
    BasicScreen* view = enter(languages, LanguageSettingScreen::SCREEN_NAME);
    ASSERT_NE(view, nullptr);
    // A box is named by its language code, as in "chk_languagede", and only the one of the current
    // language may be checked.
    for (const std::string& code : Localiser::getSupportedLanguages()) {
        ASSERT_NE(box("chk_language" + code), nullptr) << code;
        EXPECT_EQ(box("chk_language" + code)->isChecked(), code == "en");
    }
    EXPECT_FALSE(box("chk_languageen")->isEnabled()) << "the chosen language cannot be chosen again";
    // Read before the change, to prove afterwards that the open view was not rewritten.
    const std::string title = text(LanguageSettingScreen::TITLE);

    toggle("chk_languagede");
    EXPECT_EQ(Localiser::getCurrentLanguage(), "de");
    EXPECT_EQ(getConfigStr("current-language", ""), "de");
    EXPECT_FALSE(box("chk_languageen")->isChecked()) << "one box at a time";
    EXPECT_EQ(text(LanguageSettingScreen::TITLE), title) << "the list keeps the words it was built with";
    // The request leaves over the following frames. The wait must be an ASSERT, because back() on
    // an empty list of requests would be undefined. It stops at the first frame that shows the
    // PUT, so the last request received is that one.
    ASSERT_TRUE(framesUntil([&] { return requests("PUT", "/users/7") == 1u; }));
    EXPECT_EQ(parseJson(peer.received().back().body)["language"].asString(), "de");

    // Back to the general settings, built anew: the new flag and the new words.
    ScreenState::changeState(languages->execute(item("btn_back")));
    ASSERT_TRUE(framesUntil([] { return ScreenState::getCurrentScreenName() == GameSettingsScreen::SCREEN_NAME; }));
    // The lambda returns the node's pointer, which counts as true once the button is built. The
    // screen's name changes earlier than its objects appear, hence this second wait.
    framesUntil([] { return BasicScreen::getCurrentScreen()->getObject(GameSettingsScreen::LANGUAGE_BUTTON); });
    engine::Node* flag = BasicScreen::getCurrentScreen()->getObject(GameSettingsScreen::LANGUAGE_BUTTON);
    ASSERT_NE(flag, nullptr);
    EXPECT_FLOAT_EQ(flag->getScale(), 0.75f);
    // The names of these labels are the keys of their texts. The German words show that this view
    // was built after the change, unlike the language list, which kept its old title.
    EXPECT_EQ(text("loc_general_settings"), "Allgemein");
    EXPECT_EQ(text("loc_music_setting"), "Musik");
}

TEST_F(SettingsScreensTest, LanguagesBeyondTheLayoutsPlacesAreLeftOut) {
    exec("INSERT INTO localised_text (text_name, language, label_text) VALUES "
         "('loc_language', 'it', 'Lingua'), ('loc_language', 'nb', 'Språk'), ('loc_language', 'sv', 'Språk');");
    // The supported languages follow from the rows in the text table: the six there before and the
    // three just inserted, "it", "nb" and "sv", make nine.
    ASSERT_EQ(Localiser::getSupportedLanguages().size(), 9u);
    BasicScreen* view = enter(LanguageSettingScreenState::getInstance(), LanguageSettingScreen::SCREEN_NAME);
    ASSERT_NE(view, nullptr);
    // The limit is read from the layout sheet, so the test compares the rows with what the
    // packaged layout offers as well as with the number 6.
    const size_t places = LanguageSettingScreen::countPlaces(view->getLayoutPlist(LanguageSettingScreen::SCREEN_NAME));
    EXPECT_EQ(places, 6u);
    size_t rows = 0;
    // The comparison binds tighter than +=, so each language adds 1 when its box exists and 0 when
    // it does not. Nine languages on six places must give 6, with three left out.
    for (const std::string& code : Localiser::getSupportedLanguages()) rows += box("chk_language" + code) != nullptr;
    EXPECT_EQ(rows, places);
    EXPECT_EQ(box("chk_languagesv"), nullptr);
}

}  // namespace
}  // namespace pool::testing
