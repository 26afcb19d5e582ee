// Texts and buttons that stay on their panels: every packaged layout is built as a view on the
// headless engine with the real package (sheets, fonts, texts) and the real glyph metrics, in
// English and in the longest other language, and each label's and button's drawn bounds must lie
// inside the panel under its centre (the smallest larger one), within the part its border leaves
// (the sheet recipe's shape: rounded corners, circles and diamonds), or inside the screen where
// no panel lies under it. What the code places at a layout's points (its texts and pictures, as
// the views put them there) is checked with the layout's own objects, and the controls of a
// screen built from several layouts must not run under a panel of a layout drawn above them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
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
#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/scene/TextMeasurer.h"
#include "engine/sdl/SdlTextMeasurer.h"
#include "ui/BasicScreen.h"
#include "support/SourceRoot.h"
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

// How a picture of a sheet recipe (assets/sheets/*.txt) is drawn: its shape, size and whether it
// has a border in the edge colour, whose width the sheet generator derives from the size.
struct Shape {
    std::string kind;  // "rect", "round", "circle", "diamond", or another the generator knows
    float width = 0, height = 0;
    bool edge = false;
    float border() const { return edge ? std::max(2.0f, std::min(width, height) / 16) : 0.0f; }
};

// (sheet, picture name) -> shape, for every frame and button recipe.
std::map<std::pair<std::string, std::string>, Shape> readShapes() {
    std::map<std::pair<std::string, std::string>, Shape> shapes;
    for (const auto& entry : fs::directory_iterator(sourceRoot() / "assets" / "sheets")) {
        if (entry.path().extension() != ".txt")
            continue;
        std::ifstream in(entry.path());
        for (std::string line; std::getline(in, line);) {
            std::istringstream fields(line);
            std::string kind, name, size;
            Shape shape;
            if (line.empty() || line[0] == '#' || !(fields >> kind >> name >> shape.kind >> size) ||
                (kind != "frame" && kind != "button") || size.find('x') == std::string::npos)
                continue;
            shape.width = std::stof(size.substr(0, size.find('x')));
            shape.height = std::stof(size.substr(size.find('x') + 1));
            shape.edge = line.find(" edge=") != std::string::npos;
            shapes.emplace(std::pair{entry.path().stem().string(), name}, shape);
        }
    }
    return shapes;
}

// Objects drawn over another on purpose, or shown only while the one they cover is hidden: the
// sliding panel's toggle is the handle on its bar; a cue panel shows the level needed only on a
// cue not owned, the favourite tick only on one owned.
const std::set<std::pair<std::string, std::string>> OVERLAPPING = {
    {"game_slider", "btn_game_panel_toggle"},
    {"cue_management_scrollable", "loc_level"},
};

// What a view places itself at a layout's points: a picture (its frame) or a text (its
// localisation key, in the font row of its own name). "%d" in the names stands for count numbers
// from the first;
// with a step point the object stands slot steps further on from its point (a row of tiles);
// with a reference point it stands where the point lies from the reference, counted from the
// panel point (a ladder's lines on each of its panels).
struct CodePlaced {
    std::string layout;
    std::string name;   // the frame of a picture, or the font row of a text
    std::string point;
    std::string text;   // the key of a text; empty for a picture
    int count = 1;
    std::string step;
    int slot = 0;
    std::string panel, reference;
    float scale = 1;
    int first = 1;  // the number "%d" starts from
};

// The name with "%d" standing for n.
std::string numbered(std::string text, int n) {
    if (size_t at = text.find("%d"); at != std::string::npos)
        text.replace(at, 2, std::to_string(n));
    return text;
}

