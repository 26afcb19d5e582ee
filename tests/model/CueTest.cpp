// The cue catalogue: the strength tables, guideline length and spread, the special attributes'
// rewards and their random draws, the merge of catalogue replies with the table "cue", ownership,
// the unlocked cue, and the pictures from the package, the writable folder or the game server.
#include "model/Cue.h"

#include <gtest/gtest.h>
#include <json/writer.h>

#include <filesystem>
#include <fstream>

#include "core/ConfigStore.h"
#include "core/Database.h"
#include "engine/res/FileUtils.h"
#include "model/Player.h"
#include "net/ServerClientFixture.h"
#include "table/MatchFixture.h"

namespace pool {
namespace {

using testing::parseJson;
using testing::TestPeer;

// A cue outside the catalogue, released with the pointer.
engine::RefPtr<Cue> makeCue(int aim, const std::vector<int>& types = {}, const std::vector<float>& values = {}) {
    Cue* cue = Cue::create(9, 109, 1);
    cue->setAimLength(aim);
    cue->setSpecialAttributeTypes(types);
    cue->setSpecialAttributeValues(values);
    // The pointer takes its own reference before release() gives up the one from create. In the
    // other order the count would reach zero and the cue would be destroyed before it is returned.
    engine::RefPtr<Cue> held(cue);
    cue->release();
    return held;
}

// The whole of a small PNG file as far as the checks go: signature, header chunk, end chunk.
Cue::Bytes pngBytes(unsigned char marker = 1) {
    Cue::Bytes bytes = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
    // Stands for the header chunk's 13 data bytes and 4 checksum bytes. They are filler, so no
    // decoder would accept the picture, but a different marker gives a distinguishable file of the
    // same 45 bytes.
    for (int i = 0; i < 17; ++i) bytes.push_back(marker);
    const unsigned char end[] = {0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xae, 0x42, 0x60, 0x82};
    bytes.insert(bytes.end(), std::begin(end), std::end(end));
    return bytes;
}

// Copies by length, so the zero bytes inside a picture do not cut the string short.
std::string text(const Cue::Bytes& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

// A file that cannot be opened reads as an empty vector, the same as an empty file. Binary mode
// matters because the signature contains a line ending that text mode may translate.
Cue::Bytes fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Cue::Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Background batches hold the database's lock from the call on: taking it waits for them.
void waitForRows() {
    Database::getInstance()->lock();
    Database::getInstance()->unlock();
}

class CueTest : public testing::MatchFixture {};

TEST_F(CueTest, RatingsSelectTheirTableEntries) {
    struct Case {
        int rating, force;
        double spin;
        int length;
    };
    // One rating is used for force, spin and aim in turn, so each case checks the same position in
    // three tables.
    for (const Case& c : {Case{0, 1900, 0.02, 50}, Case{3, 2050, 0.25, 65}, Case{6, 2200, 0.62, 80},
                          Case{7, 2350, 0.72, 85}, Case{10, 2500, 1.0, 100},
                          // Outside 0 to 10 the nearest end of the tables.
                          Case{-3, 1900, 0.02, 50}, Case{14, 2500, 1.0, 100}}) {
        SCOPED_TRACE(c.rating);
        engine::RefPtr<Cue> cue = makeCue(c.rating);
        cue->setForce(c.rating);
        cue->setSpin(c.rating);
        EXPECT_EQ(cue->getMaxForce(), c.force);
        EXPECT_DOUBLE_EQ(cue->getMaxSpin(), c.spin);
        // A null match is accepted and gives the plain length from the table.
        EXPECT_EQ(cue->getGuidelineLength(nullptr), c.length);
    }
}

TEST_F(CueTest, TheSpreadOpensWithTheCutAngle) {
    // Aim 0 works with base 50 and c 2, so the spread is (50^cut - 2) / 100 and never below zero.
    // A cut of 1 gives 0.48 and a cut of 0.5 about 0.051.
    engine::RefPtr<Cue> weak = makeCue(0);
    EXPECT_EQ(weak->getGuidelineSpreadAngle(0.0), 0.0f) << "1 - 2 is below zero";
    EXPECT_FLOAT_EQ(weak->getGuidelineSpreadAngle(1.0), static_cast<float>((50.0 - 2.0) / 100.0));
    EXPECT_FLOAT_EQ(weak->getGuidelineSpreadAngle(0.5), static_cast<float>((std::pow(50.0, 0.5) - 2.0) / 100.0));
    // Aim 10: base 10, c 7, so nothing up to a cut of log10(7).
    engine::RefPtr<Cue> strong = makeCue(10);
    // The threshold log10(7) is about 0.845. One cut just below it and one just above show that
    // the spread is held at exactly zero first and grows from there.
    EXPECT_EQ(strong->getGuidelineSpreadAngle(std::log10(7.0) - 1e-6), 0.0f);
    EXPECT_GT(strong->getGuidelineSpreadAngle(std::log10(7.0) + 1e-3), 0.0f);
    EXPECT_FLOAT_EQ(strong->getGuidelineSpreadAngle(1.0), 0.03f);
}

TEST_F(CueTest, GuidelineAttributesApplyOnlyInTheirMatches) {
    engine::RefPtr<Match> normal = makeMatch(203);
    engine::RefPtr<Match> knockout = makeMatch(1003);
    engine::RefPtr<Match> timed = makeMatch(5003);
    // Both assertions tie the numbers 1003 and 5003 to the kinds of match the attributes look for.
    // If the numbering changed, the test would stop here instead of reporting puzzling lengths.
    ASSERT_TRUE(knockout->isKnockoutTournamentMatch());
    ASSERT_TRUE(timed->isValidAction(MatchAction::TIMED_COMPLETION_MATCH));

    // Type 4 counts only in the timed match and type 5, below, only in the knockout match. Aim 3
    // gives 65, and 65 x 1.2 is a whole 78, so a factor computed slightly too low would be
    // truncated to 77.
    EXPECT_EQ(makeCue(3, {4}, {20})->getGuidelineLength(timed.get()), 78) << "1.2 x 65, truncated";
    EXPECT_EQ(makeCue(3, {4}, {20})->getGuidelineLength(normal.get()), 65);
    EXPECT_EQ(makeCue(3, {4}, {20})->getGuidelineLength(knockout.get()), 65);
    EXPECT_EQ(makeCue(4, {5}, {25})->getGuidelineLength(knockout.get()), 87) << "1.25 x 70, truncated";
    EXPECT_EQ(makeCue(4, {5}, {25})->getGuidelineLength(normal.get()), 70);
    // Each attribute adds its own share; unknown types and missing values add nothing.
    EXPECT_EQ(makeCue(10, {5, 5, 7}, {10, 30})->getGuidelineLength(knockout.get()), 140);
    // An attribute type without a value at its index must be skipped, not read past the end of the
    // values.
    EXPECT_EQ(makeCue(10, {5}, {})->getGuidelineLength(knockout.get()), 100);
}

TEST_F(CueTest, LegalBallsEarnTheAttributesRewardsInOrder) {
    engine::RefPtr<Match> match = makeMatch(203);
    match->setCurrentUserGroup(1);  // solids
    engine::RefPtr<Cue> cue = makeCue(0, {1, 2}, {5, 10});

    // Ball 3 is a solid and it is the current user's turn, so both attributes pay: the amount
    // comes from the value, the reward type from the attribute type.
    std::vector<SunkBallReward> rewards = cue->getSunkBallRewards(match.get(), 3);
    ASSERT_EQ(rewards.size(), 2u);
    EXPECT_EQ(rewards[0].amount, 5);
    EXPECT_EQ(rewards[0].rewardType, 1);
    EXPECT_EQ(rewards[1].amount, 10);
    EXPECT_EQ(rewards[1].rewardType, 2);

    EXPECT_TRUE(cue->getSunkBallRewards(match.get(), 0).empty()) << "the cue ball";
    EXPECT_TRUE(cue->getSunkBallRewards(match.get(), 11).empty()) << "a ball of the other group";
    // The same ball and cue in a match where the opponent is to play: the cue pays only on its
    // owner's turn.
    engine::RefPtr<Match> theirTurn = makeMatch(203, OPPONENT);
    EXPECT_TRUE(cue->getSunkBallRewards(theirTurn.get(), 3).empty());

    // Truncated towards zero; below 1 it is no reward; type 7 is nobody.
    EXPECT_EQ(makeCue(0, {1}, {2.9f})->getSunkBallRewards(match.get(), 3)[0].amount, 2);
    EXPECT_TRUE(makeCue(0, {1, 2, 7}, {0.99f, 0.0f, 50})->getSunkBallRewards(match.get(), 3).empty());
}

TEST_F(CueTest, TheGemChanceDrawsOnlyForLegalBalls) {
    // The server's random values arrive with the player details.
    Player::updatePlayers(parseJson(R"({"u": [], "rv": [0.05, 0.1, 0.2, 0.9, 0.01]})"), false);
    engine::RefPtr<Match> match = makeMatch(203);
    match->setCurrentUserGroup(1);
    // For type 3 the value is a percentage, so 10 means that a drawn number below 0.1 wins.
    engine::RefPtr<Cue> cue = makeCue(0, {3}, {10});

    ASSERT_EQ(Player::getRandValueCount(), 5u);
    // Every failed check leaves the queue as it was.
    engine::RefPtr<Match> alone = makeMatch(203);
    // An id of -1 leaves the match without an opponent, and then there is neither a gem nor a
    // draw.
    alone->setOpponentId(-1);
    EXPECT_TRUE(cue->getSunkBallRewards(alone.get(), 3).empty());
    EXPECT_TRUE(cue->getSunkBallRewards(match.get(), 0).empty());
    EXPECT_TRUE(cue->getSunkBallRewards(makeMatch(203, OPPONENT).get(), 3).empty());
    EXPECT_TRUE(cue->getSunkBallRewards(match.get(), 12).empty());
    // One count covers the four calls above: had any of them drawn a number before its checks,
    // fewer than five would be left.
    EXPECT_EQ(Player::getRandValueCount(), 5u);

    // 0.05 < 0.1 a gem; 0.1 is not below 0.1; 0.2, 0.9 none; 0.01 a gem.
    for (bool gem : {true, false, false, false, true}) {
        // Each call takes the next number in the order the server sent them, so the expected
        // pattern holds only if nothing has drawn before this loop.
        std::vector<SunkBallReward> rewards = cue->getSunkBallRewards(match.get(), 4);
        ASSERT_EQ(rewards.size(), gem ? 1u : 0u);
        if (gem) {
            // A win is one gem, whatever the attribute's value is, since that value sets only the
            // chance.
            EXPECT_EQ(rewards[0].amount, 1);
            EXPECT_EQ(rewards[0].rewardType, 3);
        }
    }
    EXPECT_EQ(Player::getRandValueCount(), 0u) << "one draw per legal ball";
}

TEST_F(CueTest, NamesComeFromTheDisplayTexts) {
    // The keys are built from the cue's id, 9 in makeCue, and from the attribute's type. The value
    // replaces %1.
    addText("cue_name_9", "en", "Test Cue");
    addText("cue_special_attribute_name_1", "en", "+%1 XP");
    addText("cue_special_attribute_name_7", "en", "mystery %1");
    engine::RefPtr<Cue> cue = makeCue(0, {1, 7}, {5, 2.5f});
    EXPECT_EQ(cue->getName(), "Test Cue");
    // Values are written without trailing zeros, 5 as "5" and 2.5 as "2.5". Type 7 earns no
    // reward, but its name is still found because the text is looked up by number alone.
    EXPECT_EQ(cue->getSpecialAttributeNames(), (std::vector<std::string>{"+5 XP", "mystery 2.5"}));
}

// The entries are out of id order, entry 4 has no "a", and entry 3 has neither "sat" nor "sav", so
// absent keys are covered as well. Cues 1 and 2 are owned, and cues 4 and 5 share level 6.
const char* const CATALOGUE = R"({"lu": 17, "cl": [
    {"id": 2, "i_id": 102, "ct": 1, "ml": 2, "f": 3, "al": 3, "s": 3, "c": [500, 0, 0], "a": true, "sat": [], "sav": []},
    {"id": 1, "i_id": 101, "ct": 0, "ml": 1, "f": 0, "al": 0, "s": 0, "c": [0, 0, 0], "a": true, "sat": [], "sav": []},
    {"id": 5, "i_id": 105, "ct": 2, "ml": 6, "f": 10, "al": 8, "s": 9, "c": [0, 0, 120], "a": false,
     "sat": [3, 2], "sav": [10, 3.5]},
    {"id": 4, "i_id": 104, "ct": 2, "ml": 6, "f": 7, "al": 7, "s": 7, "c": [0, 0, 50], "sat": [1], "sav": [10]},
    {"id": 3, "i_id": 103, "ct": 1, "ml": 5, "f": 5, "al": 5, "s": 5, "c": [1500, 0, 0], "a": false}
]})";

