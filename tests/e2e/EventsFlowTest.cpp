// The timed events as a player meets them against the local game server: the event list from
// the main menu, an event's details, an entry paid in coins that the server takes through its
// bank, the run given up through the forfeit dialog, and, once the event has ended, its prize
// claimed and credited; an entry paid by a video on the desktop's simulated ad network, which
// reports the video to the server, and the paid entry offered when no video comes.
#include "core/ConfigStore.h"
#include "engine/scene/Label.h"
#include "engine/ui/MenuItem.h"
#include "model/MiniGameCompetition.h"
#include "model/Player.h"
#include "screens/menu/GeneralTutorialScreenState.h"
#include "screens/menu/MainScreenState.h"
#include "screens/menu/PesterScreenState.h"
#include "java/desktop/DesktopAds.h"
#include "java/desktop/DesktopJava.h"
#include "java/desktop/DesktopVideoClip.h"
#include "screens/minigames/ClearTableScreenState.h"
#include "screens/minigames/MiniGameCompetitionAdFailedScreen.h"
#include "screens/minigames/MiniGameCompetitionAdFailedScreenState.h"
#include "screens/minigames/MiniGameCompetitionInformationScreen.h"
#include "screens/minigames/MiniGameCompetitionInformationScreenState.h"
#include "screens/minigames/MiniGameCompetitionRewardDialog.h"
#include "screens/minigames/MiniGameCompetitionSelectionScreen.h"
#include "screens/minigames/MiniGameCompetitionSelectionScreenState.h"
#include "screens/play/ForfeitScreenState.h"
#include "screens/start/EntryViewState.h"
#include "screens/start/FirstScreen.h"
#include "screens/start/FirstScreenState.h"
#include "server/CompetitionStore.h"
#include "server/MatchStore.h"
#include "support/GameDriver.h"
#include "ui/ScrollableLayer.h"

