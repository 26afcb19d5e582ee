// The main road from a fresh machine, through the screens against the local server: start-up to
// the first screen, a guest sign-up, the gameplay tutorial and the prompt chain to the main menu,
// the match list, and a match against the computer started from the new-game menu up to its toss.
// Every screen passed is checked by the named objects on it and saved as a picture.
#include <initializer_list>
#include <string>
#include <typeinfo>

#include "engine/ui/MenuItem.h"
#include "model/Cue.h"
#include "model/MatchController.h"
#include "net/ServerRequest.h"
#include "screens/competition/LevelUpDialogScreenState.h"
#include "screens/menu/CustomiseAccountScreenState.h"
#include "screens/menu/GeneralTutorialScreen.h"
#include "screens/menu/GeneralTutorialScreenState.h"
#include "screens/menu/LeagueMatchesScreenState.h"
#include "screens/play/FlippingCoinScreen.h"
#include "screens/play/FlippingCoinScreenState.h"
#include "screens/start/FirstScreen.h"
#include "screens/start/SplashScreen.h"
#include "support/GameDriver.h"

namespace pool::testing {
namespace {

class MainRoadFlowTest : public GameDriver {
  protected:
    // The screen is the one expected: each named object is on it. Saved as main-road-<name>.png.
    void passes(const std::string& name, std::initializer_list<const char*> objects) {
        for (const char* object : objects) EXPECT_TRUE(isShown(object)) << object << " on " << name << ";" << shownNames();
        screenshot("main-road-" + name + ".png");
    }

    // Game time to allow for a view whose sheets load in real time while frames run far quicker
    // on a busy machine; until() still ends after 30 s of real time.
    static constexpr float LOAD_SECONDS = 600.0f;

    // The named button is on screen and takes presses.
    static bool pressable(const std::string& name) {
        auto* item = dynamic_cast<engine::MenuItem*>(object(name));
        return item && item->isEnabled() && isShown(name);
    }

    // The gameplay tutorial a new player is sent through, played to its end on the practice table;
    // each step is pictured.
    void playThroughGameplayTutorial() {
        ASSERT_TRUE(until([] { return state() != FirstScreenState::getInstance(); }, LOAD_SECONDS));
        ASSERT_EQ(state(), GeneralTutorialScreenState::getInstance()) << "a new player meets the tutorial";
        ASSERT_TRUE(playGameplayTutorial([this](const std::string& step) {
            passes("tutorial-" + step, {GeneralTutorialScreen::SKIP_BUTTON, GeneralTutorialScreen::HINTS_BUTTON});
        }));
    }

    // The prompts the chain opens on the way to the main menu are closed; the report step leads on
    // to the main menu (through the level-up dialog when the player rose).
    void throughPromptChainToMainMenu() {
        for (int steps = 0; steps < 8; ++steps) {
            ASSERT_TRUE(until([] {
                return pressable("btn_challenge") || pressable(CustomiseAccountScreenState::CLOSE_BUTTON) ||
                       pressable(LevelUpDialogScreenState::CLOSE_BUTTON);
            }, LOAD_SECONDS)) << "on " << screen() << " (" << typeid(*state()).name() << "); shown:" << shownNames();
            if (pressable(CustomiseAccountScreenState::CLOSE_BUTTON)) {
                passes("prompt-customise-account", {CustomiseAccountScreenState::CONFIRM_BUTTON});
                ASSERT_TRUE(press(CustomiseAccountScreenState::CLOSE_BUTTON));
            } else if (pressable(LevelUpDialogScreenState::CLOSE_BUTTON)) {
                passes("level-up", {LevelUpDialogScreenState::CLOSE_BUTTON});
                ASSERT_TRUE(press(LevelUpDialogScreenState::CLOSE_BUTTON));
            } else {
                return;
            }
        }
        FAIL() << "the prompt chain does not end";
    }
};

TEST_F(MainRoadFlowTest, FromAFreshMachineToTheTossOfAMatchAgainstTheComputer) {
    ASSERT_TRUE(until([] { return isShown(SplashScreen::LOADING_BAR); }, LOAD_SECONDS));
    passes("splash", {SplashScreen::COMPANY_LOGO, SplashScreen::LOADING_BAR});
    ASSERT_TRUE(untilStartedUp());
    passes("first-screen", {FirstScreen::WIDE_BUTTON});

    ASSERT_TRUE(press(FirstScreen::WIDE_BUTTON));
    playThroughGameplayTutorial();
    throughPromptChainToMainMenu();
    ASSERT_TRUE(ServerRequest::isLoggedIn());
    passes("main-menu", {"btn_challenge", "btn_settings"});
    // The signed-in player's configuration: the table's values and the catalogue of cues to play with.
    ASSERT_TRUE(until([] { return Cue::getCuesCount() > 0; }, LOAD_SECONDS));

    ASSERT_TRUE(press("btn_challenge"));
    ASSERT_TRUE(untilMatchList(LOAD_SECONDS));
    passes("match-list-empty", {LeagueMatchesScreenState::NEW_GAME_BUTTON});

    ASSERT_TRUE(press(LeagueMatchesScreenState::NEW_GAME_BUTTON));
    ASSERT_TRUE(until([] { return pressable("btn_computer"); }, LOAD_SECONDS)) << shownNames();
    passes("new-game", {"btn_computer"});
    ASSERT_TRUE(press("btn_computer"));

    FlippingCoinScreen* toss = nullptr;
    ASSERT_TRUE(until([&] {
        toss = dynamic_cast<FlippingCoinScreen*>(view() ? view()->getDialogLayer(FlippingCoinScreen::DIALOG_LAYER_NAME)
                                                        : nullptr);
        return state() == FlippingCoinScreenState::getInstance() && toss && toss->getCoin();
    }, LOAD_SECONDS)) << shownNames();
    EXPECT_NE(MatchController::getInstance()->getCurrentMatch(), nullptr);
    seconds(0.9f);
    passes("toss", {});
}

}  // namespace
}  // namespace pool::testing
