/*
 * Drives the download and unpacking of asset bundles against a local TestPeer that plays the
 * server. The first fixture points ServerRequest at the peer and records the two AssetHelper
 * events in arrival order; a test passes a hand-built configuration answer to updateAsset and
 * steps until the wanted number of update events has come. The fixture derived from it leaves
 * downloads out and gives archives in the writable folder straight to Asset::decompress, then
 * checks what was extracted or, after a failure, what had to stay as it was.
 */
#include "net/AssetHelper.h"

#include <gtest/gtest.h>
#include <json/reader.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "net/Asset.h"
#include "core/LocaliserFixture.h"
#include "engine/base/Log.h"
#include "engine/res/FileUtils.h"
#include "net/ServerRequest.h"
#include "net/TestPeer.h"
#include "support/ZipWriter.h"

namespace pool {
namespace {

namespace fs = std::filesystem;
using testing::TestPeer;
using testing::ZipEntry;
using testing::writeZip;

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Goes through a file because writeZip writes to a path, and deletes it again so the folder starts
// without an archive. The folder must end in a separator, since the name is appended directly.
std::string zipBytes(const std::string& scratch, const std::vector<ZipEntry>& entries) {
    const std::string path = scratch + "built.zip";
    EXPECT_TRUE(writeZip(path, entries));
    std::string bytes = readFile(path);
    fs::remove(path);
    return bytes;
}

class AssetHelperTest : public testing::LocaliserFixture {
  protected:
    void SetUp() override {
        LocaliserFixture::SetUp();
        writable = engine::FileUtils::getInstance()->getWritablePath();
        ServerRequest::init(20, peer.url(), peer.url() + "status", false);
        auto* dispatcher = engine::Director::getInstance()->getEventDispatcher();
        dispatcher->addEventListenerWithFixedPriority(
            engine::EventListenerCustom::create(AssetHelper::ASSET_DOWNLOAD_COMPLETED,
                                                [this](engine::EventCustom* event) {
                                                    // Both listeners append to the same list, so its
                                                    // order shows whether the update event came last.
                                                    // The second list keeps the outcomes, such as
                                                    // "pack:installed" or "gone:failed".
                                                    events.push_back(AssetHelper::ASSET_DOWNLOAD_COMPLETED);
                                                    auto* asset = static_cast<Asset*>(event->getUserData());
                                                    downloads.push_back(asset->getName() +
                                                                        (asset->isInstalled() ? ":installed" : ":failed"));
                                                }),
            2);
        dispatcher->addEventListenerWithFixedPriority(
            engine::EventListenerCustom::create(AssetHelper::ASSET_UPDATE_COMPLETED,
                                                [this](engine::EventCustom*) {
                                                    events.push_back(AssetHelper::ASSET_UPDATE_COMPLETED);
                                                }),
            2);
        AssetHelper::getInstance()->init("avatar");
    }

    // The configuration answer as the server client hands it over.
    static WebResponse* answer(const std::string& json, const std::string& error = "") {
        // An error text turns the status from 200 to 500 but leaves the body as given, so a failed
        // answer can still list bundles.
        auto* value = new Json::Value();
        Json::Reader().parse(json, *value);
        auto* response = new WebResponse("config", error, value, WebResponseType::JSON, error.empty() ? 200 : 500);
        response->autorelease();
        return response;
    }

    // The count runs over the whole test, not since the last call, so a second wait asks for 2.
    // Posting belongs inside the condition because the events arrive through the queue.
    bool drainUntil(size_t updates) {
        return TestPeer::stepUntil([&] {
            NotificationQueue::postAll();
            return std::count(events.begin(), events.end(), AssetHelper::ASSET_UPDATE_COMPLETED) >= long(updates);
        });
    }