const std::vector<CodePlaced> CODE_PLACED = {
    // The main menu's row: the titles of its last tiles (the fifth, the offer wall's).
    {"main_scrollable", "pos_mini_games", "pos_text", "pos_mini_games", 1, "pos_x_offset", 3, "", "", 1, 1},
    {"main_scrollable", "pos_earn_free", "pos_text", "pos_earn_free", 1, "pos_x_offset", 4, "", "", 1, 1},
    // The league's divisions, lowest to highest, with their names.
    {"league_info", "cmp_division_icon_%d", "pos_division_icon_%d", "", 9, "", 0, "", "", 1, 1},
    {"league_info", "pos_division_title_%d", "pos_division_title_%d", "division_%d", 9, "", 0, "", "", 1, 1},
    // The mini games' ticket counts beside their tabs.
    {"mini_game", "pos_skillshot_amount", "pos_skillshot_amount", "pos_amount_free", 1, "", 0, "", "", 1, 1},
    {"mini_game", "pos_wheel_amount", "pos_wheel_amount", "pos_amount_free", 1, "", 0, "", "", 1, 1},
    // The ladder's first round: its panels, a seat still waiting, and a winner.
    {"tournament", "cmp_round_panel_0", "pos_round_panel_0_%d", "", 4, "", 0, "", "", 1, 0},
    {"tournament", "pos_player_details", "pos_player_details_0_1", "loc_waiting", 1, "", 0, "pos_round_panel_0_3",
     "pos_round_panel_0_0", 1, 1},
    {"tournament", "pos_player_details", "pos_player_details_0_2", "loc_waiting", 1, "", 0, "pos_round_panel_0_0",
     "pos_round_panel_0_0", 1, 1},
    {"tournament", "pos_winner", "pos_player_details_0_1", "pos_winner", 1, "", 0, "pos_round_panel_0_1",
     "pos_round_panel_0_0", 1, 1},
    {"tournament", "pos_winner", "pos_player_details_0_2", "pos_winner", 1, "", 0, "pos_round_panel_0_2",
     "pos_round_panel_0_0", 1, 1},
};

// Pictures that must keep clear of every button and text they do not lie inside: badges beside a
// button.
const std::set<std::pair<std::string, std::string>> BADGES = {
    {"mini_game", "cmp_ticket_icon_1"},
    {"mini_game", "cmp_ticket_icon_2"},
};

// Screens built from several layouts, the lowest first, and the controls of their lower layouts
// that no panel of a higher one may cover in part.
struct ComposedScreen {
    std::vector<std::string> layouts;
    std::set<std::string> controls;
};
const std::vector<ComposedScreen> COMPOSED = {
    {{"game_pool", "rebound_shot", "mini_game"}, {"cmp_cue_tab", "cmp_power_bar_panel", "cmp_cue_shop_tab"}},
    {{"game_pool", "gameplay_practice"}, {"cmp_cue_tab", "cmp_power_bar_panel", "cmp_cue_shop_tab"}},
};

// An object of a built layout: its name, drawn box and kind, and for a picture its recipe's
// shape and how its picture is stretched (a 9-patch keeps its border and corners).
struct Placed {
    std::string name;
    engine::Rect box;
    engine::Vec2 at;  // the layout point, in world space
    bool text = false, button = false, panel = false;
    bool checked = false;  // a picture checked as a text is: placed by the code, or a badge
    bool badge = false;
    size_t layer = 0;      // of a composed screen: the layout it comes from, lowest first
    std::optional<Shape> shape;
    bool ninePatch = false;

    // The points of what this object draws: a text's box; a picture's shape within its box.
    std::vector<engine::Vec2> outline() const {
        const float cx = box.getMidX(), cy = box.getMidY(), hx = box.size.width / 2, hy = box.size.height / 2;
        const std::string kind = shape ? shape->kind : "rect";
        std::vector<engine::Vec2> points;
        constexpr int STEPS = 32;
        constexpr float PI = 3.14159265f;
        if (kind == "circle") {
            for (int i = 0; i < STEPS; ++i)
                points.emplace_back(cx + hx * std::cos(2 * PI * i / STEPS), cy + hy * std::sin(2 * PI * i / STEPS));
        } else if (kind == "diamond") {
            points = {{cx - hx, cy}, {cx + hx, cy}, {cx, cy - hy}, {cx, cy + hy}};
        } else if (kind == "round" && !ninePatch) {
            // The generator's corner radius: a quarter of the shorter side.
            const float rx = std::min(shape->width, shape->height) / 4 * box.size.width / shape->width;
            const float ry = std::min(shape->width, shape->height) / 4 * box.size.height / shape->height;
            for (int corner = 0; corner < 4; ++corner) {
                const float sx = corner % 2 ? 1.0f : -1.0f, sy = corner / 2 ? 1.0f : -1.0f;
                for (int i = 0; i <= STEPS / 4; ++i) {
                    const float a = PI / 2 * i / (STEPS / 4);
                    points.emplace_back(cx + sx * (hx - rx + rx * std::cos(a)), cy + sy * (hy - ry + ry * std::sin(a)));
                }
            }
        } else {
            points = {{cx - hx, cy - hy}, {cx + hx, cy - hy}, {cx - hx, cy + hy}, {cx + hx, cy + hy}};
        }
        return points;
    }

