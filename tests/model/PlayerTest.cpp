// Player records: the registry and the current player, avatars and their pictures, levels from
// experience, and the signed-in user's balances with their change event.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/LocaliserFixture.h"
#include "engine/base/Director.h"
#include "engine/event/EventDispatcher.h"
#include "engine/event/EventListener.h"
#include "net/BasicPlayer.h"
#include "model/Player.h"
#include "net/ServerRequest.h"

namespace pool {
namespace {

// A record outside the registry, released with the pointer.
engine::RefPtr<Player> owned(Player* player) {
    // The pointer takes a reference of its own before the one from the creation is released. In
    // the other order the count could reach zero and the record would be gone before it is held.
    engine::RefPtr<Player> held(player);
    player->release();
    return held;
}

TEST(PlayerTest, TheCurrentPlayerIsTheSignedInUsersRecord) {
    BasicPlayer::addPlayer(Player::create(3, "Ann"));
    // The two lookups differ: the one of BasicPlayer only finds existing records and may return
    // null, while the one of Player makes a record when there is none.
    EXPECT_EQ(BasicPlayer::getCurrentPlayer(), nullptr) << "nobody is signed in";
    // Never null: with nobody signed in the record of id -1 stands in.
    Player* nobody = Player::getCurrentPlayer();
    ASSERT_NE(nobody, nullptr);
    EXPECT_EQ(nobody->getServerId(), -1);
    EXPECT_EQ(BasicPlayer::getPlayer(-1), nobody);
    EXPECT_FALSE(nobody->isChanged()) << "no row is written until it changes";

    // Switching the user is enough: the current player is looked up at each call, so Ann's
    // existing record is found without loading anything.
    ServerRequest::setCurrentUserForTests(3);
    ASSERT_NE(Player::getCurrentPlayer(), nullptr);
    EXPECT_EQ(Player::getCurrentPlayer()->getName(), "Ann");
    EXPECT_EQ(BasicPlayer::getCurrentPlayer(), Player::getCurrentPlayer());

    // A signed-in user without a record gets an empty one, kept in the registry.
    ServerRequest::setCurrentUserForTests(8);
    // The lookup itself adds the record to the registry, so code that only reads the current
    // player can make the registry grow.
    Player* fresh = Player::getCurrentPlayer();
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->getServerId(), 8);
    EXPECT_EQ(fresh->getName(), "");
    EXPECT_EQ(BasicPlayer::getPlayer(8), fresh);
}

TEST(PlayerTest, TheRegistryListsEveryPlayerInIdOrder) {
    EXPECT_TRUE(Player::getPlayers().empty());
    Player* bob = Player::create(20, "Bob");
    Player* ann = Player::create(4, "Ann");
    // Bob is added first although his id 20 is the higher one, so the expected order can only come
    // from the ids.
    BasicPlayer::addPlayer(bob);
    BasicPlayer::addPlayer(ann);
    EXPECT_EQ(Player::getPlayers(), (std::vector<Player*>{ann, bob}));
    EXPECT_EQ(Player::getPlayer(20), bob);
    EXPECT_EQ(Player::getPlayer(5), nullptr);
}

TEST(PlayerTest, TheAvatarIdTellsBuiltInServerAndComputerPictures) {
    struct Case {
        int avatarId;
        bool local, computer;
    };
    // The ranges follow from the edges: 0 means no picture, positive ids are built in, -1 to -1000
    // come from the server, and from -1001 downwards the player is a computer, whose picture is
    // local as well.
    for (const Case& c : {Case{0, false, false}, Case{1, true, false}, Case{12, true, false}, Case{-1, false, false},
                          Case{-1000, false, false}, Case{-1001, true, true}, Case{-1005, true, true}}) {
        SCOPED_TRACE(c.avatarId);
        engine::RefPtr<Player> player = owned(Player::create(1, "Ann", "", c.avatarId));
        EXPECT_EQ(player->hasLocalAvatar(), c.local);
        EXPECT_EQ(player->isComputer(), c.computer);
    }
}

TEST(PlayerTest, HeldPicturesAreTheRecordsOwnCopy) {
    engine::RefPtr<Player> player = owned(Player::create(1, "Ann"));
    EXPECT_EQ(player->getAvatar(), nullptr);
    BasicPlayer::Bytes bytes{1, 2, 3};
    player->setAvatar(&bytes);
    // The caller's bytes grow after they were handed over. The record must still hold three, so
    // the caller stays free to change or drop its buffer.
    bytes.push_back(4);
    ASSERT_NE(player->getAvatar(), nullptr);
    EXPECT_EQ(*player->getAvatar(), (BasicPlayer::Bytes{1, 2, 3}));
    // Null is a valid argument and removes the held picture.
    player->setAvatar(nullptr);
    EXPECT_EQ(player->getAvatar(), nullptr);
}

TEST(PlayerTest, ASocialIdChangesTheRecordOnlyWhenItDiffers) {
    engine::RefPtr<Player> player = owned(Player::create(1, "Ann", "4711"));
    EXPECT_EQ(player->getFacebookId(), "4711");
    // Setting the same id again must not mark the record as changed, since that would cause a
    // needless write of its row.
    player->setFacebookId("4711");
    EXPECT_FALSE(player->isChanged());
    // Clearing the id is a change like any other and has to reach the table.
    player->setFacebookId("");
    EXPECT_TRUE(player->isChanged());
    EXPECT_EQ(player->getFacebookId(), "");
}

TEST(PlayerTest, CompletedMatchesOfAPlayerAreItsWinsAndLosses) {
    engine::RefPtr<Player> player = owned(Player::create(1, "Ann"));
    player->setWins(7);
    player->setLosses(3);
    EXPECT_EQ(player->getCompletedMatches(), 10);
    // 7 of 7 + 3 matches give 70.
    EXPECT_EQ(player->getWinRate(), 70);
}

TEST(PlayerTest, LevelsFollowTheExperienceTable) {
    struct Case {
        int xp, level;
    };
    // Most cases sit on both sides of a step: 24 is still level 1 and 25 starts level 2, 367 and
    // 368 part levels 2 and 3. Negative experience counts as level 1, and from 24704909 up to the
    // largest int the level stays at 100.
    for (const Case& c : {Case{-5, 1}, Case{0, 1}, Case{24, 1}, Case{25, 2}, Case{367, 2}, Case{368, 3},
                          Case{2237, 5}, Case{17271, 10}, Case{133687, 20}, Case{2443178, 50},
                          Case{24704908, 99}, Case{24704909, 100}, Case{2147483647, 100}}) {
        SCOPED_TRACE(c.xp);
        EXPECT_EQ(Player::getLevelFromXp(c.xp), c.level);
    }
    engine::RefPtr<Player> player = owned(Player::create(1, "Ann"));
    player->setXp(2237);
    EXPECT_EQ(player->getLevel(), 5);
    EXPECT_EQ(player->getLevelIconName(), "cmp_level_icon_5");
}

TEST(PlayerTest, OneLevelIconServesFiveLevels) {
    struct Case {
        int level;
        const char* icon;
    };
    // The level is rounded down to a multiple of five: 7 gives 5 and 99 gives 95. Levels 1 to 4
    // therefore share icon 0, and 100 has an icon of its own.
    for (const Case& c : {Case{1, "cmp_level_icon_0"}, Case{4, "cmp_level_icon_0"}, Case{5, "cmp_level_icon_5"},
                          Case{7, "cmp_level_icon_5"}, Case{99, "cmp_level_icon_95"},
                          Case{100, "cmp_level_icon_100"}})
        EXPECT_EQ(Player::getLevelIconName(c.level), c.icon) << c.level;
}

// Counts the balance-change events dispatched while it lives.
class CreditsEvents {
  public:
    CreditsEvents() {
        listener_ = engine::EventListenerCustom::create(Player::CREDITS_UPDATED,
                                                        [this](engine::EventCustom*) { ++count; });
        engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(listener_, 1);
    }
    // The callback writes to this object, so the listener must be gone before the counter is.
    ~CreditsEvents() { engine::Director::getInstance()->getEventDispatcher()->removeEventListener(listener_); }
    int count = 0;