    TestPeer peer;
    std::string writable;
    std::vector<std::string> events;
    std::vector<std::string> downloads;
};

TEST_F(AssetHelperTest, AnAnswerWithoutBundlesOrWithAnErrorEndsItsUpdateAtOnce) {
    // The answers lack the list, have an empty one, or carry an error beside a listed bundle. All
    // three exist before the first pass, and the loop runs no engine frame that would drain the
    // autorelease pool.
    for (auto* response : {answer("{}"), answer(R"({"up": []})"), answer(R"({"up": [{"n": "a"}]})", "code: 500")}) {
        events.clear();
        AssetHelper::getInstance()->updateAsset(response);
        NotificationQueue::postAll();
        EXPECT_EQ(events, std::vector<std::string>{AssetHelper::ASSET_UPDATE_COMPLETED});
    }
    EXPECT_TRUE(peer.received("/file/a").empty());
}

TEST_F(AssetHelperTest, EveryBundleReportsAndOneUpdateEventFollowsTheLast) {
    // The folder entry comes first because extraction does not create a folder the archive leaves
    // out.
    peer.script("GET", "/file/pack", TestPeer::Reply{200, zipBytes(writable, {{"pack/", ""}, {"pack/x.txt", "new"}}),
                                                     "application/zip"});
    peer.script("GET", "/file/gone", TestPeer::Reply{404, "{}"});
    AssetHelper::getInstance()->updateAsset(answer(R"({"up": [{"n": "pack"}, {"n": "gone"}]})"));
    ASSERT_TRUE(drainUntil(1));
    // Two downloads and one update make three; a failed download reports like a good one and
    // counts towards the end.
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events.back(), AssetHelper::ASSET_UPDATE_COMPLETED);
    // The two replies may finish in either order, so the names are sorted first.
    std::sort(downloads.begin(), downloads.end());
    EXPECT_EQ(downloads, (std::vector<std::string>{"gone:failed", "pack:installed"}));
    EXPECT_EQ(readFile(writable + "pack/x.txt"), "new");
    // A successful extraction removes its archive.
    EXPECT_FALSE(fs::exists(writable + "pack.zip"));
}

TEST_F(AssetHelperTest, ANewerUpdateNeitherEndsNorStrandsOneStillRunning) {
    TestPeer::Reply held{200, zipBytes(writable, {{"old.txt", "1"}}), "application/zip"};
    // A held reply stays back until releaseHeld(), which keeps the first update open while the
    // second starts and finishes.
    held.held = true;
    peer.script("GET", "/file/slow", held);
    peer.script("GET", "/file/fast", TestPeer::Reply{200, zipBytes(writable, {{"new.txt", "2"}}), "application/zip"});
    AssetHelper* helper = AssetHelper::getInstance();
    helper->updateAsset(answer(R"({"up": [{"n": "slow"}]})"));
    helper->updateAsset(answer(R"({"up": [{"n": "fast"}]})"));
    ASSERT_TRUE(drainUntil(1));
    EXPECT_EQ(downloads, std::vector<std::string>{"fast:installed"});
    // The older update still counts its one bundle after the newer one has ended, and drops to 0
    // after the release. A counter shared by both updates would fail this.
    EXPECT_EQ(helper->getPending(1), 1);
    peer.releaseHeld();
    ASSERT_TRUE(drainUntil(2));
    EXPECT_EQ(downloads, (std::vector<std::string>{"fast:installed", "slow:installed"}));
    EXPECT_EQ(helper->getPending(1), 0);
}

TEST_F(AssetHelperTest, BundleNamesOutsideTheFixedCharactersAreNotFetched) {
    AssetHelper::getInstance()->updateAsset(
        answer(R"({"up": [{"n": "../up"}, {"n": "a/b"}, {"n": ".hidden"}, {"n": 7}, {"n": ""}]})"));
    NotificationQueue::postAll();
    EXPECT_EQ(events, std::vector<std::string>{AssetHelper::ASSET_UPDATE_COMPLETED});
    // Gives a request sent by mistake time to reach the peer; read at once, the count could be 0
    // merely by timing.
    TestPeer::stepFor(std::chrono::milliseconds(50));
    EXPECT_EQ(peer.count("/file/a"), 0u);
}

TEST_F(AssetHelperTest, CanLoadAssetLooksForTheBundlesOwnArchive) {
    AssetHelper* helper = AssetHelper::getInstance();
    std::ofstream(writable + ".zip") << "x";
    EXPECT_FALSE(helper->canLoadAsset("pack"));
    std::ofstream(writable + "pack.zip") << "x";
    EXPECT_TRUE(helper->canLoadAsset("pack"));
}

TEST_F(AssetHelperTest, TheSheetIsCopiedOnceOnly) {
    // SetUp() ran init before these files were written, so the call below is the one that copies.
    // Each temporary stream closes at the end of its statement, so init finds complete files.
    std::filesystem::create_directories(package_ + "textures");
    std::ofstream(package_ + "textures/avatar.pvr.ccz") << "texture";
    std::ofstream(package_ + "textures/avatar.plist") << "list";
    AssetHelper::getInstance()->init("avatar");
    EXPECT_EQ(readFile(writable + "avatar.pvr.ccz"), "texture");
    EXPECT_EQ(readFile(writable + "avatar.plist"), "list");
    // A second start finds the copy and leaves even the list alone.
    std::ofstream(package_ + "textures/avatar.plist") << "changed";
    std::ofstream(writable + "avatar.plist") << "kept";
    AssetHelper::getInstance()->init("avatar");
    EXPECT_EQ(readFile(writable + "avatar.plist"), "kept");
}

// Extraction straight from archive files in the writable folder.
class DecompressTest : public AssetHelperTest {
  protected:
    // The archive is written anew on each call, and the write is checked separately so that a
    // false result speaks for decompress alone.
    bool extract(const std::vector<ZipEntry>& entries) {
        EXPECT_TRUE(writeZip(writable + "bundle.zip", entries));
        return Asset::decompress(writable + "bundle.zip");
    }
};

TEST_F(DecompressTest, FoldersListedBeforeTheirFilesAreExtracted) {
    EXPECT_TRUE(extract({{"cues/", ""}, {"cues/blue.png", "png"}, {"top.txt", "top"}}));
    EXPECT_EQ(readFile(writable + "cues/blue.png"), "png");
    EXPECT_EQ(readFile(writable + "top.txt"), "top");
    EXPECT_TRUE(extract({}));
}

TEST_F(DecompressTest, AFileWhoseFolderIsNeitherListedNorThereFails) {
    engine::LogCapture log;
    EXPECT_FALSE(extract({{"cues/blue.png", "png"}}));
    EXPECT_TRUE(log.contains("AssetHelper : can not create decompress destination file " + writable + "cues/blue.png"));
    EXPECT_FALSE(fs::exists(writable + "cues"));
    // With the folder in place from an earlier bundle it goes in.
    fs::create_directories(writable + "cues");
    EXPECT_TRUE(extract({{"cues/blue.png", "png"}}));
    EXPECT_EQ(readFile(writable + "cues/blue.png"), "png");
}

TEST_F(DecompressTest, EntriesThatCouldLeaveTheFolderAreRefusedAndNothingChanges) {
    // The writable path ends in a separator, so the first parent_path() only strips that:
    // "/tmp/w/" gives "/tmp/w", then "/tmp". The file is thus where "../outside.txt" would land.
    const fs::path outside = fs::path(writable).parent_path().parent_path() / "outside.txt";
    const std::vector<std::vector<ZipEntry>> archives{
        {{"../outside.txt", "x"}},
        {{"cues/", ""}, {"cues/../../outside.txt", "x"}},
        {{outside.string(), "x"}},
        {{"cues\\..\\..\\outside.txt", "x"}},
        {{"link", "/etc", true}},
        {{"..", ""}},
    };
    std::ofstream(writable + "old.txt") << "old";
    for (const auto& entries : archives) {
        SCOPED_TRACE(entries.back().name);
        const std::vector<ZipEntry> withGood = [&] {
            // The acceptable entry goes first, ahead of the bad one; "old.txt" keeps its text only
            // if files move into place after the whole archive was accepted.
            std::vector<ZipEntry> all{{"old.txt", "replaced"}};
            all.insert(all.end(), entries.begin(), entries.end());
            return all;
        }();
        EXPECT_FALSE(extract(withGood));
        EXPECT_FALSE(fs::exists(outside));
        EXPECT_FALSE(fs::exists(writable + "link"));
        // The good entry before the bad one was not moved into place either.
        EXPECT_EQ(readFile(writable + "old.txt"), "old");
        // The archive stays, and no staging folder is left behind.
        EXPECT_TRUE(fs::exists(writable + "bundle.zip"));
        for (const auto& item : fs::directory_iterator(writable))
            EXPECT_EQ(item.path().filename().string().find(".extracting"), std::string::npos);
    }
}

TEST_F(DecompressTest, TruncatedAndGarbageArchivesFailAndLeaveTheOldAssets) {
    std::ofstream(writable + "a.txt") << "old";
    ASSERT_TRUE(writeZip(writable + "whole.zip", {{"a.txt", std::string(4000, 'n')}, {"b.txt", "b"}}));
    const std::string whole = readFile(writable + "whole.zip");
    // The last cut removes just ten bytes, so the entries' data is whole and only the closing
    // record is broken.
    for (size_t cut : {whole.size() / 3, whole.size() / 2, whole.size() - 10}) {
        std::ofstream(writable + "bundle.zip", std::ios::binary) << whole.substr(0, cut);
        EXPECT_FALSE(Asset::decompress(writable + "bundle.zip")) << cut;
        EXPECT_EQ(readFile(writable + "a.txt"), "old");
    }
    // A damaged byte inside the compressed data fails the entry's checksum or its inflation.
    std::string damaged = whole;
    // A zip entry starts with a 30-byte header and its name; with the 5 bytes of "a.txt" and no
    // extra field the data begins at 35, so byte 40 is inside it.
    damaged[40] = static_cast<char>(damaged[40] ^ 0x5a);
    std::ofstream(writable + "bundle.zip", std::ios::binary) << damaged;
    EXPECT_FALSE(Asset::decompress(writable + "bundle.zip"));
    EXPECT_EQ(readFile(writable + "a.txt"), "old");
    std::ofstream(writable + "bundle.zip", std::ios::binary) << "PK\x03\x04 this is no archive";
    EXPECT_FALSE(Asset::decompress(writable + "bundle.zip"));
    EXPECT_FALSE(Asset::decompress("bundle.zip"));
}

}  // namespace
}  // namespace pool