TEST_F(CueTest, ACatalogueReplyIsMergedAndKeptInTheTable) {
    EXPECT_EQ(Cue::getCue(1), nullptr) << "empty until a reply";
    Cue::onUpdateCompleted(parseJson(CATALOGUE));
    ASSERT_EQ(Cue::getCuesCount(), 5);
    std::vector<int> ids;
    for (Cue* cue : Cue::getCues()) ids.push_back(cue->getId());
    // The reply listed 2, 1, 5, 4, 3: the catalogue hands its cues out by ascending id.
    EXPECT_EQ(ids, (std::vector<int>{1, 2, 3, 4, 5}));
    EXPECT_EQ(Cue::getOwnedCuesCount(), 2);
    EXPECT_EQ(getConfigInt(Cue::LAST_UPDATE_KEY, 0), 17);
    Cue* five = Cue::getCue(5);
    EXPECT_EQ(five->getItemId(), 105);
    EXPECT_EQ(five->getCost(2), 120);
    EXPECT_EQ(five->getCost(3), 0) << "past the end of the cost";
    EXPECT_EQ(five->getTotalCost(), 120);
    EXPECT_EQ(five->getSpecialAttributeValues(), (std::vector<float>{10, 3.5f}));
    EXPECT_FALSE(Cue::getCue(4)->isAvailable()) << "no \"a\" is not owned";

    // The favourite flag, item id and type survive a reply; missing cues stay as they were.
    Cue::getCue(2)->setIsFavourite(true);
    Cue::getCue(2)->save();
    // The new entry gives cue 2 another item id and type, 999 and 9, which a known cue ignores.
    // Level, strengths, cost and ownership are taken from the reply.
    Cue::onUpdateCompleted(parseJson(R"({"cl": [{"id": 2, "i_id": 999, "ct": 9, "ml": 3, "f": 4, "al": 4, "s": 4,
                                              "c": [600, 0, 0]}]})"));
    Cue* two = Cue::getCue(2);
    EXPECT_EQ(two->getItemId(), 102);
    EXPECT_EQ(two->getCueType(), 1);
    EXPECT_EQ(two->getMinLevel(), 3);
    EXPECT_TRUE(two->isFavourite());
    EXPECT_FALSE(two->isAvailable()) << "re-listed without \"a\"";
    EXPECT_EQ(Cue::getCue(5)->getForce(), 10);
    // This stored number is what the next catalogue request sends as "lu".
    EXPECT_EQ(getConfigInt(Cue::LAST_UPDATE_KEY, -1), 0) << "a reply without \"lu\" stores 0";

    // The rows bring the catalogue back in a later run.
    waitForRows();
    // Only after the wait: the rows are written in the background, and a load that overtook the
    // batch could read the table as it was before the second reply.
    Cue::resetForTests();
    Cue::loadCuesFromDb();
    ASSERT_EQ(Cue::getCuesCount(), 5);
    EXPECT_TRUE(Cue::getCue(2)->isFavourite());
    // The cost of 600 comes from the second reply, so the merged cue was stored and not the one
    // first received.
    EXPECT_EQ(Cue::getCue(2)->getCost(), (std::vector<int>{600, 0, 0}));
    EXPECT_EQ(Cue::getCue(5)->getSpecialAttributeTypes(), (std::vector<int>{3, 2}));
    EXPECT_EQ(Cue::getCue(5)->getSpecialAttributeValues(), (std::vector<float>{10, 3.5f}));
    EXPECT_EQ(Cue::getCue(5)->getMinLevel(), 6);
}