  private:
    // Kept only so that the destructor can name the listener it removes.
    engine::EventListenerCustom* listener_;
};

TEST(PlayerTest, AChangedBalanceIsAnnouncedAtOnce) {
    // The counter exists before the first balance is set; a later start would miss events, because
    // they are dispatched during the call itself.
    CreditsEvents events;
    EXPECT_EQ(Player::getCredits(CreditType::COINS), 0);

    Player::setCredits(250, CreditType::COINS);
    EXPECT_EQ(events.count, 1) << "dispatched, not queued";
    EXPECT_EQ(Player::getCredits(CreditType::COINS), 250);
    EXPECT_EQ(Player::getCredits(CreditType::GEMS), 0);

    Player::setCredits(250, CreditType::COINS);
    EXPECT_EQ(events.count, 1) << "an equal amount changes nothing";
    Player::setCredits(9, CreditType::GEMS);
    Player::setCredits(4, CreditType::FRIEND_COINS);
    // Three changes were announced, 250 coins, 9 gems and 4 friend coins; the repeated 250 was
    // not.
    EXPECT_EQ(events.count, 3);
    EXPECT_EQ(Player::getCredits(CreditType::FRIEND_COINS), 4);

    // Types outside the three balances have none.
    Player::setCredits(5, static_cast<CreditType>(3));
    // 3 and -1 lie just past either end of the valid types. Setting them raises no event, and
    // reading them below gives 0 instead of a neighbouring value.
    Player::setCredits(5, static_cast<CreditType>(-1));
    EXPECT_EQ(events.count, 3);
    EXPECT_EQ(Player::getCredits(static_cast<CreditType>(3)), 0);
    EXPECT_EQ(Player::getCredits(static_cast<CreditType>(-1)), 0);
}

// Server pictures are addressed on the game server, which needs its settings.
class AvatarPathTest : public testing::LocaliserFixture {
  protected:
    void SetUp() override {
        LocaliserFixture::SetUp();
        // The picture addresses start with the base address given here, so it must be set before
        // any path is asked for.
        ServerRequest::init(20, "http://game.example/", "http://game.example/status", false);
    }
};

TEST_F(AvatarPathTest, OnlyServerPicturesHaveAnAddress) {
    struct Case {
        int avatarId;
        const char* path;
    };
    // The address is the base, "avatars/" and the id without its sign, for ids from -1 to -1000.
    // No picture, built-in pictures and the computer's -1001 give an empty path.
    for (const Case& c : {Case{-1, "http://game.example/avatars/1"}, Case{-7, "http://game.example/avatars/7"},
                          Case{-1000, "http://game.example/avatars/1000"}, Case{0, ""}, Case{3, ""},
                          Case{-1001, ""}}) {
        engine::RefPtr<Player> player = owned(Player::create(1, "Ann", "", c.avatarId));
        EXPECT_EQ(player->getAvatarPath(), c.path) << c.avatarId;
    }
    // The static form works from the id alone, without a record, and gives the same address.
    EXPECT_EQ(BasicPlayer::getAvatarPath(-7), "http://game.example/avatars/7");
}

}  // namespace
}  // namespace pool
