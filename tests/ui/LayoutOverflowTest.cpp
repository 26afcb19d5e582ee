// Texts and buttons that stay on their panels: every packaged layout is built as a view on the
// headless engine with the real package (sheets, fonts, texts) and the real glyph metrics, in
// English and in the longest other language, and each label's and button's drawn bounds must lie
// inside the panel under its centre (the smallest larger one), or inside the screen where no panel
// lies under it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/Localiser.h"
#include "core/LocaliserFixture.h"
#include "engine/base/Director.h"
#include "engine/base/GLView.h"
#include "engine/res/FileUtils.h"
#include "engine/scene/ImageDecoder.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/scene/TextMeasurer.h"
#include "engine/sdl/SdlTextMeasurer.h"
#include "ui/BasicScreen.h"
#include "ui/LayoutScreens.h"

namespace pool::testing {
namespace {

namespace fs = std::filesystem;

fs::path packageRoot() {
    return fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "assets";
}

// The node's drawn box in world space: its content through its transforms.
engine::Rect worldBox(const engine::Node* node) {
    const engine::Size size = node->getContentSize();
    float minX = 1e9f, minY = 1e9f, maxX = -1e9f, maxY = -1e9f;
    for (const engine::Vec2& corner : {engine::Vec2(0, 0), engine::Vec2(size.width, 0),
                                       engine::Vec2(0, size.height), engine::Vec2(size.width, size.height)}) {
        const engine::Vec2 p = node->convertToWorldSpace(corner);
        minX = std::min(minX, p.x), minY = std::min(minY, p.y);
        maxX = std::max(maxX, p.x), maxY = std::max(maxY, p.y);
    }
    return engine::Rect(minX, minY, maxX - minX, maxY - minY);
}

bool inside(const engine::Rect& inner, const engine::Rect& outer) {
    constexpr float SLACK = 1;
    return inner.getMinX() >= outer.getMinX() - SLACK && inner.getMaxX() <= outer.getMaxX() + SLACK &&
           inner.getMinY() >= outer.getMinY() - SLACK && inner.getMaxY() <= outer.getMaxY() + SLACK;
}

std::string describe(const engine::Rect& r) {
    char text[96];
    std::snprintf(text, sizeof text, "[%.0f..%.0f x %.0f..%.0f]", r.getMinX(), r.getMaxX(), r.getMinY(),
                  r.getMaxY());
    return text;
}

// The sheets' pictures at their declared size, left blank: the check needs where they stand, not
// their pixels, and decoding every sheet of the package would take many seconds.
class BlankDecoder : public engine::ImageDecoder {
  public:
    bool decode(const unsigned char* data, size_t size, engine::DecodedImage& out, std::string& error) override {
        engine::ImageHeader header;
        if (!readHeader(data, size, header, error))
            return false;
        out.width = header.width;
        out.height = header.height;
        out.rgba.assign(static_cast<size_t>(header.width) * static_cast<size_t>(header.height) * 4, 0);
        return true;
    }
};

// The small dialogs that load the framed dialogs' sheet over the shared one.
const std::set<std::string> FRAMED_DIALOGS = {
    "create_account",     "rate_game",           "facebook_like",         "update_google_services",
    "level_up_popup",     "level_up_popup_league", "coming_soon_popup",   "league_complete_popup",
    "tournament_popup",   "mini_game_result"};

// An object of a built layout: its name, drawn box and kind.
struct Placed {
    std::string name;
    engine::Rect box;
    bool text = false, button = false, panel = false;
};

class LayoutOverflowTest : public LocaliserFixture {
  protected:
    void SetUp() override {
        LocaliserFixture::SetUp();
        ASSERT_TRUE(fs::exists(packageRoot() / "display.db")) << "build the seed databases first";
        // The packaged texts and fonts in place of the empty seed.
        Localiser::stop();
        fs::copy_file(packageRoot() / "display.db", writable_ + "display.db", fs::copy_options::overwrite_existing);
        Localiser::init(2008);
        engine::FileUtils::getInstance()->addSearchPath(packageRoot().string() + "/", false);
        engine::ImageDecoder::setCurrent(&decoder_);
        engine::TextMeasurer::setCurrent(&measurer_);
        engine::GLView* view = engine::GLView::create("test");
        view->setFrameSize(1280, 720);
        view->setDesignResolutionSize(1280, 720, engine::ResolutionPolicy::SHOW_ALL);
        engine::Director::getInstance()->setOpenGLView(view);
        engine::Director::getInstance()->runWithScene(engine::Scene::create());
    }
    void TearDown() override {
        engine::SpriteFrameCache::getInstance()->removeSpriteFrames();
        engine::TextMeasurer::setCurrent(nullptr);
        engine::ImageDecoder::setCurrent(nullptr);
        LocaliserFixture::TearDown();
    }