    // Whether the points lie inside the part of this picture that its border does not cover.
    bool holds(const std::vector<engine::Vec2>& points) const {
        constexpr float SLACK = 1;
        const float sx = shape && !ninePatch && shape->width > 0 ? box.size.width / shape->width : 1;
        const float sy = shape && !ninePatch && shape->height > 0 ? box.size.height / shape->height : 1;
        const float bx = shape ? shape->border() * sx : 0, by = shape ? shape->border() * sy : 0;
        const float left = box.getMinX() + bx - SLACK, right = box.getMaxX() - bx + SLACK;
        const float bottom = box.getMinY() + by - SLACK, top = box.getMaxY() - by + SLACK;
        const float cx = box.getMidX(), cy = box.getMidY();
        const float rx = (right - left) / 2, ry = (top - bottom) / 2;
        const std::string kind = shape ? shape->kind : "rect";
        for (const engine::Vec2& p : points) {
            if (p.x < left || p.x > right || p.y < bottom || p.y > top)
                return false;
            const float dx = (p.x - cx) / rx, dy = (p.y - cy) / ry;
            if (kind == "circle" && dx * dx + dy * dy > 1)
                return false;
            if (kind == "diamond" && std::abs(dx) + std::abs(dy) > 1)
                return false;
            if (kind == "round") {
                const float r = std::max(0.0f, std::min(shape->width, shape->height) / 4 - shape->border());
                const float rxs = r * sx + SLACK, rys = r * sy + SLACK;
                const float qx = std::clamp(p.x, left + rxs, right - rxs), qy = std::clamp(p.y, bottom + rys, top - rys);
                const float ex = (p.x - qx) / rxs, ey = (p.y - qy) / rys;
                if (ex * ex + ey * ey > 1)
                    return false;
            }
        }
        return true;
    }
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
    void loadSheets(const std::vector<std::string>& layouts, const std::vector<std::string>& screens) {
        engine::SpriteFrameCache* cache = engine::SpriteFrameCache::getInstance();
        engine::FileUtils* files = engine::FileUtils::getInstance();
        cache->removeSpriteFrames();
        std::vector<std::string> sheets = {"avatar", "level_icons", "league_icons_large", "common_components",
                                           "nine_patch"};
        for (const std::string& layout : layouts)
            if (FRAMED_DIALOGS.count(layout))
                sheets.push_back("framed_dialogs");
        sheets.insert(sheets.end(), screens.begin(), screens.end());
        if (sheetsOfFrame_.empty())
            for (const auto& entry : fs::directory_iterator(packageRoot() / "textures"))
                if (entry.path().extension() == ".plist") {
                    const engine::ValueMap sheet =
                        files->getValueMapFromFile("textures/" + entry.path().filename().string());
                    for (const auto& [frame, info] : sheet.get("frames").asValueMap())
                        sheetsOfFrame_[frame].insert(entry.path().stem().string());
                }
        sheetOfFrame_.clear();
        auto load = [&](const std::string& sheet) {
            for (const std::string& path : {"textures/" + sheet + ".plist",
                                            "textures/" + sheet + "/" + Localiser::getCurrentLanguage() + ".plist"})
                if (files->isFileExist(path)) {
                    cache->removeSpriteFramesFromFile(path);
                    cache->addSpriteFramesWithFile(path);
                }
            for (const auto& [frame, sheetsOf] : sheetsOfFrame_)
                if (sheetsOf.count(sheet))
                    sheetOfFrame_[frame] = sheet;
        };
        for (const std::string& sheet : sheets) load(sheet);
        std::vector<std::string> images;
        for (const std::string& layout : layouts) {
            for (const auto& [key, value] : files->getValueMapFromFile("layouts/" + layout + ".plist"))
                images.push_back(key);
            for (const CodePlaced& item : CODE_PLACED)
                if (item.layout == layout && item.text.empty())
                    for (int n = item.first; n < item.first + item.count; ++n)
                        images.push_back(numbered(item.name, n));
        }
        for (const std::string& key : images)
            for (const std::string& image : {key, Localiser::getFilename(key)})
                for (const std::string& frame : {image + ".png", image + "_unpressed.png"})
                    if (!cache->getSpriteFrameByName(frame) && sheetsOfFrame_.count(frame))
                        load(*sheetsOfFrame_.at(frame).begin());
    }

