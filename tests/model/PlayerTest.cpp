#include <gtest/gtest.h>

#include "model/BasicPlayer.h"
#include "model/Player.h"
#include "net/ServerRequest.h"

namespace pool {
namespace {

TEST(PlayerTest, TheCurrentPlayerIsTheSignedInUsersRecord) {
    BasicPlayer::addPlayer(Player::create(3, "Ann"));
    EXPECT_EQ(Player::getCurrentPlayer(), nullptr) << "nobody is signed in";
    EXPECT_EQ(BasicPlayer::getCurrentPlayer(), nullptr);

    ServerRequest::setCurrentUserForTests(3);
    ASSERT_NE(Player::getCurrentPlayer(), nullptr);
    EXPECT_EQ(Player::getCurrentPlayer()->getName(), "Ann");
    EXPECT_EQ(BasicPlayer::getCurrentPlayer(), Player::getCurrentPlayer());

    // A signed-in user without a record gets an empty one, kept in the registry.
    ServerRequest::setCurrentUserForTests(8);
    Player* fresh = Player::getCurrentPlayer();
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->getServerId(), 8);
    EXPECT_EQ(fresh->getName(), "");
    EXPECT_EQ(BasicPlayer::getPlayer(8), fresh);
}

}  // namespace
}  // namespace pool
