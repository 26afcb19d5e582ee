// The play view built from the packaged layouts: the panels around the table, the message layer,
// the pocketed-ball rows, the boost panel's states, the other-match panel's slide and the turn
// timer with the match clocks.
#include <cmath>

#include "PlayViewFixture.h"
#include "engine/base/Director.h"
#include "engine/scene/ProgressTimer.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/ui/MenuItem.h"
#include "model/WallClock.h"
#include "net/ServerRequest.h"
#include "screens/play/PlayScreenState.h"
#include "model/EightBallGameRule.h"
#include "ui/BusyIndicator.h"
#include "engine/render/RenderQueue.h"

namespace pool::testing {
namespace {

// A knockout match in normal play: turn timer, match clock and both endings on the clock.
constexpr int KNOCKOUT_PLAY_STATE = 1003;

// The view is opened without a server peer and its methods are called by hand, so a check here
// concerns the panels and timers alone. The routing after a shot is covered through the controller
// in PlayScreenStateTest.
class PlayScreenTest : public PlayViewFixture {
  protected:
    // Compares channel by channel with a slack of 4 either way, the bound included: a green of 190
    // still matches 194, 189 does not. The ring's green, yellow and red lie much further apart
    // than that, so the slack cannot confuse them.
    static bool near(const engine::Color3B& a, const engine::Color3B& b) {
        return std::abs(a.r - b.r) <= 4 && std::abs(a.g - b.g) <= 4 && std::abs(a.b - b.b) <= 4;
    }
    // Searches depth first, the node before its children, and stops at the first label whose text
    // equals the wanted one exactly. Visibility is not looked at, so a hidden label counts too.
    // The starting node must not be null, as its children are read.
    bool anyLabelSays(engine::Node* node, const std::string& wanted) {
        if (auto* label = dynamic_cast<engine::Label*>(node); label && label->getString() == wanted)
            return true;
        for (engine::Node* child : node->getChildren())
            if (anyLabelSays(child, wanted))
                return true;
        return false;
    }
};

TEST_F(PlayScreenTest, BuildsThePanelsAroundTheTable) {
    // The match has to be current before the view is opened, because the names, panels and timer
    // are built for it.
    current();
    PlayScreen* view = open();
    ASSERT_EQ(BasicScreen::getCurrentScreen(), view);
    EXPECT_EQ(view->getScreenName(), "gameplay");
    ASSERT_NE(view->getPoolLayer(), nullptr);
    for (const char* name : {"cmp_player_stats", "btn_back", "btn_menu", "cmp_boost_panel", "btn_cue_shop",
                             "cmp_cue_shop_tab", "cmp_ingame_update_panel", "btn_framed_blue_sml"})
        EXPECT_TRUE(shown(view, name)) << name;
    EXPECT_TRUE(anyLabelSays(view->getPlayerStatsLayer(), "Ada"));
    EXPECT_TRUE(anyLabelSays(view->getPlayerStatsLayer(), "Computer"));
    // The popup, the indicator and the message layer wait until they are used.
    ASSERT_NE(view->getOptionsPopup(), nullptr);
    EXPECT_FALSE(view->getOptionsPopup()->isVisible());
    for (const char* name : {"btn_chat", "btn_forfeit", "btn_favorites", "btn_help", "btn_replay"})
        EXPECT_NE(view->getObject(name), nullptr) << name;
    EXPECT_FALSE(shown(view, "cmp_player_indicator"));
    EXPECT_FALSE(view->getMessageLayer()->isVisible());
    EXPECT_EQ(view->getObject("cmp_shot_timer_outter_1"), nullptr) << "a match without a turn timer";
    // The notification panel waits out of sight; the table runs at 60 frames per second.
    EXPECT_EQ(view->getNotificationState(), NotificationLayerStatus::HIDDEN);
    EXPECT_FALSE(view->isNotificationActive());
    // At y 90 the panel is out of sight and at 0 it is fully in, so the notification tests below
    // can place it part of the way with a y in between.
    EXPECT_FLOAT_EQ(view->getNotificationLayer()->getPosition().y, 90);
    EXPECT_NEAR(engine::Director::getInstance()->getAnimationInterval(), 1.0 / 60, 1e-9);

    view->toggleOptionsPopup();
    EXPECT_TRUE(view->getOptionsPopup()->isVisible());
    view->updateIndicator(StatsBarPos::OPPONENT);
    auto* indicator = dynamic_cast<engine::Sprite*>(view->getObject("cmp_player_indicator"));
    ASSERT_NE(indicator, nullptr);
    EXPECT_TRUE(indicator->isVisible());
    // The opponent's side is the player's mirrored: the ring test finds the player's place at x
    // 276, and 276 + 1004 = 1280, so both lie equally far from x 640. The flip turns the picture
    // to match.
    EXPECT_TRUE(indicator->isFlippedX());
    EXPECT_EQ(indicator->getPosition(), engine::Vec2(1004, 676));
}

TEST_F(PlayScreenTest, ShowsAPlaceholderForAnOpponentTheRegistryLacksAndForNoMatch) {
    Match* match = current();
    // Set before opening, since the name is looked up while the stats panel is built. No player is
    // registered under 77, so the name falls back to "Opponent".
    match->setOpponentId(77);
    PlayScreen* view = open();
    EXPECT_TRUE(anyLabelSays(view->getPlayerStatsLayer(), "Opponent"));

    // Without a current match the view must still open, with its back button, so that the player
    // can leave.
    MatchController::getInstance()->setCurrentMatchId(MatchController::NO_MATCH_ID);
    PlayScreen* empty = open();
    EXPECT_TRUE(anyLabelSays(empty->getPlayerStatsLayer(), "Opponent"));
    EXPECT_TRUE(shown(empty, "btn_back"));
    // No expectation follows these two calls: the test is that a null pointer for the balls, and
    // enabling a table that has no match, are survived.
    empty->displayBalls(nullptr, PoolLayer::UNINITIALISED_CUE_ROTATION);
    empty->setEnabled(true);
}

TEST_F(PlayScreenTest, TheMessageLayerHoldsThreeLinesAndEndsWithMessageFinished) {
    current();
    PlayScreen* view = open();
    // Counting starts before the animation, so no finish is missed. The pointer lets later lines
    // read the count as it stands by then.
    int* finished = count(GamePlayScreen::MESSAGE_ANIMATION_FINISHED);
    // A foul takes two lines, the heading and the reason. The turn line then fills the third and
    // last one, which leaves no place for the group line.
    view->addFoulMessage("The cue ball was pocketed");
    view->addChangeTurnMessage(false);
    view->addGroupMessage(EightBallGameRule::SOLID, ME);
    EXPECT_EQ(text(view->getObject("pos_message_1")), "Foul!");
    EXPECT_EQ(text(view->getObject("pos_message_2")), "The cue ball was pocketed");
    EXPECT_EQ(text(view->getObject("pos_message_3")), "Your opponent's turn") << "the group line is dropped";
    EXPECT_EQ(view->getTurnMessageKind(), TurnMessageKind::OPPONENT_TURN);

    view->animateMessageLayer(1.0f);
    EXPECT_TRUE(view->getMessageLayer()->isVisible());
    // Starting the animation resets the kind, so code that needs to know which turn line was added
    // has to ask before this call.
    EXPECT_EQ(view->getTurnMessageKind(), TurnMessageKind::NONE);
    for (int i = 0; i < 100; ++i) step();  // 1.67 s of the 1.85 s
    EXPECT_EQ(*finished, 0);
    // Together with the 100 frames before, this makes 120 frames or 2.0 s, past the 1.85 s at
    // which the layer ends.
    for (int i = 0; i < 20; ++i) step();
    EXPECT_EQ(*finished, 1);
    EXPECT_FALSE(view->getMessageLayer()->isVisible());
    // The lines are removed at the end and not just hidden, so the next message starts again at
    // the first place.
    EXPECT_EQ(view->getObject("pos_message_1"), nullptr);

    // The group line speaks for the signed-in player whoever's group it names.
    struct Case {
        // The group named and the player it belongs to. The two players hold opposite groups, so
        // solids for OPPONENT must read as stripes for the signed-in player.
        int group, user;
        const char* line;
    } cases[] = {{EightBallGameRule::SOLID, ME, "You are solids"},
                 {EightBallGameRule::STRIPE, ME, "You are stripes"},
                 {EightBallGameRule::SOLID, OPPONENT, "You are stripes"},
                 {EightBallGameRule::STRIPE, OPPONENT, "You are solids"}};
    for (const Case& c : cases) {
        view->addGroupMessage(c.group, c.user);
        EXPECT_EQ(text(view->getObject("pos_message_1")), c.line) << c.group << " of " << c.user;
        // Lines take the next free place, so without this the second case would land in
        // pos_message_2 while pos_message_1 still showed the first case's text.
        view->clearMessageLayer();
    }
}

TEST_F(PlayScreenTest, ATapDuringAMessageEndsIt) {
    current();
    PlayScreen* view = open();
    int* finished = count(GamePlayScreen::MESSAGE_ANIMATION_FINISHED);
    view->addMatchResultMessage(true);
    view->animateMessageLayer(1.0f);
    // One frame is about 0.02 s of the 1.85 s animation, so the finish counted below can come from
    // the tap alone.
    step();
    touches_.tap(engine::Vec2(540, 345));
    step();
    EXPECT_EQ(*finished, 1);
    EXPECT_FALSE(view->getMessageLayer()->isVisible());
    // 150 frames are 2.5 s, longer than the whole animation, so a finish still pending from it
    // would show up as a second count.
    for (int i = 0; i < 150; ++i) step();
    EXPECT_EQ(*finished, 1) << "the cleared animation does not finish again";
}

// A ball lands at the number of recorded balls in its row, leaving out the black, plus its place
// in the shot. Five recorded and second in the shot gives 7; third gives 8, which is past the
// seven places and is not drawn. Six recorded with the black among them count as five, so the next
// ball goes to 6.
TEST_F(PlayScreenTest, PocketedBallsCountOnFromTheBallsTheMatchRecords) {
    struct Case {
        const char* name;
        int mover;                 // the match's current user
        std::vector<int> user;     // the match's user pocketed balls
        std::vector<int> opponent; // the match's opponent pocketed balls
        int ball;
        StatsBarPos pos;
        // The ball's place within the current shot, counted from 1 and added to what the match
        // already records.
        int slot;
        const char* key;  // where it lands; null: not drawn
    } cases[] = {
        {"second of a shot after five", ME, {1, 2, 3, 4, 5}, {}, 6, StatsBarPos::PLAYER, 2, "pos_player_ball_pot_7"},
        {"third of a shot after five", ME, {1, 2, 3, 4, 5}, {}, 7, StatsBarPos::PLAYER, 3, nullptr},
        {"the black ball", ME, {}, {}, 8, StatsBarPos::PLAYER, 1, nullptr},
        {"the cue ball", ME, {}, {}, 0, StatsBarPos::OPPONENT, 1, nullptr},
        {"after a recorded black ball", ME, {8, 9, 10, 11, 12, 13}, {}, 14, StatsBarPos::PLAYER, 1,
         "pos_player_ball_pot_6"},
        {"the opponent to move swaps the rows", OPPONENT, {9, 10}, {1}, 3, StatsBarPos::PLAYER, 1,
         "pos_player_ball_pot_3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Match* match = current();
        match->setCurrentUserId(c.mover);
        // With the opponent to move the two lists are exchanged on their way into the match. In
        // the last case {9, 10} is stored as the match's opponent balls, yet the player's row
        // still counts two and the new ball goes to 3.
        match->setUserPocketedBalls(c.mover == ME ? c.user : c.opponent);
        match->setOpponentPocketedBalls(c.mover == ME ? c.opponent : c.user);
        PlayScreen* view = open();
        // Draws the recorded balls first, so that the count taken next already includes them and
        // the difference afterwards is the new ball alone.
        view->updateStatsPanel(match);
        const std::string prefix = c.pos == StatsBarPos::PLAYER ? "pos_player_ball_pot_" : "pos_opponent_ball_pot_";
        int before = 0;
        // Adds one for a name that starts with the prefix. Counting the whole row also catches a
        // ball drawn under an unexpected name, which a look at the expected key alone would miss.
        for (const std::string& name : view->getObjectNames()) before += name.rfind(prefix, 0) == 0;
        if (c.key) {
            EXPECT_EQ(view->getObject(c.key), nullptr) << "the slot is free before the ball";
        }
        view->addBallToStatsPanel(c.ball, c.pos, c.slot, match);
        int after = 0;
        for (const std::string& name : view->getObjectNames()) after += name.rfind(prefix, 0) == 0;
        EXPECT_EQ(after - before, c.key ? 1 : 0);
        if (c.key) {
            EXPECT_NE(view->getObject(c.key), nullptr);
        }
    }
}

TEST_F(PlayScreenTest, ARowShowsAllSevenOfAGroupBesideTheBlackBall) {
    Match* match = current();
    match->setCurrentUserId(ME);
    // Eight entries for seven places: if the black took one, ball 15 would fall off the end.
    match->setUserPocketedBalls({8, 9, 10, 11, 12, 13, 14, 15});  // stored sorted: the black comes first
    match->setOpponentPocketedBalls({0, 1, 2});
    PlayScreen* view = open();
    view->updateStatsPanel(match);
    auto showsBall = [&](const std::string& key, int ball) {
        auto* sprite = dynamic_cast<engine::Sprite*>(view->getObject(key));
        return sprite && sprite->getSpriteFrame() == engine::SpriteFrameCache::getInstance()->getSpriteFrameByName(
                                                         "cmp_ball_" + std::to_string(ball) + ".png");
    };
    for (int slot = 1; slot <= 7; ++slot)
        EXPECT_TRUE(showsBall("pos_player_ball_pot_" + std::to_string(slot), 8 + slot)) << slot;
    // The cue ball, 0, takes no place in the row either, so balls 1 and 2 fill the first two and
    // the third stays empty.
    EXPECT_TRUE(showsBall("pos_opponent_ball_pot_1", 1));
    EXPECT_TRUE(showsBall("pos_opponent_ball_pot_2", 2));
    EXPECT_EQ(view->getObject("pos_opponent_ball_pot_3"), nullptr);
}

TEST_F(PlayScreenTest, TheBoostPanelShowsTheCountsAndTheChosenBoost) {
    current();
    // Three counts for three looks: none owned, a plain number, and a thousand, which is shortened
    // to "1k+". They are set before opening because the panel reads them while it is built.
    Player::setBoosts(0, BoostType::EXTENDED, false);
    Player::setBoosts(3, BoostType::TWO_BALL, false);
    Player::setBoosts(1000, BoostType::REBOUND, false);
    PlayScreen* view = open();
    const engine::Color3B white{255, 255, 255}, grey{128, 128, 128};
    auto colour = [&](const char* name) { return view->getObject(name)->getColor(); };

    // None chosen: every owned boost offered, the others greyed.
    EXPECT_EQ(text(view->getObject("pos_aim_amount")), "0");
    EXPECT_EQ(text(view->getObject("pos_collide_amount")), "3");
    EXPECT_EQ(text(view->getObject("pos_rebound_amount")), "1k+");
    EXPECT_TRUE(shown(view, "cmp_aim_unselected"));
    EXPECT_FALSE(shown(view, "btn_aim"));
    EXPECT_TRUE(shown(view, "btn_collide"));
    EXPECT_TRUE(shown(view, "btn_rebound"));
    EXPECT_FALSE(shown(view, "cmp_collide_unselected"));
    for (const char* selected : {"cmp_aim_selected", "cmp_collide_selected", "cmp_rebound_selected"})
        EXPECT_FALSE(shown(view, selected)) << selected;
    EXPECT_EQ(colour("pos_aim_amount"), grey);
    EXPECT_EQ(colour("pos_collide_amount"), white);
    EXPECT_EQ(colour("pos_rebound_amount"), white);

    // Collide chosen: no button is left, only its count in white.
    view->updateBoostButtons(1, false, false);
    // Rebound loses its button although 1000 are owned: once a boost is chosen, the others can no
    // longer be picked for this shot.
    for (const char* button : {"btn_aim", "btn_collide", "btn_rebound"}) EXPECT_FALSE(shown(view, button)) << button;
    EXPECT_TRUE(shown(view, "cmp_collide_selected"));
    EXPECT_TRUE(shown(view, "cmp_aim_unselected"));
    EXPECT_TRUE(shown(view, "cmp_rebound_unselected"));
    EXPECT_EQ(colour("pos_collide_amount"), white);
    EXPECT_EQ(colour("pos_aim_amount"), grey);
    EXPECT_EQ(colour("pos_rebound_amount"), grey);

    // Another type changes nothing; hidden counts stay hidden.
    view->updateBoostButtons(7, true, false);
    EXPECT_TRUE(shown(view, "cmp_collide_selected"));
    EXPECT_FALSE(shown(view, "pos_aim_amount"));
}

TEST_F(PlayScreenTest, TheBoostPanelSlidesOutOfTheWayAndBack) {
    current();
    PlayScreen* view = open();
    view->animateLeftSidePanel(false);
    // The hidden flag changes as soon as the slide starts, while the panel is still partly in
    // view. Whether it has arrived is told by isMovingLeftSidePanel.
    EXPECT_TRUE(view->isLeftSidePanelHidden());
    EXPECT_TRUE(view->isMovingLeftSidePanel());
    for (int i = 0; i < 9; ++i) step();  // 0.15 s of 0.3
    const float midway = view->getBoostLayer()->getPosition().x;
    EXPECT_LT(midway, 0);
    EXPECT_GT(midway, -view->getObject("cmp_boost_panel")->getContentSize().width);
    // Turned round in the middle of the slide, the panel must come back from where it is. 19
    // frames are 0.32 s, just over the 0.3 s of a slide.
    view->animateLeftSidePanel(true);
    for (int i = 0; i < 19; ++i) step();
    EXPECT_FALSE(view->isMovingLeftSidePanel());
    EXPECT_FLOAT_EQ(view->getBoostLayer()->getPosition().x, 0);
}

// A wait shows within half a second: the computer playing (a person takes the time they take)
// and the shot being decided, each with its text, until the wait ends.
TEST_F(PlayScreenTest, AWaitForTheComputerOrTheShotShowsTheBusyPanel) {
    for (bool computer : {true, false}) {
        SCOPED_TRACE(computer);
        // Who the opponent is must be settled before the view opens, as the wait for a person
        // shows no panel.
        players(computer);
        current();
        PlayScreen* view = open();
        view->showOpponentPlaying();
        for (int i = 0; i < 30; ++i) step();
        BusyIndicator* busy = view->getBusyIndicator();
        // For a person it passes both when no indicator was made and when one exists but is
        // hidden.
        EXPECT_EQ(busy != nullptr && busy->isVisible(), computer);
        if (computer) {
            EXPECT_EQ(text(view->getObject("pos_busy_text")), "The computer is playing...");
        }
        // In the computer's pass the panel is already up, so this call has to replace its text; in
        // the person's pass it has to bring the panel in.
        view->showBusy(PlayScreenState::DECIDING_TEXT);
        for (int i = 0; i < 30; ++i) step();
        ASSERT_NE(view->getBusyIndicator(), nullptr);
        EXPECT_TRUE(view->getBusyIndicator()->isVisible());
        EXPECT_EQ(text(view->getObject("pos_busy_text")), "Deciding the shot...");
        // The ring is drawn over the panel it sits on.
        engine::RenderQueue queue;
        // Collects the draw items into a queue of the test's own. Later items are drawn on top, so
        // the ring has to be the last one.
        view->getBusyIndicator()->visit(queue, engine::AffineTransform::IDENTITY);
        ASSERT_FALSE(queue.items().empty());
        EXPECT_EQ(queue.items().back().node, view->getBusyIndicator()->getRing());
        view->hideBusy();
        EXPECT_EQ(view->getBusyIndicator(), nullptr);
        EXPECT_EQ(view->getObject("pos_busy_text"), nullptr);
        // Takes this pass's view out of the scene before the next pass opens another.
        view->removeFromParent();
    }
}

TEST_F(PlayScreenTest, TheNotificationPanelResumesWhereTheLastTableLeftIt) {
    current();
    // Another match of the player, against the computer too.
    Match* other = new Match(11, ME, ME, OPPONENT, getStateForInt(PLAY_STATE));
    // Registered but not made current: the panel finds it by its id, 11, while the table stays on
    // the first match.
    MatchController::getInstance()->setMatch(other);

    // These three statics outlive a table and hand a half-finished slide to the next one. They are
    // filled by hand here as a closing table would leave them, with y 45 being half of the 90 to
    // travel, and must be set before the view opens.
    GamePlayScreen::NOTIFICATION_LAYER_STATUS = NotificationLayerStatus::MOVING_IN;
    GamePlayScreen::NOTIFICATION_LAYER_POS = engine::Vec2(0, 45);
    GamePlayScreen::NOTIFICATION_MATCH_ID = 11;
    PlayScreen* view = open();
    EXPECT_EQ(GamePlayScreen::NOTIFICATION_LAYER_STATUS, NotificationLayerStatus::HIDDEN) << "used once";
    EXPECT_EQ(text(view->getObject("pos_opponent_name")), "Computer");
    // The button carries the match it announces; PlayScreenState takes the match to switch to from
    // there.
    EXPECT_EQ(view->getObject("btn_framed_blue_sml")->getUserData(), other);
    // Half the way left: half the time of a whole slide.
    for (int i = 0; i < 16; ++i) step();
    EXPECT_EQ(view->getNotificationState(), NotificationLayerStatus::SHOWN);
    EXPECT_FLOAT_EQ(view->getNotificationLayer()->getPosition().y, 0);
    // 340 frames are 5.7 s: long enough for the panel's stay to end, but too short for the slide
    // out to finish.
    for (int i = 0; i < 5 * 60 + 40; ++i) step();
    EXPECT_EQ(view->getNotificationState(), NotificationLayerStatus::MOVING_OUT);
    // The panel counts as inactive, and its opponent's name is gone, while it is still sliding
    // out.
    EXPECT_FALSE(view->isNotificationActive());
    EXPECT_EQ(view->getObject("pos_opponent_name"), nullptr);

    // A pushed match queued for the panel comes in at the next 5-second look.
    MatchController::getInstance()->updateNotificationQueue(11);
    // 302 frames cover one full 5-second interval, wherever in it the match was queued. The panel
    // may be sliding in or already shown by then, hence the loose check on its state.
    for (int i = 0; i < 5 * 60 + 2; ++i) step();
    EXPECT_TRUE(view->isNotificationActive());
    EXPECT_NE(view->getNotificationState(), NotificationLayerStatus::HIDDEN);
    // The id leaves the queue when its panel comes in, so the same match is not announced twice.
    EXPECT_EQ(MatchController::getInstance()->getSizeOfNotificationMatchIds(), 0);
}

TEST_F(PlayScreenTest, APanelOfNoHeightArrivesAtOnceRatherThanDividingByNothing) {
    current();
    PlayScreen* view = open();
    // Without its picture the panel has no height: the saved position is no share of a distance.
    view->removeObject("cmp_ingame_update_panel");
    // With its picture the panel would be 30/90, a third of the way. Without a height that share
    // would be 30/0, which is infinite in floating point.
    GamePlayScreen::NOTIFICATION_LAYER_POS = engine::Vec2(0, 30);
    view->animateNotificationPanel(false);
    step();
    step();
    const float y = view->getNotificationLayer()->getPosition().y;
    // An infinite or undefined position would carry on into later sums and the panel could not
    // return, so this is checked apart from the value itself.
    EXPECT_TRUE(std::isfinite(y));
    EXPECT_FLOAT_EQ(y, 0);
    EXPECT_FALSE(view->isNotificationActive());
}

// The ring starts at the time left as a share of the turn: 8 s of 30 is 26.7 % and yellow, 3 s is
// 10 % and red. Whichever clock runs out first decides the event, so a match clock of 2 s beats a
// turn with 3 s left and ends the match instead of the turn. For the opponent's turn the ring runs
// down too, but no end is announced.
TEST_F(PlayScreenTest, TheTurnTimerRingRunsDownWithItsColoursAndEndsTheTurnOrTheMatch) {
    const engine::Color3B green{26, 194, 0}, yellow{254, 229, 32}, red{254, 16, 16};
    struct Case {
        const char* name;
        int duration, left, matchClock;  // milliseconds
        bool own;
        // The ring's share at the start; a negative value means that no ring is expected, as with
        // no time left or a turn of no length.
        float percent;
        engine::Color3B start;
        const char* label;
        int turnsEnded, matchesEnded;  // after the ring has run down
    } cases[] = {
        {"a whole turn", 30000, 30000, 600000, true, 100, green, "0:30", 1, 0},
        {"8 s of 30", 30000, 8000, 600000, true, 26.6667f, yellow, "0:08", 1, 0},
        {"the match clock first", 30000, 3000, 2000, true, 10, red, "0:03", 0, 1},
        {"no time left", 30000, 0, 600000, true, -1, green, "0:00", 1, 0},
        {"a turn of no length", 0, 0, 600000, true, -1, green, "0:00", 1, 0},
        {"the opponent's turn", 30000, 30000, 600000, false, 100, green, "0:30", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Match* match = current(KNOCKOUT_PLAY_STATE);
        match->setCurrentUserId(c.own ? ME : OPPONENT);
        match->setTurnDuration(c.duration);
        match->setPlayerMatchTimeRemaining(c.matchClock);
        match->setOpponentMatchTimeRemaining(c.matchClock);
        // The own turn's end lies a margin earlier than the server's.
        const int margin = c.own ? Match::OWN_TURN_MARGIN_MS : 0;
        // The end is counted from the fixture's clock in whole seconds. The division below drops
        // the rest, so times given in the cases should be full seconds.
        timeval end = clock_;
        end.tv_sec += (c.left + margin) / 1000;
        match->setTurnEndTime(end);
        PlayScreen* view = open();
        ASSERT_NE(view->getObject("cmp_shot_timer_outter_1"), nullptr);
        ASSERT_NE(view->getObject("loc_player_match_timer"), nullptr);
        // Both counters are in place before the timer starts, because a turn without time left
        // ends within the first frame.
        int* turns = count(PlayScreen::TURN_ENDED);
        int* matches = count(PlayScreen::MATCH_ENDED);
        view->startTimer();
        const std::string running = c.own ? "pos_player_shot_timer_start" : "pos_opponent_shot_timer_start";
        auto* ring = dynamic_cast<engine::ProgressTimer*>(view->getObject("cmp_shot_timer_inner"));
        if (c.percent < 0) {
            EXPECT_EQ(ring, nullptr) << "no ring without time";
            step();
            EXPECT_EQ(text(view->getObject(running)), c.label);
            EXPECT_EQ(*turns, 1);
            // The checks below read the ring, which does not exist in this case.
            continue;
        }
        ASSERT_NE(ring, nullptr);
        // Read before the first frame: one frame takes 1/60 s of 30 s, or 0.06 %, which is already
        // more than the tolerance of 0.01.
        EXPECT_NEAR(ring->getPercentage(), c.percent, 0.01);
        EXPECT_TRUE(near(ring->getColor(), c.start));
        step();
        EXPECT_EQ(text(view->getObject(running)), c.label);
        // A negative scale mirrors the ring on the opponent's side, so that it runs down in the
        // opposite direction.
        EXPECT_FLOAT_EQ(ring->getScaleX(), c.own ? 1.0f : -1.0f);
        EXPECT_EQ(ring->getPosition(), engine::Vec2(c.own ? 276 : 1004, 676));
        if (c.duration == 30000 && c.left == 30000 && c.own) {
            // 10 s of 30 left is 33 % and yellow; five seconds later 17 % is red. With the 26.7 %
            // case still yellow, the change to red lies between those two.
            skip(20);
            EXPECT_TRUE(near(ring->getColor(), yellow));
            EXPECT_EQ(text(view->getObject(running)), "0:10");
            skip(5);
            EXPECT_TRUE(near(ring->getColor(), red));
        }
        // Longer than the longest turn, so the ring is empty in all the cases that get here. The
        // exact counts also show that an end is announced once and not again on later frames.
        skip(31);
        EXPECT_EQ(*turns, c.turnsEnded);
        EXPECT_EQ(*matches, c.matchesEnded);
        EXPECT_FLOAT_EQ(ring->getPercentage(), 0);
    }
}

}  // namespace
}  // namespace pool::testing
