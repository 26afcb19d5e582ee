/*
 * Checks how house ads are registered, picked, stored and given their pictures, and how the
 * selection strategies take turns. Constructing an ad makes it findable by name, and readImage
 * then fills its picture from the package or from the scripted peer, leaving a file in the
 * writable folder and a row in qm_ad. A later load rebuilds the ads from that row and file. The
 * tests share this state through the ad registry, the database and the writable folder, so the
 * restart test resets the registry before it loads.
 */
#include "net/platform/InternalAd.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "core/Database.h"
#include "core/LocaliserFixture.h"
#include "net/ServerRequest.h"
#include "net/TestPeer.h"
#include "net/platform/SelectionStrategy.h"

namespace pool {
namespace {

// A file that can't be opened also reads as "", so an expected empty file needs a separate check
// that it exists.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class InternalAdTest : public testing::LocaliserFixture {
  protected:
    void SetUp() override {
        LocaliserFixture::SetUp();
        // Points the server client at the loopback peer, so downloads are answered by the test's
        // script.
        ServerRequest::init(20, peer.url(), peer.url() + "status", false);
        writable = engine::FileUtils::getInstance()->getWritablePath();
    }
    // Sorting by image keeps the joined rows in a fixed order for comparison.
    static std::vector<std::string> rows() {
        std::vector<std::string> found;
        const std::unique_ptr<DbResult> result =
            Database::getInstance()->query("select image, app_id, size from qm_ad order by image", true);
        for (const DbRow& row : *result)
            found.push_back(row[0] + "|" + row[1] + "|" + row[2]);
        return found;
    }
    testing::TestPeer peer;
    std::string writable;
};

TEST_F(InternalAdTest, ARandomHouseAdIsFairOverTheEligibleOnes) {
    // With no ads registered the pick is null, not an error.
    EXPECT_EQ(InternalAd::getRandomInternalAd(0, nullptr), nullptr);
    InternalAd* ads[3];
    for (int i = 0; i < 3; ++i) {
        ads[i] = new InternalAd("ad" + std::to_string(i), "app", 0);
        ads[i]->setImage({1, 2, 3});
    }
    // This ad has the wanted third argument 0 but a null picture, so it must never turn up in the
    // picks below.
    new InternalAd("no_picture", "app", 0);
    (new InternalAd("big", "app", 1))->setImage({1});
    // An empty picture (a failed download) still counts as present.
    (new InternalAd("empty", "app", 2))->setImage({});
    EXPECT_EQ(InternalAd::getRandomInternalAd(2, nullptr), InternalAd::getInternalAd("empty"));

    // Seeds the drand48 family, so draws from it repeat from run to run.
    srand48(3);
    for (const InternalAd* exclude : {static_cast<InternalAd*>(nullptr), ads[1]}) {
        std::map<const InternalAd*, int> picks;
        for (int i = 0; i < 3000; ++i) ++picks[InternalAd::getRandomInternalAd(0, exclude)];
        // Three candidates share 3000 picks at about 1000 each, or 1500 each once one is excluded.
        // The tolerance of 0.04 allows 120 picks either way, over four standard deviations.
        const double share = exclude ? 0.5 : 1.0 / 3;
        for (InternalAd* ad : ads) {
            // Uses count() because picks[ad] would insert the excluded ad and spoil the size check
            // below.
            if (ad == exclude)
                EXPECT_EQ(picks.count(ad), 0u);
            else
                EXPECT_NEAR(picks[ad] / 3000.0, share, 0.04);
        }
        EXPECT_EQ(picks.size(), exclude ? 2u : 3u);
    }
}

TEST_F(InternalAdTest, APackagedPictureIsKeptAndTheNextStartReadsTheKeptCopy) {
    std::filesystem::create_directories(package_ + "layouts/qm_ad");
    std::ofstream(package_ + "layouts/qm_ad/darts.png") << "PACKAGED";
    (new InternalAd("darts", "com.darts", 0))->readImage();
    EXPECT_EQ(readFile(writable + "darts.png"), "PACKAGED");
    EXPECT_EQ(rows(), std::vector<std::string>{"darts|com.darts|0"});
    // The packaged picture was found, so no download was asked for.
    EXPECT_EQ(peer.count("/ad/"), 0u);

    // Next start: the table and the kept copy.
    InternalAd::resetForTests();
    // Different bytes from the packaged file show which of the two copies the restart reads.
    std::ofstream(writable + "darts.png") << "KEPT";
    InternalAd::load();
    InternalAd* ad = InternalAd::getInternalAd("darts");
    ASSERT_NE(ad, nullptr);
    ASSERT_NE(ad->getImage(), nullptr);
    EXPECT_EQ(std::string(ad->getImage()->begin(), ad->getImage()->end()), "KEPT");
    EXPECT_EQ(ad->getAppId(), "com.darts");
}

TEST_F(InternalAdTest, AFailedDownloadKeepsAnEmptyPictureAndAQuotedRow) {
    peer.script("GET", "/ad/", testing::TestPeer::Reply{404, "{}"});
    // The apostrophes would end an SQL string early if they were put into the statement unescaped.
    auto* ad = new InternalAd("it's", "com.o'brien", 1);
    ad->readImage();
    // The picture stays null until the answer arrives; the failure then turns it into an empty
    // one.
    ASSERT_TRUE(testing::TestPeer::stepUntil([&] { return ad->getImage() != nullptr; }));
    EXPECT_TRUE(ad->getImage()->empty());
    EXPECT_EQ(rows(), std::vector<std::string>{"it's|com.o'brien|1"});
    EXPECT_TRUE(std::filesystem::exists(writable + "it's.png"));
    EXPECT_EQ(readFile(writable + "it's.png"), "");
}

TEST(SelectionStrategyTest, RoundRobinTakesTurnsAndEmptyListsGiveNothing) {
    engine::RefPtr<SelectionStrategy> roundRobin(RoundRobinStrategyBuilder().build({"a", "b", "c"}));
    // RefPtr holds its own reference, so the one that came with build() is given back here.
    roundRobin->release();
    std::vector<std::string> picks;
    // The fourth pick of three entries shows the wrap back to "a".
    for (int i = 0; i < 4; ++i) picks.push_back(roundRobin->select());
    EXPECT_EQ(picks, (std::vector<std::string>{"a", "b", "c", "a"}));
    for (SelectionStrategy* empty : {RandomStrategyBuilder().build({}), RoundRobinStrategyBuilder().build({})}) {
        EXPECT_EQ(empty->select(), "");
        empty->release();
    }
}

}  // namespace
}  // namespace pool
