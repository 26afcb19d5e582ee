// The game view base: the timed message dialog with the spinning ball, the top bar on wider
// screens, and avatars (built in, from bytes, downloaded) built from the packaged layouts.
#include <gtest/gtest.h>

#include <thread>

#include "engine/net/HttpRequest.h"
#include "engine/net/HttpResponse.h"
#include "engine/res/TextureCache.h"
#include "engine/scene/ClippingNode.h"
#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/Sprite3D.h"
#include "engine/scene/SpriteFrame.h"
#include "model/Player.h"
#include "net/ServerRequest.h"
#include "net/WebResponse.h"
#include "ui/QuillmoorScreen.h"
#include "ui/ScrollableLayer.h"
#include "ui/ViewFixture.h"

namespace pool {
namespace {

// The smallest usable game view: display() lets the base build its part, then adds the objects of
// the layout that carries the screen's own name. A view called "top" therefore shows the "top"
// layout registered in the fixture.
class GameView : public QuillmoorScreen {
  public:
    static GameView* create(const std::string& name) {
        auto* view = new GameView(name);
        // The new view belongs to the autorelease pool, so a caller that keeps it past the frame
        // must attach or retain it.
        view->autorelease();
        return view;
    }
    void display() override {
        QuillmoorScreen::display();
        addObjects(getScreenName(), getScreenName(), {}, this);
    }

  private:
    explicit GameView(const std::string& name) : QuillmoorScreen(name) {}
};

class QuillmoorScreenTest : public testing::ViewFixture {
  protected:
    void SetUp() override {
        ViewFixture::SetUp();
        // What is absent matters too: the sheets hold no picture for avatar 9 or for the computer,
        // and the tests rely on that to reach the default one.
        sheet("bg_wallpaper", {"bg_wallpaper.png"});
        sheet("common_components", {"ball_large_gloss.png", "cmp_avatar_default.png", "cmp_avatar_mask.png",
                                    "cmp_avatar_3.png", "cmp_top_banner.png", "btn_back.png", "btn_menu.png",
                                    "cmp_level_icon_0.png", "cmp_level_icon_5.png"});
        sheet("nine_patch", {"pa9_dialog_bg.png"});
        layout("top", {{"cmp_top_banner", "{640,680}"}, {"btn_back", "{60,680}"}, {"btn_menu", "{1220,680}"}});
    }

    GameView* screen(const std::string& name = "top") {
        GameView* view = GameView::create(name);
        view->init(name, {}, true, true);
        step();
        return view;
    }

    // An answer of the avatar download: the picture bytes, or the error text.
    // A registered player.
    static Player* player(int id, int avatarId, int xp = 0) {
        Player* record = Player::create(id, "Player " + std::to_string(id), "", avatarId);
        record->setXp(xp);
        BasicPlayer::addPlayer(record);
        return record;
    }
    // Null for a node that is no sprite, such as the clipping node of a round picture, and for a
    // null node.
    static engine::SpriteFrame* frameOf(engine::Node* node) {
        auto* sprite = dynamic_cast<engine::Sprite*>(node);
        return sprite ? sprite->getSpriteFrame() : nullptr;
    }
    static engine::SpriteFrame* frame(const std::string& name) {
        return engine::SpriteFrameCache::getInstance()->getSpriteFrameByName(name);
    }

