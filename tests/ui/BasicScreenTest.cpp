// The view base on the headless engine: sheets loaded and counted, views shown as the scene or as
// dialogs, layouts built into named objects, presses debounced and handed to the controller,
// dialogs, enabling, the keyboard shift and alignment.
#include <gtest/gtest.h>

#include <functional>
#include <utility>

#include "core/Localiser.h"
#include "engine/base/Director.h"
#include "engine/base/Scheduler.h"
#include "engine/res/TextureCache.h"
#include "engine/scene/Label.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scale9Sprite.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/ui/Menu.h"
#include "engine/ui/MenuItem.h"
#include "java/FakeJava.h"
#include "java/JavaRegistry.h"
#include "core/DisplayHelper.h"
#include "ui/BasicScreen.h"
#include "ui/CursorTextField.h"
#include "ui/QMButton.h"
#include "ui/ScrollableLayer.h"
#include "ui/ViewFixture.h"

namespace pool {
namespace {

// A view that counts how it is built and can hold a layout.
class ProbeView : public BasicScreen {
  public:
    // The view starts in the autorelease pool with no other owner, so a test that still reads a
    // view after its scene has gone must hold a reference of its own, as keepFirst does in the
    // sibling dialog test.
    static ProbeView* create(const std::string& name, std::string dialogName = "") {
        auto* view = new ProbeView(name, std::move(dialogName));
        view->autorelease();
        return view;
    }
    // Neither override draws or moves anything; the counters let a test prove that each ran
    // exactly once, after the last sheet had arrived.
    void display() override { ++displays; }
    void autoStretching() override { ++stretches; }
    // The base class leaves the scene first, then the hook runs. std::exchange empties the member
    // before the call, so a hook that leads back into onExit finds nothing to run a second time.
    void onExit() override {
        BasicScreen::onExit();
        if (exitHook)
            std::exchange(exitHook, nullptr)();
    }
    std::function<void()> exitHook;
    // This is the name by which a screen finds the view in getDialogLayer and removeDialogLayer,
    // for example "quit_dialog".
    std::string getDialogLayerName() const override { return dialogName_; }
    int displays = 0;
    int stretches = 0;

  private:
    ProbeView(const std::string& name, std::string dialogName)
        : BasicScreen(name), dialogName_(std::move(dialogName)) {}
    std::string dialogName_;
};

// The fixture for views on the headless engine. It supplies the one sheet that each screen load
// counts in addition to its own, and a clock that stands still until a test moves it.
class BasicScreenTest : public testing::ViewFixture {
  protected:
    // The base fixture has to be set up first, because sheet() relies on what it prepares. The
    // wallpaper is registered here since even a view without sheets of its own waits for it.
    void SetUp() override {
        ViewFixture::SetUp();
        sheet("bg_wallpaper", {"bg_wallpaper.png"});
        // The lambda reads now_ at each call, so adding to now_ is enough to let time pass for the
        // views. It captures this and is therefore usable only while the fixture lives.
        BasicScreen::setClock([this] { return now_; });
    }

