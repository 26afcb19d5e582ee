// The player's profile on views from the real asset pack against a scripted peer: the star
// ratings by half stars, the statistics rows before and after the server's answer, the locked
// league panel without a division, the division's block and its conference request, and a
// default cue the catalogue lacks.
#include <gtest/gtest.h>

#include "core/ConfigStore.h"
#include "engine/scene/Label.h"
#include "model/Player.h"
#include "screens/SocialFixture.h"
#include "screens/menu/PesterScreenState.h"
#include "screens/social/PlayerStatsScreen.h"
#include "screens/social/PlayerStatsScreenState.h"

namespace pool::testing {
namespace {

// A rating counts half stars over five places: 7 gives three full stars, one half and one empty.
// Ratings past 10 stay at five full stars, as 14 shows.
TEST(PlayerStatsStarsTest, HalfStarsFillFromTheLeft) {
    using Stars = std::vector<std::string>;
    const std::string F = PlayerStatsScreen::STAR_FULL, H = PlayerStatsScreen::STAR_HALF,
                      E = PlayerStatsScreen::STAR_EMPTY;
    const struct {
        int rating;
        Stars stars;
    } cases[] = {
        {0, {E, E, E, E, E}}, {1, {H, E, E, E, E}}, {2, {F, E, E, E, E}}, {7, {F, F, F, H, E}},
        {9, {F, F, F, F, H}}, {10, {F, F, F, F, F}}, {14, {F, F, F, F, F}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rating);
        EXPECT_EQ(PlayerStatsScreen::starsFor(c.rating), c.stars);
    }
}

class PlayerStatsTest : public SocialFixture {
  protected:
    void SetUp() override {
        SocialFixture::SetUp();
        // Before the league opens.
        Player::addPlayer(Player::create(ME, "Me", "", 3, Player::NO_DIVISION));
    }
    // Enters the statistics state over a hosted main menu and runs frames until its view is
    // current and enabled. The wait's own result is dropped, so after a timeout this may return
    // null, which is why callers assert the pointer before using it.
    PlayerStatsScreen* open() {
        hostScreen("main_menu");
        ScreenState::changeState(PlayerStatsScreenState::getInstance());
        PlayerStatsScreen* view = nullptr;
        framesUntil([&] {
            view = dynamic_cast<PlayerStatsScreen*>(BasicScreen::getCurrentScreen());
            return view && view->isEnabled();
        });
        return view;
    }
    static std::string text(BasicScreen* view, const std::string& name) {
        auto* label = dynamic_cast<engine::Label*>(view->getObject(name));
        return label ? label->getString() : "<none>";
    }
    // The rows are numbered from 1 on the view but from 0 in the result: rows(view)[2] is the
    // third row.
    static std::vector<std::string> rows(BasicScreen* view) {
        std::vector<std::string> values;
        for (int n = 1; n <= PlayerStatsScreen::STAT_ROWS; ++n)
            values.push_back(text(view, PlayerStatsScreen::STAT_INFO_PREFIX + std::to_string(n)));
        return values;
    }
};

TEST_F(PlayerStatsTest, RowsFollowTheServersAnswerAndTheLeagueIsLockedWithoutADivision) {
    peer.script("GET", "/player_stats", {200, R"({"w": 3, "l": 1, "f": 0, "mv": 40, "b": 10, "p": 0,
        "td": null, "tp": 0, "xp": 0})"});
    PlayerStatsScreen* view = open();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(text(view, "pos_stat_title_1"), "Wins");
    EXPECT_EQ(text(view, "pos_stat_title_4"), "") << "row 4 is a gap";
    // The answer arrives some frames after the view opens, so wait for the wins to change from "0"
    // before comparing the whole list.
    ASSERT_TRUE(framesUntil([&] { return rows(view)[0] == "3"; }));
    // Three wins of four matches give 75%, and 10 of 40 give 25%. The null "td" leaves the last
    // row at "-".
    EXPECT_EQ(rows(view), (std::vector<std::string>{"3", "1", "75%", "", "10", "25%", "-"}));
    EXPECT_EQ(peer.received("/player_stats").front().params.find("id")->second, std::to_string(ME));

    EXPECT_NE(view->getObject("cmp_league_locked"), nullptr);
    EXPECT_EQ(view->getObject(PlayerStatsScreen::LEAGUE_RANK), nullptr);
    EXPECT_EQ(requests("GET", "/conference/player_current_conference"), 0u);
    // A level with no width shows its bar full, not a division by zero.
    const float scale = view->getObject(PlayerStatsScreen::XP_BAR)->getScaleX();
    // A 0/0 scale would be NaN, which fails both comparisons, so this pair catches it as well as a
    // bar out of range.
    EXPECT_GE(scale, 0.0f);
    EXPECT_LE(scale, 1.0f);
    EXPECT_EQ(PlayerStatsScreenState::getInstance()->back(), PesterScreenState::getInstance());
}

// With a failed request the rows keep their starting values, and zero matches read "0%".
TEST_F(PlayerStatsTest, NoMatchesShowNoPercentagesAndAMissingCueLeavesItsBlockOut) {
    setConfigInt("default_cue_id", 9999, false);
    peer.script("GET", "/player_stats", {500, "{}"});
    PlayerStatsScreen* view = open();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(rows(view), (std::vector<std::string>{"0", "0", "0%", "", "0", "0%", "-"}));
    for (int k = 1; k <= PlayerStatsScreen::STARS; ++k)
        EXPECT_EQ(view->getObject(PlayerStatsScreen::POWER_PREFIX + std::to_string(k)), nullptr);
}

TEST_F(PlayerStatsTest, APlayerInADivisionGetsItsBlockAndTheConferenceIsAsked) {
    // The same id as in SetUp, now with division 3. It has to be in place before open(), as the
    // view picks the league block when it is built.
    Player::addPlayer(Player::create(ME, "Me", "", 3, 3));
    peer.script("GET", "/player_stats", {200, R"({"w": 1, "l": 1, "td": 4, "tp": 2})"});
    peer.script("GET", "/conference/player_current_conference", {200, "{}"});
    PlayerStatsScreen* view = open();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->getObject("cmp_league_locked"), nullptr);
    EXPECT_NE(view->getObject(PlayerStatsScreen::LEAGUE_RANK), nullptr);
    EXPECT_TRUE(framesUntil([&] { return requests("GET", "/conference/player_current_conference") == 1; }));
    // One win in two matches. The row reads "0%" until the answer is in, so "50%" shows that the
    // rows below come from the server.
    ASSERT_TRUE(framesUntil([&] { return rows(view)[2] == "50%"; }));
    // rfind with position 0 tests for a prefix: the place comes from "tp", and the division's name
    // after it is left open.
    EXPECT_EQ(rows(view)[6].rfind("#2 in ", 0), 0u) << rows(view)[6];
}

}  // namespace
}  // namespace pool::testing