    // An error text turns the status from 200 into 404. The result comes from new, so whoever asks
    // for it must release it after use.
    static WebResponse* answer(const std::string& url, const std::string& body, const std::string& error = "") {
        engine::HttpResponse* http = engine::HttpResponse::create(engine::HttpRequest::create());
        http->setResponseData(std::vector<char>(body.begin(), body.end()));
        http->retain();
        return new WebResponse(url, error, http, WebResponseType::RAW, error.empty() ? 200 : 404);
    }
};

TEST_F(QuillmoorScreenTest, TheWaitingDialogShowsAtOnceWithASpinningBallAndStays) {
    GameView* view = screen();
    ASSERT_EQ(BasicScreen::getCurrentScreen(), view);
    // The duration of 1 second has no effect on a waiting dialog: it is still there after 5.5
    // seconds.
    view->showDialog("Loading...", BasicScreen::WAIT_DIALOG, 1, 0);

    engine::Node* dialog = view->getChildByTag(BasicScreen::DIALOG_TAG);
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->getLocalZOrder(), BasicScreen::DIALOG_Z_ORDER);
    EXPECT_FALSE(view->isEnabled());
    EXPECT_TRUE(view->getChildByTag(BasicScreen::DIMMER_TAG)->isVisible());
    EXPECT_NE(view->getObject("pa9_dialog_bg"), nullptr) << "the packaged layout's panel";
    engine::Sprite3D* ball = nullptr;
    bool message = false;
    for (engine::Node* child : dialog->getChildren()) {
        if (auto* mesh = dynamic_cast<engine::Sprite3D*>(child))
            ball = mesh;
        if (auto* label = dynamic_cast<engine::Label*>(child))
            message = label->getString() == "Loading...";
    }
    EXPECT_TRUE(message);
    ASSERT_NE(ball, nullptr) << "the packaged ball model";
    EXPECT_TRUE(ball->hasMesh());
    EXPECT_FLOAT_EQ(ball->getScale(), 4.25f);
    EXPECT_FLOAT_EQ(ball->getPositionZ(), 100);
    EXPECT_FLOAT_EQ(ball->getRotation3D().y, 270);

    advance(0.5f);
    // At 180 degrees a second, 0.5 s adds 90 to the starting 270. The angle is expected near 360,
    // so it must not wrap back to 0 here.
    EXPECT_NEAR(ball->getRotation3D().y, 270 + 90, 10) << "half a turn per second (within a frame)";
    advance(5);
    EXPECT_EQ(view->getChildByTag(BasicScreen::DIALOG_TAG), dialog) << "no time limit";

