// The knockout tournament model: the bracket, the offered list, entry (held as pending until the
// answer succeeds), "kt", entrants held back until their details are in, the round match under a
// name of its own, and the statistics rows with the rows and lists a bracket cannot hold refused.
#include <gtest/gtest.h>

#include "core/ConfigStore.h"
#include "core/NotificationQueue.h"
#include "engine/event/NotificationCenter.h"
#include "model/KnockoutTournament.h"
#include "model/MatchController.h"
#include "model/Player.h"
#include "net/ServerClientFixture.h"

namespace pool {
namespace {

using testing::TestPeer;
using testing::parseJson;

class KnockoutTournamentTest : public testing::ServerClientFixture {
  protected:
    void SetUp() override {
        ServerClientFixture::SetUp();
        ServerRequest::setCurrentUserForTests(7);
        // Each callback captures its name by value and appends it to posted_, so the log shows
        // which notices came and in what order. Both HAS_UPDATED_MATCH names are watched, which
        // lets a test tell them apart.
        for (const char* name :
             {KnockoutTournament::HAS_UPDATED_TOURNAMENT, KnockoutTournament::ENTERED_TOURNAMENT_FAILURE,
              KnockoutTournament::HAS_UPDATED_TOURNAMENT_PLAYERS, KnockoutTournament::HAS_UPDATED_MATCH,
              KnockoutTournament::HAS_UPDATED_MATCH_STATS, KnockoutTournament::PLAYERS_FAILURE,
              MatchController::HAS_UPDATED_MATCH})
            engine::NotificationCenter::getInstance()->addObserver(
                &observer_, [this, name](engine::Ref*) { posted_.push_back(name); }, name);
    }
    void TearDown() override {
        // The notification centre is shared beyond this test and the callbacks hold this fixture's
        // address, so they must go before the fixture does.
        engine::NotificationCenter::getInstance()->removeAllObservers(&observer_);
        ServerClientFixture::TearDown();
    }

    // Steps until `name` has been posted; false when it never is.
    bool heard(const std::string& name) {
        return TestPeer::stepUntil([&] {
            // Notices wait in a queue until they are posted, so every step has to empty it or the
            // observers would never be called. The log is not cleared here: a test that waits for
            // the same name twice must clear posted_ in between, or the old entry answers at once.
            NotificationQueue::postAll();
            for (const std::string& n : posted_)
                if (n == name)
                    return true;
            return false;
        });
    }
    // Keeps stepping for a while even if something has already arrived, so that an unwanted extra
    // notice has time to show up. The swap returns the log and leaves it empty for the next check.
    std::vector<std::string> drained() {
        TestPeer::stepFor(std::chrono::milliseconds(100));
        NotificationQueue::postAll();
        std::vector<std::string> out;
        out.swap(posted_);
        return out;
    }
    // Returns void because ASSERT_TRUE can only leave a void function. Clearing the log at the end
    // keeps this notice from satisfying a later wait for the same name.
    void offer(const std::string& list) {
        peer.script("GET", "/knockout_tournaments", TestPeer::Reply{200, list});
        KnockoutTournament::updateConfiguration();
        ASSERT_TRUE(heard(KnockoutTournament::HAS_UPDATED_TOURNAMENT));
        posted_.clear();
    }
    // A player registered here counts as known, so an entrant with that id needs no request for
    // details.
    static void knowPlayers(std::initializer_list<int> ids) {
        for (int id : ids) {
            std::string name = "P";  // appended: GCC 12 at -O3 warns falsely (-Wrestrict) on "P" + a temporary
            name += std::to_string(id);
            Player::addPlayer(Player::create(id, name));
        }
    }
    // Starts from the "kt" object, as if the server had reported a tournament in progress. The
    // result is a plain pointer that takes no reference, and the next call makes another
    // tournament the current one.
    static KnockoutTournament* running(const char* kt) {
        KnockoutTournament::updateCurrentKnockoutTournament(parseJson(kt));
        return KnockoutTournament::getCurrentKnockoutTournament();
    }

