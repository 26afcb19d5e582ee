// Knockout tournaments over loopback: entry through the bank, the computer's seats after the
// wait, the bracket's real matches (the computer's own pairs played out by the computer), each
// round's winners paired, the statistics rows, "kt" while the player still plays, the entrant
// push, and the prizes credited once.
#include <gtest/gtest.h>

#include <json/reader.h>

#include <atomic>
#include <thread>

#include "server/ErrorCode.h"
#include "server/LiveMatches.h"
#include "tests/server/ServerFixture.h"

namespace server {
namespace {

// Fixture that restarts the server with settings fit for brackets and signs up one guest,
// `player`. Derived fixtures change only the settings, through configure(), and inherit the
// helpers. These act either through the routes, as a device would, or straight on the database
// file, where a test needs a result or a balance no route would hand out.
class TournamentRoutesTest : public ServerFixture {
protected:
    void SetUp() override {
        ServerFixture::SetUp();
        // Settings are changed while the server is down and take effect with the start() below;
        // the guest signs up only after that, on the server the test then uses.
        stop();
        // With no wait, the answer to the first entry already lists four taken seats. Fixtures
        // that need open seats replace this value in configure().
        settings.match.tournamentFillWait = std::chrono::milliseconds(0);
        settings.match.computerDelay = std::chrono::milliseconds(1);
        settings.match.seed = 45;
        // Called after the defaults above, so an override wins, and before start(), so the server
        // sees it. SetUp runs on the finished object, so the call reaches the derived class.
        configure();
        start();
        player = signUpGuest().json;
        ASSERT_TRUE(player["auth_token"].isString());
    }
    virtual void configure() {}

    // Takes the parameters by value, since the account's token is added to them; the caller's own
    // set stays as it was.
    Reply call(const std::string& path, const Json::Value& account, httplib::Params params = {}) {
        params.emplace("auth_token", account["auth_token"].asString());
        return get(path, params);
    }
    Reply enter(const Json::Value& account, int configId) {
        Json::Value body(Json::objectValue);
        body["auth_token"] = account["auth_token"];
        body["id"] = configId;
        return post("/knockout_tournaments/enter", body);
    }
    // Asks as the fixture's player, so it works only for a tournament he entered: others get an
    // error and no "m".
    Json::Value show(long long id) {
        return call("/knockout_tournaments/show", player, {{"id", std::to_string(id)}, {"lu", "0"}}).json;
    }
    // Ends the match as won by `winner`, as the table would once he sinks the black. Written only
    // once it is his turn: a computer's turn still being played would write the row over this.
    void win(long long matchId, long long winner) {
        // The condition on current_user is what does the waiting: while the other side is to move
        // the statement changes no row, execOnFile does not give 1, and eventually() tries again.
        const std::string sql = "UPDATE matches SET winner = " + std::to_string(winner) + ", mode = 3 WHERE id = " +
                                std::to_string(matchId) + " AND current_user = " + std::to_string(winner);
        ASSERT_TRUE(eventually([&] { return execOnFile(sql) == 1; })) << "never " << winner << "'s turn";
    }
    void setCoins(int coins) {
        // Replaces the player's whole bank row, so the other balances are reset along with the
        // coins. The values are given by position, so a column added to the table must be added
        // here too.
        execOnFile("INSERT OR REPLACE INTO bank VALUES (" + player["id"].asString() + ", " + std::to_string(coins) +
                   ", 0, 5, 3, 3, 3, 0, 0, 0, 0)");
    }
    int coins() { return call("/config_updates_all", player).json["cr"][0].asInt(); }

