// The player registry against a scripted game server on loopback: the merge of player lists
// (details and match-list replies), statistics, favourites, the equipped cue, and the rows kept
// in the table "player" across runs; each raises "has_updated_player" through the queue.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "core/ConfigStore.h"
#include "core/Database.h"
#include "engine/base/Log.h"
#include "java/FakeJava.h"
#include "model/Match.h"
#include "model/MatchController.h"
#include "model/Player.h"
#include "net/Facebook.h"
#include "net/ServerClientFixture.h"
#include "model/MatchState.h"

namespace pool {
namespace {

using testing::EventRecorder;
using testing::TestPeer;
using testing::parseJson;

// Tests start signed in as user 1 and check up to three results of a call: the records in the
// registry, the rows of the table and the recorded update events. These can differ, for example
// when a placeholder record is made without a row or an event.
class PlayerRegistryTest : public testing::ServerClientFixture {
  protected:
    void SetUp() override {
        ServerClientFixture::SetUp();
        ServerRequest::setCurrentUserForTests(ME);
    }

    static Json::Value reply(const std::string& text) { return parseJson(text); }

    // Every row of the table "player", as "id|name|facebook_id|avatar_id|division_id|last_update".
    static std::vector<std::string> rows() {
        std::vector<std::string> result;
        // The rows that are read here come from a call with true; the statements whose result is
        // not used pass false.
        auto table = Database::getInstance()->query(
            "SELECT id, name, facebook_id, avatar_id, division_id, last_update FROM player ORDER BY id;", true);
        for (const DbRow& row : *table) {
            std::string line;
            // The bar is put in front of a column once the line has text. The id comes first and
            // is not empty, so later empty columns keep their place: "6|||-1002|1|0" has neither
            // name nor social id.
            for (const std::string& column : row) line += (line.empty() ? "" : "|") + column;
            result.push_back(line);
        }
        return result;
    }

    // Waits for the database's background batches.
    static void flush() { Database::getInstance()->close(); }

    // After the expected number of requests it steps for another 100 ms, so that a surplus request
    // would arrive and be seen by exact comparisons. The comma drops the result of stepFor, and on
    // a timeout the && skips the extra wait.
    bool answeredAt(const std::string& path, size_t times = 1) {
        return TestPeer::stepUntil([&] { return peer.count(path) >= times; }) &&
               (TestPeer::stepFor(std::chrono::milliseconds(100)), true);
    }

    static constexpr int ME = 1;
    // drain() returns the events recorded so far and does not forget the earlier ones, so sizes
    // add up over a test: the statistics test waits for 1, then 2, then 3.
    EventRecorder updates{{Player::HAS_UPDATED}};
};

TEST_F(PlayerRegistryTest, AReplyWithoutPlayersChangesNothing) {
    Player::setDefaultCueId(5, false);
    // An empty list is still a list: this reply queues one random value and raises the one event
    // counted at the end.
    Player::updatePlayers(reply(R"({"u": [], "rv": [0.5]})"), false);
    updates.drain();
    // What decides is whether "u" is an array. It is absent, null or an object here, or the reply
    // is no object at all, and then the other members are ignored too: "cid" 9, "vxp" 400 and the
    // two random values must leave no trace.
    for (const char* text : {R"({"cid": 9, "vxp": 400, "rv": [0.1, 0.2]})", R"({"u": null, "cid": 9})",
                             R"({"u": {"id": 4}, "cid": 9})", "[1, 2]", "null"}) {
        SCOPED_TRACE(text);
        Player::updatePlayers(reply(text), false);
        EXPECT_EQ(Player::getDefaultCueId(), 5) << "the reply with the empty list had no \"cid\"";
        EXPECT_EQ(Player::getRandValueCount(), 1u);
        // The default of 1 comes back because no viewed experience was stored.
        EXPECT_EQ(getConfigInt(Player::VIEWED_XP_KEY, 1), 1);
    }
    EXPECT_EQ(updates.drain().size(), 1u) << "only the reply that carried a list";
}

TEST_F(PlayerRegistryTest, MergingAListOfPlayers) {
    Player::setDefaultCueId(3, false);
    // Ann is known to the registry and has no row, while Bob below has a row and no record. The
    // merge has to find both.
    BasicPlayer::addPlayer(Player::create(4, "Ann", "", 3, 2));
    // Kept from an earlier run.
    Database::getInstance()->query(
        "INSERT INTO player (id, name, facebook_id, avatar_id, division_id, last_update) VALUES "
        "(5, 'Bob', '', -7, 3, 1234);",
        false);
    // The entries cover a known record, a kept row, new players, a missing id, an id too large for
    // int, a missing "xp" and one entry whose members have wrong types. With false the rows are
    // written before the call returns, so no flush is needed.
    Player::updatePlayers(reply(R"({"u": [
        {"id": 4, "n": "", "fb": "4711", "did": 2, "xp": 30},
        {"id": 5, "n": "Bobby", "a": -7, "did": 3, "xp": 0},
        {"id": 6, "n": "", "a": -1002, "did": 1, "xp": 12},
        {"n": "no id"},
        {"id": 99999999999, "n": "no id of ours"},
        {"id": 7, "n": "Cy", "a": 2, "did": 1},
        {"id": 8, "n": 5, "fb": 7, "a": "x", "did": [1], "xp": 1e12}
    ], "vxp": 380, "rv": [0.25, 1, "x"]})"),
                          false);

