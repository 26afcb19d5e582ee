// The main road from a fresh machine, through the screens against the local server: start-up to
// the first screen, a guest sign-up, the gameplay tutorial and the prompt chain to the main menu,
// the match list, a match against the computer started from the new-game menu, the toss, the
// player's turns and the computer's (pushed, and replayed here), the result popup and the whole
// game's replay from it, the post-match ad or the level-up dialog where they come, and the match
// list again with the finished match on it. Every screen passed is checked by the named objects on
// it and saved as a picture.
#include <initializer_list>
#include <string>
#include <typeinfo>

#include "model/Cue.h"
#include "model/Match.h"
#include "model/MatchController.h"
#include "net/ServerRequest.h"
#include "screens/competition/LevelUpDialogScreenState.h"
#include "screens/menu/AdScreenState.h"
#include "screens/menu/CustomiseAccountScreenState.h"
#include "screens/menu/GeneralTutorialScreen.h"
#include "screens/menu/GeneralTutorialScreenState.h"
#include "screens/menu/LeagueMatchesLayer.h"
#include "screens/menu/LeagueMatchesScreenState.h"
#include "screens/play/FlippingCoinScreen.h"
#include "screens/play/FlippingCoinScreenState.h"
#include "screens/play/MatchOverScreen.h"
#include "screens/play/MatchOverScreenState.h"
#include "screens/play/ReplayFullGameScreenState.h"
#include "screens/play/ReplayOpponentScreenState.h"
#include "screens/play/ReplayScreen.h"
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

    // The gameplay tutorial a new player is sent through, played to its end on the practice table;
    // each step is pictured.
    void playThroughGameplayTutorial() {
        ASSERT_TRUE(until([] { return state() != FirstScreenState::getInstance(); }));
        ASSERT_EQ(state(), GeneralTutorialScreenState::getInstance()) << "a new player meets the tutorial";
        ASSERT_TRUE(playGameplayTutorial([this](const std::string& step) {
            passes("tutorial-" + step, {GeneralTutorialScreen::SKIP_BUTTON, GeneralTutorialScreen::HINTS_BUTTON});
        }));
    }

    // The prompts the chain opens on the way to the main menu are closed, each pictured; the
    // report step leads on to the main menu (through the level-up dialog when the player rose).
    void throughPromptChainToMainMenu() {
        ASSERT_TRUE(throughPromptChain([this](const std::string& prompt) {
            if (prompt == "level-up")
                passes(prompt, {LevelUpDialogScreenState::CLOSE_BUTTON});
            else
                passes(prompt, {CustomiseAccountScreenState::CONFIRM_BUTTON});
        }));
    }
};

