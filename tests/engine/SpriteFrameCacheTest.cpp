/*
 * Drives SpriteFrameCache and TextureCache against real files: sheets are written as plist text
 * into a temporary folder that SetUp makes a search path, then loaded by relative name and
 * inspected through the frames and textures that result. Synchronous tests call
 * addSpriteFramesWithFile and look at once. Asynchronous ones go through request(), which logs
 * completions in done_, and need waitForLoader() followed by a Director frame before a result
 * shows; settle() does both in that order. The caches are shared singletons, while the folder, the
 * decoder and done_ belong to one test's fixture.
 */
#include "engine/scene/SpriteFrameCache.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "support/TempDir.h"
#include "TestTextures.h"
#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/res/FileUtils.h"
#include "engine/res/TextureCache.h"
#include "engine/scene/Image.h"
#include "engine/scene/ImageDecoder.h"
#include "engine/scene/SpriteFrame.h"
#include "engine/scene/Texture2D.h"

namespace engine {
namespace {

// Sheets in a temporary package folder, decoded by the "SOLID w h" test decoder.
class SpriteFrameCacheTest : public ::testing::Test {
  protected:
    // The decoder is installed by address, so it has to stay alive until TearDown takes it out
    // again. The folders are made up front because std::ofstream creates files but not missing
    // directories; "textures/menu" also brings "textures" into being.
    void SetUp() override {
        ImageDecoder::setCurrent(&decoder_);
        FileUtils::getInstance()->addSearchPath(dir_.path());
        std::filesystem::create_directories(dir_.path() + "textures/menu");
    }
    // The wait comes first because a load still running could be using decoder_, which dies with
    // the fixture right after this. Only then is the current decoder cleared.
    void TearDown() override {
        SpriteFrameCache::getInstance()->waitForLoader();
        ImageDecoder::setCurrent(nullptr);
    }

    // The path already ends in "/", so name is relative to the folder. An existing file is
    // truncated, which lets a test replace a sheet between two loads. The text is written with its
    // full length, zero bytes included.
    void write(const std::string& name, const std::string& text) {
        std::ofstream(dir_.path() + name) << text;
    }

    // A format-2 sheet with frames "name" → "{{x,y},{w,h}}" and its texture beside it.
    void sheet(const std::string& name, const std::vector<std::pair<std::string, std::string>>& frames,
               const std::string& texture = "SOLID 64 64") {
        // The sheet names its texture relative to its own folder, so only the last path part goes
        // into the plist: "textures/menu/de" gives "de.pvr.ccz". With no "/" in the name, npos + 1
        // wraps to 0 and the whole name is kept.
        std::string base = name.substr(name.find_last_of('/') + 1);
        std::string xml = "<plist><dict><key>frames</key><dict>";
        for (const auto& [frame, rect] : frames)
            xml += "<key>" + frame + "</key><dict><key>frame</key><string>" + rect +
                   "</string><key>offset</key><string>{0,0}</string><key>rotated</key><false/>"
                   "<key>sourceSize</key><string>{0,0}</string></dict>";
        xml +=
            "</dict><key>metadata</key><dict><key>format</key><integer>2</integer>"
            "<key>textureFileName</key><string>" +
            base + ".pvr.ccz</string></dict></dict></plist>";
        write(name + ".plist", xml);
        write(name + ".pvr.ccz", texture);
    }

    // Requests a sheet asynchronously and records its completions.
    void request(const std::string& plist) {
        // The callback captures this fixture, so a completion has to run while the test is still
        // alive. It stores the sheet's name with "+" for loaded or "-" for failed, which lets one
        // vector comparison check order, count and result together.
        SpriteFrameCache::getInstance()->addSpriteFramesWithFileAsync(
            plist,
            [this](const std::string& name, bool loaded) { done_.push_back(name + (loaded ? "+" : "-")); });
    }
    // Order matters: the wait lets the loader finish, and the frame that follows delivers the
    // completions on this thread. Stepping first could run before the loader has anything to hand
    // over.
    void settle() {
        SpriteFrameCache::getInstance()->waitForLoader();
        Director::getInstance()->stepFrame(0);
    }

