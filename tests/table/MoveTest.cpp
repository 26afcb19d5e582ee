/*
 * Checks the record of a single shot: the values a new move starts with, when it counts as a foul,
 * how it is copied and how its foul is put into words. The first tests work on bare moves, while
 * the foul text needs the localiser fixture, because the description is looked up among texts
 * added by the test.
 */
#include <gtest/gtest.h>

#include "core/LocaliserFixture.h"
#include "model/BallMove.h"
#include "model/Move.h"

namespace pool {
namespace {

TEST(MoveTest, StartsWithItsInitialValues) {
    engine::RefPtr<Move> move(new Move(-1, 7, 42, 3));
    // The pointer holds its own reference, so the one from new is given back at once and the move
    // goes when the pointer does.
    move->release();
    EXPECT_EQ(move->getMoveNum(), -1);
    EXPECT_EQ(move->getUserId(), 7);
    EXPECT_EQ(move->getMatchId(), 42);
    EXPECT_EQ(move->getCurrentCueId(), 3);
    EXPECT_EQ(move->getForce().x, -100);
    EXPECT_EQ(move->getForce().y, -100);
    EXPECT_EQ(move->getCuePos().x, -100);
    EXPECT_EQ(move->getCuePos().y, -100);
    EXPECT_EQ(move->getCueAngle(), 0);
    EXPECT_EQ(move->getSpinRadius(), 0);
    EXPECT_EQ(move->getSpinAngle(), 0);
    EXPECT_EQ(move->getFoulType(), 0);
    EXPECT_TRUE(move->getPocketedBalls().empty());
    EXPECT_TRUE(move->getBallMoves().empty());
    EXPECT_FALSE(move->isFoul());
}

// The sign and size of the type do not matter: 1 and -1 count just as 50001 does.
TEST(MoveTest, EveryNonZeroFoulTypeIsAFoul) {
    engine::RefPtr<Move> move(new Move(1, 1, 1, 1));
    move->release();
    for (int type : {50001, 50002, 50003, 50005, 1, -1}) {
        move->setFoulType(type);
        EXPECT_TRUE(move->isFoul()) << type;
    }
}

TEST(MoveTest, CloneSharesNothing) {
    Move* move = new Move(5, 7, 42, 3);
    move->setForce(cpv(1.5, -2));
    move->setCuePos(cpv(600, 300));
    move->setCueAngle(0.25);
    move->setSpinRadius(0.5);
    move->setSpinAngle(-1.5);
    move->setFoulType(50003);
    move->setGuidelineType(2);
    move->getPocketedBalls() = {3, 8};
    move->getBallMoves().push_back(new BallMove(101, 42, 10, 20));
    move->getBallMoves().push_back(new BallMove(102, 42, -12345, -12345));

    // The source is released before the copy is read, so ball moves that were merely shared would
    // show up as lost or wrongly counted.
    Move* copy = move->clone();
    move->release();  // also releases the source's ball moves

    EXPECT_EQ(copy->getMoveNum(), 5);
    EXPECT_EQ(copy->getCurrentCueId(), 3);
    EXPECT_EQ(copy->getForce().x, 1.5);
    EXPECT_EQ(copy->getCuePos().y, 300);
    EXPECT_EQ(copy->getCueAngle(), 0.25);
    EXPECT_EQ(copy->getSpinRadius(), 0.5);
    EXPECT_EQ(copy->getSpinAngle(), -1.5);
    EXPECT_EQ(copy->getFoulType(), 50003);
    EXPECT_EQ(copy->getGuidelineType(), 2);
    EXPECT_EQ(copy->getPocketedBalls(), (std::vector<int>{3, 8}));
    ASSERT_EQ(copy->getBallMoves().size(), 2u);
    EXPECT_EQ(copy->getBallMoves()[0]->getBallId(), 101);
    EXPECT_EQ(copy->getBallMoves()[1]->getPos().x, -12345);
    // A count of 1 means that the copy's list is the sole owner of this ball move.
    EXPECT_EQ(copy->getBallMoves()[0]->getReferenceCount(), 1u);
    copy->release();
}

class MoveFoulTextTest : public testing::LocaliserFixture {};

TEST_F(MoveFoulTextTest, DescribesTheFoulByItsType) {
    // The key ends in the foul type, and type 0 has a text of its own although it is no foul.
    addText("foul_description_50003", "", "The cue ball left the table");
    addText("foul_description_0", "", "No foul");
    engine::RefPtr<Move> move(new Move(1, 1, 1, 1));
    move->release();
    move->setFoulType(50003);
    EXPECT_EQ(move->getFoulDescription(), "The cue ball left the table");
    move->setFoulType(0);
    EXPECT_EQ(move->getFoulDescription(), "No foul");
}

}  // namespace
}  // namespace pool