    Player* ann = Player::getPlayer(4);
    EXPECT_EQ(ann->getName(), "Ann") << "an empty name keeps the known one";
    // Ann had avatar 3, and a list entry without "a" resets it. Statistics behave differently:
    // there a missing "a" keeps the avatar.
    EXPECT_EQ(ann->getAvatarId(), 0) << "no avatar id gives 0";
    EXPECT_EQ(ann->getFacebookId(), "4711");
    EXPECT_EQ(ann->getXp(), 30);
    Player* bob = Player::getPlayer(5);
    EXPECT_EQ(bob->getName(), "Bobby");
    // The reply has no such value, so 1234 shows that the row was loaded and then updated instead
    // of being replaced by a new record.
    EXPECT_EQ(bob->getLastUpdate(), 1234) << "the kept row became the record";
    Player* computer = Player::getPlayer(6);
    EXPECT_EQ(computer->getName(), "") << "a new record takes the empty name";
    EXPECT_TRUE(computer->isComputer());
    EXPECT_EQ(computer->getDivisionId(), 1);
    EXPECT_FALSE(computer->isChanged()) << "its row was written";
    EXPECT_EQ(Player::getDefaultCueId(), 3) << "no \"cid\" keeps the equipped cue";
    EXPECT_EQ(getConfigInt(Player::VIEWED_XP_KEY, 1), 380);
    EXPECT_EQ(Player::nextRandValue(), 0.25f);
    EXPECT_EQ(Player::nextRandValue(), 1.0f);
    // Two of the three entries were numbers and both have been drawn; had "x" been queued, one
    // would be left.
    EXPECT_EQ(Player::getRandValueCount(), 0u) << "values that are no number are left out";
    EXPECT_EQ(rows(), (std::vector<std::string>{"4|Ann|4711|0|2|0", "5|Bobby||-7|3|1234", "6|||-1002|1|0",
                                                "7|Cy||2|1|0", "8|||0|0|0"}))
        << "mistyped members take their defaults";
    // 1e12 does not fit an int and is treated like a mistyped value.
    EXPECT_EQ(Player::getPlayer(8)->getXp(), 0);
    // One event covers the whole list, not one for each player.
    EXPECT_EQ(updates.drain(), (std::vector<std::string>{Player::HAS_UPDATED}));
    Player::updatePlayers(reply(R"({"u": [], "cid": "9"})"), false);
    EXPECT_EQ(Player::getDefaultCueId(), 3) << "nor does a mistyped one";
    Player::updatePlayers(reply(R"({"u": [], "cid": 9})"), false);
    EXPECT_EQ(Player::getDefaultCueId(), 9);
}

TEST_F(PlayerRegistryTest, AChangeOfExperienceAloneStillWritesTheRow) {
    Player::updatePlayers(reply(R"({"u": [{"id": 4, "n": "Ann", "a": 3, "did": 2, "xp": 10}]})"), true);
    // The first write runs in the background. Without this wait it could land after the update
    // below and overwrite the marker.
    flush();
    // The name is changed behind the registry's back. While it stays 'stale' no row was written;
    // as soon as 'Ann' returns, the record was saved again.
    Database::getInstance()->query("UPDATE player SET name = 'stale' WHERE id = 4;", false);
    // Nothing differs: nothing is written.
    Player::updatePlayers(reply(R"({"u": [{"id": 4, "n": "Ann", "a": 3, "did": 2, "xp": 10}]})"), true);
    flush();
    EXPECT_EQ(rows(), (std::vector<std::string>{"4|stale||3|2|0"}));
    // Only the experience goes from 10 to 11. It is not among the columns rows() reads, so the
    // name that returns is the proof of the write.
    Player::updatePlayers(reply(R"({"u": [{"id": 4, "n": "Ann", "a": 3, "did": 2, "xp": 11}]})"), true);
    flush();
    EXPECT_EQ(rows(), (std::vector<std::string>{"4|Ann||3|2|0"}));
    Player::updatePlayers(reply(R"({"u": [{"id": 4, "n": "Ann", "a": 3, "did": 6, "xp": 11}]})"), true);
    flush();
    EXPECT_EQ(Player::getPlayer(4)->getDivisionId(), 6);
    EXPECT_EQ(rows(), (std::vector<std::string>{"4|Ann||3|6|0"}));
}

