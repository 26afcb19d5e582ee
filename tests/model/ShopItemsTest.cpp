// The shop's records as the server's replies give them, and the one price a shop shows.
#include <gtest/gtest.h>
#include <json/reader.h>

#include "model/Avatar.h"
#include "model/Boost.h"
#include "model/ShownPrice.h"

namespace pool {
namespace {

Json::Value parse(const std::string& text) {
    Json::Value value;
    Json::Reader().parse(text, value);
    return value;
}

// The position of the chosen entry is the credit type. With {120, 0, 5} the coins win and the 5
// gems are not shown. When nothing is above zero, or the list is empty, the result is amount 0
// with type 2. A short list such as {0, 30} is read as if the rest were 0.
TEST(ShownPriceTest, IsTheFirstNonZeroEntryInTheOrderCoinsFriendCoinsGems) {
    const struct {
        std::vector<int> cost;
        int amount, creditType;
    } cases[] = {
        {{200, 0, 0}, 200, 0}, {{120, 0, 5}, 120, 0}, {{0, 25, 0}, 25, 1}, {{0, 0, 40}, 40, 2},
        {{0, 0, 0}, 0, 2},     {{}, 0, 2},             {{0, 30}, 30, 1},
    };
    for (const auto& c : cases) {
        const ShownPrice price = ShownPrice::of(c.cost);
        EXPECT_EQ(price.amount, c.amount) << c.cost.size();
        EXPECT_EQ(price.creditType, c.creditType) << c.amount;
    }
}

// Two of the six entries survive, in the order of the reply and not by id: 9 stays before 2.
TEST(AvatarTest, TheReplyKeepsEveryAvatarWithACellAndDefaultsWhatIsMissing) {
    const std::vector<Avatar> avatars = Avatar::listOf(parse(R"([
        {"id": 9, "i_id": 1009, "c": [0, 0, 12], "a": false},
        {"id": 2, "i_id": 1002, "c": [150], "a": true},
        {"id": 0, "i_id": 1000, "c": [1, 0, 0]},
        {"id": -4, "i_id": 996},
        "not an avatar",
        {"id": "7", "a": "yes"}
    ])"));
    ASSERT_EQ(avatars.size(), 2u) << "ids below 1 have no cell; a text id is no id";
    EXPECT_EQ(avatars[0].id, 9);
    EXPECT_EQ(avatars[0].cost, (std::vector<int>{0, 0, 12}));
    EXPECT_FALSE(avatars[0].owned);
    EXPECT_EQ(avatars[1].cost, (std::vector<int>{150, 0, 0})) << "a short price costs nothing in the rest";
    EXPECT_TRUE(avatars[1].owned);
    // A reply that is an object instead of a list gives no avatars.
    EXPECT_TRUE(Avatar::listOf(parse(R"({"id": 3})")).empty());
}

// listOf keeps all seven entries, including the types 3 and -1; it is byKind that drops those two.
TEST(BoostTest, PackagesAreSplitByKindInAscendingAmountAndOtherTypesLeftOut) {
    const std::vector<Boost> packages = Boost::listOf(parse(R"([
        {"i_id": 1, "c": [600, 0, 0], "v": 40, "t": 0}, {"i_id": 2, "c": [100, 0, 0], "v": 5, "t": 0},
        {"i_id": 3, "c": [0, 60, 0], "v": 40, "t": 1}, {"i_id": 4, "c": [1, 0, 0], "v": 9, "t": 3},
        {"i_id": 5, "c": [0, 0, 2], "v": 5, "t": 2}, {"i_id": 6, "c": [150, 0, 0], "v": 15, "t": 1},
        {"i_id": 7, "c": [9, 0, 0], "v": 15, "t": -1}
    ])"));
    ASSERT_EQ(packages.size(), 7u);
    const auto kinds = Boost::byKind(packages);
    // Reduces a kind to its item ids, so that order and membership are compared together.
    auto ids = [](const std::vector<Boost>& kind) {
        std::vector<int> out;
        for (const Boost& boost : kind) out.push_back(boost.itemId);
        return out;
    };
    // The index is the package's "t". For type 0 the amounts are 40 (id 1) and 5 (id 2), so id 2
    // comes first.
    EXPECT_EQ(ids(kinds[0]), (std::vector<int>{2, 1}));
    EXPECT_EQ(ids(kinds[1]), (std::vector<int>{6, 3}));
    EXPECT_EQ(ids(kinds[2]), (std::vector<int>{5}));
}

}  // namespace
}  // namespace pool