    Json::Value player;
};

// Plays a bracket of four to its end: seats 0 and 1 meet in row 0 of "m", seats 2 and 3 in row 1,
// and the winners in row 2. The player's own matches are won through win(), the other pair is left
// to the computer.
TEST_F(TournamentRoutesTest, APlayerAloneFinishesATournamentAgainstTheComputersSeats) {
    const long long me = player["id"].asInt64();
    const int before = coins();
    const Reply entered = enter(player, 0);
    ASSERT_EQ(entered.status, 200) << entered.body;
    const long long id = entered.json["id"].asInt64();
    const Json::Value ids = entered.json["ids"];
    ASSERT_EQ(ids.size(), 4u) << "the computer took the empty seats";
    EXPECT_EQ(ids[0].asInt64(), me);
    // The set drops duplicates, so four elements mean four different accounts.
    EXPECT_EQ(std::set<long long>({ids[0].asInt64(), ids[1].asInt64(), ids[2].asInt64(), ids[3].asInt64()}).size(),
              4u) << "every seat an account of its own";
    EXPECT_EQ(entered.json["cr"][0].asInt(), before - 100) << "the entry fee, taken by the bank";

    Json::Value kt = call("/config_updates_all", player).json["kt"];
    EXPECT_EQ(kt["id"].asInt64(), id);
    EXPECT_EQ(kt["cr"].asInt(), 0);
    EXPECT_EQ(kt["uids"], ids);

    const Json::Value first = call("/knockout_tournaments/get_match", player).json;
    ASSERT_TRUE(first["id"].isIntegral()) << first;
    EXPECT_NE(first["id"].asInt64(), 1) << "1 is the device's no-match id";
    // Whole division: 1000 to 1099 pass, whatever the last two digits say.
    EXPECT_EQ(first["ms"].asInt() / 100, 10) << "played as a knockout match";
    // The pair goes straight to the toss: the first turn begins once the devices have shown it.
    const std::chrono::milliseconds opening =
        LiveMatches::TOSS_TIME + settings.match.liveTurnAllowance + settings.match.liveTurnTime;
    EXPECT_LE(first["tr"].asInt64(), opening.count());
    // Up to two seconds may go by between the match's creation and this answer; the bound above
    // keeps the time from exceeding the full opening.
    EXPECT_GT(first["tr"].asInt64(), opening.count() - 2000);
    EXPECT_EQ(call("/knockout_tournaments/get_match", player).json["id"], first["id"]) << "asked again: the same";

    // The computer's own pair is played out by the computer.
    ASSERT_TRUE(eventually([&] { return show(id)["m"][1]["wui"].isIntegral(); }));
    Json::Value rows = show(id)["m"];
    ASSERT_EQ(rows.size(), 2u) << "round 1 waits for the player's pair";
    EXPECT_TRUE(rows[0]["wui"].isNull());
    EXPECT_TRUE(rows[0]["upb"].isArray()) << "a started match shows its pocketed balls";
    const long long otherWinner = rows[1]["wui"].asInt64();
    EXPECT_TRUE(otherWinner == ids[2].asInt64() || otherWinner == ids[3].asInt64());

    win(first["id"].asInt64(), me);
    // The win was written behind the server's back, and there is no eventually() here: this very
    // request must already show the pair decided and the final paired.
    rows = show(id)["m"];
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0]["wui"].asInt64(), me);
    // Rounds count from 0, so the final of four players is round 1, the same number "kt" gives as
    // "cr" below.
    EXPECT_EQ(rows[2]["rn"].asInt(), 1);
    EXPECT_EQ(call("/config_updates_all", player).json["kt"]["cr"].asInt(), 1);

    const Json::Value final = call("/knockout_tournaments/get_match", player).json;
    ASSERT_TRUE(final["id"].isIntegral());
    EXPECT_NE(final["id"], first["id"]);
    // If the computer has the opening turn, this waits until the turn has passed to the player.
    win(final["id"].asInt64(), me);
    EXPECT_EQ(show(id)["m"][2]["wui"].asInt64(), me);
    EXPECT_EQ(coins(), before - 100 + 350) << "the first prize";
    // Reading again must not pay again. From 500 coins, 500 - 100 + 350 = 750 both times; a second
    // payment would show 1100.
    EXPECT_EQ(coins(), before - 100 + 350) << "paid once";
    EXPECT_FALSE(call("/config_updates_all", player).json.isMember("kt")) << "over: no tournament to return to";
    EXPECT_TRUE(call("/knockout_tournaments/get_match", player).json["id"].isNull());
    EXPECT_EQ(enter(player, 0).status, 200) << "a new tournament can be entered";
}