TEST_F(PlayerRegistryTest, DetailsArriveFromTheServer) {
    peer.script("GET", "/player_details",
                TestPeer::Reply{200, R"({"u": [{"id": 4, "n": "Ann", "a": -12, "did": 2, "xp": 400},
                                               {"id": 6, "n": "Cy", "did": 1, "xp": 5}],
                                       "cid": 3, "rv": [0.75]})"});
    // The usable ids are joined with commas into a single request.
    Player::fetchPlayersDetailsFromServer(std::vector<int>{4, -1, 6});
    ASSERT_TRUE(TestPeer::stepUntil([] { return Player::getPlayer(6) != nullptr; }));
    const auto sent = peer.received("/player_details");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].method, "GET");
    EXPECT_EQ(sent[0].params.find("ids")->second, "4,6") << "-1 is skipped";
    EXPECT_EQ(Player::getPlayer(4)->getName(), "Ann");
    // 400 experience lies past 368, where level 3 begins.
    EXPECT_EQ(Player::getPlayer(4)->getLevel(), 3);
    EXPECT_EQ(Player::getDefaultCueId(), 3);
    EXPECT_EQ(Player::nextRandValue(), 0.75f);
    EXPECT_EQ(Player::nextRandValue(), 1.0f) << "an empty queue grants no reward";
    EXPECT_EQ(updates.drain(), (std::vector<std::string>{Player::HAS_UPDATED}));
    flush();
    EXPECT_EQ(rows().size(), 2u) << "written in the background";

    // The one-id and the slot forms; a list of no usable id sends none.
    Player::fetchPlayersDetailsFromServer(9);
    // The map is walked by its keys: slot 0 gives 7, slot 1 is skipped for its -1 and slot 2 gives
    // 8, so "7,8" is sent.
    Player::fetchPlayersDetailsFromServer(std::map<int, int>{{2, 8}, {0, 7}, {1, -1}});
    // With no usable id the request still goes out, only without ids, so the wait below expects
    // four requests, the first one included.
    Player::fetchPlayersDetailsFromServer(std::vector<int>{-1});
    ASSERT_TRUE(answeredAt("/player_details", 4));
    // Requests in flight together may arrive in any order.
    std::multiset<std::string> ids;
    for (const auto& request : peer.received("/player_details")) {
        const auto it = request.params.find("ids");
        // A request without the parameter is entered as an empty string, so it can be compared
        // along with the others.
        ids.insert(it == request.params.end() ? "" : it->second);
    }
    EXPECT_EQ(ids, (std::multiset<std::string>{"", "4,6", "7,8", "9"})) << "slots in key order";
}

TEST_F(PlayerRegistryTest, FailedDetailsGiveEveryOpponentARecord) {
    BasicPlayer::addPlayer(Player::create(4, "Ann"));
    // The two matches have players 4 and 8 as opponents. Player 4 already has a record and must
    // keep it; 8 has none and needs a placeholder, so that a match's opponent can be looked up
    // even when the details could not be fetched.
    MatchController::getInstance()->setMatch(new Match(20, ME, ME, 4, getStateForInt(203)));
    MatchController::getInstance()->setMatch(new Match(21, ME, 8, 8, getStateForInt(203)));
    peer.script("GET", "/player_details", TestPeer::Reply{400, R"({"error": "bad_ids"})"});
    Player::fetchPlayersDetailsFromServer(std::vector<int>{4, 8});
    ASSERT_TRUE(TestPeer::stepUntil([] { return BasicPlayer::getPlayer(8) != nullptr; }));
    Player* placeholder = Player::getPlayer(8);
    EXPECT_EQ(placeholder->getName(), Player::PLACEHOLDER_NAME);
    EXPECT_EQ(placeholder->getAvatarId(), 0);
    EXPECT_EQ(placeholder->getDivisionId(), 1);
    EXPECT_EQ(Player::getPlayer(4)->getName(), "Ann");
    // The placeholder exists only in memory: no listener is told and no row is made that a later
    // run would take for a real player.
    EXPECT_TRUE(updates.drain().empty()) << "no event after a failure";
    EXPECT_TRUE(rows().empty()) << "nothing written";
}