    // This does more than ask: it runs one frame first, in which pending sheets finish and the
    // view is shown. The view must be both a child of the running scene and the node found there
    // under VIEW_TAG.
    bool isScene(BasicScreen* view) {
        step();
        engine::Scene* running = engine::Director::getInstance()->getRunningScene();
        return view->getParent() == running && running->getChildByTag(BasicScreen::VIEW_TAG) == view;
    }
};

// --- sheets and life cycle ---

TEST_F(BasicScreenTest, AScreenLoadsItsSheetsWithTheEnglishVariantAndShowsAfterTheLast) {
    sheet("menu", {"menu_a.png"});
    sheet("menu/en", {"menu_a.png"});
    sheet("shared", {"shared_a.png"});
    Localiser::setCurrentLanguage(Localiser::ENGLISH_UK);
    ProbeView* view = ProbeView::create("menu");
    int loaded = 0;
    view->loadedCallback = [&loaded] { ++loaded; };

    // The third argument makes the view the new screen, while the dialogs below pass false. With
    // the last one true, loading is left to a later frame, so the sheets are still pending when
    // init returns.
    ASSERT_TRUE(view->init("menu", {"shared"}, true, true));
    EXPECT_EQ(view->getPendingSheets(), 4) << "shared, menu, menu/en and the wallpaper";
    EXPECT_EQ(BasicScreen::getCurrentScreen(), view) << "current at once, before it is shown";
    EXPECT_EQ(view->displays, 0);

    ASSERT_TRUE(isScene(view));
    EXPECT_EQ(view->getPendingSheets(), 0);
    EXPECT_EQ(view->displays, 1);
    EXPECT_EQ(view->stretches, 1);
    EXPECT_EQ(loaded, 1);
    EXPECT_TRUE(view->isEnabled());
    std::vector<std::string> files = engine::SpriteFrameCache::getInstance()->getLoadedFiles();
    EXPECT_NE(std::find(files.begin(), files.end(), "textures/menu/en.plist"), files.end());
    // A further frame must not bring the completion round again, or the callback would count 2.
    step();
    EXPECT_EQ(loaded, 1) << "run once";
}

TEST_F(BasicScreenTest, AnotherLanguageWithoutVariantLoadsNothingExtraAndAnEmptyViewOnlyTheWallpaper) {
    sheet("menu", {"menu_a.png"});
    sheet("menu/en", {"menu_a.png"});
    Localiser::setCurrentLanguage(Localiser::GERMAN);
    ProbeView* menu = ProbeView::create("menu");
    // The only variant on offer is menu/en, so under German the count is menu plus the wallpaper,
    // 2, where English would give 3.
    menu->init("menu", {}, true, true);
    EXPECT_EQ(menu->getPendingSheets(), 2);

    ProbeView* empty = ProbeView::create("");
    // Both views now wait for the same frame. The one initialised last must end up in the scene,
    // even though the first one's sheets complete in that frame too.
    empty->init("", {}, true, true);
    EXPECT_EQ(empty->getPendingSheets(), 1);
    EXPECT_EQ(BasicScreen::getCurrentScreen(), empty) << "the later screen is current at once";
    EXPECT_TRUE(isScene(empty)) << "the later completion decides what is shown";
}

TEST_F(BasicScreenTest, AScreenChangeDropsTheSheetsItDoesNotListButTheWallpaper) {
    sheet("old", {"old_a.png"});
    sheet("menu", {"menu_a.png"});
    auto* cache = engine::SpriteFrameCache::getInstance();
    cache->addSpriteFramesWithFile("textures/old.plist");
    cache->addSpriteFramesWithFile("textures/bg_wallpaper.plist");
    // The 9 is the length of the text without its terminating zero. The picture is stored under an
    // address and belongs to no sheet, so it shows whether loose textures are dropped along with
    // the sheets.
    engine::TextureCache::getInstance()->addImageFromData(reinterpret_cast<const unsigned char*>("SOLID 2 2"), 9,
                                                         "http://pictures/a.png");

    // With the last argument false the sheets are in the cache and the old ones gone by the time
    // init returns, so the checks below need no frame in between.
    ProbeView::create("menu")->init("menu", {}, true, false);

    EXPECT_EQ(cache->getSpriteFrameByName("old_a.png"), nullptr);
    EXPECT_NE(cache->getSpriteFrameByName("menu_a.png"), nullptr);
    EXPECT_NE(cache->getSpriteFrameByName("bg_wallpaper.png"), nullptr);
    EXPECT_EQ(engine::TextureCache::getInstance()->getTextureForKey("http://pictures/a.png"), nullptr);

    // The argument lists what to keep. With an empty list even the sheet of the latest screen
    // goes, while the wallpaper stays without being listed.
    ProbeView::create("")->cleanupImageCaches({});
    EXPECT_EQ(cache->getSpriteFrameByName("menu_a.png"), nullptr);
    EXPECT_NE(cache->getSpriteFrameByName("bg_wallpaper.png"), nullptr) << "only the wallpaper survives";
}

TEST_F(BasicScreenTest, ADialogViewJoinsTheCurrentScreenDimmedAndDisabledBehindIt) {
    sheet("common", {"btn_ok.png"});
    layout("screen", {{"btn_ok", "{100,100}"}});
    ProbeView* screen = ProbeView::create("screen");
    screen->init("screen", {"common"}, true, true);
    ASSERT_TRUE(isScene(screen));
    // Objects can be built only now, because btn_ok needs its frame from the common sheet, which
    // arrived in the frame that isScene ran. Enabling follows so that the button is known to be on
    // before the dialog turns it off.
    screen->addObjects("screen", {});
    screen->setEnabled(true);

    ProbeView* dialog = ProbeView::create("", "quit_dialog");
    // With the third argument false the view does not replace the screen. It is attached to the
    // current one when its sheets are complete, which takes the following step.
    dialog->init("", {}, false, true);
    step();

    EXPECT_EQ(dialog->getParent(), screen);
    EXPECT_EQ(dialog->getLocalZOrder(), BasicScreen::DIALOG_Z_ORDER);
    EXPECT_EQ(screen->getDialogLayer("quit_dialog"), dialog);
    EXPECT_FALSE(screen->isEnabled());
    // Disabling the screen has to reach the controls it built; otherwise the button behind the
    // dialog would still take presses.
    EXPECT_FALSE(static_cast<engine::MenuItem*>(screen->getObject("btn_ok"))->isEnabled());
    ASSERT_NE(screen->getChildByTag(BasicScreen::DIMMER_TAG), nullptr);
    EXPECT_TRUE(screen->getChildByTag(BasicScreen::DIMMER_TAG)->isVisible());
    EXPECT_TRUE(dialog->isEnabled());

    // Removing the dialog undoes both effects at once: the button works again and the dimmer is
    // hidden. The dimmer node itself stays a child, which is why the last check may call isVisible
    // on it without testing for null.
    screen->removeDialogLayer("quit_dialog");
    EXPECT_EQ(screen->getDialogLayer("quit_dialog"), nullptr);
    EXPECT_TRUE(static_cast<engine::MenuItem*>(screen->getObject("btn_ok"))->isEnabled());
    EXPECT_FALSE(screen->getChildByTag(BasicScreen::DIMMER_TAG)->isVisible());
}

// A dialog whose exit closes its sibling dialog while the scene changes: the sibling goes in the
// middle of the walk over the screen's children (under AddressSanitizer, a walk over bare pointers
// reads it after it was freed).
TEST_F(BasicScreenTest, ADialogClosingItsSiblingWhileTheSceneChanges) {
    ProbeView* screen = ProbeView::create("screen");
    screen->init("", {}, true, true);
    ASSERT_TRUE(isScene(screen));
    // The order matters: first is initialised before second, so that second is still ahead in the
    // walk over the children when the exit of first removes it.
    ProbeView* first = ProbeView::create("", "first_dialog");
    first->init("", {}, false, true);
    ProbeView* second = ProbeView::create("", "second_dialog");
    second->init("", {}, false, true);
    step();
    ASSERT_EQ(second->getParent(), screen);
    // The hook runs inside the exit of the old screen, so the list of children changes while the
    // screen is still going through it.
    first->exitHook = [screen] { screen->removeDialogLayer("second_dialog"); };
    engine::RefPtr<ProbeView> keepFirst(first);  // to look at it after the old scene is gone

    ProbeView* next = ProbeView::create("next");
    // The scene change happens in the frame that isScene runs below; that is where both dialogs
    // leave and the hook fires.
    next->init("", {}, true, true);
    ASSERT_TRUE(isScene(next));
    EXPECT_FALSE(first->isRunning());
}

TEST_F(BasicScreenTest, ClosingDialogsLeavesOneBackKeyListener) {
    ProbeView* view = ProbeView::create("screen");
    view->init("", {}, true, true);
    ASSERT_TRUE(isScene(view));
    // No dialog has this name, yet the call still goes through the code that closes one. Doing it
    // twice would show a listener added on each call as two or three recorded backs instead of
    // one.
    view->removeDialogLayer("none");
    view->removeDialogLayer("none");
    engine::EventKeyboard back(engine::EventKeyboard::KeyCode::KEY_BACK, false);
    engine::Director::getInstance()->getEventDispatcher()->dispatchEvent(&back);
    EXPECT_EQ(recorder_->backs, 1);
    engine::EventKeyboard other(engine::EventKeyboard::KeyCode::KEY_BACKSPACE, false);
    engine::Director::getInstance()->getEventDispatcher()->dispatchEvent(&other);
    EXPECT_EQ(recorder_->backs, 1) << "other keys are ignored";
}

// --- layouts ---

TEST_F(BasicScreenTest, ALayoutBuildsEveryKindUnderItsName) {
    sheet("common", {"btn_framed_blue_plus_unpressed.png", "btn_ok_2.png", "cmp_star.png", "cmp_box.png",
                     "pa9_panel.png", "cmp_skip.png", "lbl_title.png", "chk_sound.png", "txt_name.png"});
    // A key without a colon names an object and gives its position; a key such as cmp_box:size
    // sets one attribute of the object named before the colon.
    layout("screen", {{"btn_framed_blue_plus_1", "{100,100}"},
                      {"btn_framed_blue_plus_2", "{200,100}"},
                      {"btn_ok_2", "{300,100}"},
                      {"cmp_star", "{400,100}"},
                      {"cmp_star:z", "5"},
                      {"cmp_box", "{500,100}"},
                      {"cmp_box:size", "{300,80}"},
                      {"cmp_box:rotation", "90"},
                      {"pa9_panel", "{600,100}"},
                      {"pa9_panel:size", "{300,80}"},
                      {"pa9_panel:anchor", "{0,1}"},
                      {"cmp_skip", "{700,100}"},
                      {"cmp_skip:scale", "3"},
                      {"rec_333_1_000000FF", "{640,360}"},
                      {"rec_67_20_00B905B2_1", "{640,300}"},
                      {"lbl_title", "{640,600}"},
                      {"chk_sound", "{800,100}"},
                      {"txt_name", "{900,100}"},
                      {"pos_title", "{640,650}"},
                      {"bg_picture", "{0,0}"},
                      {"cmp_unknown_frame", "{1,1}"},
                      {"zzz_no_kind", "{1,1}"}});
    ProbeView* view = ProbeView::create("screen");
    // The view is neither shown nor made the screen here. Loading at once is enough, since
    // building objects needs the frames but no running scene.
    view->init("", {"common"}, false, false);
    InitParams params;
    // Parameters come in by object name: cmp_skip is left out although the layout places it, and
    // lbl_title gets "Hello" as its format argument.
    params.skip = {"cmp_skip"};
    params.formatArguments = {{"lbl_title", {"Hello"}}};
    view->addObjects("screen", params);

    auto* plus1 = dynamic_cast<QMButton*>(view->getObject("btn_framed_blue_plus_1"));
    auto* plus2 = dynamic_cast<QMButton*>(view->getObject("btn_framed_blue_plus_2"));
    ASSERT_NE(plus1, nullptr);
    ASSERT_NE(plus2, nullptr);
    EXPECT_EQ(plus1->getName(), "btn_framed_blue_plus_1");
    // The endings _1 and _2 only keep two objects apart. Both buttons fall back to the same
    // unpressed frame, whereas btn_ok_2 is itself the name of a frame and must not be shortened.
    EXPECT_EQ(static_cast<engine::Sprite*>(plus1->getNormalImage())->getSpriteFrame(),
              static_cast<engine::Sprite*>(plus2->getNormalImage())->getSpriteFrame());
    EXPECT_EQ(plus1->getParent()->getTag(), BasicScreen::MENU_TAG);
    EXPECT_EQ(plus1->getParent()->getLocalZOrder(), BasicScreen::MENU_Z_ORDER);
    EXPECT_NE(view->getObject("btn_ok_2"), nullptr) << "found under its full name";
    // The 5 from cmp_star:z is added to a base of 100. Objects without a z entry show other levels
    // further down: 99 for the panel, 0 for rectangles and 200 for labels.
    EXPECT_EQ(view->getObject("cmp_star")->getLocalZOrder(), 105);
    // A plain picture reaches its size by scaling: its frame is 32 by 32, so {300,80} gives 9.375
    // across and 2.5 up.
    EXPECT_FLOAT_EQ(view->getObject("cmp_box")->getScaleX(), 300.0f / 32);
    EXPECT_FLOAT_EQ(view->getObject("cmp_box")->getScaleY(), 80.0f / 32);
    EXPECT_FLOAT_EQ(view->getObject("cmp_box")->getRotation(), 90);
    auto* panel = dynamic_cast<engine::Scale9Sprite*>(view->getObject("pa9_panel"));
    ASSERT_NE(panel, nullptr);
    // A nine-part sprite takes the same size entry as its preferred size and keeps scale 1, so its
    // corners are not stretched.
    EXPECT_EQ(panel->getPreferredSize(), engine::Size(300, 80));
    EXPECT_FLOAT_EQ(panel->getScaleX(), 1);
    EXPECT_EQ(panel->getAnchorPoint(), engine::Vec2(0, 1));
    EXPECT_EQ(panel->getLocalZOrder(), 99);
    // These five build nothing: one is skipped by the parameters, one has no frame in the sheets,
    // and the rest have prefixes for which no object is made. None of them may stop the entries
    // around it.
    EXPECT_EQ(view->getObject("cmp_skip"), nullptr);
    EXPECT_EQ(view->getObject("pos_title"), nullptr);
    EXPECT_EQ(view->getObject("bg_picture"), nullptr);
    EXPECT_EQ(view->getObject("cmp_unknown_frame"), nullptr);
    EXPECT_EQ(view->getObject("zzz_no_kind"), nullptr);
    // A pos_ entry makes no node, but its point can still be read from the layout, for code that
    // places something there itself.
    EXPECT_EQ(BasicScreen::getPositionFromDict(view->getLayoutPlist("screen"), "pos_title"),
              engine::Vec2(640, 650));

    // The name itself describes the rectangle: width 333, height 1, then red, green, blue and
    // opacity as two hex digits each. Here that is black with opacity FF, 255.
    auto* black = dynamic_cast<engine::LayerColor*>(view->getObject("rec_333_1_000000FF"));
    ASSERT_NE(black, nullptr);
    EXPECT_EQ(black->getContentSize(), engine::Size(333, 1));
    EXPECT_EQ(black->getAnchorPoint(), engine::Vec2(0.5f, 0.5f));
    EXPECT_EQ(black->getLocalZOrder(), 0);
    EXPECT_EQ(black->getColor(), engine::Color3B(0, 0, 0));
    EXPECT_EQ(black->getOpacity(), 255);
    // The same form with a number at the end to tell it from others of its kind. B9 is 185, 05 is
    // 5 and B2 is 178, so the colour is (0, 185, 5) with opacity 178.
    auto* green = view->getObject("rec_67_20_00B905B2_1");
    ASSERT_NE(green, nullptr);
    EXPECT_EQ(green->getColor(), engine::Color3B(0, 185, 5));
    EXPECT_EQ(green->getOpacity(), 178);

    ASSERT_NE(view->getObject("lbl_title"), nullptr);
    EXPECT_EQ(view->getObject("lbl_title")->getLocalZOrder(), 200);
    EXPECT_NE(view->getObject("chk_sound"), nullptr);
    EXPECT_NE(dynamic_cast<CursorTextField*>(view->getObject("txt_name")), nullptr);
}

TEST_F(BasicScreenTest, BrokenLayoutsGiveEmptyOrPartialViews) {
    sheet("common", {"cmp_star.png"});
    write("layouts/not_xml.plist", "this is { not a plist");
    // The first entry has a number where a position belongs. The second has a good position, but
    // its size is a dictionary and its z is no number.
    write("layouts/wrong_kinds.plist",
          "<plist><dict><key>cmp_star</key><integer>4</integer><key>cmp_star_2</key><string>{5,6}</string>"
          "<key>cmp_star_2:size</key><dict/><key>cmp_star_2:z</key><string>x</string></dict></plist>");
    ProbeView* view = ProbeView::create("");
    view->init("", {"common"}, false, false);

    // Neither an unreadable file nor an absent one may fail the call; both leave the view without
    // objects.
    view->addObjects("not_xml", {});
    view->addObjects("missing_layout", {});
    EXPECT_TRUE(view->getObjectNames().empty());
    EXPECT_TRUE(view->getLayoutPlist("missing_layout").empty()) << "cached as empty";

    view->addObjects("wrong_kinds", {});
    EXPECT_EQ(view->getObject("cmp_star"), nullptr) << "a number is no position";
    // Bad attributes are passed over on their own: the object is still built, from the cmp_star
    // frame, at the position that could be read.
    ASSERT_NE(view->getObject("cmp_star_2"), nullptr);
    EXPECT_EQ(view->getObject("cmp_star_2")->getPosition(), engine::Vec2(5, 6));
}

TEST_F(BasicScreenTest, RemovingObjectsByNameNodeAndPrefixRespectsTheLayer) {
    sheet("common", {"cmp_star.png"});
    ProbeView* view = ProbeView::create("");
    view->init("", {"common"}, false, false);
    engine::Layer* inner = engine::Layer::create();
    view->addChild(inner);
    // addImage only creates and places the picture; it is setObject that gives it a name by which
    // the view can find and remove it.
    view->setObject("avatar_1", view->addImage("cmp_star", {0, 0}, inner));
    view->setObject("avatar_2", view->addImage("cmp_star", {0, 0}, nullptr));
    view->setObject("other", view->addImage("cmp_star", {0, 0}, inner));

    // Both conditions must hold: the name starts with the prefix and the node lies under the
    // layer. avatar_2 matches the prefix but sits elsewhere, and other sits in the layer but has a
    // different name.
    view->removeObjects("avatar", inner);
    EXPECT_EQ(view->getObject("avatar_1"), nullptr);
    EXPECT_NE(view->getObject("avatar_2"), nullptr) << "not under the layer";
    // Removing by node has to find the name that holds it. The count below proves that the
    // pictures left their parent too, and not just the table of names.
    view->removeObject(view->getObject("other"), nullptr);
    EXPECT_EQ(view->getObject("other"), nullptr);
    EXPECT_EQ(inner->getChildrenCount(), 0u);
}

// --- presses ---

class PressTest : public BasicScreenTest {
  protected:
    // The order is fixed: isScene runs the frame that loads the sheets, addObjects needs their
    // frames, and setEnabled acts on the objects that exist by then.
    void SetUp() override {
        BasicScreenTest::SetUp();
        // btn_a and btn_b have a single frame each, while btn_c has separate unpressed and pressed
        // ones; the test of the fallback images depends on this difference.
        sheet("common", {"btn_a.png", "btn_b.png", "btn_c_unpressed.png", "btn_c_pressed.png", "chk_x.png"});
        layout("screen", {{"btn_a", "{200,200}"}, {"btn_b", "{400,200}"}, {"chk_x", "{600,200}"}});
        view_ = ProbeView::create("screen");
        view_->init("screen", {"common"}, true, true);
        ASSERT_TRUE(isScene(view_));
        view_->addObjects("screen", {});
        view_->setEnabled(true);
    }
    // The cast is unchecked, so the name must belong to a button or check box of the layout.
    engine::MenuItem* item(const std::string& name) { return static_cast<engine::MenuItem*>(view_->getObject(name)); }
    // The clock counts microseconds, so 0.05 becomes 50000. Only the time seen by the debounce
    // moves; no frame is run.
    void wait(float seconds) { now_ += static_cast<int64_t>(seconds * 1000000); }
    ProbeView* view_ = nullptr;
};

TEST_F(PressTest, PressesCloserThanTheDebounceAreIgnoredAndCheckBoxesDoNotRestartIt) {
    tap(item("btn_a"));
    wait(0.05f);
    tap(item("btn_b"));
    EXPECT_EQ(recorder_->presses, (std::vector<std::string>{"btn_a"}));

    wait(0.1f);  // 0.15 s after btn_a
    tap(item("chk_x"));
    wait(0.05f);
    tap(item("btn_b"));  // 0.2 s after btn_a: measured from the button, not the check box
    EXPECT_EQ(recorder_->presses, (std::vector<std::string>{"btn_a", "chk_x", "btn_b"}));

    wait(0.05f);
    // The check box does not restart the debounce but is still subject to it: 0.05 s after the
    // accepted btn_b it is dropped, and the count stays at 3.
    tap(item("chk_x"));
    EXPECT_EQ(recorder_->presses.size(), 3u) << "a check box 0.05 s after a button";
}

TEST_F(PressTest, APressIsLoggedForAnalyticsUnlessTheButtonHasNoName) {
    const std::string analytics = java::classPath("analytics/AnalyticsAdapter");
    const std::string signature = "(ILjava/lang/String;Ljava/lang/String;)V";
    // The method is registered with a plain return value so that the call from the press is
    // answered and kept in the list of calls.
    java::registerValue(analytics, "log", signature, java::JValue{});
    // Only calls with this class, signature and three arguments count. The signature makes the
    // third one a string, so std::get cannot fail on it.
    auto logged = [&] {
        std::vector<std::string> values;
        for (const auto& call : java::JavaRegistry::getInstance().calls())
            if (call.classPath == analytics && call.signature == signature && call.args.size() == 3)
                values.push_back(std::get<std::string>(call.args[2]));
        return values;
    };
    // Whatever was called during set-up is discarded, so the one entry expected below can come
    // only from the tap.
    java::JavaRegistry::getInstance().clearCalls();
    tap(item("btn_a"));
    ASSERT_EQ(logged().size(), 1u);
    EXPECT_NE(logged()[0].find("\"button\""), std::string::npos) << logged()[0];
    EXPECT_NE(logged()[0].find("\"btn_a\""), std::string::npos) << logged()[0];

    // addButton on its own gives the button no name, unlike addObjects. The press still reaches
    // the controller, but the number of logged events must not grow.
    engine::MenuItem* unnamed = view_->addButton("btn_b", {800, 600}, nullptr);
    // Without this wait the debounce would swallow the second tap, and the test would pass its
    // last check for the wrong reason.
    wait(0.2f);
    tap(unnamed);
    EXPECT_EQ(recorder_->presses, (std::vector<std::string>{"btn_a", ""}));
    EXPECT_EQ(logged().size(), 1u) << "no event for a button without a name";
}

TEST_F(PressTest, AWallClockChangeCannotLockTheButtonsOut) {
    tap(item("btn_a"));
    // The monotonic clock only moves forward; a time of day set back by an hour is not seen here.
    wait(0.2f);
    tap(item("btn_a"));
    EXPECT_EQ(recorder_->presses.size(), 2u);
}

TEST_F(PressTest, APressOnAViewThatIsNoLongerCurrentIsIgnored) {
    // init makes the new view current at once, while the old one is still in the running scene
    // until the next frame. A tap in that gap must not reach the controller.
    ProbeView::create("next")->init("next", {}, true, true);
    tap(item("btn_a"));
    EXPECT_TRUE(recorder_->presses.empty());
    // This lets the load and the scene change begun above run to their end within the test.
    step();
}

TEST_F(PressTest, ButtonImagesFallBackToTintedCopies) {
    auto* a = static_cast<QMButton*>(item("btn_a"));
    // There is no pressed or disabled frame for btn_a, so its one picture is reused, darkened to
    // 176 for selected and 128 for disabled.
    EXPECT_EQ(a->getSelectedImage()->getColor(), engine::Color3B(176, 176, 176));
    EXPECT_EQ(a->getDisabledImage()->getColor(), engine::Color3B(128, 128, 128));
    auto* c = static_cast<QMButton*>(view_->addButton("btn_c", {800, 400}, nullptr));
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->getSelectedImage()->getColor(), engine::Color3B(255, 255, 255)) << "its own pressed frame";
    // A name without a frame gives null instead of an empty button, so callers have to check the
    // result.
    EXPECT_EQ(view_->addButton("btn_none", {0, 0}, nullptr), nullptr);
}

TEST_F(PressTest, ALabelOnAButtonShowsItsStateByItsGreyLevel) {
    // Nothing ties either label to the button by name. The first lies at the position of btn_a,
    // the second far from it, and only this decides which one follows the button.
    engine::Label* inside = view_->addLabel(std::string("OK"), {200, 200}, "screen", "loc_ok", nullptr);
    engine::Label* outside = view_->addLabel(std::string("Far"), {900, 600}, "screen", "loc_far", nullptr);
    inside->setAnchorPoint({0.5f, 0.5f});
    const engine::Color4B before = outside->getTextColor();
    engine::MenuItem* a = item("btn_a");
    a->setScale(6);  // room for the label's whole box
    ASSERT_TRUE(a->getBoundingBox().containsPoint(inside->getPosition()));

    // The label takes the same levels as the tinted button pictures: 176 while pressed, 255 when
    // released and 128 when disabled.
    a->selected();
    EXPECT_EQ(inside->getTextColor(), engine::Color4B(176, 176, 176, 255));
    a->unselected();
    EXPECT_EQ(inside->getTextColor(), engine::Color4B(255, 255, 255, 255));
    a->setEnabled(false);
    EXPECT_EQ(inside->getTextColor(), engine::Color4B(128, 128, 128, 255));
    EXPECT_EQ(outside->getTextColor(), before);
}

TEST_F(PressTest, ButtonsInsideAScrollViewGetAMenuWithoutItsOwnTouches) {
    ScrollableLayer* scroll = ScrollableLayer::createVertical();
    engine::Layer* inner = engine::Layer::create();
    // The layer is put under the scroll view, and that under the view, before the button is added,
    // so the button's surroundings are complete when its menu is made.
    scroll->addChild(inner);
    view_->addChild(scroll);
    view_->addButton("btn_a", {10, 10}, inner);
    // The menu is created in the layer that was passed, not in the view, and is found there under
    // MENU_TAG.
    auto* menu = static_cast<engine::Menu*>(inner->getChildByTag(BasicScreen::MENU_TAG));
    ASSERT_NE(menu, nullptr);
    EXPECT_FALSE(menu->getTouchListener()->isRegistered());
}

// --- dialogs, enabling, keyboard, alignment ---

TEST_F(BasicScreenTest, DimmingAndTheMessageDialogChild) {
    ProbeView* view = ProbeView::create("screen");
    view->init("", {}, true, true);
    ASSERT_TRUE(isScene(view));
    view->setDimmed(false);
    EXPECT_EQ(view->getChildByTag(BasicScreen::DIMMER_TAG), nullptr) << "never dimmed: no dimmer";

    // The message dialog is a child prepared in advance and kept hidden; displayDialog finds it by
    // DIALOG_TAG and makes it visible instead of creating one.
    engine::Layer* dialog = engine::Layer::create();
    dialog->setVisible(false);
    view->addChild(dialog, BasicScreen::DIALOG_Z_ORDER, BasicScreen::DIALOG_TAG);
    view->displayDialog(0);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_FALSE(view->isEnabled());
    auto* dimmer = view->getChildByTag(BasicScreen::DIMMER_TAG);
    ASSERT_NE(dimmer, nullptr);
    EXPECT_EQ(dimmer->getLocalZOrder(), BasicScreen::DIMMER_Z_ORDER);
    // 204 of 255 is an opacity of 80 percent.
    EXPECT_EQ(dimmer->getOpacity(), 204);

    // The dialog child is removed, so its pointer must not be used from here on. The dimmer is
    // merely hidden and can still be asked.
    view->hideAllDialogs(0);
    EXPECT_EQ(view->getChildByTag(BasicScreen::DIALOG_TAG), nullptr);
    EXPECT_TRUE(view->isEnabled());
    EXPECT_FALSE(dimmer->isVisible());
}

TEST_F(BasicScreenTest, TheKeyboardMovesTheSceneOnce) {
    java::JavaRegistry::getInstance().registerMethod("com/quillmoor/common/QMActivity", "getKeyboardHeight", "()I",
                                                     [](const java::JArgs&) { return java::JValue(300); });
    ProbeView* view = ProbeView::create("form");
    view->init("", {}, true, true);
    ASSERT_TRUE(isScene(view));
    const float y = view->getPositionY();
    // The test compares with the height that DisplayHelper reports, not with the 300 of the Java
    // stub, so it does not depend on how one is turned into the other.
    const float height = static_cast<float>(DisplayHelper::getKeyboardHeight());
    ASSERT_GT(height, 0);

    engine::Director::getInstance()->getEventDispatcher()->dispatchCustomEvent(DisplayHelper::KEYBOARD_SHOWN);
    // The second event while already shifted must change nothing. If it moved the view again, the
    // single hidden event below would leave it one keyboard height too low.
    engine::Director::getInstance()->getEventDispatcher()->dispatchCustomEvent(DisplayHelper::KEYBOARD_SHOWN);
    EXPECT_FLOAT_EQ(view->getPositionY(), y - height);
    engine::Director::getInstance()->getEventDispatcher()->dispatchCustomEvent(DisplayHelper::KEYBOARD_HIDDEN);
    EXPECT_FLOAT_EQ(view->getPositionY(), y);
    EXPECT_FALSE(view->isKeyboardShifted());
}

TEST_F(BasicScreenTest, AlignmentStretchingAndResizingOnAWiderScreen) {
    // The design is 120 units wider than the 1280 on which the expected values below are based.
    setDesign(1400, 720);
    engine::Node* node = engine::Node::create();
    node->setPosition(100, 100);
    node->setContentSize({10, 10});
    BasicScreen::align(node, 8);
    EXPECT_EQ(node->getPosition(), engine::Vec2(100, 100));
    EXPECT_EQ(BasicScreen::getAlignedPos({100, 100}, 8), engine::Vec2(100, 100));
    BasicScreen::stretchHorizontal(node);
    // The scale is the ratio of the widths, 1400 / 1280 = 1.09375.
    EXPECT_FLOAT_EQ(node->getScaleX(), 1400.0f / 1280);
    BasicScreen::resize(node);
    // resize adds the extra width to the content size: 10 + 120 = 130. The height stays at 10, and
    // the scale set above plays no part.
    EXPECT_EQ(node->getContentSize(), engine::Size(130, 10));
    // A null node is accepted and ignored.
    BasicScreen::resize(nullptr);
}

TEST_F(BasicScreenTest, EmptyFieldsAreLookedForAmongTextFieldObjectsOnly) {
    sheet("common", {"txt_name.png"});
    ProbeView* view = ProbeView::create("");
    view->init("", {"common"}, false, false);
    // addObject both builds the field and stores it under txt_name, so no setObject is needed as
    // it is for the field below.
    auto* named = static_cast<CursorTextField*>(view->addObject("", "txt_name", {100, 100}, {}, nullptr));
    ASSERT_NE(named, nullptr);
    named->setInputString("filled");
    // This field is empty as well, but its name lacks the txt prefix, so the search must pass it
    // by.
    view->setObject("other_field", view->addTextField("", "x", "txt_name", {0, 0}, nullptr));
    EXPECT_FALSE(view->hasEmptyField(nullptr)) << "an empty field not named txt… is ignored";
    named->setInputString("");
    EXPECT_TRUE(view->hasEmptyField(view));
}

TEST_F(BasicScreenTest, EnablingReachesTheControlsUnderTheLayerThatTheirNamesStillHold) {
    sheet("common", {"btn_a.png", "btn_b.png", "btn_c.png", "cmp_star.png", "txt_name.png"});
    ProbeView* view = ProbeView::create("");
    view->init("", {"common"}, false, false);
    engine::Layer* inner = engine::Layer::create();
    view->addChild(inner);
    ScrollableLayer* scroll = ScrollableLayer::createVertical();
    view->addChild(scroll);
    view->setObject("scroll", scroll);
    engine::MenuItem* outer = view->addButton("btn_a", {0, 0}, nullptr);
    // A button counts as a control of the view only through its name, so each one made with
    // addButton is stored by hand.
    view->setObject("btn_a", outer);
    engine::MenuItem* innerButton = view->addButton("btn_b", {0, 0}, inner);
    view->setObject("btn_b", innerButton);
    auto* field = static_cast<CursorTextField*>(view->addObject("", "txt_name", {100, 100}, {}, inner));
    ASSERT_NE(field, nullptr);
    // A name handed to a picture, and a removed button: neither button belongs to the view any more.
    engine::MenuItem* replaced = view->addButton("btn_c", {0, 0}, inner);
    view->setObject("slot", replaced);
    // The extra reference keeps the button readable up to the last check, whatever becomes of it
    // when its name passes to the picture. The release at the end balances it.
    replaced->retain();
    view->setObject("slot", view->addImage("cmp_star", {0, 0}, inner));
    engine::MenuItem* removed = view->addButton("btn_c", {0, 0}, inner);
    view->setObject("gone", removed);
    view->removeObject("gone");
    inner->addChild(removed);  // placed again, by hand: the view holds it under no name
    // Rows of pictures beside them are no controls.
    for (int i = 0; i < 50; ++i)
        view->setObject("avatar_" + std::to_string(i), view->addImage("cmp_star", {0, 0}, inner));

    // Everything is switched on first, so that each control found disabled later was turned off by
    // the calls below.
    view->setEnabled(true);
    // Only named controls somewhere under inner are reached, here btn_b and the text field; btn_a
    // and the scroll view lie outside it.
    view->setEnabledOnLayer(false, inner);
    EXPECT_TRUE(outer->isEnabled()) << "outside the layer";
    EXPECT_TRUE(scroll->isEnabled());
    EXPECT_FALSE(innerButton->isEnabled());
    EXPECT_FALSE(field->isEnabled());
    view->setEnabled(false);
    EXPECT_FALSE(outer->isEnabled());
    EXPECT_FALSE(scroll->isEnabled());
    // Both buttons still sit under inner, so this shows that the view goes by its names and does
    // not walk the tree of nodes.
    EXPECT_TRUE(replaced->isEnabled()) << "its name now holds a picture";
    EXPECT_TRUE(removed->isEnabled());
    replaced->release();
}

}  // namespace
}  // namespace pool