    // Has no content of its own: its address is the key under which the callbacks are registered
    // and later removed together.
    struct Target : engine::Ref {};
    Target observer_;
    std::vector<std::string> posted_;
};

TEST_F(KnockoutTournamentTest, TheBracketHasItsSlotsMatchesAndWinner) {
    engine::RefPtr<KnockoutTournament> t(new KnockoutTournament(0, 100, 500, 200, 3));
    t->release();
    // Three rounds mean 2^3 = 8 seats, halved after each round down to the single slot of the
    // winner.
    const int slots[] = {8, 4, 2, 1};
    for (int r = 0; r <= 3; ++r) {
        EXPECT_EQ(static_cast<int>(t->getUserIds(r).size()), slots[r]) << "round " << r;
        // A count of -1 stands for not yet known, which keeps it apart from 0, a player with no
        // balls left.
        for (const auto& [slot, balls] : t->getRemainingBallCount(r)) EXPECT_EQ(balls, -1);
    }
    EXPECT_EQ(t->getMatchCount(0), 4);
    EXPECT_EQ(t->getMatchCount(3), 0) << "the winner's round has no match";
    EXPECT_FALSE(t->canStartRound()) << "round 0 waits for its entrants";
    for (int s = 0; s < 8; ++s) t->addUser(s, 10 + s);
    EXPECT_TRUE(t->canStartRound());
    t->addUser(8, 99);
    EXPECT_EQ(t->getUserIds(0).size(), 8u) << "a slot beyond the seats is refused";
    EXPECT_EQ(t->getWinningUserId(), -1);
    // Rounds 0 to 2 are played, so round 3 is the state after the final. Completion depends on the
    // round alone, which is why a complete tournament can still be without a winner.
    t->setCurrentRound(3);
    EXPECT_TRUE(t->isComplete());
    EXPECT_FALSE(t->canStartRound());
    EXPECT_EQ(t->getWinningUserId(), -1) << "the last slot is still empty";
}

TEST_F(KnockoutTournamentTest, TheOfferedListIsReplacedWholeAndKeptAfterAnError) {
    offer(R"({"c": [{"cid": 0, "e": 100, "p1": 500, "p2": 200, "rc": 2}, {"cid": 2, "e": 900, "p1": 9000,
                  "p2": 3000, "rc": 4}, "junk"]})");
    ASSERT_EQ(KnockoutTournament::getKnockoutTournaments().size(), 2u);
    // Tournaments are looked up by "cid" and not by position: 2 finds the second entry. The string
    // "junk" was dropped without harm to its neighbours.
    EXPECT_EQ(KnockoutTournament::getKnockoutTournament(2)->getEntryCost(), 900);
    // getId is the server's id of an entered tournament, which is separate from "cid" and not set
    // on an offer.
    EXPECT_EQ(KnockoutTournament::getKnockoutTournament(0)->getId(), KnockoutTournament::NO_ID);
    peer.script("GET", "/knockout_tournaments", TestPeer::Reply{422, R"({"error": 1})"});
    KnockoutTournament::updateConfiguration();
    // The notice is posted after a failed request too, so a waiting screen is not left hanging;
    // only the list stays as it was.
    ASSERT_TRUE(heard(KnockoutTournament::HAS_UPDATED_TOURNAMENT));
    EXPECT_EQ(KnockoutTournament::getKnockoutTournaments().size(), 2u);
    KnockoutTournament::setCurrentKnockoutTournament(5);
    EXPECT_EQ(KnockoutTournament::getCurrentKnockoutTournament(), nullptr) << "an id not offered";
}