    view->hideDialog(0);
    EXPECT_EQ(view->getChildByTag(BasicScreen::DIALOG_TAG), nullptr);
    EXPECT_TRUE(view->isEnabled());
}

TEST_F(QuillmoorScreenTest, ASuccessDialogAppearsAfterItsDelayAndGoesAfterItsDuration) {
    GameView* view = screen();
    // The duration of 3 s counts from the moment the dialog appears, not from the call: shown at
    // 0.5 s, gone at 3.5 s, which the steps below bracket at 3.4 and 3.6.
    view->showDialog("Saved", BasicScreen::SUCCESS_DIALOG, 3, 0.5f);
    EXPECT_FALSE(view->isEnabled()) << "disabled at once";
    engine::Node* dialog = view->getChildByTag(BasicScreen::DIALOG_TAG);
    ASSERT_NE(dialog, nullptr);
    EXPECT_FALSE(dialog->isVisible());

    advance(0.6f);
    EXPECT_TRUE(dialog->isVisible());
    advance(2.8f);  // 3.4 s
    EXPECT_NE(view->getChildByTag(BasicScreen::DIALOG_TAG), nullptr);
    advance(0.2f);  // 3.6 s
    EXPECT_EQ(view->getChildByTag(BasicScreen::DIALOG_TAG), nullptr);
    EXPECT_TRUE(view->isEnabled());
    // The dimmer stays a child of the view after the dialog is gone; it is only hidden, so it can
    // still be looked up here.
    EXPECT_FALSE(view->getChildByTag(BasicScreen::DIMMER_TAG)->isVisible());
}

TEST_F(QuillmoorScreenTest, AWaitingDialogThatReplacesATimedOneIsNotClosedByItsTimer) {
    GameView* view = screen();
    view->showDialog("Oops", BasicScreen::ERROR_DIALOG, 1, 0);
    view->showDialog("Loading...", BasicScreen::WAIT_DIALOG, 0, 0);
    // Two seconds run past the 1 s of the replaced error dialog. Were its timer still alive, it
    // would close whatever dialog the view shows now.
    advance(2);
    ASSERT_NE(view->getChildByTag(BasicScreen::DIALOG_TAG), nullptr);
    EXPECT_TRUE(view->getChildByTag(BasicScreen::DIALOG_TAG)->isVisible());
}

TEST_F(QuillmoorScreenTest, TheTopBannerStretchesOnlyOnWiderScreens) {
    GameView* narrow = screen();
    EXPECT_FLOAT_EQ(narrow->getObject("cmp_top_banner")->getScaleX(), 1);
    EXPECT_EQ(narrow->getObject("btn_back")->getPosition(), engine::Vec2(60, 680)) << "offsets 0: not moved";

    // The new width is set before the second view is built, so that building sees it: 1400 / 1280
    // stretches the banner by about 1.094.
    setDesign(1400, 720);
    GameView* wide = screen();
    engine::Node* banner = wide->getObject("cmp_top_banner");
    EXPECT_FLOAT_EQ(banner->getScaleX(), 1400.0f / 1280);
    EXPECT_EQ(banner->getLocalZOrder(), 99);
}

TEST_F(QuillmoorScreenTest, BuiltInAvatarsFallBackToTheDefaultPicture) {
    GameView* view = screen();
    // Local avatars are named in the order they are added, so these three become avatar_1 to
    // avatar_3, even the ones that show the default picture.
    engine::Node* own = view->addLocalAvatar(3, {100, 100}, 7, 64, nullptr);
    engine::Node* unknown = view->addLocalAvatar(9, {200, 100}, 7, 64, nullptr);
    engine::Node* computer = view->addLocalAvatar(-1005, {300, 100}, 7, 64, nullptr);
    ASSERT_TRUE(own && unknown && computer);
    EXPECT_EQ(view->getObject("avatar_1"), own);
    EXPECT_EQ(view->getObject("avatar_3"), computer);
    auto frame = [](engine::Node* node) { return static_cast<engine::Sprite*>(node)->getSpriteFrame(); };
    auto* cache = engine::SpriteFrameCache::getInstance();
    EXPECT_EQ(frame(own), cache->getSpriteFrameByName("cmp_avatar_3.png"));
    EXPECT_EQ(frame(unknown), cache->getSpriteFrameByName("cmp_avatar_default.png"));
    EXPECT_EQ(frame(computer), cache->getSpriteFrameByName("cmp_avatar_default.png"));
    EXPECT_FLOAT_EQ(own->getScale(), 2) << "64 wide from a 32-wide picture";
    EXPECT_EQ(own->getLocalZOrder(), 7);

    GameView* again = screen("other");
    EXPECT_NE(again->addLocalAvatar(3, {0, 0}, 0, 32, nullptr), nullptr);
    EXPECT_NE(again->getObject("avatar_1"), nullptr) << "every view counts from 1";
}

TEST_F(QuillmoorScreenTest, PlayersWithoutAPictureToFetchShowTheirBuiltInOne) {
    GameView* view = screen();
    // The avatar id picks the source: 3 has a built-in picture, 0 means none, and -1005 is a
    // computer opponent whose picture the sheet lacks. None of them may reach the download queue,
    // though -1005 is negative like the ids that do.
    engine::Node* own = view->addAvatar(player(1, 3), {100, 100}, 7, 64, nullptr);
    engine::Node* computer = view->addAvatar(player(2, -1005), {200, 100}, 7, 64, nullptr);
    engine::Node* none = view->addAvatar(player(3, 0), {300, 100}, 7, 64, nullptr);
    ASSERT_TRUE(own && computer && none);
    EXPECT_EQ(frameOf(own), frame("cmp_avatar_3.png"));
    EXPECT_EQ(frameOf(computer), frame("cmp_avatar_default.png")) << "no picture of the computer in the sheet";
    EXPECT_EQ(frameOf(none), frame("cmp_avatar_default.png"));
    EXPECT_EQ(view->getObject("avatar_2"), computer);
    EXPECT_FLOAT_EQ(own->getScale(), 2);
    EXPECT_TRUE(view->getAvatarQueue().empty()) << "nothing to download";
    EXPECT_EQ(view->addAvatar(nullptr, {0, 0}, 0, 32, nullptr), nullptr);
}

TEST_F(QuillmoorScreenTest, TheLevelIconAndNumberSitBesideTheAvatar) {
    GameView* view = screen();
    const engine::ValueMap& topBar = view->getLayoutPlist("top_bar");  // the packaged layout
    Player* ann = player(1, 3, 2237);                                  // level 5
    engine::Node* avatar = view->addAvatar(ann, {170, 672}, 7, 64, nullptr);
    view->addLevelIcon(ann, avatar, topBar, "top_bar");

    engine::Node* icon = view->getObject("off_level_icon1");
    auto* number = dynamic_cast<engine::Label*>(view->getObject("off_level1"));
    ASSERT_NE(icon, nullptr);
    ASSERT_NE(number, nullptr);
    EXPECT_EQ(frameOf(icon), frame("cmp_level_icon_5.png"));
    EXPECT_EQ(icon->getParent(), avatar->getParent());
    // The layout's offset is (30, -26): 170 + 30 is 200 and 672 - 26 is 646.
    EXPECT_EQ(icon->getPosition(), engine::Vec2(200, 646)) << "the avatar's position plus the offset";
    EXPECT_FLOAT_EQ(icon->getScale(), 0.6f);
    // Both go above the avatar's own order, and the number one step above the icon, so that it is
    // drawn over it.
    EXPECT_EQ(icon->getLocalZOrder(), 7 + 51);
    EXPECT_EQ(number->getString(), "5");
    EXPECT_EQ(number->getPosition(), engine::Vec2(200, 646));
    EXPECT_EQ(number->getLocalZOrder(), 7 + 52);

    // The second form reads other keys, under the same object names.
    layout("rows", {{"off_badge", "{0,40}"}, {"off_badge:scale", "0.5"}, {"off_number", "{0,-40}"}});
    engine::Layer* rows = engine::Layer::create();
    view->addChild(rows);
    Player* bob = player(2, 0, 10);  // level 1
    engine::Node* second = view->addAvatar(bob, {400, 300}, 2, 64, rows);
    view->addLevelIcon(bob, second, view->getLayoutPlist("rows"), "rows", "off_badge", "off_number");
    ASSERT_NE(view->getObject("off_level_icon2"), nullptr);
    EXPECT_EQ(frameOf(view->getObject("off_level_icon2")), frame("cmp_level_icon_0.png"));
    // The avatar at (400, 300) with offsets (0, 40) and (0, -40) puts the icon at y 340 and the
    // number at y 260.
    EXPECT_EQ(view->getObject("off_level_icon2")->getPosition(), engine::Vec2(400, 340));
    EXPECT_FLOAT_EQ(view->getObject("off_level_icon2")->getScale(), 0.5f);
    EXPECT_EQ(view->getObject("off_level2")->getPosition(), engine::Vec2(400, 260));
    EXPECT_EQ(view->getObject("off_level2")->getParent(), rows);

    view->removeLevelIcons(rows);
    EXPECT_EQ(view->getObject("off_level_icon2"), nullptr);
    EXPECT_EQ(view->getObject("off_level2"), nullptr);
    EXPECT_NE(view->getObject("off_level_icon1"), nullptr) << "only those of the layer";
    view->removeLevelIcons(nullptr);
    EXPECT_EQ(view->getObject("off_level1"), nullptr);
}

TEST_F(QuillmoorScreenTest, LevelIconsInAScrolledListStayBesideTheirAvatars) {
    GameView* view = screen();
    ScrollableLayer* scroll = ScrollableLayer::createVertical();
    scroll->setContentSize({1280, 400});
    scroll->setPosition(0, 100);
    engine::Layer* rows = engine::Layer::create();
    scroll->addChild(rows);
    view->addChild(scroll);
    Player* ann = player(1, 3, 2237);
    engine::Node* avatar = view->addAvatar(ann, {200, 300}, 7, 64, rows);
    // The position is given in the view's space and converted to the list's: the scroll layer sits
    // 100 up, so 300 becomes 200.
    ASSERT_EQ(avatar->getPosition(), engine::Vec2(200, 200)) << "the list's own position";
    view->addLevelIcon(ann, avatar, view->getLayoutPlist("top_bar"), "top_bar");
    // The same offset (30, -26) is added to the converted (200, 200). Converting a second time
    // would put the icon at y 74, well below its avatar.
    EXPECT_EQ(view->getObject("off_level_icon1")->getPosition(), engine::Vec2(230, 174));
    EXPECT_EQ(view->getObject("off_level1")->getPosition(), engine::Vec2(230, 174));
}

TEST_F(QuillmoorScreenTest, TheComputerGetsNoLevelIcon) {
    GameView* view = screen();
    // There is plenty of experience here, so it is the avatar id -1002 that keeps the icon away,
    // not a missing level.
    Player* computer = player(1, -1002, 5000);
    engine::Node* avatar = view->addAvatar(computer, {170, 672}, 7, 64, nullptr);
    view->addLevelIcon(computer, avatar, view->getLayoutPlist("top_bar"), "top_bar");
    EXPECT_EQ(view->getObject("off_level_icon1"), nullptr);
    EXPECT_EQ(view->getObject("off_level1"), nullptr);
}

// Sets up a shown host view with a list view inside it, whose two rows wait for the same picture.
// The rows are requested while list_ has no parent, and the list joins host_ only afterwards; from
// then on deliver() plays the server's answer by hand and the tests look at what the list did with
// it.
class WebAvatarTest : public QuillmoorScreenTest {
  protected:
    void SetUp() override {
        QuillmoorScreenTest::SetUp();
        // The base address must match the start of URL: players' picture addresses are built from
        // it, while the rows give URL in full.
        ServerRequest::init(20, "http://pictures.example/", "http://pictures.example/status", false);
        host_ = screen();
        // A list view that is not shown yet starts no download.
        list_ = GameView::create("list");
        list_->init("", {}, false, false);
        rows_ = engine::Layer::create();
        list_->addChild(rows_);
        first_ = list_->addWebAvatar(URL, {100, 200}, 5, 64, rows_);
        second_ = list_->addWebAvatar(URL, {100, 400}, 6, 96, rows_);
        host_->addChild(list_);
    }
    void TearDown() override {
        if (list_->getParent())
            list_->removeFromParent();
        QuillmoorScreenTest::TearDown();
    }
    // The answer, then the frame in which its picture, decoded off the GUI thread, is placed.
    void deliver(WebResponse* response) {
        list_->updateWebAvatar(response);
        response->release();
        // Waiting for the loader first makes one frame enough; the picture is placed by the step,
        // not by the loader thread.
        engine::TextureCache::getInstance()->waitForLoader();
        step();
    }
    static constexpr const char* URL = "http://pictures.example/avatars/12";
    GameView* host_ = nullptr;
    GameView* list_ = nullptr;
    engine::Layer* rows_ = nullptr;
    engine::Node* first_ = nullptr;
    engine::Node* second_ = nullptr;
};

TEST_F(WebAvatarTest, OneDownloadServesEveryRowOfTheAddress) {
    EXPECT_EQ(list_->getAvatarQueue().size(), 1u) << "one download for both rows";
    EXPECT_EQ(list_->getWaitingAvatarCount(URL), 2u);

    deliver(answer(URL, "SOLID 16 16"));

    EXPECT_TRUE(list_->getAvatarQueue().empty());
    EXPECT_EQ(list_->getWaitingAvatarCount(URL), 0u);
    EXPECT_EQ(list_->getObject("avatar_1"), nullptr);
    EXPECT_EQ(list_->getObject("avatar_2"), nullptr);
    // Replacing a row makes a new object with the next number: avatar_1 and avatar_2 are gone, and
    // their round pictures become avatar_3 and avatar_4. A name or node kept from before the
    // answer is of no use afterwards.
    auto* round1 = dynamic_cast<engine::ClippingNode*>(list_->getObject("avatar_3"));
    auto* round2 = dynamic_cast<engine::ClippingNode*>(list_->getObject("avatar_4"));
    ASSERT_NE(round1, nullptr);
    ASSERT_NE(round2, nullptr);
    EXPECT_EQ(round1->getParent(), rows_);
    EXPECT_EQ(round1->getPosition(), engine::Vec2(100, 200));
    EXPECT_EQ(round1->getLocalZOrder(), 5);
    // Scale times content width is the width on screen, so each row keeps the size it asked for,
    // 64 and 96, from one 16 x 16 picture.
    EXPECT_FLOAT_EQ(round1->getScale() * round1->getContentSize().width, 64);
    EXPECT_EQ(round2->getPosition(), engine::Vec2(100, 400));
    EXPECT_FLOAT_EQ(round2->getScale() * round2->getContentSize().width, 96);
    EXPECT_FLOAT_EQ(round1->getAlphaThreshold(), 0.01f);
}

TEST_F(WebAvatarTest, ThePictureIsDecodedOffTheGuiThreadAndPlacedInALaterFrame) {
    // Records the thread of each decoding.
    struct ThreadRecorder : engine::test::SolidImageDecoder {
        bool decode(const unsigned char* data, size_t size, engine::DecodedImage& out, std::string& error) override {
            // Runs on the loader's thread. The test reads the list only after waitForLoader(), so
            // no lock is needed.
            threads.push_back(std::this_thread::get_id());
            return SolidImageDecoder::decode(data, size, out, error);
        }
        std::vector<std::thread::id> threads;
    } recorder;
    engine::ImageDecoder::setCurrent(&recorder);
    WebResponse* response = answer(URL, "SOLID 16 16");
    list_->updateWebAvatar(response);
    response->release();
    EXPECT_EQ(list_->getObject("avatar_1"), first_) << "nothing placed on the answer's own frame";
    engine::TextureCache::getInstance()->waitForLoader();
    step();
    // The fixture's decoder goes back in before the first ASSERT, which can leave the test early;
    // otherwise the global pointer would outlive the local recorder.
    engine::ImageDecoder::setCurrent(&decoder_);
    ASSERT_EQ(recorder.threads.size(), 1u);
    EXPECT_NE(recorder.threads[0], std::this_thread::get_id());
    EXPECT_NE(dynamic_cast<engine::ClippingNode*>(list_->getObject("avatar_3")), nullptr);
}

TEST_F(WebAvatarTest, AFailedOrUndecodableDownloadKeepsTheDefaultPicture) {
    deliver(answer(URL, "", "Not Found"));
    EXPECT_TRUE(list_->getAvatarQueue().empty()) << "not retried";
    EXPECT_EQ(list_->getObject("avatar_1"), first_);

    // The rows still wait for the address, so another row queues no second download.
    list_->addWebAvatar(URL, {0, 0}, 0, 32, rows_);
    EXPECT_TRUE(list_->getAvatarQueue().empty());
    deliver(answer(URL, "not a picture"));
    EXPECT_EQ(list_->getObject("avatar_1"), first_);
    // Bytes that arrive end the waiting even if they cannot be decoded, whereas the error answer
    // above left the rows waiting.
    EXPECT_EQ(list_->getWaitingAvatarCount(URL), 0u);
}

TEST_F(WebAvatarTest, AnAnswerForAViewThatIsNoLongerShownChangesNothing) {
    list_->removeFromParentAndCleanup(false);
    // The list has no parent now, so this reference keeps it alive through the frame that
    // deliver() steps. The release at the end balances it, once the host holds the list again.
    list_->retain();
    deliver(answer(URL, "SOLID 16 16"));
    EXPECT_EQ(list_->getAvatarQueue().size(), 1u) << "the answered address stays at the head";
    EXPECT_EQ(list_->getObject("avatar_1"), first_);
    host_->addChild(list_);
    list_->release();
}

TEST_F(WebAvatarTest, RemovedRowsAreNotReplacedWhenThePictureArrives) {
    list_->removeAvatars(rows_);
    // removeAvatars() clears the nodes, their names and their places in the waiting list together.
    // If a waiting entry stayed behind, the answer would try to replace a node that is gone.
    EXPECT_EQ(list_->getWaitingAvatarCount(URL), 0u);
    EXPECT_EQ(rows_->getChildrenCount(), 0u);
    deliver(answer(URL, "SOLID 16 16"));
    EXPECT_EQ(rows_->getChildrenCount(), 0u);
    EXPECT_TRUE(list_->getObjectNames().empty());
    step();
}

TEST_F(WebAvatarTest, DownloadedBytesAreKeptByEveryPlayerOfTheAddress) {
    // The negated id ends the picture's address: -12 belongs to URL, which ends in 12, and -13 to
    // a different one.
    Player* first = player(1, -12);  // URL
    Player* second = player(2, -12);
    Player* other = player(3, -13);
    deliver(answer(URL, "SOLID 16 16"));
    const BasicPlayer::Bytes bytes{'S', 'O', 'L', 'I', 'D', ' ', '1', '6', ' ', '1', '6'};
    ASSERT_NE(first->getAvatar(), nullptr);
    EXPECT_EQ(*first->getAvatar(), bytes);
    ASSERT_NE(second->getAvatar(), nullptr);
    EXPECT_EQ(other->getAvatar(), nullptr);

    // A later avatar of the player is made from the bytes, without a download.
    engine::Node* again = list_->addAvatar(first, {50, 60}, 4, 48, rows_);
    // The round picture is returned by the call itself: with the bytes at hand there is no default
    // picture first, and no loader or frame to wait for.
    auto* round = dynamic_cast<engine::ClippingNode*>(again);
    ASSERT_NE(round, nullptr);
    EXPECT_TRUE(list_->getAvatarQueue().empty());
    EXPECT_EQ(round->getParent(), rows_);
    EXPECT_EQ(round->getPosition(), engine::Vec2(50, 60));
    EXPECT_EQ(round->getLocalZOrder(), 4);
    EXPECT_FLOAT_EQ(round->getScale() * round->getContentSize().width, 48);
    // The numbering goes on from the two rows and their two replacements, hence 5.
    EXPECT_EQ(list_->getObject("avatar_5"), round);
}

TEST_F(WebAvatarTest, APlayerWhosePictureIsMissingWaitsForTheDownload) {
    Player* first = player(1, -12);
    engine::Node* waiting = list_->addAvatar(first, {50, 60}, 4, 48, rows_);
    EXPECT_EQ(frameOf(waiting), frame("cmp_avatar_default.png"));
    // Two rows from SetUp plus this player make 3 waiting, and the address is still queued once.
    EXPECT_EQ(list_->getWaitingAvatarCount(URL), 3u) << "joins the rows already waiting";
    EXPECT_EQ(list_->getAvatarQueue().size(), 1u);
}

TEST_F(WebAvatarTest, FailedDownloadsKeepNothingAndBytesThatAreNoPictureShowTheBuiltInOne) {
    Player* first = player(1, -12);
    deliver(answer(URL, "", "Not Found"));
    EXPECT_EQ(first->getAvatar(), nullptr);

    list_->addWebAvatar(URL, {0, 0}, 0, 32, rows_);
    deliver(answer(URL, "<html>not a picture</html>"));
    ASSERT_NE(first->getAvatar(), nullptr) << "kept as the server sent them";
    engine::Node* shown = list_->addAvatar(first, {50, 60}, 4, 48, rows_);
    // Having bytes is enough to skip the download, even when they give no picture; the default one
    // is shown instead, so a bad answer is not fetched over and over.
    EXPECT_EQ(frameOf(shown), frame("cmp_avatar_default.png"));
    EXPECT_TRUE(list_->getAvatarQueue().empty()) << "no download again";
}

}  // namespace
}  // namespace pool