namespace pool::testing {
namespace {

using List = MiniGameCompetitionSelectionScreen;
using Details = MiniGameCompetitionInformationScreen;

class EventsFlowTest : public GameDriver {
  protected:
    static List* list() { return dynamic_cast<List*>(BasicScreen::getCurrentScreen()); }
    // The list drawn from a fetch and taking input again.
    bool untilListed(size_t entries) {
        return until([entries] {
            return state() == MiniGameCompetitionSelectionScreenState::getInstance() && list() &&
                   list()->getShownCompetitions().size() == entries && list()->isEnabled();
        });
    }
    // Taps entry i of the list as a finger does.
    ::testing::AssertionResult pressEntry(size_t i) {
        engine::Node* menu = list()->getScrollView()->getInternalLayer()->getChildByTag(ScrollableLayer::MENU_TAG);
        if (!menu || i >= menu->getChildren().size())
            return ::testing::AssertionFailure() << "no entry " << i;
        seconds(0.3f);
        tap(centreOf(menu->getChildren()[i]));
        return ::testing::AssertionSuccess();
    }
    long long userId() const { return Player::getCurrentPlayer()->getServerId(); }
    std::array<int, 3> serverCredits() {
        server::Database database(serverDatabasePath());
        return server::MatchStore(database).balances(userId()).credits;
    }
};

TEST_F(EventsFlowTest, ThePlayerEntersForCoinsAndClaimsTheEndedEventsPrize) {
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
    ASSERT_TRUE(untilShown("btn_events")) << shownNames();
    seconds(1.0f);

    // The list from the main menu: the server's three running events.
    ASSERT_TRUE(press("btn_events"));
    ASSERT_TRUE(untilListed(3)) << "on " << screen();
    MiniGameCompetition* first = list()->getShownCompetitions()[0].get();
    const int eventId = first->getId();
    EXPECT_GT(first->getSecondsRemaining(), 0);
    EXPECT_EQ(first->getEntryFee(), MiniGameCompetition::FREE_ENTRY);
    seconds(1.0f);
    screenshot("events-list.png");

    // Three entries made before: the next one costs 100 coins. The list shows it after a fetch.
    {
        server::Database database(serverDatabasePath());
        server::CompetitionStore(database).saveEntry({eventId, userId(), 3, 0, std::nullopt, false});
    }
    ASSERT_TRUE(press("btn_back"));
    ASSERT_TRUE(untilShown("btn_events"));
    seconds(0.5f);
    ASSERT_TRUE(press("btn_events"));
    ASSERT_TRUE(untilListed(3));
    ASSERT_TRUE(pressEntry(0));
    ASSERT_TRUE(until([] {
        auto* details = dynamic_cast<Details*>(view());
        return details && details->isEnabled() && isShown(Details::PLAY_BUTTON);
    })) << "on " << screen();
    auto* details = dynamic_cast<Details*>(view());
    EXPECT_EQ(details->getMiniGameCompetition()->getId(), eventId);
    EXPECT_EQ(details->getMiniGameCompetition()->getEntryFee(), 100);
    EXPECT_TRUE(isShown("cmp_coin")) << "the fee in coins";
    seconds(1.0f);
    screenshot("events-details.png");

    const int coins = Player::getCredits(CreditType::COINS);
    ASSERT_GE(coins, 100);
    ASSERT_TRUE(press(Details::PLAY_BUTTON));
    ASSERT_TRUE(untilState(ClearTableScreenState::getInstance())) << "on " << screen();
    MiniGameCompetition* entered = ClearTableScreenState::getInstance()->getMiniGameCompetition();
    EXPECT_GT(entered->getMatchId(), server::CompetitionStore::RUN_ID_BASE);
    EXPECT_NE(entered->getMatch(), nullptr) << "the run's match is registered";
    EXPECT_EQ(Player::getCredits(CreditType::COINS), coins - 100);
    EXPECT_EQ(serverCredits()[0], coins - 100) << "the server took the fee";
    seconds(0.5f);
    screenshot("events-entered.png");

    // Back gives the run up through the forfeit dialog, which leads to the event list.
    const int runId = entered->getMatchId();
    ASSERT_TRUE(press("btn_back"));
    ASSERT_TRUE(untilShown(ForfeitScreenState::FORFEIT_BUTTON)) << "on " << screen();
    seconds(0.3f);
    ASSERT_TRUE(press(ForfeitScreenState::FORFEIT_BUTTON));
    ASSERT_TRUE(untilListed(3)) << "on " << screen();
    // A run of the player's finishes first in the event, and the event ends (the server's switch).
    {
        server::Database database(serverDatabasePath());
        server::CompetitionStore store(database);
        store.finishRun(runId, 61234);
        EXPECT_TRUE(store.endNow(eventId, static_cast<long long>(std::time(nullptr))));
    }
    ASSERT_TRUE(press("btn_back"));
    ASSERT_TRUE(untilShown("btn_events"));
    seconds(0.5f);
    ASSERT_TRUE(press("btn_events"));
    ASSERT_TRUE(untilListed(4)) << "the ended event waits to be claimed";
    MiniGameCompetition* ended = list()->getShownCompetitions()[0].get();
    ASSERT_EQ(ended->getId(), eventId);
    EXPECT_EQ(ended->getRanking(), 1);
    EXPECT_TRUE(ended->canClaim());
    // The main menu's events badge counts the result waiting.
    ASSERT_TRUE(press("btn_back"));
    ASSERT_TRUE(untilShown("btn_events"));
    EXPECT_TRUE(isShown("cmp_claim_reward"));
    auto* badge = dynamic_cast<engine::Label*>(object("pos_events_reward"));
    ASSERT_NE(badge, nullptr);
    EXPECT_EQ(badge->getString(), "1");
    seconds(0.5f);
    ASSERT_TRUE(press("btn_events"));
    ASSERT_TRUE(untilListed(4));
    seconds(1.5f);
    EXPECT_TRUE(isShown("cmp_claim_badge_0"));
    EXPECT_TRUE(isShown("pos_event_expired_0"));
    screenshot("events-ended.png");

    ASSERT_TRUE(pressEntry(0));
    ASSERT_TRUE(until([] {
        BasicScreen* dialog = view() ? view()->getDialogLayer(MiniGameCompetitionRewardDialog::DIALOG_LAYER_NAME) : nullptr;
        return dialog && dialog->isEnabled() && isShown(MiniGameCompetitionRewardDialog::CLAIM_BUTTON);
    })) << "on " << screen();
    seconds(1.0f);
    screenshot("events-reward.png");

    const std::array<int, 3> before = serverCredits();
    ASSERT_TRUE(press(MiniGameCompetitionRewardDialog::CLAIM_BUTTON));
    ASSERT_TRUE(untilListed(3)) << "claimed, the event leaves the list";
    // The first place's prize: 500 coins and 5 gems.
    EXPECT_EQ(serverCredits()[0], before[0] + 500);
    EXPECT_EQ(serverCredits()[2], before[2] + 5);
    EXPECT_EQ(Player::getCredits(CreditType::COINS), before[0] + 500);
    EXPECT_EQ(Player::getCredits(CreditType::GEMS), before[2] + 5);
    EXPECT_EQ(view()->getDialogLayer(MiniGameCompetitionRewardDialog::DIALOG_LAYER_NAME), nullptr);
    seconds(1.0f);
    screenshot("events-claimed.png");

    ASSERT_TRUE(press("btn_back"));
    EXPECT_TRUE(until([] { return state() != MiniGameCompetitionSelectionScreenState::getInstance(); }));
}

// The ad network on a clock the test moves: its video plays for as long as the test lets it.
class EventsVideoFlowTest : public EventsFlowTest {
  protected:
    void configureGame(host::DesktopGame::Settings& settings) override {
        settings.ads.ownThread = false;
        settings.ads.loadDelay = std::chrono::milliseconds(1000);
        settings.ads.showDuration = std::chrono::milliseconds(3000);
    }
    void adsAdvance(int milliseconds) {
        java::getDesktopAds()->advance(std::chrono::milliseconds(milliseconds));
        frames(2);
    }
    server::CompetitionEntry entryOnServer(int eventId) {
        server::Database database(serverDatabasePath());
        return server::CompetitionStore(database).entry(eventId, userId()).value_or(server::CompetitionEntry{});
    }
    // The details of the list's first event, shown and taking input.
    ::testing::AssertionResult openFirstDetails() {
        if (!press("btn_events"))
            return ::testing::AssertionFailure() << "no events button";
        if (!untilListed(3))
            return ::testing::AssertionFailure() << "no list on " << screen();
        if (!pressEntry(0))
            return ::testing::AssertionFailure() << "no entry";
        if (!until([] {
                auto* details = dynamic_cast<Details*>(view());
                return details && details->isEnabled() && isShown(Details::PLAY_BUTTON);
            }))
            return ::testing::AssertionFailure() << "no details on " << screen();
        seconds(1.0f);
        return ::testing::AssertionSuccess();
    }
};

TEST_F(EventsVideoFlowTest, AVideoWatchedToItsEndPaysTheEntryAndWithoutOneThePaidEntryIsOffered) {
    enterAsGuest();
    ScreenState::changeState(MainScreenState::getInstance());
    ASSERT_TRUE(untilShown("btn_events")) << shownNames();
    seconds(1.0f);
    ASSERT_TRUE(press("btn_events"));
    ASSERT_TRUE(untilListed(3));
    const int eventId = list()->getShownCompetitions()[0]->getId();
    // The free entry was made and its run finished: the next one is paid by a video.
    {
        server::Database database(serverDatabasePath());
        server::CompetitionStore(database).saveEntry({eventId, userId(), 1, 0, std::nullopt, false});
    }
    ASSERT_TRUE(press("btn_back"));
    ASSERT_TRUE(untilShown("btn_events"));
    seconds(0.5f);
    ASSERT_TRUE(openFirstDetails());
    EXPECT_EQ(dynamic_cast<Details*>(view())->getMiniGameCompetition()->getEntryFee(), MiniGameCompetition::WATCH_VIDEO);
    adsAdvance(1000);  // the video the details asked for is ready

    const int coins = Player::getCredits(CreditType::COINS);
    ASSERT_TRUE(press(Details::PLAY_BUTTON));
    ASSERT_TRUE(until([] { return java::getDesktopAds()->getClip() != nullptr; })) << "no video on " << screen();
    adsAdvance(1250);
    EXPECT_TRUE(isShown(java::DesktopVideoClip::NODE_NAME));
    EXPECT_TRUE(isTextShown("Reward in 2 s"));
    screenshot("events-video.png");
    EXPECT_EQ(entryOnServer(eventId).entries, 1) << "nothing entered while the video plays";

    adsAdvance(1750);
    ASSERT_TRUE(untilState(ClearTableScreenState::getInstance())) << "on " << screen();
    EXPECT_FALSE(isShown(java::DesktopVideoClip::NODE_NAME));
    MiniGameCompetition* entered = ClearTableScreenState::getInstance()->getMiniGameCompetition();
    EXPECT_GT(entered->getMatchId(), server::CompetitionStore::RUN_ID_BASE);
    const server::CompetitionEntry afterVideo = entryOnServer(eventId);
    EXPECT_EQ(afterVideo.entries, 2) << "the server took the video's completion";
    EXPECT_EQ(afterVideo.runId, entered->getMatchId());
    EXPECT_EQ(serverCredits()[0], coins) << "a video entry costs no coins";
    seconds(0.5f);
    screenshot("events-video-entered.png");

    // The run is given up through the forfeit dialog (and recorded as finished by the server's
    // switch); the next video never comes within 5 s: the paid entry, for 100 coins.
    const int runId = entered->getMatchId();
    ASSERT_TRUE(press("btn_back"));
    ASSERT_TRUE(untilShown(ForfeitScreenState::FORFEIT_BUTTON)) << "on " << screen();
    seconds(0.3f);
    ASSERT_TRUE(press(ForfeitScreenState::FORFEIT_BUTTON));
    ASSERT_TRUE(untilListed(3));
    {
        server::Database database(serverDatabasePath());
        server::CompetitionStore(database).finishRun(runId, 70000);
    }
    ASSERT_TRUE(press("btn_back"));
    ASSERT_TRUE(untilShown("btn_events"));
    seconds(0.5f);
    ASSERT_TRUE(openFirstDetails());
    ASSERT_TRUE(press(Details::PLAY_BUTTON));
    ASSERT_TRUE(untilState(MiniGameCompetitionAdFailedScreenState::getInstance())) << "on " << screen();
    ASSERT_TRUE(until([] {
        BasicScreen* dialog = view() ? view()->getDialogLayer(MiniGameCompetitionAdFailedScreen::DIALOG_LAYER_NAME) : nullptr;
        return dialog && dialog->isEnabled() && isShown(MiniGameCompetitionAdFailedScreen::BUY_BUTTON);
    }));
    EXPECT_TRUE(isTextShown("100"));
    seconds(1.0f);
    screenshot("events-video-failed.png");

    ASSERT_TRUE(press(MiniGameCompetitionAdFailedScreen::BUY_BUTTON));
    ASSERT_TRUE(untilState(ClearTableScreenState::getInstance())) << "on " << screen();
    EXPECT_EQ(serverCredits()[0], coins - 100) << "the paid entry took its coins";
    EXPECT_EQ(entryOnServer(eventId).entries, 3);
}

}  // namespace
}  // namespace pool::testing
