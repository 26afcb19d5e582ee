// The events' counted ranking kept by the store: the same order as the file's (best first, ties by
// the lower id), caught up with what another store writes to the file, and never holding a change
// that a transaction undid.
#include "server/CompetitionStore.h"

#include <gtest/gtest.h>

#include <random>
#include <stdexcept>
#include <vector>

#include "support/TempDir.h"

namespace server {
namespace {

std::vector<long long> usersOf(const std::vector<RankedEntrant>& rows) {
    std::vector<long long> users;
    for (const RankedEntrant& row : rows) users.push_back(row.userId);
    return users;
}

TEST(CompetitionStoreTest, TheCountedRankingFollowsTheFileAndOnlyWhatIsCommitted) {
    TempDir dir("competition-store");
    Database database(dir.path() + "server.db");
    CompetitionStore store(database);
    const long long event = store.addCompetition(1, 0, 100);
    auto finish = [&](CompetitionStore& into, long long user, int best) {
        into.saveEntry({event, user, 1, 0, best, false});
    };
    finish(store, 10, 5000);
    finish(store, 11, 4000);
    finish(store, 12, 5000);
    store.saveEntry({event, 13, 1, 0, std::nullopt, false});  // entered, no finished run
    EXPECT_EQ(usersOf(store.rankRange(event, 1, 10)), (std::vector<long long>{11, 10, 12}));
    EXPECT_EQ(store.standing(event, 12)->rank, 3);
    EXPECT_FALSE(store.standing(event, 13).has_value());

    // Another store on the same file (another process, a maintainer's tool) improves a best.
    {
        Database other(dir.path() + "server.db");
        CompetitionStore(other).saveEntry({event, 12, 2, 0, 3000, false});
    }
    EXPECT_EQ(usersOf(store.rankRange(event, 1, 2)), (std::vector<long long>{12, 11}));
    EXPECT_EQ(store.standing(event, 10)->rank, 3);

    // Inside a transaction the store answers from the file as the transaction sees it; an undone
    // change never reaches the counted ranking.
    EXPECT_THROW(database.transaction([&] {
        finish(store, 10, 1000);
        EXPECT_EQ(store.standing(event, 10)->rank, 1);
        EXPECT_EQ(usersOf(store.rankRange(event, 1, 1)), (std::vector<long long>{10}));
        throw std::runtime_error("undone");
    }),
                 std::runtime_error);
    EXPECT_EQ(store.standing(event, 10)->rank, 3);
    EXPECT_EQ(store.standing(event, 10)->best, 5000);
    finish(store, 14, 3000);  // ties with 12, the higher id after it
    EXPECT_EQ(usersOf(store.rankRange(event, 1, 5)), (std::vector<long long>{12, 14, 11, 10}));
    EXPECT_TRUE(store.rankRange(event, 5, 9).empty());

    // Many entrants in random order: every place agrees with the file's own order.
    std::mt19937 random(5);
    for (long long user = 100; user < 400; ++user) finish(store, user, static_cast<int>(random() % 2000));
    CompetitionStore fresh(database);
    const std::vector<RankedEntrant> all = fresh.rankRange(event, 1, 1000);
    ASSERT_EQ(all.size(), 304u);
    for (size_t i = 0; i < all.size(); ++i) {
        EXPECT_EQ(all[i].rank, static_cast<long long>(i + 1));
        if (i > 0) {
            EXPECT_TRUE(all[i - 1].best < all[i].best ||
                        (all[i - 1].best == all[i].best && all[i - 1].userId < all[i].userId));
        }
        EXPECT_EQ(store.standing(event, all[i].userId)->rank, all[i].rank);
    }
}

}  // namespace
}  // namespace server