TEST_F(CueTest, AReplyWithoutItemsStillLoadsTheTable) {
    Cue::onUpdateCompleted(parseJson(CATALOGUE));
    waitForRows();
    Cue::resetForTests();
    // The catalogue in memory is empty at this point, so the five cues can only come from the rows
    // written for the first reply.
    Cue::onUpdateCompleted(Json::Value());
    EXPECT_EQ(Cue::getCuesCount(), 5);
    EXPECT_EQ(getConfigInt(Cue::LAST_UPDATE_KEY, -1), 0);
}

TEST_F(CueTest, OwnershipFollowsSignInsAndSignOuts) {
    Cue::onUpdateCompleted(parseJson(CATALOGUE));
    // Entries name item ids, not cue ids: 103 is cue 3. The unknown item 777 and the entry without
    // an id are passed over without disturbing the others.
    Cue::updateUserCue(parseJson(R"({"i": [{"id": 103, "a": true}, {"id": 101, "a": true}, {"id": 101, "a": false},
                                          {"id": 777, "a": true}, {"a": true}]})"));
    EXPECT_TRUE(Cue::getCue(3)->isAvailable());
    EXPECT_FALSE(Cue::getCue(1)->isAvailable()) << "the later entry wins";
    EXPECT_TRUE(Cue::getCue(2)->isAvailable()) << "not listed, unchanged";

    Cue::getCue(3)->setIsFavourite(true);
    Player::setDefaultCueId(3, false);
    // Ownership and favourites are cleared and the default cue goes back to 1, but the cues stay
    // in the catalogue and can still be looked up.
    Cue::resetCues();
    EXPECT_EQ(Cue::getOwnedCuesCount(), 0);
    EXPECT_FALSE(Cue::getCue(3)->isFavourite());
    EXPECT_EQ(Player::getDefaultCueId(), 1);
}