TEST_F(KnockoutTournamentTest, OnlyASuccessfulEntryMakesACurrentTournament) {
    offer(R"({"c": [{"cid": 1, "e": 100, "p1": 500, "p2": 200, "rc": 1}]})");
    struct Case {
        int status;
        const char* body;
        bool entered;
    };
    const Case cases[] = {
        {422, R"({"error": 1})", false},
        {200, R"({"cr": [50]})", false},  // an answer without a tournament id entered nothing
        {200, R"({"id": 44, "cr": [400, 0, 3], "ids": [7, 30, 31]})", true},
    };
    knowPlayers({7});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        // Starts each case without a current tournament, so that one found afterwards can only
        // come from this entry.
        KnockoutTournament::clearCurrentKnockoutTournament();
        KnockoutTournament::setPendingKnockoutTournament(KnockoutTournament::getKnockoutTournament(1));
        peer.script("POST", "/knockout_tournaments/enter", TestPeer::Reply{c.status, c.body});
        // One round has two seats, so of the ids 7, 30 and 31 only 30 is both seated and unknown,
        // and it is the one described here.
        peer.script("GET", "/player_details", TestPeer::Reply{200, R"({"u": [{"id": 30, "n": "Thirty"}]})"});
        KnockoutTournament::getPendingKnockoutTournament()->enter();
        // A successful entry is announced only after the details have arrived, so this waits for
        // the players' notice and not for the answer to the entry itself.
        ASSERT_TRUE(heard(c.entered ? KnockoutTournament::HAS_UPDATED_TOURNAMENT_PLAYERS
                                    : KnockoutTournament::ENTERED_TOURNAMENT_FAILURE));
        posted_.clear();
        // Pending is cleared by a failure as well as by a success, which is why every case sets it
        // again.
        EXPECT_EQ(KnockoutTournament::getPendingKnockoutTournament(), nullptr);
        KnockoutTournament* current = KnockoutTournament::getCurrentKnockoutTournament();
        ASSERT_EQ(current != nullptr, c.entered);
        if (!current)
            continue;
        EXPECT_EQ(current->getId(), 44);
        EXPECT_NE(current, KnockoutTournament::getKnockoutTournament(1)) << "the card stays as offered";
        EXPECT_EQ(current->getUserIds(0), (std::map<int, int>{{0, 7}, {1, 30}})) << "ids beyond the seats refused";
        EXPECT_EQ(Player::getCredits(CreditType::COINS), 400);
        EXPECT_NE(Player::getPlayer(30), nullptr) << "held back until the details were in";
    }
}

TEST_F(KnockoutTournamentTest, EntrantsAlreadyKnownNeedNoDetails) {
    KnockoutTournament* t = running(R"({"cid": 0, "rc": 1, "cr": 0, "id": 9, "uids": [7, 8]})");
    peer.script("GET", "/player_details", TestPeer::Reply{200, R"({"u": [{"id": 8, "n": "Eight"}]})"});
    // Neither 7 nor 8 has been registered, so this first call does have to ask the server.
    t->updateNewUsersFromServer();
    ASSERT_TRUE(heard(KnockoutTournament::HAS_UPDATED_TOURNAMENT_PLAYERS));
    posted_.clear();
    // The same two ids again: both are known now, so the notice is posted once and no second
    // request is sent.
    t->updatePlayerIds(parseJson(R"({"ids": [7, 8]})"));
    EXPECT_EQ(drained(), (std::vector<std::string>{KnockoutTournament::HAS_UPDATED_TOURNAMENT_PLAYERS}));
    EXPECT_EQ(peer.count("/player_details"), 1u) << "only the restored entrants were asked for";
}

TEST_F(KnockoutTournamentTest, FailedDetailsAreReportedAndTheEntrantsAskedForAgain) {
    KnockoutTournament* t = running(R"({"cid": 0, "rc": 1, "cr": 0, "id": 9, "uids": [7, 8]})");
    EXPECT_TRUE(t->shouldUpdateNewUsersFromServer()) << "every restored entrant counts as new";
    peer.script("GET", "/player_details", TestPeer::Reply{422, R"({"error": 1})"});
    t->updateNewUsersFromServer();
    ASSERT_TRUE(heard(KnockoutTournament::PLAYERS_FAILURE));
    // A failed request must not mark the entrants as done, or their details would never be asked
    // for again.
    EXPECT_TRUE(t->shouldUpdateNewUsersFromServer());
}