TEST_F(TournamentRoutesTest, EntriesAndCallsTheServerRefuses) {
    EXPECT_EQ(enter(player, 2).json["error"].asInt(), TOURNAMENT_UNAVAILABLE) << "shown, not open";
    EXPECT_EQ(enter(player, 9).json["error"].asInt(), TOURNAMENT_UNAVAILABLE);
    // A player who never entered gets an error here, while one whose tournament is over or lost
    // for him gets an answer with a null id.
    EXPECT_EQ(call("/knockout_tournaments/get_match", player).json["error"].asInt(), TOURNAMENT_NOT_FOUND);
    // One coin below the fee of 100, then exactly the fee: the two sides of the limit.
    setCoins(99);
    const Reply poor = enter(player, 0);
    EXPECT_EQ(poor.status, 409);
    EXPECT_EQ(poor.json["error"].asInt(), NOT_ENOUGH_CREDITS);
    setCoins(100);
    const Reply entered = enter(player, 0);
    ASSERT_EQ(entered.status, 200) << "coins equal to the fee are enough";
    EXPECT_EQ(entered.json["cr"][0].asInt(), 0);
    // The balance is 0 by now, yet the answer names the tournament he is in, not the missing
    // coins. Another configuration is refused as well: the limit is one tournament per player, not
    // per kind.
    EXPECT_EQ(enter(player, 1).json["error"].asInt(), ALREADY_IN_TOURNAMENT);

    const Json::Value stranger = signUpGuest().json;
    const std::string id = entered.json["id"].asString();
    for (const char* path : {"/knockout_tournaments/show", "/knockout_tournaments/polling_new_players"})
        EXPECT_EQ(call(path, stranger, {{"id", id}}).json["error"].asInt(), TOURNAMENT_NOT_FOUND) << path;
}

TEST_F(TournamentRoutesTest, ForfeitingTakesThePlayerOutAndTheComputerFinishesTheBracket) {
    const long long id = enter(player, 0).json["id"].asInt64();
    // The match has to be asked for first, as its id is needed to forfeit it.
    const Json::Value match = call("/knockout_tournaments/get_match", player).json;
    Json::Value body(Json::objectValue);
    body["auth_token"] = player["auth_token"];
    ASSERT_EQ(put("/forfeit/" + match["id"].asString(), body).status, 200);
    EXPECT_TRUE(call("/knockout_tournaments/get_match", player).json["id"].isNull()) << "out";
    EXPECT_FALSE(call("/config_updates_all", player).json.isMember("kt"));
    // The player is out but may still read the bracket. The size is checked first, so the final's
    // row is looked at only once it exists.
    ASSERT_TRUE(eventually([&] { return show(id)["m"].size() == 3u && show(id)["m"][2]["wui"].isIntegral(); }));
}

class TournamentEntrantsTest : public TournamentRoutesTest {
protected:
    // An hour outlasts any test on the real clock, so empty seats stay empty and only real
    // entrants fill them.
    void configure() override { settings.match.tournamentFillWait = std::chrono::hours(1); }
};

TEST_F(TournamentEntrantsTest, EntrantsHearOfEverySeatTaken) {
    const Reply first = enter(player, 0);
    Json::Value waiting(Json::arrayValue);
    // An empty seat reads as -1, and the order counts: the first entrant holds seat 0.
    for (const Json::Value& id : {player["id"], Json::Value(-1), Json::Value(-1), Json::Value(-1)}) waiting.append(id);
    EXPECT_EQ(first.json["ids"], waiting) << "the seats wait for entrants";
    // Entered, but with seats still open there is no pair yet: a different error from the one for
    // a player in no tournament.
    EXPECT_EQ(call("/knockout_tournaments/get_match", player).json["error"].asInt(), ROUND_NOT_READY);
    const Json::Value second = signUpGuest().json;
    const Reply joined = enter(second, 0);
    EXPECT_EQ(joined.json["id"], first.json["id"]) << "the open tournament";

    const Json::Value pushed = poll(player["auth_token"].asString()).json;
    Json::Value message;
    // Keeps the last "e" message of the answer. If there is none, `message` stays null and the
    // check below fails with the whole answer printed.
    for (const Json::Value& payload : pushed["messages"])
        if (payload["i"] == "e")
            message = payload;
    ASSERT_TRUE(message["ids"].isString()) << pushed;
    const Json::Value polled = call("/knockout_tournaments/polling_new_players", player, {{"id", first.json["id"].asString()}}).json;
    EXPECT_EQ(polled["ids"], message["ids"]);
    Json::Value seats;
    // "ids" is JSON held in a string, so it is parsed a second time. Unlike the answer to an entry
    // it lists only the taken seats, two here, each with its seat number in "i".
    ASSERT_TRUE(Json::Reader().parse(polled["ids"].asString(), seats));
    ASSERT_EQ(seats.size(), 2u);
    EXPECT_EQ(seats[1]["id"], second["id"]);
    EXPECT_EQ(seats[1]["i"].asInt(), 1);
}