    // Declared before the other members and therefore destroyed after them, so the files are
    // deleted last.
    TempDir dir_;
    test::SolidImageDecoder decoder_;
    std::vector<std::string> done_;
    SpriteFrameCache* cache_ = SpriteFrameCache::getInstance();
};

// The two sheets spell the same facts with different keys: format 2 uses frame, offset, rotated
// and sourceSize, format 3 uses textureRect, spriteOffset, textureRotated and spriteSourceSize.
// Every format-2 value here is distinct and non-zero, so a mixed-up field would show.
TEST_F(SpriteFrameCacheTest, LoadsFormatTwoAndThreeSheetsAtOnce) {
    write("textures/two.plist",
          "<plist><dict><key>frames</key><dict>"
          "<key>btn_play_unpressed.png</key><dict><key>frame</key><string>{{2,4},{20,10}}</string>"
          "<key>offset</key><string>{1,-2}</string><key>rotated</key><true/>"
          "<key>sourceSize</key><string>{24,16}</string></dict>"
          "</dict><key>metadata</key><dict><key>format</key><integer>2</integer>"
          "<key>textureFileName</key><string>two.pvr.ccz</string><key>size</key><string>{64,32}</string>"
          "</dict></dict></plist>");
    write("textures/two.pvr.ccz", "SOLID 64 32");
    write("textures/three.plist",
          "<plist><dict><key>frames</key><dict>"
          "<key>ball_gloss.png</key><dict><key>textureRect</key><string>{{0,0},{8,8}}</string>"
          "<key>textureRotated</key><false/><key>spriteOffset</key><string>{0,0}</string>"
          "<key>spriteSourceSize</key><string>{8,8}</string></dict>"
          "</dict><key>metadata</key><dict><key>format</key><integer>3</integer></dict></dict></plist>");
    write("textures/three.png", "SOLID 16 16");

    ASSERT_TRUE(cache_->addSpriteFramesWithFile("textures/two.plist"));
    ASSERT_TRUE(cache_->addSpriteFramesWithFile("textures/three.plist"));
    SpriteFrame* play = cache_->getSpriteFrameByName("btn_play_unpressed.png");
    ASSERT_NE(play, nullptr);
    EXPECT_EQ(play->getRect(), Rect(2, 4, 20, 10));
    EXPECT_TRUE(play->isRotated());
    EXPECT_EQ(play->getOffset(), Vec2(1, -2));
    EXPECT_EQ(play->getOriginalSize(), Size(24, 16));
    EXPECT_EQ(play->getTexture()->getPixelsWide(), 64);
    SpriteFrame* gloss = cache_->getSpriteFrameByName("ball_gloss.png");
    ASSERT_NE(gloss, nullptr);
    EXPECT_EQ(gloss->getTexture()->getPixelsWide(), 16) << "no texture name: the list's name as .png";
    EXPECT_EQ(cache_->getLoadedFiles(),
              (std::vector<std::string>{"textures/two.plist", "textures/three.plist"}));

    // Sheet textures are cached under their full path, whose last 8 characters are the extension.
    std::vector<std::string> keys = TextureCache::getInstance()->getTextureKeys();
    // The "two" sheet was loaded first and yet its texture is at index 1, as in sorted order,
    // where "three.png" comes before "two.pvr.ccz". The lookup below uses the relative name and
    // must still reach the entry stored under the full path.
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_EQ(keys[1], dir_.path() + "textures/two.pvr.ccz");
    EXPECT_EQ(TextureCache::getInstance()->getTextureForKey("textures/two.pvr.ccz"), play->getTexture());
}

TEST_F(SpriteFrameCacheTest, ALoadedSheetIsNotReadAgain) {
    sheet("textures/menu", {{"a.png", "{{0,0},{4,4}}"}});
    ASSERT_TRUE(cache_->addSpriteFramesWithFile("textures/menu.plist"));
    // Rewrites the file on disk with a larger a.png and a new b.png. A second read would show 9 by
    // 9 and find b.png; the old 4 by 4 and a null b.png prove the file was left alone, although
    // the call still reports success.
    sheet("textures/menu", {{"a.png", "{{0,0},{9,9}}"}, {"b.png", "{{0,0},{4,4}}"}});
    EXPECT_TRUE(cache_->addSpriteFramesWithFile("textures/menu.plist"));
    EXPECT_EQ(cache_->getSpriteFrameByName("a.png")->getRect().size, Size(4, 4));
    EXPECT_EQ(cache_->getSpriteFrameByName("b.png"), nullptr);
}

TEST_F(SpriteFrameCacheTest, BrokenSheetsLoadWhatTheyCanAndSaySo) {
    // An empty xml means that no file is written, which makes the "missing" case. The flag loads
    // is checked twice: as the call's return value and as the cache's later answer on whether the
    // sheet is loaded.
    struct Case {
        const char* name;
        std::string xml;
        bool loads;
        const char* logged;
    };
    const Case cases[] = {
        {"missing", "", false, "no sheet textures/missing.plist"},
        {"notxml", "{frames: 1}", false, "is broken"},
        {"noframes", "<plist><dict><key>metadata</key><dict/></dict></plist>", false, "no frames dictionary"},
        {"badframe",
         "<plist><dict><key>frames</key><dict>"
         "<key>x.png</key><dict><key>frame</key><string>garbage</string></dict>"
         "<key>y.png</key><string>not a dictionary</string>"
         "<key>z.png</key><dict><key>frame</key><string>{{0,0},{2,3}}</string></dict>"
         "</dict></dict></plist>",
         true, "empty rectangle"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string plist = std::string("textures/") + c.name + ".plist";
        if (!c.xml.empty())
            write(plist, c.xml);
        // A new capture for each case, so a message logged by an earlier sheet cannot satisfy this
        // one's check.
        LogCapture log;
        EXPECT_EQ(cache_->addSpriteFramesWithFile(plist), c.loads);
        EXPECT_EQ(cache_->isSpriteFramesWithFileLoaded(plist), c.loads);
        EXPECT_TRUE(log.contains(c.logged));
    }
    // Checked after the loop, so it covers the four cases together: the failed sheets left no
    // frames behind, and the last one kept its good entry while dropping x.png with its unreadable
    // rectangle and y.png, which is no dictionary.
    EXPECT_EQ(cache_->getSpriteFrameNames(), (std::vector<std::string>{"z.png"}));
    // No texture file: the frame exists (sizes hold) but has no pixels to draw.
    EXPECT_EQ(cache_->getSpriteFrameByName("z.png")->getOriginalSize(), Size(2, 3));
    EXPECT_FALSE(cache_->getSpriteFrameByName("z.png")->getTexture()->hasPixels());
}

TEST_F(SpriteFrameCacheTest, TextureNamesStayInsideTheSheetsFolder) {
    // A decodable image one level above "textures/". Two of the names below resolve to it, so a
    // texture without pixels means the name was refused and not merely that the file was absent.
    // "a/../../secret.png" does not begin with "..", so looking at the start of the name would not
    // be enough.
    write("secret.png", "SOLID 9 9");
    for (const char* name : {"../secret.png", "/etc/passwd", "a/../../secret.png"}) {
        SCOPED_TRACE(name);
        // The rounds reuse one plist path, and a loaded sheet is not read again. Without the reset
        // the second and third names would never be looked at.
        cache_->resetForTests();
        write("textures/escape.plist",
              std::string("<plist><dict><key>frames</key><dict><key>e.png</key><dict><key>frame</key>"
                          "<string>{{0,0},{4,4}}</string></dict></dict><key>metadata</key><dict>"
                          "<key>textureFileName</key><string>") +
                  name + "</string></dict></dict></plist>");
        LogCapture log;
        ASSERT_TRUE(cache_->addSpriteFramesWithFile("textures/escape.plist"));
        EXPECT_TRUE(log.contains("outside its folder"));
        EXPECT_FALSE(cache_->getSpriteFrameByName("e.png")->getTexture()->hasPixels());
    }
}

TEST_F(SpriteFrameCacheTest, TexturesAreReadByTheirContent) {
    // The length 8 is needed because a plain literal would end at its first zero byte. Both
    // textures have the same .pvr.ccz ending that other tests give to "SOLID" text, so the two
    // different messages can come only from the bytes. The sheets still load; their frames just
    // have no pixels.
    sheet("textures/pvr", {{"p.png", "{{0,0},{4,4}}"}}, std::string("CCZ!\0\0\0\0", 8));
    sheet("textures/garbage", {{"g.png", "{{0,0},{4,4}}"}}, "random bytes");
    LogCapture log;
    EXPECT_TRUE(cache_->addSpriteFramesWithFile("textures/pvr.plist"));
    EXPECT_TRUE(cache_->addSpriteFramesWithFile("textures/garbage.plist"));
    EXPECT_TRUE(log.contains("compressed PVR"));
    EXPECT_TRUE(log.contains("cannot decode"));
    EXPECT_FALSE(cache_->getSpriteFrameByName("p.png")->getTexture()->hasPixels());
    EXPECT_FALSE(cache_->getSpriteFrameByName("g.png")->getTexture()->hasPixels());
}

TEST_F(SpriteFrameCacheTest, AsyncRequestsCompleteOnceEachInOrderOnTheGuiThread) {
    sheet("textures/menu", {{"shared.png", "{{0,0},{4,4}}"}, {"menu.png", "{{0,0},{4,4}}"}});
    sheet("textures/menu/de", {{"shared.png", "{{0,0},{7,7}}"}});
    ASSERT_TRUE(cache_->addSpriteFramesWithFile("textures/menu.plist"));

    // Four requests cover a failure, a sheet already there, a new one and a duplicate. The second
    // needs no loading but must still report after the first, so it may not complete early.
    request("textures/missing.plist");
    request("textures/menu.plist");  // already loaded
    request("textures/menu/de.plist");
    request("textures/menu/de.plist");  // the same sheet twice: two completions, one load
    SpriteFrameCache::getInstance()->waitForLoader();
    EXPECT_TRUE(done_.empty()) << "completions wait for the GUI thread's next frame";
    // The loader has finished, yet shared.png is still menu's 4 by 4. The new frames, like the
    // completions, become visible only with the Director's frame below.
    EXPECT_EQ(cache_->getSpriteFrameByName("shared.png")->getRect().size, Size(4, 4));

    Director::getInstance()->stepFrame(0);
    EXPECT_EQ(done_, (std::vector<std::string>{"textures/missing.plist-", "textures/menu.plist+",
                                               "textures/menu/de.plist+", "textures/menu/de.plist+"}));
    // The variant, loaded later, overrides the same-named frame.
    EXPECT_EQ(cache_->getSpriteFrameByName("shared.png")->getRect().size, Size(7, 7));
    EXPECT_EQ(cache_->getLoadedFiles(),
              (std::vector<std::string>{"textures/menu.plist", "textures/menu/de.plist"}));

    // Another wait and another frame must add nothing: a completion left in the queue after
    // delivery would raise the count above 4.
    settle();
    EXPECT_EQ(done_.size(), 4u) << "exactly one completion per request";
}

TEST_F(SpriteFrameCacheTest, ManyRequestsAllComplete) {
    // False positives of GCC 12 at -O3: -Wrestrict and -Wstringop-overflow inside std::string's operator+.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"
#pragma GCC diagnostic ignored "-Wstringop-overflow"
#endif
    for (int i = 0; i < 20; ++i)
        sheet("textures/s" + std::to_string(i), {{"f" + std::to_string(i) + ".png", "{{0,0},{2,2}}"}});
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
    // A frame is stepped after requests 0, 3, 6 and so on up to 18, so completions are delivered
    // while later requests are still being added. The expected order is the request order however
    // the loader's timing falls.
    for (int i = 0; i < 20; ++i) {
        request("textures/s" + std::to_string(i) + ".plist");
        if (i % 3 == 0)
            Director::getInstance()->stepFrame(0);  // completions may land between requests
    }
    settle();
    // An ASSERT, since the loop below indexes done_ up to 19 and would read past its end if
    // completions were lacking.
    ASSERT_EQ(done_.size(), 20u);
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(done_[static_cast<size_t>(i)], "textures/s" + std::to_string(i) + ".plist+");
    EXPECT_EQ(cache_->getSpriteFrameNames().size(), 20u);
}

TEST_F(SpriteFrameCacheTest, RemovingASheetKeepsFramesALaterSheetReplaced) {
    sheet("textures/menu", {{"shared.png", "{{0,0},{4,4}}"}, {"menu.png", "{{0,0},{4,4}}"}});
    sheet("textures/menu/de", {{"shared.png", "{{0,0},{7,7}}"}});
    ASSERT_TRUE(cache_->addSpriteFramesWithFile("textures/menu.plist"));
    ASSERT_TRUE(cache_->addSpriteFramesWithFile("textures/menu/de.plist"));

    // Both sheets define shared.png and the later one owns it. Removing the earlier sheet may take
    // only what it still owns, which is menu.png.
    cache_->removeSpriteFramesFromFile("textures/menu.plist");
    EXPECT_EQ(cache_->getSpriteFrameByName("menu.png"), nullptr);
    ASSERT_NE(cache_->getSpriteFrameByName("shared.png"), nullptr);
    EXPECT_EQ(cache_->getSpriteFrameByName("shared.png")->getRect().size, Size(7, 7));
    EXPECT_EQ(cache_->getLoadedFiles(), (std::vector<std::string>{"textures/menu/de.plist"}));

    // Forgotten, so a later request reads it again.
    ASSERT_TRUE(cache_->addSpriteFramesWithFile("textures/menu.plist"));
    EXPECT_NE(cache_->getSpriteFrameByName("menu.png"), nullptr);
    // Removing a sheet that was never loaded changes nothing: the two loaded ones stay listed.
    cache_->removeSpriteFramesFromFile("textures/never-loaded.plist");
    EXPECT_EQ(cache_->getLoadedFiles().size(), 2u);
}

TEST_F(SpriteFrameCacheTest, RemovingTheLaterOfTwoSheetsWithAFrameNameGivesTheEarliersFrameBack) {
    // Two screens' sheets that both draw a button of the same name.
    sheet("textures/table", {{"btn_close.png", "{{0,0},{5,5}}"}, {"table.png", "{{0,0},{4,4}}"}});
    sheet("textures/popup", {{"btn_close.png", "{{0,0},{9,9}}"}});
    ASSERT_TRUE(cache_->addSpriteFramesWithFile("textures/table.plist"));
    ASSERT_TRUE(cache_->addSpriteFramesWithFile("textures/popup.plist"));
    EXPECT_EQ(cache_->getSpriteFrameByName("btn_close.png")->getRect().size, Size(9, 9));

    // The popup's 9 by 9 frame goes and the table's 5 by 5 one takes the name back, so the cache
    // has to remember the frame that was covered and not just overwrite it.
    cache_->removeSpriteFramesFromFile("textures/popup.plist");
    ASSERT_NE(cache_->getSpriteFrameByName("btn_close.png"), nullptr) << "the table still draws it";
    EXPECT_EQ(cache_->getSpriteFrameByName("btn_close.png")->getRect().size, Size(5, 5));
    // The table's sheet owns it again: removing that sheet removes it.
    cache_->removeSpriteFramesFromFile("textures/table.plist");
    EXPECT_EQ(cache_->getSpriteFrameByName("btn_close.png"), nullptr);
    EXPECT_EQ(cache_->getSpriteFrameByName("table.png"), nullptr);
}

TEST_F(SpriteFrameCacheTest, ResetDropsCompletionsOfEarlierRequests) {
    sheet("textures/menu", {{"menu.png", "{{0,0},{4,4}}"}});
    request("textures/menu.plist");
    // Resets while the request is pending, or finished but not yet delivered. In either case
    // settle() must bring neither a completion nor a loaded sheet. The second request then shows
    // that the reset left no trace that would block the same path.
    cache_->resetForTests();
    settle();
    EXPECT_TRUE(done_.empty());
    EXPECT_TRUE(cache_->getLoadedFiles().empty());
    request("textures/menu.plist");
    settle();
    EXPECT_EQ(done_, (std::vector<std::string>{"textures/menu.plist+"}));
}

TEST_F(SpriteFrameCacheTest, TextureCacheKeysFromFilesAndBytes) {
    write("pic.png", "SOLID 3 5");
    TextureCache* textures = TextureCache::getInstance();
    Texture2D* fromFile = textures->addImage("pic.png");
    ASSERT_NE(fromFile, nullptr);
    // The second call must return the same object, and the relative name must find it as well,
    // even though the key list further down holds the full path.
    EXPECT_EQ(textures->addImage("pic.png"), fromFile);
    EXPECT_EQ(textures->getTextureForKey("pic.png"), fromFile);

    const std::string bytes = "SOLID 2 2";
    // A view into bytes, not a copy, so the string has to outlive the calls that take data.
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    Texture2D* fromBytes = textures->addImageFromData(data, bytes.size(), "https://pics.example/1.jpg");
    ASSERT_NE(fromBytes, nullptr);
    EXPECT_EQ(fromBytes->getPixelsHigh(), 2);
    // A taken key keeps its texture.
    EXPECT_EQ(textures->addImageFromData(data, bytes.size(), "https://pics.example/1.jpg"), fromBytes);
    {
        LogCapture log;
        // Three bytes are only "SOL", which the decoder refuses. A failed image must leave no
        // entry, so neither "17" nor "absent.png" appears in the key list below.
        EXPECT_EQ(textures->addImageFromData(data, 3, "17"), nullptr);
        EXPECT_EQ(textures->addImage("absent.png"), nullptr);
        EXPECT_TRUE(log.contains("absent.png"));
    }
    EXPECT_EQ(textures->getTextureKeys(),
              (std::vector<std::string>{dir_.path() + "pic.png", "https://pics.example/1.jpg"}));

    // Takes a reference of the test's own before the cache lets go. Without it the texture could
    // be destroyed by the removal, and reading its count would touch freed memory.
    fromBytes->retain();
    textures->removeTextureForKey("https://pics.example/1.jpg");
    EXPECT_EQ(fromBytes->getReferenceCount(), 1u) << "the cache dropped its reference";
    fromBytes->release();
    textures->removeTextureForKey("pic.png");
    EXPECT_TRUE(textures->getTextureKeys().empty());
}

}  // namespace
}  // namespace engine