    // The layouts' objects as a view builds them, with their drawn boxes, and what the code
    // places at their points: the layouts one over another, the first lowest, on one view.
    std::vector<Placed> build(const std::vector<std::string>& layouts) {
        std::vector<std::string> screens;
        for (const std::string& layout : layouts) {
            if (auto more = LAYOUT_SCREENS.find(layout); more != LAYOUT_SCREENS.end())
                screens.insert(screens.end(), more->second.begin(), more->second.end());
            screens.push_back(layout);
        }
        loadSheets(layouts, screens);
        BasicScreen* view = BasicScreen::create(screens.front());
        engine::Director::getInstance()->getRunningScene()->addChild(view);
        std::vector<Placed> placed;
        std::set<std::string> seen;
        for (size_t layer = 0; layer < layouts.size(); ++layer) {
            const std::string& layout = layouts[layer];
            auto more = LAYOUT_SCREENS.find(layout);
            const std::string screen = more != LAYOUT_SCREENS.end() ? more->second.front() : layout;
            view->addObjects(screen, layout, InitParams{}, view);
            std::set<std::string> coded;
            for (const CodePlaced& item : CODE_PLACED)
                if (item.layout == layout)
                    for (int n = item.first; n < item.first + item.count; ++n)
                        coded.insert(place(view, screen, item, n));
            for (const std::string& name : view->getObjectNames()) {
                engine::Node* node = view->getObject(name);
                if (seen.count(name) || !node || !node->isVisible())
                    continue;
                seen.insert(name);
                if (std::optional<Placed> p = describeObject(name, node, layer)) {
                    p->badge = p->panel && BADGES.count({layout, name});
                    p->checked = p->badge || (p->panel && coded.count(name));
                    placed.push_back(*p);
                }
            }
        }
        view->removeFromParent();
        return placed;
    }

    // One copy of what the code places (the n-th of a numbered one), under its own name: the
    // name, then where it stands.
    static std::string place(BasicScreen* view, const std::string& screen, const CodePlaced& item, int n) {
        const engine::ValueMap& layout = view->getLayoutPlist(item.layout);
        engine::Vec2 at = BasicScreen::getPositionFromDict(layout, numbered(item.point, n));
        if (!item.step.empty())
            at = at + BasicScreen::getPositionFromDict(layout, item.step) * static_cast<float>(item.slot);
        if (!item.panel.empty())
            at = BasicScreen::getPositionFromDict(layout, item.panel) + at -
                 BasicScreen::getPositionFromDict(layout, item.reference);
        const std::string name = numbered(item.name, n);
        engine::Node* node = nullptr;
        if (item.text.empty())
            node = view->addImage(name, at, view);
        else
            node = view->addLabel(Localiser::getText(numbered(item.text, n)), at, screen, name, view);
        std::string key = name;
        // Appended piece by piece: GCC 12 at -O3 warns falsely (-Wstringop-overflow) on joined
        // temporaries.
        key += '@';
        key += std::to_string(static_cast<int>(at.x));
        key += ',';
        key += std::to_string(static_cast<int>(at.y));
        if (node) {
            node->setScale(item.scale);
            view->setObject(key, node);
        }
        return key;
    }

    // An object as the check sees it; none for one that draws nothing.
    std::optional<Placed> describeObject(const std::string& name, engine::Node* node, size_t layer) const {
        const std::string base = name.substr(0, name.find('@'));
        const std::string kind = Localiser::getFilename(base).substr(0, 3);
        Placed p;
        p.name = name;
        p.layer = layer;
        p.box = worldBox(node);
        p.at = node->getParent()->convertToWorldSpace(node->getPosition());
        p.text = kind == "loc" || kind == "lbl" || kind == "txt" || (kind == "pos" && dynamic_cast<engine::Label*>(node));
        p.button = kind == "btn" || kind == "chk";
        p.panel = kind == "cmp" || kind == "pa9" || kind == "rec";
        p.ninePatch = kind == "pa9";
        for (const std::string& image : {base, Localiser::getFilename(base)})
            for (const char* suffix : {".png", "_unpressed.png"})
                if (auto sheet = sheetOfFrame_.find(image + suffix); !p.shape && sheet != sheetOfFrame_.end())
                    if (auto shape = shapes_.find({sheet->second, image}); shape != shapes_.end())
                        p.shape = shape->second;
        if (p.box.size.width <= 0 || p.box.size.height <= 0)
            return std::nullopt;
        return p;
    }