TEST_F(PlayerRegistryTest, StatisticsOfARecord) {
    Player* ann = Player::create(4, "Ann", "", 3);
    BasicPlayer::addPlayer(ann);
    peer.script("GET", "/player_stats",
                std::vector<TestPeer::Reply>{
                    {200, R"({"w": 3, "l": 1, "f": 2, "mv": 40, "b": 10, "p": 77, "td": 5, "tp": 2, "xp": 2237, "a": -9})"},
                    {200, R"({"w": 3, "l": 1, "td": null, "tp": 9, "xp": 2237})"},
                    {400, R"({"error": "no_user"})"},
                });
    ann->updatePlayerFromServer();
    ASSERT_TRUE(TestPeer::stepUntil([&] { return updates.drain().size() == 1; }));
    EXPECT_EQ(peer.received("/player_stats")[0].params.find("id")->second, "4");
    // 3 wins of 3 + 1 matches make 75; the 2 forfeits do not enter the rate.
    EXPECT_EQ(ann->getWinRate(), 75);
    EXPECT_EQ(ann->getForfeits(), 2);
    // 10 of 40 gives 25, from "b" and "mv".
    EXPECT_EQ(ann->getAccuracy(), 25);
    EXPECT_EQ(ann->getTotalPoints(), 77);
    EXPECT_EQ(ann->getTopDivisionId(), 5);
    EXPECT_EQ(ann->getTopPosition(), 2);
    // The level is derived from "xp": 2237 is level 5.
    EXPECT_EQ(ann->getLevel(), 5);
    EXPECT_EQ(ann->getAvatarId(), -9);
    EXPECT_FALSE(ann->isChanged()) << "statistics are written without the changed flag";

    ann->updatePlayerFromServer();
    ASSERT_TRUE(TestPeer::stepUntil([&] { return updates.drain().size() == 2; }));
    // A null "td" becomes -1, and the 9 in "tp" that came with it is ignored, so the position
    // stays at 2.
    EXPECT_EQ(ann->getTopDivisionId(), -1);
    EXPECT_EQ(ann->getTopPosition(), 2) << "kept when there is no top division";
    EXPECT_EQ(ann->getAvatarId(), -9) << "no \"a\" keeps the avatar";

    // A failure changes nothing but still tells the listeners.
    ann->updatePlayerFromServer();
    // The event is raised even though the request was refused, unlike after failed details, so a
    // listener that waits for the statistics is not left waiting.
    ASSERT_TRUE(TestPeer::stepUntil([&] { return updates.drain().size() == 3; }));
    EXPECT_EQ(ann->getWins(), 3);
}

