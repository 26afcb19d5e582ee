/*
 * Checks what the credits shop makes of the store's pack details, which arrive as JSON keyed by
 * product id. The title supplies the amount on the label, the price text is only displayed, and
 * the numeric price feeds the purchase event. Missing details are covered at each of these places,
 * since a pack may come without a title, a price or an entry of its own.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/Localiser.h"
#include "engine/scene/Label.h"
#include "screens/StartScreenFixture.h"
#include "screens/shop/CoinsShopScreenState.h"
#include "screens/shop/CreditsShopScreen.h"
#include "engine/ui/MenuItem.h"
#include "ui/CreditsUI.h"

namespace pool::testing {
namespace {

// A title without a blank is taken whole, a leading blank leaves nothing, and a tab ends the
// amount just as a space does.
TEST(CreditsShopAmountTest, TheAmountIsTheTitleUpToItsFirstBlank) {
    const struct {
        const char* title;
        const char* amount;
    } cases[] = {
        {"1,000 Coins (Pool)", "1,000"}, {"800", "800"}, {" 25 Gems", ""}, {"60\tGems", "60"}, {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(CreditsShopScreen::amountOfTitle(c.title), c.amount) << c.title;
}

class CreditsShopTest : public StartScreenFixture {};

TEST_F(CreditsShopTest, RevenueIsTheStoresNumberNeverThePriceText) {
    Json::Value pack(Json::objectValue);
    pack["title"] = "2,500 Coins";
    pack["price"] = "1.234,56 €";
    pack["productId"] = "com.quillmoor.pool.credits0_1";
    pack["price_currency_code"] = "EUR";
    // In millionths of the currency unit: 1234560000 / 1000000 = 1234.56. The price text is
    // written with a decimal comma, so reading it as a number would give something else.
    pack["price_amount_micros"] = static_cast<Json::Int64>(1234560000);
    // The credits are passed in separately. 4200 differs from the 2,500 of the title on purpose,
    // so the event's "credits" can only come from the argument.
    const Json::Value event = CreditsShopScreenState::purchaseEvent(pack, 4200);
    ASSERT_TRUE(event["af_revenue"].isDouble());
    EXPECT_DOUBLE_EQ(event["af_revenue"].asDouble(), 1234.56);
    EXPECT_EQ(event["af_currency"], "EUR");
    EXPECT_EQ(event["af_content_type"], "2,500 Coins");
    EXPECT_EQ(event["af_content_id"], "com.quillmoor.pool.credits0_1");
    EXPECT_EQ(event["af_quantity"], 1);
    EXPECT_EQ(event["credits"], 4200);
    for (const char* member : {"current_division_level", "hours_before_season_end", "number_of_cues_owned"})
        EXPECT_TRUE(event[member].isInt()) << member;

    // Without a number from the store there is no revenue to report, whatever the text says.
    pack.removeMember("price_amount_micros");
    EXPECT_TRUE(CreditsShopScreenState::purchaseEvent(pack, 0)["af_revenue"].isNull());
    // A pack the store gave no details for: its members are null.
    const Json::Value none = CreditsShopScreenState::purchaseEvent(Json::Value(), 0);
    EXPECT_TRUE(none["af_content_id"].isNull());
    EXPECT_TRUE(none["af_currency"].isNull());
}

TEST_F(CreditsShopTest, PacksWithoutATitleOrPriceShowTheProductsOwnTextAndNoPrice) {
    addBuiltPackage();
    CoinsShopScreen* view = CoinsShopScreen::create();
    // The test holds its own reference to the view until the release at the end.
    view->retain();
    // The qualified name calls the base class's init directly, bypassing any override, so the
    // sheet is loaded and showCredits can be called by hand.
    ASSERT_TRUE(view->QuillmoorScreen::init(CreditsShopScreen::SHEET, {}, true, false));
    for (const char* badge : CreditsShopScreen::BADGES)
        ASSERT_TRUE(view->getObject(badge) && !view->getObject(badge)->isVisible()) << badge;
    Json::Value details(Json::objectValue);
    // The first pack has a price but an empty title, the second a title but no price, so each gap
    // is tested apart from the other.
    details["com.quillmoor.pool.credits0_0"]["title"] = "";
    details["com.quillmoor.pool.credits0_0"]["price"] = "€0.99";
    details["com.quillmoor.pool.credits0_1"]["title"] = "2,500 Coins";
    // The sheet has children of its own; labels are collected only from this index on, which
    // leaves those that showCredits added.
    const size_t before = view->getChildrenCount();
    view->showCredits(details);
    std::vector<std::string> texts;
    for (size_t i = before; i < view->getChildrenCount(); ++i)
        if (auto* label = dynamic_cast<engine::Label*>(view->getChildren().at(i)))
            texts.push_back(label->getString());
    // Amount then price, pack by pack; packs 3 to 6 are missing from the details altogether.
    ASSERT_EQ(texts.size(), 12u);
    // Pack n, counted from 0, has its amount at index 2n and its price at 2n + 1. Index 10 below
    // is therefore the amount of pack 5, the last one.
    EXPECT_EQ(texts[0], Localiser::getText("com.quillmoor.pool.credits0_0"));
    EXPECT_EQ(texts[1], "€0.99");
    EXPECT_EQ(texts[2], "2,500");
    EXPECT_EQ(texts[3], "");
    EXPECT_EQ(texts[10], Localiser::getText("com.quillmoor.pool.credits0_5"));
    for (const char* badge : CreditsShopScreen::BADGES) EXPECT_TRUE(view->getObject(badge)->isVisible()) << badge;

    // Disabling the shop disables the credits panel's plus button too.
    view->setEnabled(false);
    auto* plus = dynamic_cast<engine::MenuItem*>(view->getCreditsPanel()->getObject("btn_framed_blue_plus_2"));
    ASSERT_TRUE(plus);
    EXPECT_FALSE(plus->isEnabled());
    EXPECT_FALSE(view->getCreditsPanel()->getObject("btn_framed_blue_plus_1"));
    view->release();
}

}  // namespace
}  // namespace pool::testing