    // "layout (language): object [box] leaves container [box]" for each object off its panel;
    // of a composed screen, also each of the controls that runs under a higher layout's panel.
    std::string faultsOf(const std::vector<std::string>& layouts, const std::string& language,
                         const std::set<std::string>& controls = {}) {
        const std::vector<Placed> placed = build(layouts);
        const std::string layout = layouts.back();
        const engine::Rect screen(0, 0, 1280, 720);
        std::string faults;
        // A composed screen's layouts are checked one by one as well: here only what one does
        // to another.
        const bool composed = layouts.size() > 1;
        for (const Placed& item : placed) {
            if (composed || (!item.text && !item.button && !item.checked))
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
            if (container ? !container->holds(item.outline()) : !inside(item.box, outer))
                faults += "\n  " + layout + " (" + language + "): " + item.name + " " + describe(item.box) +
                          " leaves " + (container ? container->name : std::string("the screen")) + " " +
                          describe(outer);
        }
        auto apart = [](const engine::Rect& a, const engine::Rect& b) {
            constexpr float SLACK = 1;
            return a.getMaxX() - SLACK <= b.getMinX() || b.getMaxX() - SLACK <= a.getMinX() ||
                   a.getMaxY() - SLACK <= b.getMinY() || b.getMaxY() - SLACK <= a.getMinY();
        };
        // Two buttons, or two texts, that stand apart must not cover each other; those at one point
        // are alternatives, shown one at a time, and so are those shown apart by the code. A badge
        // keeps clear of the buttons and texts beside it.
        for (size_t i = 0; i < placed.size() && !composed; ++i)
            for (size_t j = i + 1; j < placed.size(); ++j) {
                const Placed &a = placed[i], &b = placed[j];
                const bool badge = (a.badge && (b.button || b.text)) || (b.badge && (a.button || a.text));
                if (!((a.button && b.button) || (a.text && b.text) || badge))
                    continue;
                const engine::Vec2 d(a.at.x - b.at.x, a.at.y - b.at.y);
                if ((std::abs(d.x) < 2 && std::abs(d.y) < 2) || SHOWN_APART.count({layout, a.name}) ||
                    SHOWN_APART.count({layout, b.name}) || OVERLAPPING.count({layout, a.name}) ||
                    OVERLAPPING.count({layout, b.name}))
                    continue;
                if (badge && (inside(a.box, b.box) || inside(b.box, a.box)))
                    continue;
                if (!apart(a.box, b.box))
                    faults += "\n  " + layout + " (" + language + "): " + a.name + " " + describe(a.box) + " covers " +
                              b.name + " " + describe(b.box);
            }
        // A lower layout's control that a higher layout's panel covers in part is cut off there.
        for (const Placed& control : placed)
            if (controls.count(control.name))
                for (const Placed& panel : placed)
                    if (panel.panel && panel.layer > control.layer && !apart(control.box, panel.box))
                        faults += "\n  " + layout + " (" + language + "): " + control.name + " " +
                                  describe(control.box) + " runs under " + panel.name + " " + describe(panel.box);
        return faults;
    }

    BlankDecoder decoder_;
    const std::map<std::pair<std::string, std::string>, Shape> shapes_ = readShapes();
    std::map<std::string, std::string> sheetOfFrame_;
    std::map<std::string, std::set<std::string>> sheetsOfFrame_;
    engine::SdlTextMeasurer measurer_;
};

TEST_F(LayoutOverflowTest, EveryTextAndButtonStaysOnItsPanelAndClearOfTheOthers) {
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
        for (const std::string& layout : layouts) faults += faultsOf({layout}, language);
        for (const ComposedScreen& composed : COMPOSED) faults += faultsOf(composed.layouts, language, composed.controls);
    }
    EXPECT_TRUE(faults.empty()) << "texts and buttons that leave their panel or cover each other:" << faults;
}

}  // namespace
}  // namespace pool::testing