TEST_F(PlayerRegistryTest, Favourites) {
    Player* ann = Player::create(4, "Ann");
    Player* bob = Player::create(9, "Bob");
    BasicPlayer::addPlayer(ann);
    BasicPlayer::addPlayer(bob);
    peer.script("POST", "/update_user_relationship", TestPeer::Reply{});
    // Bob, with the higher id, is added first so that the stored order [9, 4] differs from the
    // sorted set of ids.
    bob->addToWhitelist();
    ann->addToWhitelist();
    ann->addToWhitelist();
    ASSERT_TRUE(answeredAt("/update_user_relationship", 2));
    EXPECT_EQ(BasicPlayer::getWhitelistUserIds(), (std::set<int>{4, 9}));
    EXPECT_EQ(getConfigJson(BasicPlayer::WHITELIST_KEY, Json::Value()), parseJson("[9, 4]"))
        << "in the order they were added";
    // Requests in flight together may arrive in any order: "user:type" of each.
    auto relationships = [&] {
        std::multiset<std::string> sent;
        for (const auto& request : peer.received("/update_user_relationship")) {
            EXPECT_EQ(request.method, "POST");
            const Json::Value body = parseJson(request.body);
            sent.insert(std::to_string(body["other_user_id"].asInt()) + ":" +
                        std::to_string(body["relationship_type"].asInt()));
        }
        return sent;
    };
    // The number after the colon is the requested relation: 1 when a favourite is added, 0 when
    // one is removed.
    EXPECT_EQ(relationships(), (std::multiset<std::string>{"4:1", "9:1"})) << "an existing favourite sends nothing";

    bob->removeFromWhitelist();
    // Removing a player who is no favourite any more sends nothing, so the total stays at four
    // requests.
    bob->removeFromWhitelist();
    ann->removeFromWhitelist();
    ASSERT_TRUE(answeredAt("/update_user_relationship", 4));
    EXPECT_EQ(relationships(), (std::multiset<std::string>{"4:0", "4:1", "9:0", "9:1"}));
    // The default of 5 tells a stored null from a missing key, which would return the 5.
    EXPECT_TRUE(BasicPlayer::getWhitelistUserIds().empty());
    EXPECT_TRUE(getConfigJson(BasicPlayer::WHITELIST_KEY, Json::Value(5)).isNull())
        << "the last favourite removed leaves null";

    // The configuration reply replaces them; the table tells which still need their details.
    Json::Value config = parseJson(R"({"wl": [12, 4, 30], "nwc": true})");
    // The old favourites are not merged in: the set holds exactly the ids of "wl", and "nwc" goes
    // to the chat setting.
    BasicPlayer::updateWhitelist(&config);
    EXPECT_EQ(BasicPlayer::getWhitelistUserIds(), (std::set<int>{4, 12, 30}));
    EXPECT_TRUE(getConfigBool(BasicPlayer::NON_WHITELIST_CHAT_KEY, false));
    // Only 12 gets a row. Player 4 is in the registry but not in the table, and it still counts as
    // unfetched, because the table decides.
    Database::getInstance()->query("INSERT INTO player (id, name) VALUES (12, 'Di');", false);
    EXPECT_EQ(BasicPlayer::getUnfetchedWhitelistUserIds(), (std::vector<int>{4, 30}));
    Database::getInstance()->close();
    // With the instance dropped there is no table left to filter by, so 12 is listed again
    // although its row had been written.
    Database::resetForTests();
    EXPECT_EQ(BasicPlayer::getUnfetchedWhitelistUserIds(), (std::vector<int>{4, 12, 30}))
        << "without the database every favourite";
}

TEST_F(PlayerRegistryTest, TheEquippedCueIsToldToTheServerOnlyWhenAsked) {
    // With nothing stored the equipped cue is 1.
    EXPECT_EQ(Player::getDefaultCueId(), 1);
    peer.script("PUT", "/users/1", TestPeer::Reply{});
    // With false the choice is only kept locally. The single request that carries 8 shows that 7
    // was not sent; both values are stored in any case.
    Player::setDefaultCueId(7, false);
    Player::setDefaultCueId(8, true);
    ASSERT_TRUE(answeredAt("/users/1"));
    const auto sent = peer.received("/users/1");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].method, "PUT");
    EXPECT_EQ(parseJson(sent[0].body)["equipped_cue_id"], 8);
    EXPECT_EQ(Player::getDefaultCueId(), 8);
}

TEST_F(PlayerRegistryTest, RecordsComeFromTheTableWhenTheRegistryLacksThem) {
    // The rows are inserted directly, so the registry knows nothing of them and has to load each
    // record when it is first asked for.
    Database::getInstance()->query(
        "INSERT INTO player (id, name, facebook_id, avatar_id, division_id, last_update) VALUES "
        "(1, 'Me', '', 4, 2, 9), (5, 'Bob', '77', 0, 3, 1);",
        false);
    Player* me = Player::getCurrentPlayer();
    EXPECT_EQ(me->getName(), "Me");
    EXPECT_EQ(me->getDivisionId(), 2);
    EXPECT_EQ(Player::getPlayer(5)->getFacebookId(), "77");
    // Both calls return the same object: the row is turned into a record once, and pointers to it
    // stay valid for later callers.
    EXPECT_EQ(Player::getPlayer(5), Player::getPlayer(5));
    EXPECT_EQ(Player::getPlayer(6), nullptr);
    // An empty list has to be accepted and loads nothing. The call after it names a player who is
    // already loaded and must not replace that record.
    Player::loadPlayers({});
    Player::loadPlayers({5});
    EXPECT_EQ(Player::getPlayer(5)->getName(), "Bob") << "a record once made stays";

    // User 33 has neither record nor row, so the current player is created with division 1 and
    // entered in the registry.
    ServerRequest::setCurrentUserForTests(33);
    Player* fresh = Player::getCurrentPlayer();
    EXPECT_EQ(fresh->getServerId(), 33);
    EXPECT_EQ(fresh->getDivisionId(), 1);
    EXPECT_EQ(BasicPlayer::getPlayer(33), fresh);
}