TEST_F(KnockoutTournamentTest, KtReplacesTheCurrentTournament) {
    KnockoutTournament* first = running(R"({"cid": 1, "e": 5, "p1": 50, "p2": 20, "rc": 2, "cr": 1, "id": 3,
                                            "uids": [7, 8, 9, 10, 11, 12]})");
    EXPECT_EQ(first->getCurrentRound(), 1);
    // Two rounds give four seats, so the last two of the six ids are left out.
    EXPECT_EQ(first->getUserIds(0).size(), 4u) << "uids beyond the seats refused";
    // Only a tournament with a server id counts as running. The one picked from the offered list
    // further down is current but has no such id.
    EXPECT_EQ(KnockoutTournament::getRunningKnockoutTournament(), first);
    KnockoutTournament* second = running(R"({"cid": 1, "rc": 2, "id": 3})");
    EXPECT_NE(second, first) << "the same tournament again is a new one";
    KnockoutTournament::clearCurrentKnockoutTournament();
    EXPECT_EQ(KnockoutTournament::getCurrentKnockoutTournament(), nullptr);
    offer(R"({"c": [{"cid": 0, "rc": 2}]})");
    KnockoutTournament::setCurrentKnockoutTournament(0);
    EXPECT_EQ(KnockoutTournament::getRunningKnockoutTournament(), nullptr) << "no server id, no ladder";
}

TEST_F(KnockoutTournamentTest, TheRoundMatchIsPostedUnderItsOwnName) {
    KnockoutTournament* t = running(R"({"cid": 0, "rc": 1, "cr": 0, "id": 9, "uids": [7, 8]})");
    struct Case {
        const char* body;
        bool active;
        int currentMatch;
    };
    const Case cases[] = {
        {R"({"id": 1})", false, MatchController::NO_MATCH_ID},  // the no-match id is never a match
        {R"({"id": 321, "s": 1000, "u": [{"id": 7}, {"id": 8}], "cu": 7})", true, 321},
        {R"({"id": null})", false, MatchController::NO_MATCH_ID},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        // Set before every case, so that an inactive tournament afterwards is the result of this
        // reply and not left over from the last one.
        t->setIsActive(true);
        peer.script("GET", "/knockout_tournaments/get_match", TestPeer::Reply{200, c.body});
        t->getMatchFromServer();
        ASSERT_TRUE(heard(KnockoutTournament::HAS_UPDATED_MATCH));
        // Compares the whole log, so a notice under the match controller's own name would fail
        // here. Draining also empties the log for the next case.
        EXPECT_EQ(drained(), (std::vector<std::string>{KnockoutTournament::HAS_UPDATED_MATCH}))
            << "the match list's observers hear nothing";
        EXPECT_EQ(t->isActive(), c.active);
        // The last case follows a real match, so an answer with a null id must also drop 321 as
        // the current match.
        EXPECT_EQ(MatchController::getInstance()->getCurrentMatchId(), c.currentMatch);
        EXPECT_EQ(t->getMatch() != nullptr, c.active);
    }
}

