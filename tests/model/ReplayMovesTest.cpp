// The replay answer's reader: what a move object becomes, and which objects it refuses.
#include <gtest/gtest.h>

#include "core/JsonHelper.h"
#include "model/BallMove.h"
#include "model/ReplayMoves.h"
#include "model/Move.h"

namespace pool::testing {
namespace {

using namespace replay_moves;

// EXPECT rather than ASSERT, because an ASSERT macro returns without a value and so can't stand in
// a function that returns one. A text that fails to parse is reported with its content and the
// test runs on with whatever the value then holds.
Json::Value parse(const std::string& text) {
    Json::Value value;
    EXPECT_TRUE(parseJsonText(text, value)) << text;
    return value;
}

// A move as the server writes it (positions with 17 significant digits).
Json::Value serverMove() {
    // Each call parses a new object, so a test can spoil or remove one field without touching
    // another test's move. Coordinates, force and spin are decimal texts here, while ids, counts
    // and types are plain JSON integers; the refusal cases below lean on that difference.
    return parse(R"({"mn": 4, "ui": 22, "ci": 5, "fx": "-1234.5678901234567", "fy": "0.10000000000000001",
        "cx": "311.25", "cy": "-12345", "ca": "0", "sr": "3.5", "sa": "-1.5707963267948966", "gt": 2,
        "bp": [{"bid": 160, "x": "100.125", "y": "200.5"}, {"bid": 161, "x": "-12345", "y": "-12345"}],
        "ft": 50001, "pb": [0, 3, 0, 11]})");
}

// The JSON holds no match id: the 10 passed to readMove has to turn up in the move and in its ball
// moves.
TEST(ReplayMovesTest, AServerMoveBecomesTheMoveWithItsExactNumbers) {
    Move* move = readMove(serverMove(), 10);
    ASSERT_NE(move, nullptr);
    EXPECT_EQ(move->getMoveNum(), 4);
    EXPECT_EQ(move->getUserId(), 22);
    EXPECT_EQ(move->getMatchId(), 10);
    EXPECT_EQ(move->getCurrentCueId(), 5);
    // Compared exactly, not with a tolerance. The literals have the same digits as the texts in
    // serverMove, so a reader that loses even the last bit fails.
    EXPECT_EQ(move->getForce().x, -1234.5678901234567);
    EXPECT_EQ(move->getForce().y, 0.10000000000000001);
    EXPECT_EQ(move->getCuePos().x, 311.25);
    EXPECT_EQ(move->getCuePos().y, -12345);
    EXPECT_EQ(move->getSpinRadius(), 3.5);
    EXPECT_EQ(move->getSpinAngle(), -1.5707963267948966);
    EXPECT_EQ(move->getGuidelineType(), 2);
    EXPECT_EQ(move->getFoulType(), 50001);
    EXPECT_EQ(move->getPocketedBalls(), (std::vector<int>{3, 11})) << "zeros are skipped";
    ASSERT_EQ(move->getBallMoves().size(), 2u);
    EXPECT_EQ(move->getBallMoves()[0]->getBallId(), 160);
    EXPECT_EQ(move->getBallMoves()[0]->getMatchId(), 10);
    EXPECT_EQ(move->getBallMoves()[0]->getPos().x, 100.125);
    EXPECT_EQ(move->getBallMoves()[1]->getPos().y, -12345) << "the off-table mark is a position";
    // The move comes back with a reference that the caller must give up.
    move->release();
}

TEST(ReplayMovesTest, EveryDoubleTheServerWritesReadsBackToTheSameBits) {
    // 17 significant digits are enough to restore any IEEE double. The values include fractions
    // with no finite binary form and 5e-324, the smallest subnormal. The longest output of "%.17g"
    // has 24 characters, so 32 bytes hold it with its terminator.
    for (double value : {0.1, 1.0 / 3.0, -2.5e-9, 5e-324, 1234.000000000001, -99999.99999999999}) {
        char text[32];
        std::snprintf(text, sizeof text, "%.17g", value);
        double read = 0;
        ASSERT_TRUE(readDecimal(Json::Value(text), POSITION_LIMIT, &read)) << text;
        EXPECT_EQ(read, value) << text;
    }
}

TEST(ReplayMovesTest, MissingIntegersAndListsReadAsZeroAndEmpty) {
    Json::Value object = serverMove();
    // The keys left in place, such as "mn", "ui" and the decimal texts, are not covered by this
    // leniency: the next test has a null "fx" refused.
    for (const char* key : {"ci", "gt", "ft", "bp", "pb"}) object.removeMember(key);
    Move* move = readMove(object, 10);
    ASSERT_NE(move, nullptr);
    EXPECT_EQ(move->getCurrentCueId(), 0);
    EXPECT_EQ(move->getGuidelineType(), 0);
    EXPECT_EQ(move->getFoulType(), 0);
    EXPECT_TRUE(move->getBallMoves().empty());
    EXPECT_TRUE(move->getPocketedBalls().empty());
    move->release();
}

TEST(ReplayMovesTest, AMoveWithAnyBadFieldIsRefusedWhole) {
    struct Case {
        const char* key;
        Json::Value value;
    };
    // Each case replaces one field of an otherwise good move, so that field alone can be the cause
    // of the refusal. 1e12 is a whole number but exceeds the int maximum of 2147483647.
    const Case cases[] = {
        {"fx", Json::Value()},            // a decimal text is required
        {"fx", Json::Value(12.5)},        // a number is not a decimal text
        {"fy", Json::Value("nan")},
        {"fy", Json::Value("inf")},
        {"cx", Json::Value("1e400")},     // overflows
        {"cx", Json::Value("12.5abc")},   // trailing text
        {"cy", Json::Value(" 12")},       // leading space
        {"cy", Json::Value("")},
        {"ca", Json::Value("0x10")},      // hex is no decimal text
        {"sa", Json::Value("200000")},    // out of range
        {"sr", Json::Value("-1")},        // a radius is not negative
        {"fx", Json::Value("2000000")},
        {"mn", Json::Value(0)},           // moves are numbered from 1
        {"mn", Json::Value("4")},
        {"mn", Json::Value(4.5)},
        {"ui", Json::Value(1e12)},        // beyond int
        {"gt", Json::Value(7)},
        {"ft", Json::Value(-3)},
        {"pb", Json::Value(5)},
        {"bp", Json::Value("x")},
    };
    for (const Case& c : cases) {
        Json::Value object = serverMove();
        object[c.key] = c.value;
        SCOPED_TRACE(std::string(c.key) + " = " + c.value.toStyledString());
        std::string reason;
        // The out parameter must be filled on refusal; the calls further down leave it out, so it
        // is optional.
        EXPECT_EQ(readMove(object, 10, &reason), nullptr);
        EXPECT_FALSE(reason.empty());
    }
    // One bad element refuses the whole move. 16 and -1 lie just outside the ball numbers 0 to 15,
    // while 0 itself is legal and merely skipped.
    const char* badLists[] = {
        R"([16])", R"([-1])", R"(["3"])",
    };
    for (const char* list : badLists) {
        Json::Value object = serverMove();
        object["pb"] = parse(list);
        EXPECT_EQ(readMove(object, 10), nullptr) << list;
    }
    // In turn: a coordinate that is no number, a missing "y", an element that is no object, and an
    // id given as text.
    const char* badPositions[] = {
        R"([{"bid": 1, "x": "nan", "y": "0"}])", R"([{"bid": 1, "x": "1"}])", R"([3])",
        R"([{"bid": "1", "x": "1", "y": "1"}])",
    };
    for (const char* list : badPositions) {
        Json::Value object = serverMove();
        object["bp"] = parse(list);
        EXPECT_EQ(readMove(object, 10), nullptr) << list;
    }
    // Each entry is a valid position by itself, so it is the list as a whole that is refused. A
    // full table has 16 balls, the cue ball included.
    Json::Value seventeen(Json::arrayValue);
    for (int i = 0; i < 17; ++i) seventeen.append(serverMove()["bp"][0]);
    Json::Value object = serverMove();
    object["bp"] = seventeen;
    EXPECT_EQ(readMove(object, 10), nullptr) << "more positions than balls";
}

// Unlike a bad field, which costs its whole move, a bad move costs the reply only that move.
TEST(ReplayMovesTest, AReplyKeepsTheGoodMovesAndTheListsThatAreThere) {
    Json::Value data(Json::objectValue);
    data["upb"] = parse("[0, 2, 5]");
    data["mv"] = Json::Value(Json::arrayValue);
    data["mv"].append(serverMove());
    Json::Value bad = serverMove();
    bad["fx"] = "x";
    data["mv"].append(bad);
    data["mv"].append("not a move");
    Json::Value second = serverMove();
    // A different number shows that the move after the two bad entries is kept, and in the
    // server's order.
    second["mn"] = 5;
    data["mv"].append(second);

    Reply reply;
    readReply(data, 10, &reply);
    EXPECT_TRUE(reply.hasUserBefore);
    EXPECT_FALSE(reply.hasOpponentBefore) << "a missing list is not there";
    EXPECT_EQ(reply.userBefore.size(), 3u);
    ASSERT_EQ(reply.moves.size(), 2u);
    EXPECT_EQ(reply.moves[0]->getMoveNum(), 4);
    EXPECT_EQ(reply.moves[1]->getMoveNum(), 5);
    // One for the move with the bad "fx" and one for the text that is no object.
    EXPECT_EQ(reply.refused, 2);

    // Data that is no object, or lists of the wrong type, must leave the reply empty. JsonCpp
    // rejects a member lookup by name on an array or a number, so the type has to be checked
    // first.
    for (const char* text : {"[]", "3", "null", R"({"mv": {}, "upb": 7})"}) {
        Reply empty;
        readReply(parse(text), 10, &empty);
        EXPECT_TRUE(empty.moves.empty()) << text;
        EXPECT_FALSE(empty.hasUserBefore) << text;
    }
}

}  // namespace
}  // namespace pool::testing