TEST_F(MainRoadFlowTest, FromAFreshMachineToAFinishedMatchOnTheMatchList) {
    ASSERT_TRUE(until([] { return isShown(SplashScreen::LOADING_BAR); }));
    passes("splash", {SplashScreen::COMPANY_LOGO, SplashScreen::LOADING_BAR});
    ASSERT_TRUE(untilStartedUp());
    passes("first-screen", {FirstScreen::WIDE_BUTTON});

    ASSERT_TRUE(press(FirstScreen::WIDE_BUTTON));
    playThroughGameplayTutorial();
    throughPromptChainToMainMenu();
    ASSERT_TRUE(ServerRequest::isLoggedIn());
    passes("main-menu", {"btn_challenge", "btn_settings"});
    // The signed-in player's configuration: the table's values and the catalogue of cues to play with.
    ASSERT_TRUE(until([] { return Cue::getCuesCount() > 0; }));

    ASSERT_TRUE(press("btn_challenge"));
    ASSERT_TRUE(untilMatchList());
    passes("match-list-empty", {LeagueMatchesScreenState::NEW_GAME_BUTTON});

    ASSERT_TRUE(press(LeagueMatchesScreenState::NEW_GAME_BUTTON));
    ASSERT_TRUE(until([] { return isPressable("btn_computer"); })) << shownNames();
    passes("new-game", {"btn_computer"});
    ASSERT_TRUE(press("btn_computer"));

    FlippingCoinScreen* toss = untilToss();
    ASSERT_NE(toss, nullptr) << shownNames();
    MatchController* matches = MatchController::getInstance();
    const int matchId = matches->getCurrentMatchId();
    ASSERT_NE(matches->getMatch(matchId), nullptr);
    seconds(0.9f);
    passes("toss", {});

    // The first own turn and the first replay of the computer's turn are pictured on the way; the
    // rest of the match is played on to its result.
    bool ownTurnSeen = false, replaySeen = false;
    RestWatch rests;
    auto tip = [] { return isPressable(TutorialDeprecated::CLOSE_BUTTON) && !isResultShown(); };
    auto replayShown = [] {
        return state() == ReplayOpponentScreenState::getInstance() && screen() == ReplayScreen::SCREEN_NAME &&
               isShown("btn_exit_replay");
    };
    for (int shots = 0; shots < 20 && !(ownTurnSeen && replaySeen) && !isResultShown();) {
        ASSERT_TRUE(until([&] { return isResultShown() || tip() || tableAwaitingShot() || (!replaySeen && replayShown()); }))
            << "on " << screen() << " (" << typeid(*state()).name() << "); shown:" << shownNames();
        if (isResultShown())
            break;
        if (!replaySeen && replayShown()) {
            passes("opponent-replay", {"btn_exit_replay", "btn_next_turn"});
            replaySeen = true;
        } else if (tip()) {
            passes("tip", {TutorialDeprecated::CLOSE_BUTTON});
            // A tip may also go by itself meanwhile.
            ASSERT_TRUE(press(TutorialDeprecated::CLOSE_BUTTON) || !tip());
        } else if (tableAwaitingShot()) {
            if (!ownTurnSeen)
                passes("own-turn", {});
            ownTurnSeen = true;
            ++shots;
            ASSERT_TRUE(playWatchedShotAt(chooseTarget(), rests));
        }
        ASSERT_TRUE(restsAsServerDecided(rests, false));
    }
    ASSERT_TRUE(playMatchToEnd());
    seconds(0.6f);
    passes("result", {MatchOverScreen::CLOSE_BUTTON, MatchOverScreen::REPLAY_BUTTON});

    // The whole game replayed from the result, skipped to its end and left.
    ASSERT_TRUE(press(MatchOverScreen::REPLAY_BUTTON));
    ASSERT_TRUE(until([] {
        return state() == ReplayFullGameScreenState::getInstance() && screen() == ReplayScreen::SCREEN_NAME &&
               isPressable("btn_skip_ahead");
    })) << shownNames();
    seconds(0.5f);
    passes("full-replay", {"btn_skip_ahead"});
    ASSERT_TRUE(press("btn_skip_ahead"));
    ASSERT_TRUE(until([] { return isPressable("btn_exit_replay"); })) << shownNames();
    ASSERT_TRUE(press("btn_exit_replay"));
    // Back on the result, closed: the post-match ad or the level-up dialog where they come, then
    // the match list with the finished match on it.
    ASSERT_TRUE(until(isResultShown)) << "on " << screen() << " (" << typeid(*state()).name() << ")";
    ASSERT_TRUE(press(MatchOverScreen::CLOSE_BUTTON));
    for (int steps = 0; steps < 4 && !showsMatchList(); ++steps) {
        ASSERT_TRUE(until([] {
            return showsMatchList() || isPressable(LevelUpDialogScreenState::CLOSE_BUTTON) ||
                   state() == AdScreenState::getInstance();
        })) << "on " << screen() << " (" << typeid(*state()).name() << "); shown:" << shownNames();
        if (isPressable(LevelUpDialogScreenState::CLOSE_BUTTON)) {
            passes("level-up", {LevelUpDialogScreenState::CLOSE_BUTTON});
            ASSERT_TRUE(press(LevelUpDialogScreenState::CLOSE_BUTTON));
        } else if (state() == AdScreenState::getInstance()) {
            // The desktop's simulated ad shows nothing and ends by itself.
            ASSERT_TRUE(until([] { return state() != AdScreenState::getInstance(); }));
        }
    }
    ASSERT_TRUE(untilMatchList());
    const std::string box = std::string(LeagueMatchesLayer::BOX_PREFIX) + LeagueMatchesLayer::suffixOf(matchId);
    ASSERT_TRUE(untilShown(box)) << shownNames();
    const Match* finished = matches->getMatch(matchId);
    ASSERT_NE(finished, nullptr);
    EXPECT_NE(finished->getWinningUserId(), -1) << "the server ended the match";
    EXPECT_TRUE(isShown(std::string(LeagueMatchesLayer::DISMISS_PREFIX) + LeagueMatchesLayer::suffixOf(matchId)))
        << "a finished match can be dismissed";
    passes("match-list-finished", {LeagueMatchesScreenState::NEW_GAME_BUTTON});
}

}  // namespace
}  // namespace pool::testing