TEST_F(CueTest, TheUnlockedCueIsTheFirstOfTheNewLevel) {
    Cue::onUpdateCompleted(parseJson(CATALOGUE));
    // The arguments are the old and the new level. Going from 3 to 6 passes level 5 with cue 3,
    // yet only cues whose minimum level equals the new one are considered.
    ASSERT_NE(Cue::getBestUnlockedCue(3, 6), nullptr);
    EXPECT_EQ(Cue::getBestUnlockedCue(3, 6)->getId(), 4) << "lowest id of level 6, not the level-5 cue";
    EXPECT_EQ(Cue::getBestUnlockedCue(4, 5)->getId(), 3);
    // No cue asks for level 7, so the result is null and callers have to check for it.
    EXPECT_EQ(Cue::getBestUnlockedCue(6, 7), nullptr);
}

TEST_F(CueTest, UnknownCuesFallBackToTheDefaultCue) {
    // The fallback is itself a catalogue entry, so even this lookup gives null before any cue has
    // been loaded.
    EXPECT_EQ(Cue::getCueOrDefault(4), nullptr) << "an empty catalogue";
    Cue::onUpdateCompleted(parseJson(CATALOGUE));
    EXPECT_EQ(Cue::getCue(42), nullptr);
    EXPECT_EQ(Cue::getCueOrDefault(42), Cue::getCue(1));
    EXPECT_EQ(Cue::getCueOrDefault(4), Cue::getCue(4));
}