    // The sheets a view of the layout loads: the shared ones, then its screens' own, its own last;
    // a picture still missing then comes from the first sheet that holds it (the screens that
    // show such a layout load that sheet beside their own).
    void loadSheets(const std::string& layout, const std::vector<std::string>& screens) {
        engine::SpriteFrameCache* cache = engine::SpriteFrameCache::getInstance();
        engine::FileUtils* files = engine::FileUtils::getInstance();
        cache->removeSpriteFrames();
        std::vector<std::string> sheets = {"avatar", "level_icons", "league_icons_large", "common_components",
                                           "nine_patch"};
        if (FRAMED_DIALOGS.count(layout))
            sheets.push_back("framed_dialogs");
        sheets.insert(sheets.end(), screens.begin(), screens.end());
        auto load = [&](const std::string& sheet) {
            for (const std::string& path : {"textures/" + sheet + ".plist",
                                            "textures/" + sheet + "/" + Localiser::getCurrentLanguage() + ".plist"})
                if (files->isFileExist(path))
                    cache->addSpriteFramesWithFile(path);
        };
        for (const std::string& sheet : sheets) load(sheet);
        if (sheetsOfFrame_.empty())
            for (const auto& entry : fs::directory_iterator(packageRoot() / "textures"))
                if (entry.path().extension() == ".plist") {
                    const engine::ValueMap sheet =
                        files->getValueMapFromFile("textures/" + entry.path().filename().string());
                    for (const auto& [frame, info] : sheet.get("frames").asValueMap())
                        sheetsOfFrame_[frame].insert(entry.path().stem().string());
                }
        const engine::ValueMap objects = files->getValueMapFromFile("layouts/" + layout + ".plist");
        for (const auto& [key, value] : objects) {
            for (const std::string& image : {key, Localiser::getFilename(key)})
                for (const std::string& frame : {image + ".png", image + "_unpressed.png"})
                    if (!cache->getSpriteFrameByName(frame) && sheetsOfFrame_.count(frame))
                        load(*sheetsOfFrame_.at(frame).begin());
        }
    }

    // The layout's objects as a view builds them, with their drawn boxes.
    std::vector<Placed> build(const std::string& layout) {
        std::vector<std::string> screens;
        if (auto more = LAYOUT_SCREENS.find(layout); more != LAYOUT_SCREENS.end())
            screens = more->second;
        screens.push_back(layout);
        loadSheets(layout, screens);
        BasicScreen* view = BasicScreen::create(screens.front());
        engine::Director::getInstance()->getRunningScene()->addChild(view);
        view->addObjects(screens.front(), layout, InitParams{}, view);
        std::vector<Placed> placed;
        for (const std::string& name : view->getObjectNames()) {
            engine::Node* node = view->getObject(name);
            if (!node || !node->isVisible())
                continue;
            const std::string kind = Localiser::getFilename(name).substr(0, 3);
            Placed p{name, worldBox(node)};
            p.text = kind == "loc" || kind == "lbl" || kind == "txt";
            p.button = kind == "btn" || kind == "chk";
            p.panel = kind == "cmp" || kind == "pa9" || kind == "rec";
            if (p.box.size.width > 0 && p.box.size.height > 0)
                placed.push_back(p);
        }
        view->removeFromParent();
        return placed;
    }

    // "layout (language): object [box] leaves container [box]" for each object off its panel.
    std::string faultsOf(const std::string& layout, const std::string& language) {
        const std::vector<Placed> placed = build(layout);
        const engine::Rect screen(0, 0, 1280, 720);
        std::string faults;
        for (const Placed& item : placed) {
            if (!item.text && !item.button)
                continue;
            const engine::Vec2 centre(item.box.getMidX(), item.box.getMidY());
            const float area = item.box.size.width * item.box.size.height;
            const Placed* container = nullptr;
            for (const Placed& panel : placed) {
                // A text's panel may be a button; a button's is a picture.
                if (&panel == &item || !(panel.panel || (item.text && panel.button)) ||
                    SHOWN_APART.count({layout, panel.name}))
                    continue;
                const float panelArea = panel.box.size.width * panel.box.size.height;
                if (panelArea <= area || !panel.box.containsPoint(centre))
                    continue;
                if (!container || panelArea < container->box.size.width * container->box.size.height)
                    container = &panel;
            }
            const engine::Rect outer = container ? container->box : screen;
            if (!inside(item.box, outer))
                faults += "\n  " + layout + " (" + language + "): " + item.name + " " + describe(item.box) +
                          " leaves " + (container ? container->name : std::string("the screen")) + " " +
                          describe(outer);
        }
        return faults;
    }

    BlankDecoder decoder_;
    std::map<std::string, std::set<std::string>> sheetsOfFrame_;
    engine::SdlTextMeasurer measurer_;
};

TEST_F(LayoutOverflowTest, EveryTextAndButtonStaysOnItsPanel) {
    std::vector<std::string> layouts;
    for (const auto& entry : fs::directory_iterator(packageRoot() / "layouts"))
        if (entry.path().extension() == ".plist")
            layouts.push_back(entry.path().stem().string());
    std::sort(layouts.begin(), layouts.end());
    ASSERT_GT(layouts.size(), 50u);
    std::string faults;
    // English, and German, whose texts run longest of the languages shipped.
    for (const char* language : {"en", "de"}) {
        Localiser::setCurrentLanguage(language);
        for (const std::string& layout : layouts) faults += faultsOf(layout, language);
    }
    EXPECT_TRUE(faults.empty()) << "texts and buttons that leave their panel:" << faults;
}

}  // namespace
}  // namespace pool::testing