TEST_F(KnockoutTournamentTest, StatisticsFillTheBracketAndRefuseWhatItCannotHold) {
    knowPlayers({7, 8, 9, 10});
    KnockoutTournament* t = running(R"({"cid": 0, "rc": 2, "cr": 1, "id": 9, "uids": [7, 8, 9, 10]})");
    // Rows of a round are taken in order, and match m fills the ball counts of slots 2m and 2m + 1
    // and slot m of the next round. Each list holds sunk balls out of 7: seven entries leave 0 and
    // one leaves 6. The rows for rounds -1 and 2 and the third row of round 0 have no match to
    // belong to.
    peer.script("GET", "/knockout_tournaments/show",
                TestPeer::Reply{200, R"({"lu": 77, "m": [
                    {"rn": -1, "wui": 99, "upb": [], "opb": []},
                    {"rn": 0, "wui": 7, "upb": [1, 2, 3, 4, 5, 6, 7], "opb": [9]},
                    {"rn": 0, "wui": 10, "upb": null, "opb": [9, 10]},
                    {"rn": 0, "wui": 55, "upb": [], "opb": []},
                    {"rn": 1, "wui": null, "upb": [1], "opb": null},
                    {"rn": 2, "wui": 7, "upb": [], "opb": []}]})"});
    t->getMatchStatsFromServer();
    ASSERT_TRUE(heard(KnockoutTournament::HAS_UPDATED_MATCH_STATS));
    const auto& sent = peer.received("/knockout_tournaments/show");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].params.find("lu")->second, "0");
    EXPECT_EQ(getConfigInt(KnockoutTournament::LAST_UPDATE_KEY, 0), 77);
    EXPECT_EQ(t->getUserIds(1), (std::map<int, int>{{0, 7}, {1, 10}})) << "rows of no round or no match refused";
    // The final's row has no winner yet, so the last slot stays empty although that row's ball
    // list was used.
    EXPECT_EQ(t->getUserIds(2), (std::map<int, int>{{0, -1}}));
    EXPECT_EQ(t->getRemainingBallCount(0), (std::map<int, int>{{0, 0}, {1, 6}, {2, -1}, {3, -1}}))
        << "a null first list changes no count";
    EXPECT_EQ(t->getRemainingBallCount(1), (std::map<int, int>{{0, 6}, {1, -1}}))
        << "a null second list beside a first leaves it unknown";
    EXPECT_EQ(t->getCurrentRound(), 1);
    EXPECT_TRUE(t->isActive());

    peer.script("GET", "/knockout_tournaments/show",
                TestPeer::Reply{200, R"({"lu": 78, "m": [{"rn": 0, "wui": 7}, {"rn": 1, "wui": 7, "upb": [],
                                         "opb": [1, 2]}]})"});
    // Moves ahead of the rows to come, whose highest round is 1, to show that statistics can only
    // raise the round.
    t->setCurrentRound(2);
    // The first reply's notice is still in the log and would end the wait below before the second
    // reply is in.
    posted_.clear();
    t->getMatchStatsFromServer();
    ASSERT_TRUE(heard(KnockoutTournament::HAS_UPDATED_MATCH_STATS));
    EXPECT_EQ(t->getCurrentRound(), 2) << "earlier rows never lower the round";
    EXPECT_EQ(t->getWinningUserId(), 7);
    EXPECT_FALSE(t->isActive()) << "complete";
    EXPECT_EQ(t->getRemainingBallCount(1), (std::map<int, int>{{0, 7}, {1, 5}})) << "an empty list: 7 left";
}

TEST_F(KnockoutTournamentTest, StatisticsWaitForUnknownEntrantsAndKeepTheBracketOnAnError) {
    // Player 8 is left unknown, so the statistics have someone to wait for.
    knowPlayers({7});
    KnockoutTournament* t = running(R"({"cid": 0, "rc": 1, "cr": 0, "id": 9, "uids": [7, 8]})");
    peer.script("GET", "/knockout_tournaments/show", TestPeer::Reply{422, R"({"error": 1})"});
    peer.script("GET", "/player_details", TestPeer::Reply{200, R"({"u": [{"id": 8, "n": "Eight"}]})"});
    // With a single round, round 1 is already the finished state, which the check after the failed
    // reply has to notice.
    t->setCurrentRound(1);
    t->getMatchStatsFromServer();
    ASSERT_TRUE(heard(KnockoutTournament::HAS_UPDATED_MATCH_STATS));
    EXPECT_FALSE(t->isActive()) << "the completion check runs after an error too";
    EXPECT_EQ(peer.count("/player_details"), 1u);
    EXPECT_NE(Player::getPlayer(8), nullptr);
    // A failed reply must not move the stored update number, so the next request asks from the
    // same point again.
    EXPECT_EQ(getConfigInt(KnockoutTournament::LAST_UPDATE_KEY, 0), 0);
}

}  // namespace
}  // namespace pool