// Twelve players each send two entries at once: every one ends with one seat and one fee paid.
TEST_F(TournamentEntrantsTest, TwoEntriesSentAtOnceTakeOneSeatAndOneFee) {
    std::vector<Json::Value> players;
    for (int i = 0; i < 12; ++i) players.push_back(signUpGuest().json);
    // One reading serves for all twelve, as they are all fresh guests with the same starting
    // coins.
    const int before = call("/config_updates_all", players[0]).json["cr"][0].asInt();
    std::atomic<bool> go{false};
    std::vector<std::thread> senders;
    // Sized before the first thread starts and never resized; each thread writes only its own
    // element, and they are read after the joins, so no lock is needed.
    std::vector<int> statuses(2 * players.size());
    // Threads 2k and 2k + 1 send for player k: 0 and 1 for the first player, 22 and 23 for the
    // twelfth.
    for (size_t i = 0; i < statuses.size(); ++i)
        senders.emplace_back([&, i] {
            while (!go) std::this_thread::yield();
            statuses[i] = enter(players[i / 2], 0).status;
        });
    // Opened once all the threads exist, so the entries overlap instead of following the order of
    // creation.
    go = true;
    for (std::thread& sender : senders) sender.join();
    for (size_t i = 0; i < players.size(); ++i) {
        SCOPED_TRACE(i);
        const std::string id = players[i]["id"].asString();
        EXPECT_EQ(rowCount("knockout_seats WHERE user_id = " + id), 1);
        EXPECT_EQ(call("/config_updates_all", players[i]).json["cr"][0].asInt(), before - 100);
        EXPECT_EQ((statuses[2 * i] == 200) + (statuses[2 * i + 1] == 200), 1) << "the other entry is refused";
    }
}