TEST_F(CueTest, PNGFilesAreRecognisedWhole) {
    Cue::Bytes png = pngBytes();
    EXPECT_TRUE(Cue::isPng(png));
    EXPECT_FALSE(Cue::isPng({}));
    // Losing five bytes damages the end chunk while signature and header stay intact, so looking
    // at the start of the file is not enough.
    Cue::Bytes cut(png.begin(), png.end() - 5);
    EXPECT_FALSE(Cue::isPng(cut)) << "a cut-off file";
    Cue::Bytes html(png);
    // Changes a single byte of the signature and leaves the end chunk whole, so the start has to
    // be checked as well.
    html[1] = 'X';
    EXPECT_FALSE(Cue::isPng(html));
}

// The package's pictures and the game server's, on a scripted peer.
class CuePictureTest : public testing::ServerClientFixture {
  protected:
    void SetUp() override {
        ServerClientFixture::SetUp();
        // An output stream does not create folders, so without this the pictures written into the
        // package would silently be missing.
        std::filesystem::create_directories(package_ + "layouts/cue");
    }
    // Opening truncates, so an existing file is replaced, and an empty vector leaves a file of
    // zero length.
    void writeFile(const std::string& path, const Cue::Bytes& bytes) {
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    engine::RefPtr<Cue> cue(int id) {
        Cue* made = Cue::create(id, 100 + id, 0);
        engine::RefPtr<Cue> held(made);
        made->release();
        return held;
    }
    // The replies are given out one per request, in the order listed, so a test can script several
    // failures and then a success.
    void servePicture(int id, std::vector<TestPeer::Reply> replies) {
        peer.script("GET", "/cue/" + std::to_string(id), std::move(replies));
    }
    static TestPeer::Reply picture(const Cue::Bytes& bytes) {
        return TestPeer::Reply{200, text(bytes), "image/png"};
    }
};

TEST_F(CuePictureTest, ThePackagedPictureIsCopiedOut) {
    writeFile(package_ + "layouts/cue/3.png", pngBytes(3));
    engine::RefPtr<Cue> three = cue(3);
    // True means the picture is at hand. Here it is found in the package, and the call also copies
    // it to the writable path.
    EXPECT_TRUE(three->shouldUpdateImage());
    EXPECT_EQ(three->getImage(), pngBytes(3));
    EXPECT_EQ(fileBytes(three->getImagePath()), pngBytes(3));
    EXPECT_EQ(peer.count("/cue/3"), 0u);

    // The writable copy comes first.
    writeFile(three->getImagePath(), pngBytes(9));
    // Both places now hold a valid picture, with markers 3 and 9, so the one that gets loaded
    // shows which place is looked at first.
    three->loadImage();
    EXPECT_EQ(three->getImage(), pngBytes(9));
}

TEST_F(CuePictureTest, AMissingPictureIsFetchedAndWrittenWhole) {
    servePicture(6, {picture(pngBytes(6))});
    engine::RefPtr<Cue> six = cue(6);
    // False means the picture is not there yet. The first call starts the request; the second
    // finds it under way, and the count below confirms that only one was sent.
    EXPECT_FALSE(six->shouldUpdateImage());
    EXPECT_FALSE(six->shouldUpdateImage()) << "one fetch at a time";
    ASSERT_TRUE(TestPeer::stepUntil([&] { return std::filesystem::exists(six->getImagePath()); }));
    EXPECT_EQ(peer.count("/cue/6"), 1u);
    EXPECT_EQ(six->getImage(), pngBytes(6));
    EXPECT_EQ(fileBytes(six->getImagePath()), pngBytes(6));
    // The temporary name must be gone once the picture stands under its final one.
    EXPECT_FALSE(std::filesystem::exists(six->getImagePath() + ".part"));
    EXPECT_TRUE(six->shouldUpdateImage());
}

TEST_F(CuePictureTest, AFailedFetchWritesNothingAndIsTriedAgain) {
    Cue::Bytes cut = pngBytes(7);
    cut.resize(cut.size() - 4);
    // Five answers that must be refused come before the good one: an error status, an empty body,
    // a picture without its last four bytes, a page of HTML, and a body one byte over the size
    // limit.
    servePicture(7, {{404, "{}"}, picture({}), picture(cut), {200, "<html>no</html>", "text/html"},
                     {200, std::string(Cue::MAX_PICTURE_BYTES + 1, 'x'), "image/png"}, picture(pngBytes(7))});
    engine::RefPtr<Cue> seven = cue(7);
    // An empty or broken file left by an earlier run counts as missing.
    writeFile(seven->getImagePath(), {});
    for (size_t attempt = 1; attempt <= 5; ++attempt) {
        SCOPED_TRACE(attempt);
        EXPECT_FALSE(seven->shouldUpdateImage());
        // Attempts count from 1 to match the peer's count. The count rises when the request
        // arrives, before the client has dealt with the answer, so the extra steps that follow are
        // needed before checking that nothing was kept.
        ASSERT_TRUE(TestPeer::stepUntil([&] { return peer.count("/cue/7") == attempt; }));
        TestPeer::stepFor(std::chrono::milliseconds(100));
        EXPECT_TRUE(seven->getImage().empty());
        // The empty file written at the start must still be empty: a refused body does not touch
        // the picture's path.
        EXPECT_TRUE(fileBytes(seven->getImagePath()).empty());
    }
    EXPECT_FALSE(seven->shouldUpdateImage());
    ASSERT_TRUE(TestPeer::stepUntil([&] { return !seven->getImage().empty(); }));
    EXPECT_EQ(fileBytes(seven->getImagePath()), pngBytes(7));
}

TEST_F(CuePictureTest, BuyingACueTakesTheServersBalances) {
    ServerRequest::setCurrentUserForTests(4);
    Cue::onUpdateCompleted(parseJson(CATALOGUE));
    // The path carries the item id, 103 for cue 3. The first purchase succeeds and the second is
    // refused. In "cr" the first number is the coins and the third the gems.
    peer.script("PUT", "/buy_item/103", {{200, R"({"cr": [500, 0, 7]})"}, {422, R"({"error": 10101})"}});
    int heard = 0;
    long status = 0;
    auto* listener = engine::EventListenerCustom::create(Cue::BUY_CUE_COMPLETE, [&](engine::EventCustom* event) {
        ++heard;
        status = static_cast<WebResponse*>(event->getUserData())->getStatusCode();
    });
    engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(listener, 1);

    Cue* three = Cue::getCue(3);
    three->buyCue();
    ASSERT_TRUE(TestPeer::stepUntil([&] { return heard == 1; }));
    EXPECT_TRUE(three->isAvailable());
    EXPECT_EQ(Player::getCredits(CreditType::COINS), 500);
    EXPECT_EQ(Player::getCredits(CreditType::GEMS), 7);
    // A cue that has just been bought also becomes the player's default cue.
    EXPECT_EQ(Player::getDefaultCueId(), 3);

    // Takes the cue away again, so that a refused purchase which granted it all the same would be
    // seen.
    three->setIsAvailable(false);
    three->buyCue();
    ASSERT_TRUE(TestPeer::stepUntil([&] { return heard == 2; }));
    EXPECT_EQ(status, 422);
    EXPECT_FALSE(three->isAvailable()) << "a refused purchase changes nothing";
    EXPECT_EQ(Player::getCredits(CreditType::COINS), 500);
    // The callback refers to the local variables heard and status, so it has to be removed before
    // they go out of scope.
    engine::Director::getInstance()->getEventDispatcher()->removeEventListener(listener);
}

TEST_F(CuePictureTest, TheCatalogueRequestAppliesItsReply) {
    Cue::updateCuesFromServer();
    EXPECT_EQ(peer.count("/cues"), 0u) << "only when signed in";
    ServerRequest::setCurrentUserForTests(4);
    // Stands for an earlier update: the request must send this 12 as "lu", and the reply then
    // replaces it with 17.
    setConfigInt(Cue::LAST_UPDATE_KEY, 12, false);
    peer.script("GET", "/cues", {200, CATALOGUE});
    Cue::updateCuesFromServer();
    ASSERT_TRUE(TestPeer::stepUntil([] { return Cue::getCuesCount() == 5; }));
    EXPECT_EQ(peer.received("/cues")[0].params.find("lu")->second, "12");
    EXPECT_EQ(Cue::getLastUpdate(), 17);
}

}  // namespace
}  // namespace pool
