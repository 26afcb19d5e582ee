// Texts a player can read: every text a layout places on a panel, and every caption drawn into a
// picture, stands out from what lies under it by the contrast ratio of the web's accessibility
// guidelines (4.5:1 for body text, 3:1 for large text). Colours come from the packaged font
// settings and the sheet recipes; the panels from the packaged layouts.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/Localiser.h"
#include "engine/base/Types.h"
#include "engine/base/Value.h"
#include "engine/res/FileUtils.h"
#include "support/SourceRoot.h"
#include "ui/LayoutScreens.h"

namespace pool {
namespace {

namespace fs = std::filesystem;

fs::path packageRoot() {
    return fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "assets";
}

struct Rgba {
    double r = 0, g = 0, b = 0, a = 255;
};

Rgba parseColour(const std::string& hex) {
    Rgba c;
    c.r = std::stoi(hex.substr(0, 2), nullptr, 16);
    c.g = std::stoi(hex.substr(2, 2), nullptr, 16);
    c.b = std::stoi(hex.substr(4, 2), nullptr, 16);
    if (hex.size() >= 8)
        c.a = std::stoi(hex.substr(6, 2), nullptr, 16);
    return c;
}

// The colour over another, as straight-alpha blending draws it.
Rgba over(const Rgba& top, const Rgba& below) {
    const double a = top.a / 255;
    return {top.r * a + below.r * (1 - a), top.g * a + below.g * (1 - a), top.b * a + below.b * (1 - a), 255};
}

double luminance(const Rgba& c) {
    auto channel = [](double v) {
        v /= 255;
        return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(c.r) + 0.7152 * channel(c.g) + 0.0722 * channel(c.b);
}

double contrast(const Rgba& a, const Rgba& b) {
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

std::string hex(const Rgba& c) {
    char text[8];
    std::snprintf(text, sizeof text, "%02x%02x%02x", static_cast<int>(std::lround(c.r)),
                  static_cast<int>(std::lround(c.g)), static_cast<int>(std::lround(c.b)));
    return text;
}

// One recipe line of assets/sheets/: its kind, picture size, fill and caption ink.
struct Recipe {
    std::string kind, shape;
    double width = 0, height = 0;
    Rgba fill, ink{255, 255, 255, 255};
    std::string caption;
    std::string sheet;
};

// Every recipe line (a name may stand in several sheets), in file order.
std::vector<std::pair<std::string, Recipe>> readRecipes() {
    std::vector<std::pair<std::string, Recipe>> recipes;
    for (const auto& entry : fs::directory_iterator(testing::sourceRoot() / "assets" / "sheets")) {
        if (entry.path().extension() != ".txt")
            continue;
        std::ifstream in(entry.path());
        for (std::string line; std::getline(in, line);) {
            if (line.empty() || line[0] == '#')
                continue;
            std::istringstream fields(line);
            Recipe r;
            std::string name, size, fill;
            if (!(fields >> r.kind >> name >> r.shape >> size >> fill) || (r.kind != "frame" && r.kind != "button"))
                continue;
            const size_t x = size.find('x');
            r.width = std::stod(size.substr(0, x));
            r.height = std::stod(size.substr(x + 1));
            r.fill = parseColour(fill);
            r.sheet = entry.path().stem().string();
            for (std::string option; fields >> option;) {
                if (option.rfind("ink=", 0) == 0)
                    r.ink = parseColour(option.substr(4));
                if (option[0] == '"')
                    break;
            }
            if (const size_t quote = line.find('"'); quote != std::string::npos)
                r.caption = line.substr(quote + 1, line.rfind('"') - quote - 1);
            recipes.emplace_back(name, r);
        }
    }
    return recipes;
}

// A text's font settings as the views look them up: the screen's own row, else the row for every
// screen, else the default (black, size 30).
struct Font {
    Rgba colour{0, 0, 0, 255};
    int size = 30;
    bool bold = false;
};

class FontTable {
  public:
    FontTable() {
        sqlite3* db = nullptr;
        const std::string path = (packageRoot() / "display.db").string();
        if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
            return;
        sqlite3_stmt* query = nullptr;
        sqlite3_prepare_v2(db,
                           "SELECT screen_name, text_name, font_name, font_size, font_red, font_green, font_blue "
                           "FROM font WHERE language IN ('', 'en')",
                           -1, &query, nullptr);
        while (query && sqlite3_step(query) == SQLITE_ROW) {
            auto text = [&](int column) {
                const unsigned char* v = sqlite3_column_text(query, column);
                return v ? std::string(reinterpret_cast<const char*>(v)) : std::string();
            };
            Font font;
            font.size = sqlite3_column_int(query, 3);
            font.colour = {static_cast<double>(sqlite3_column_int(query, 4)),
                           static_cast<double>(sqlite3_column_int(query, 5)),
                           static_cast<double>(sqlite3_column_int(query, 6)), 255};
            font.bold = text(2).find("Bold") != std::string::npos;
            std::string screen = text(0);
            if (screen == " ")
                screen.clear();
            rows_[{screen, text(1)}] = font;
        }
        sqlite3_finalize(query);
        sqlite3_close(db);
        loaded_ = !rows_.empty();
    }
    bool loaded() const { return loaded_; }
    std::optional<Font> find(const std::vector<std::string>& screens, const std::string& name) const {
        const std::string base = Localiser::getFilename(name);
        for (const std::string& screen : screens)
            for (const std::string& text : {name, base})
                if (auto row = rows_.find({screen, text}); row != rows_.end())
                    return row->second;
        for (const std::string& text : {name, base})
            if (auto row = rows_.find({"", text}); row != rows_.end())
                return row->second;
        return std::nullopt;
    }

  private:
    std::map<std::pair<std::string, std::string>, Font> rows_;
    bool loaded_ = false;
};

// Large text in the guidelines' sense: 24 units and up, or 19 and up in a bold face.
double required(const Font& font) {
    return font.size >= 24 || (font.bold && font.size >= 19) ? 3.0 : 4.5;
}


// Layouts drawn over the table view, whose texts may lie on the table itself.
const std::set<std::string> OVER_THE_TABLE = {"gameplay",     "game_boost",        "game_replay_panel",
                                              "gameplay_tip", "gameplay_tutorial", "ingame_update"};
// Of the table view's own pictures, those always shown under the others (its popups, the spin
// selector and the ball-in-hand marks, come and go).
bool alwaysUnder(const std::string& name) {
    return name.rfind("cmp_table", 0) == 0 || name.rfind("cmp_floor", 0) == 0;
}

// Points where the code places texts of its own (counts, messages) whose font may be the
// default: the message dialogs' text over their panel, the credits panel's counts.
const std::set<std::pair<std::string, std::string>> CODE_TEXTS = {
    {"loading", "pos_text"},
    {"success", "pos_text"},
    {"generic_error", "pos_text"},
    {"credits_panel", "pos_credits_amount_1"},
    {"credits_panel", "pos_credits_amount_2"},
};


struct Panel {
    std::string name;
    engine::Rect box;
    Rgba colour;
    int z = 0;
};

engine::Vec2 point(const engine::Value& value) {
    return engine::pointFromString(value.asString());
}

// The pictures of a layout with their boxes (centred on their point, scaled or sized by the
// layout's properties) and their fills, in drawing order.
std::vector<Panel> panelsOf(const std::string& layout, const std::map<std::string, Recipe>& recipes) {
    const engine::ValueMap dict = engine::FileUtils::getInstance()->getValueMapFromFile("layouts/" + layout + ".plist");
    std::vector<Panel> panels;
    int order = 0;
    for (const auto& [key, value] : dict) {
        if (key.find(':') != std::string::npos)
            continue;
        const std::string image = Localiser::getFilename(key);
        const std::string kind = image.substr(0, 3);
        if (kind != "cmp" && kind != "pa9" && kind != "btn" && kind != "rec")
            continue;
        double width = 0, height = 0;
        Rgba fill;
        if (kind == "rec") {
            static const std::regex rect(R"(rec_(\d+)_(\d+)_([0-9A-Fa-f]{8}).*)");
            std::smatch m;
            if (!std::regex_match(key, m, rect))
                continue;
            width = std::stod(m[1]), height = std::stod(m[2]);
            fill = parseColour(m[3]);
        } else {
            // A numbered object with a picture of its own shows that one.
            auto recipe = recipes.find(key);
            if (recipe == recipes.end())
                recipe = recipes.find(image);
            if (recipe == recipes.end())
                continue;
            width = recipe->second.width, height = recipe->second.height;
            fill = recipe->second.fill;
        }
        if (const engine::Value& size = dict.get(key + ":size"); !size.isNull()) {
            const engine::Vec2 s = point(size);
            width = s.x, height = s.y;
        } else if (const engine::Value& scale = dict.get(key + ":scale"); !scale.isNull()) {
            width *= scale.asFloat(), height *= scale.asFloat();
        }
        int z = order++;
        if (const engine::Value& dz = dict.get(key + ":z"); !dz.isNull())
            z += dz.asInt() * 1000;
        const engine::Vec2 at = point(value);
        panels.push_back({key, engine::Rect(at.x - width / 2, at.y - height / 2, width, height), fill, z});
    }
    std::stable_sort(panels.begin(), panels.end(), [](const Panel& a, const Panel& b) { return a.z < b.z; });
    return panels;
}

// The colour under a point: the layout's pictures there, each over the ones drawn before it, on
// the backdrop.
Rgba colourAt(const std::vector<Panel>& panels, const engine::Vec2& p, Rgba backdrop, std::string* names) {
    Rgba colour = backdrop;
    for (const Panel& panel : panels)
        if (panel.box.containsPoint(p)) {
            colour = over(panel.colour, colour);
            *names += (names->empty() ? "" : " over ") + panel.name;
        }
    return colour;
}

class LegibilityTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(fs::exists(packageRoot() / "layouts")) << "build the assets target first";
        engine::FileUtils::getInstance()->setSearchPaths({packageRoot().string() + "/"});
        lines_ = readRecipes();
        ASSERT_FALSE(lines_.empty());
        // A layout's picture is the first recipe of its name.
        for (const auto& [name, recipe] : lines_) recipes_.emplace(name, recipe);
    }
    std::vector<std::pair<std::string, Recipe>> lines_;
    std::map<std::string, Recipe> recipes_;
};

TEST_F(LegibilityTest, EveryTextOfALayoutContrastsWithThePanelUnderIt) {
    FontTable fonts;
    ASSERT_TRUE(fonts.loaded()) << "build the seed databases first";
    // The floor under every view, and the table's cloth under the table views.
    const Rgba wallpaper = recipes_.at("bg_wallpaper").fill;
    std::vector<Panel> table = panelsOf("game_pool", recipes_);
    table.erase(std::remove_if(table.begin(), table.end(), [](const Panel& p) { return !alwaysUnder(p.name); }),
                table.end());
    std::string faults;
    int checked = 0;
    for (const auto& entry : fs::directory_iterator(packageRoot() / "layouts")) {
        if (entry.path().extension() != ".plist")
            continue;
        const std::string layout = entry.path().stem().string();
        const engine::ValueMap dict =
            engine::FileUtils::getInstance()->getValueMapFromFile("layouts/" + layout + ".plist");
        std::vector<std::string> screens{layout};
        if (auto more = testing::LAYOUT_SCREENS.find(layout); more != testing::LAYOUT_SCREENS.end())
            screens.insert(screens.begin(), more->second.begin(), more->second.end());
        std::vector<Panel> panels = panelsOf(layout, recipes_);
        if (OVER_THE_TABLE.count(layout) && layout != "game_pool")
            panels.insert(panels.begin(), table.begin(), table.end());
        panels.erase(std::remove_if(panels.begin(), panels.end(),
                                    [&](const Panel& p) { return testing::SHOWN_APART.count({layout, p.name}) != 0; }),
                     panels.end());
        for (const auto& [key, value] : dict) {
            if (key.find(':') != std::string::npos)
                continue;
            const std::string kind = key.substr(0, 4);
            std::optional<Font> font = fonts.find(screens, key);
            // Texts: the localised labels, and the points of texts that have font settings (or
            // the dialogs' message).
            const bool text = kind == "loc_" || (kind == "pos_" && (font || CODE_TEXTS.count({layout, key})));
            if (!text)
                continue;
            const Font f = font.value_or(Font{});
            std::string under;
            const Rgba background = colourAt(panels, point(value), wallpaper, &under);
            if (under.empty())
                continue;  // on the floor: no panel
            ++checked;
            const double ratio = contrast(f.colour, background);
            if (ratio + 1e-9 < required(f)) {
                char line[512];
                std::snprintf(line, sizeof line, "\n  %s: %s (%s, size %d) on %s (%s): %.2f:1, needs %.1f:1",
                              layout.c_str(), key.c_str(), hex(f.colour).c_str(), f.size, under.c_str(),
                              hex(background).c_str(), ratio, required(f));
                faults += line;
            }
        }
    }
    EXPECT_GT(checked, 50);
    EXPECT_TRUE(faults.empty()) << "texts that do not stand out from their panel:" << faults;
}

// A caption is drawn into its picture in the ink colour; the pressed and disabled faces are
// derived from the picture and are left out.
TEST_F(LegibilityTest, EveryCaptionContrastsWithItsPicture) {
    std::string faults;
    const Rgba wallpaper = recipes_.at("bg_wallpaper").fill;
    for (const auto& [name, recipe] : lines_) {
        if (recipe.caption.empty())
            continue;
        // A translucent picture shows the floor through it.
        const Rgba background = over(recipe.fill, wallpaper);
        const double ratio = contrast(recipe.ink, background);
        if (ratio < 3.0) {
            char line[256];
            std::snprintf(line, sizeof line, "\n  %s (%s): ink %s on %s: %.2f:1", name.c_str(), recipe.sheet.c_str(),
                          hex(recipe.ink).c_str(), hex(background).c_str(), ratio);
            faults += line;
        }
    }
    EXPECT_TRUE(faults.empty()) << "captions that do not stand out from their picture:" << faults;
}

}  // namespace
}  // namespace pool