// A file from before a round held each player once: a tournament under way in which one player
// holds two seats is called off, every entrant's fee given back; the file then holds one seat a
// player and round.
TEST_F(TournamentEntrantsTest, AnOlderFileWithAPlayerInTwoSeatsIsSettledOnOpening) {
    const Json::Value second = signUpGuest().json;
    const int before = coins();
    const long long id = enter(player, 0).json["id"].asInt64();
    ASSERT_EQ(enter(second, 0).status, 200);
    stop();
    // The index must go first, or it would refuse the added row. Slots 0 and 1 belong to the two
    // entrants, so the player's second seat takes slot 2.
    execOnFile("DROP INDEX knockout_seats_one_per_player; INSERT INTO knockout_seats (tournament_id, round, slot, "
               "user_id) VALUES (" + std::to_string(id) + ", 0, 2, " + player["id"].asString() + ")");
    // The fee for the second seat. From 500 coins the player now stands at 300, and only two fees
    // given back bring him to 500 again; the second guest needs just one.
    execOnFile("UPDATE bank SET coins = coins - 100 WHERE user_id = " + player["id"].asString());
    start();
    EXPECT_EQ(coins(), before) << "both fees given back";
    EXPECT_EQ(call("/config_updates_all", second).json["cr"][0].asInt(), before);
    EXPECT_EQ(rowCount("knockout_tournaments WHERE id = " + std::to_string(id)), 0);
    // This new seat is also what the statement below copies; without it nothing would be inserted
    // and nothing refused.
    EXPECT_EQ(enter(player, 0).status, 200) << "free to enter again";
    // The index now refuses a second seat in a round.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(settings.databasePath.c_str(), &db), SQLITE_OK);
    // Slot 3 is still free, so the refusal can only come from the player already having a seat in
    // round 0.
    const std::string twice = "INSERT INTO knockout_seats (tournament_id, round, slot, user_id) SELECT "
                              "tournament_id, 0, 3, user_id FROM knockout_seats WHERE user_id = " + player["id"].asString();
    EXPECT_NE(sqlite3_exec(db, twice.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
}

// The round clock, on the server's clocks driven by hand: the tournament waits an hour for
// entrants, then each pair has half an hour for its match.
class TournamentClockTest : public TournamentRoutesTest {
protected:
    void configure() override {
        settings.match.tournamentFillWait = std::chrono::hours(1);
        settings.match.tournamentSweep = std::chrono::milliseconds(5);
        // All three clocks read the one counter, so they move together and only when pass() is
        // called. It is atomic because the server's threads read it while the test moves it.
        settings.clock = [this] { return std::chrono::steady_clock::time_point(std::chrono::milliseconds(nowMs.load())); };
        settings.wallClockMs = [this] { return nowMs.load(); };
        settings.wallClock = [this] { return nowMs.load() / 1000; };
    }
    void pass(std::chrono::minutes minutes) { nowMs += std::chrono::milliseconds(minutes).count(); }
    std::atomic<long long> nowMs{1800000000000LL};
};

// The fixture's player enters and stays away; his opponent asks for their match and gives up no
// more than a turn; then he too stays away from the final. The round clock decides both pairs, the
// tournament ends and pays the runner-up.
TEST_F(TournamentClockTest, ATournamentWithAnAbsentEntrantPlaysToItsEnd) {
    const long long absent = player["id"].asInt64();
    const Json::Value present = signUpGuest().json;
    const int before = call("/config_updates_all", present).json["cr"][0].asInt();
    const long long id = enter(player, 0).json["id"].asInt64();
    ASSERT_EQ(enter(present, 0).json["id"].asInt64(), id);
    // One minute past the hour's wait, so the computer takes the two seats still open.
    pass(std::chrono::minutes(61));
    ASSERT_TRUE(eventually([&] { return rowCount("knockout_seats WHERE round = 0") == 4; })) << "the computer's seats";

    const Json::Value match = call("/knockout_tournaments/get_match", present).json;
    ASSERT_TRUE(match["id"].isIntegral()) << match;
    const std::string matchId = match["id"].asString();
    // The round clock decides against the player to move. If the toss gave the turn to the present
    // player he gives it up here, so the absent one is to move in either case.
    if (match["cui"].asInt64() != absent) {
        Json::Value body(Json::objectValue);
        body["auth_token"] = present["auth_token"];
        ASSERT_EQ(put("/auto_forfeit_turn/" + matchId, body).status, 200) << "his turn timer ran out";
    }
    pass(std::chrono::minutes(29));
    // 29 of the 30 minutes are gone. A match without a winner reads -1 here, where a bracket row
    // has null.
    EXPECT_EQ(call("/matches/" + matchId, present).json["wui"].asInt64(), -1) << "the round clock still runs";

    // 31 minutes in all, past the limit. Two seats in round 1 mean that both pairs are decided.
    pass(std::chrono::minutes(2));
    ASSERT_TRUE(eventually([&] { return rowCount("knockout_seats WHERE round = 1") == 2; }));
    EXPECT_EQ(call("/matches/" + matchId, present).json["wui"].asInt64(), present["id"].asInt64())
        << "lost by who was to move and stayed away";
    EXPECT_TRUE(call("/knockout_tournaments/get_match", player).json["id"].isNull()) << "out";

    pass(std::chrono::minutes(31));
    ASSERT_TRUE(eventually([&] { return rowCount("knockout_tournaments WHERE paid = 1") == 1; }));
    const Json::Value rows = show(id)["m"];
    ASSERT_EQ(rows.size(), 3u);
    for (const Json::Value& row : rows) EXPECT_TRUE(row["wui"].isIntegral()) << row;
    EXPECT_NE(rows[2]["wui"].asInt64(), present["id"].asInt64()) << "the final, never asked for, goes to the computer";
    // From 500 coins: 500 - 100 + 150 = 550.
    EXPECT_EQ(call("/config_updates_all", present).json["cr"][0].asInt(), before - 100 + 150) << "the second prize";
    EXPECT_FALSE(call("/config_updates_all", present).json.isMember("kt"));
}

}  // namespace
}  // namespace server