TEST_F(PlayerRegistryTest, ARowThatCouldNotBeWrittenIsWrittenByTheNextSave) {
    Player* ann = Player::create(4, "Ann", "", 3, 2);
    BasicPlayer::addPlayer(ann);
    ann->save(false);
    EXPECT_TRUE(rows().empty()) << "an unchanged record writes nothing";
    ann->setName("Anna");
    // Renaming the table makes the writes fail without touching the data, and renaming it back
    // later ends the failure.
    Database::getInstance()->query("ALTER TABLE player RENAME TO player_away;", false);
    engine::LogCapture log;
    // The save gives up after ten attempts and leaves the changed flag set. The flag is what makes
    // the next save write the row; clearing it on failure would lose the new name.
    ann->save(false);
    EXPECT_TRUE(ann->isChanged()) << "still to be written";
    EXPECT_TRUE(log.contains("Player 4 not saved after 10 attempts"));
    Database::getInstance()->query("ALTER TABLE player_away RENAME TO player;", false);
    ann->save(false);
    EXPECT_FALSE(ann->isChanged());
    EXPECT_EQ(rows(), (std::vector<std::string>{"4|Anna||3|2|0"}));

    ann->setXp(50);
    ann->save(true);
    // A background save clears the flag at once, before the batch has run, so the row can be
    // checked only after the flush.
    EXPECT_FALSE(ann->isChanged());
    flush();
    // Still one row: saving a known id replaces its row and does not add a second.
    EXPECT_EQ(rows().size(), 1u);
}

TEST_F(PlayerRegistryTest, PicturesAndCountry) {
    // The social picture wins over a server picture.
    Player* social = Player::create(4, "Ann", "4711", -5);
    BasicPlayer::addPlayer(social);
    EXPECT_EQ(social->getAvatarPath(), Facebook::getInstance()->getAvatarPath("4711", 100));
    // The size is shared by all records and is read when the path is asked for, so the same record
    // now gives a path for 64 instead of 100.
    BasicPlayer::defaultAvatarSize = 64;
    EXPECT_EQ(social->getAvatarPath(), Facebook::getInstance()->getAvatarPath("4711", 64));
    BasicPlayer::addPlayer(Player::create(5, "Bob", "", -1000));
    // The sign only marks a server picture; the address uses the number without it, so -1000
    // becomes 1000.
    EXPECT_EQ(Player::getPlayer(5)->getAvatarPath(), peer.url() + "avatars/1000");

    std::vector<std::string> countries;
    // The fake Java side records each code it is given, in order, which lets the end of the test
    // check what was passed on.
    java::JavaRegistry::getInstance().registerMethod(
        BasicPlayer::GEOGRAPHY_CLASS, BasicPlayer::SET_COUNTRY_METHOD, BasicPlayer::SET_COUNTRY_SIGNATURE,
        [&](const java::JArgs& args) {
            countries.push_back(std::get<std::string>(args.at(0)));
            return java::JValue();
        });
    struct Case {
        const char* code;
        bool region0;
    };
    // PH, VN and SG lie outside the default region, while an unset country counts as inside. The
    // comparison depends on case, so "ph" is not recognised and stays in the default region.
    for (const Case& c : {Case{"", true}, Case{"DE", true}, Case{"PH", false}, Case{"VN", false},
                          Case{"ph", true}, Case{"SG", false}}) {
        BasicPlayer::setCountry(c.code);
        EXPECT_EQ(BasicPlayer::isRegion(BasicPlayer::Region::DEFAULT), c.region0) << c.code;
        EXPECT_FALSE(BasicPlayer::isRegion(static_cast<BasicPlayer::Region>(1)));
    }
    Json::Value config = parseJson(R"({"n": "BN"})");
    // The configuration takes the same way as setCountry(): the code in "n" is stored and also
    // passed to the Java side, where it ends the list as "BN".
    BasicPlayer::updateCountry(&config);
    EXPECT_EQ(BasicPlayer::getCountry(), "BN");
    EXPECT_EQ(countries, (std::vector<std::string>{"", "DE", "PH", "VN", "ph", "SG", "BN"}));
}

}  // namespace
}  // namespace pool
