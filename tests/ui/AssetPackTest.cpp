// The built asset pack: every frame that a layout or the code names is in a built sheet, every
// layout the code loads is packaged, the sheets fit their textures, language variants only
// override frames of their sheet, and the ball models are usable meshes.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/Localiser.h"
#include "engine/base/Types.h"
#include "engine/base/Value.h"
#include "engine/res/FileUtils.h"
#include "engine/render/RenderQueue.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/scene/Sprite3D.h"
#include "engine/scene/SpriteFrame.h"
#include "engine/scene/SpriteFrameCache.h"
#include "physics/ReferenceTable.h"
#include "support/SourceRoot.h"

namespace pool {
namespace {

namespace fs = std::filesystem;

using pool::testing::sourceRoot;

// The package built beside the test binaries (<build>/tests/ui-tests → <build>/assets).
fs::path packageRoot() {
    return fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "assets";
}

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The sheets of a game view beside its own: loaded for every one of them.
const std::vector<std::string> SHARED_SHEETS = {"bg_wallpaper", "common_components", "nine_patch"};
// Layouts shown with sheets of other names: the table view's with the balls' and the table's.
const std::map<std::string, std::vector<std::string>> LAYOUT_SHEETS = {
    {"game_pool", {"balls", "table_0"}},
    {"gameplay", {"gameplay", "balls", "table_0"}},
    // The play views build the boost strip, the other-match panel and the tips with their sheets.
    {"game_boost", {"gameplay"}},
    {"ingame_update", {"gameplay"}},
    {"game_slider", {"gameplay"}},
    {"gameplay_tip", {"tutorial"}},
    {"gameplay_tutorial", {"gameplay", "tutorial"}},
    {"tutorial_general", {"tutorial"}},
    // The replay panel is shown on the replay screen, with that screen's sheet.
    {"game_replay_panel", {"game_replay"}},
    // The main menu's broadcast centre is laid out in two halves on its own sheet.
    {"broadcast_left", {"broadcast_centre"}},
    {"broadcast_right", {"broadcast_centre"}},
    // The entry view's layers are shown on the entry view, with its sheet.
    {"first_screen_first_layer", {"first_screen"}},
    {"first_screen_login_layer", {"first_screen"}},
    {"first_screen_sign_up_layer", {"first_screen"}},
    {"first_screen_forgot_password_layer", {"first_screen"}},
    // The result popup's button rows, with the popup's sheet.
    {"match_results_live", {"match_results"}},
    {"match_results_turn", {"match_results"}},
    // The small framed dialogs share one sheet; the achievements list has its own and the avatars'.
    {"create_account", {"framed_dialogs"}},
    {"rate_game", {"framed_dialogs"}},
    {"facebook_like", {"framed_dialogs"}},
    {"update_google_services", {"framed_dialogs"}},
    {"level_up_popup", {"framed_dialogs"}},
    {"level_up_popup_league", {"framed_dialogs"}},
    {"achievement_list_static", {"achievement_list", "avatar"}},
    {"league_current_season", {"league", "avatar", "level_icons", "league_icons_large"}},
    {"league_current_season_info", {"league"}},
    {"league_previous_season", {"league", "avatar", "level_icons", "league_icons_large"}},
    {"league_complete_popup", {"framed_dialogs", "avatar"}},
    {"league_info", {"league", "league_icons_large"}},
    {"achievement_list_scrollable", {"achievement_list"}},
    // The two shops share one sheet.
    {"coins_shop", {"credits_store"}},
    {"gem_shop", {"credits_store"}},
    {"coming_soon_popup", {"framed_dialogs"}},
    // The tournament result is shown over the ladder, with its sheet.
    {"tournament_popup", {"framed_dialogs", "tournament"}},
    // The general settings' sections are built on that view, with its sheet.
    {"settings_general_android", {"settings_general"}},
    {"settings_general_google_play", {"settings_general"}},
    {"tutorial_spin", {"tutorial"}},
    // The profile's locked league panel is built on the profile, with its sheet.
    {"player_statistics_league_locked", {"player_statistics"}},
    // The event details draw the starting balls from the balls' sheet; the reward dialog's panels
    // are drawn on the dialog, with its sheet.
    {"events_information", {"events_information", "balls"}},
    {"events_reward_ranked", {"events_reward"}},
    {"events_reward_unranked", {"events_reward"}},
    // The leaderboard's rows are drawn on the leaderboard, with its sheet.
    {"events_leaderboard_scroll", {"events_leaderboard"}},
    // An event run's table has no sheet of its own: the play view's, the balls' and its table's;
    // the run's result dialog draws both its forms with its own sheet.
    {"gameplay_clear_table", {"gameplay", "balls", "table_event_0"}},
    {"events_clear_table_result", {"events_result"}},
    {"events_result_timeout", {"events_result"}},
    // The mini games' views are laid out over the skill shot's table with the games' shared sheet.
    {"mini_game", {"mini_game", "tutorial", "table_rebound_0"}},
    {"more_turns", {"mini_game"}},
    // The skill shot's table view brings the gameplay sheet, whose cue-shop tab and button it shows.
    {"rebound_shot", {"mini_game", "tutorial", "table_rebound_0", "gameplay"}},
    {"mini_game_result", {"mini_game_result", "framed_dialogs"}},
    {"wheel", {"wheel", "mini_game", "tutorial", "table_rebound_0"}},
    // The cue collection's two layouts are shown with its sheet; the avatar shop with the avatars'.
    {"cue_management_static", {"cue_management"}},
    {"cue_management_scrollable", {"cue_management"}},
    {"select_avatar", {"select_avatar", "avatars"}},
};

struct Sheet {
    std::set<std::string> frames;
    std::map<std::string, engine::Rect> rects;
    engine::Size size;
    std::string texture;  // file name beside the list
};

Sheet readSheet(const fs::path& plist) {
    Sheet sheet;
    const engine::ValueMap root = engine::FileUtils::getInstance()->getValueMapFromFile(plist.string());
    for (const auto& [name, frame] : root.get("frames").asValueMap()) {
        sheet.frames.insert(name);
        sheet.rects[name] = engine::rectFromString(frame.asValueMap().get("frame").asString());
    }
    const engine::ValueMap& metadata = root.get("metadata").asValueMap();
    sheet.size = engine::sizeFromString(metadata.get("size").asString());
    sheet.texture = metadata.get("textureFileName").asString();
    return sheet;
}

// Base sheets by name, and language variants by "sheet/language".
struct Pack {
    std::map<std::string, Sheet> sheets;
    std::map<std::string, Sheet> variants;

    bool has(const std::vector<std::string>& sheetNames, const std::string& frame) const {
        for (const std::string& name : sheetNames) {
            auto found = sheets.find(name);
            if (found != sheets.end() && found->second.frames.count(frame))
                return true;
        }
        return false;
    }
};

Pack readPack() {
    Pack pack;
    const fs::path textures = packageRoot() / "textures";
    if (!fs::exists(textures))
        return pack;
    for (const auto& entry : fs::recursive_directory_iterator(textures)) {
        if (entry.path().extension() != ".plist")
            continue;
        const fs::path relative = fs::relative(entry.path(), textures);
        std::string name = relative.string();
        name.resize(name.size() - 6);
        (relative.has_parent_path() ? pack.variants : pack.sheets)[name] = readSheet(entry.path());
    }
    return pack;
}

// The frames that an object of a layout or the code needs, as alternatives in order: the first
// list that exists in full serves. Empty when the kind needs no frame. Image name first, then the
// full name, as the view retries a creator that finds no frame.
std::vector<std::vector<std::string>> framesFor(const std::string& name) {
    const std::string image = Localiser::getFilename(name);
    const std::string prefix = image.substr(0, 3);
    std::vector<std::vector<std::string>> choices;
    for (const std::string& base : {image, name}) {
        if (prefix == "btn") {
            choices.push_back({base + "_unpressed.png"});
            choices.push_back({base + ".png"});
        } else if (prefix == "chk") {
            choices.push_back({base + "_unchecked.png"});
            choices.push_back({base + ".png"});
        } else if (prefix == "cmp" || prefix == "pa9" || prefix == "txt" || prefix == "lbl") {
            choices.push_back({base + ".png"});
        }
    }
    return choices;
}

bool knownKind(const std::string& name) {
    static const std::set<std::string> kinds = {"bg_", "lbl", "loc", "cmp", "pa9", "txt",
                                                "btn", "chk", "rec", "pos", "off"};
    // Points that a view reads by name and never builds: the coin toss's flight.
    static const std::set<std::string> points = {"coin_top", "coin_end"};
    return kinds.count(Localiser::getFilename(name).substr(0, 3)) != 0 || points.count(name) != 0;
}

std::string missingFrames(const Pack& pack, const std::vector<std::string>& sheets, const std::string& name) {
    const auto choices = framesFor(name);
    if (choices.empty())
        return "";
    for (const auto& choice : choices) {
        bool all = true;
        for (const std::string& frame : choice) all = all && pack.has(sheets, frame);
        if (all)
            return "";
    }
    return choices.front().front();
}

// A "rec_W_H_RRGGBBAA" name: width, height and eight hexadecimal digits.
bool isRectName(const std::string& name) {
    static const std::regex rect(R"(rec_\d+_\d+_[0-9A-Fa-f]{8}(_.*)?)");
    return std::regex_match(name, rect);
}

std::vector<fs::path> layoutFiles() {
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(sourceRoot() / "assets" / "layouts"))
        if (entry.path().extension() == ".plist")
            files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

// The code outside comments: a line's text from an unquoted "//" on is dropped.
std::string withoutComments(const std::string& text) {
    std::string out;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        bool quoted = false;
        for (size_t i = 0; i < line.size(); ++i) {
            if (line[i] == '"' && (i == 0 || line[i - 1] != '\\'))
                quoted = !quoted;
            if (!quoted && line.compare(i, 2, "//") == 0) {
                line.resize(i);
                break;
            }
        }
        out += line + "\n";
    }
    return out;
}

// Every name of the library's code (outside comments) that the pattern captures, with a file that
// names it: the first of the groups that matched.
std::map<std::string, std::string> namesInCode(const std::regex& pattern,
                                               const std::vector<int>& groups = {1}) {
    std::map<std::string, std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(sourceRoot() / "src")) {
        const std::string ext = entry.path().extension().string();
        if (ext != ".cpp" && ext != ".h")
            continue;
        const std::string text = withoutComments(readFile(entry.path()));
        for (std::sregex_iterator it(text.begin(), text.end(), pattern), end; it != end; ++it)
            for (int group : groups)
                if ((*it)[group].matched) {
                    names.emplace((*it)[group].str(), fs::relative(entry.path(), sourceRoot()).string());
                    break;
                }
    }
    return names;
}

class AssetPackTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(fs::exists(packageRoot() / "textures")) << "build the sheets target first";
        engine::FileUtils::getInstance()->setSearchPaths({packageRoot().string()});
        pack_ = readPack();
    }

    Pack pack_;
};

TEST_F(AssetPackTest, EveryLayoutObjectHasItsFramesAndEveryPropertyIsWellFormed) {
    const auto files = layoutFiles();
    ASSERT_FALSE(files.empty());
    // Properties may name an object of a layout added before, so any layout's object counts.
    std::set<std::string> objects;
    for (const fs::path& file : files)
        for (const auto& [key, value] :
             engine::FileUtils::getInstance()->getValueMapFromFile("layouts/" + file.filename().string()))
            objects.insert(key);
    // Numbers may be written as numbers or as texts.
    auto isNumber = [](const engine::Value& value) {
        return value.isNumber() || std::regex_match(value.asString(), std::regex(R"(-?\d+(\.\d+)?)"));
    };
    std::string faults;
    for (const fs::path& file : files) {
        const std::string layout = file.stem().string();
        const engine::ValueMap dict =
            engine::FileUtils::getInstance()->getValueMapFromFile("layouts/" + layout + ".plist");
        if (dict.empty())
            faults += "\n  " + layout + ": not packaged, broken or empty";
        // A view named after its layout loads its own sheet beside the shared ones.
        std::vector<std::string> sheets = SHARED_SHEETS;
        sheets.push_back(layout);
        if (auto more = LAYOUT_SHEETS.find(layout); more != LAYOUT_SHEETS.end())
            sheets.insert(sheets.end(), more->second.begin(), more->second.end());
        for (const auto& [key, value] : dict) {
            const size_t colon = key.find(':');
            if (colon != std::string::npos) {
                const std::string object = key.substr(0, colon), property = key.substr(colon + 1);
                if (!objects.count(object))
                    faults += "\n  " + layout + ": " + key + " names no object of any layout";
                // A panel may keep further sizes for its variants ("size_2", ...).
                const bool point = property == "size" || property == "anchor" ||
                                   std::regex_match(property, std::regex(R"(size_\d+)"));
                if (point && !std::regex_match(value.asString(), std::regex(R"(\{-?[\d.]+,-?[\d.]+\})")))
                    faults += "\n  " + layout + ": " + key + " is no {x,y} text";
                else if (!point && property != "scale" && property != "rotation" && property != "z")
                    faults += "\n  " + layout + ": " + key + " is no property the views know";
                else if (!point && !isNumber(value))
                    faults += "\n  " + layout + ": " + key + " is no number";
                continue;
            }
            if (!std::regex_match(value.asString(), std::regex(R"(\{-?[\d.]+,-?[\d.]+\})")))
                faults += "\n  " + layout + ": " + key + " has no {x,y} position";
            if (!knownKind(key))
                faults += "\n  " + layout + ": " + key + " is of no object kind";
            else if (key.rfind("rec", 0) == 0 && !isRectName(key))
                faults += "\n  " + layout + ": " + key + " is no rec_W_H_RRGGBBAA name";
            else if (const std::string missing = missingFrames(pack_, sheets, key); !missing.empty())
                faults += "\n  " + layout + ": " + key + " needs " + missing;
        }
    }
    EXPECT_TRUE(faults.empty()) << faults;
}

TEST_F(AssetPackTest, EveryFrameTheCodeNamesIsInASheet) {
    std::map<std::string, std::string> asked =
        namesInCode(std::regex(R"re("((?:cmp|pa9|btn|chk|txt|lbl)_[a-z0-9_]*[a-z0-9])")re"));
    // Whole frame names (suffixes such as "_pressed.png" are completed by the code).
    std::map<std::string, std::string> frames =
        namesInCode(std::regex(R"re("([A-Za-z0-9][A-Za-z0-9_]*\.png)")re"));
    // What the game view base asks for by name or builds from a family.
    for (const char* frame :
         {"bg_wallpaper.png", "cmp_avatar_mask.png", "cmp_avatar_default.png", "ball_large_gloss.png"})
        frames.emplace(frame, "the game view base");
    // The computer opponent's picture, by the avatar id the server gives it, in both sheets that
    // hold the built-in avatars (the play views load one, the others the shared one).
    for (const char* sheet : {"avatar", "common_components"})
        if (!pack_.has({sheet}, "cmp_avatar_-1001.png"))
            frames.emplace(std::string("cmp_avatar_-1001.png in ") + sheet, "the computer's avatar");
    for (int level = 1; level <= 100; ++level)
        frames.emplace("cmp_level_icon_" + std::to_string(level / 5 * 5) + ".png", "the level icons");
    for (const char* object : {"cmp_top_banner", "btn_back", "btn_menu", "cmp_main_menu_top_panel",
                               "btn_framed_blue_plus_1", "btn_framed_blue_plus_2"})
        asked.emplace(object, "the game view base and the credits panel");
    // Names of no picture: the table view's cue stick shows the cue's own picture, and the table's
    // shadow and pockets pieces are only ever left out of its layout.
    for (const char* object : {"cmp_cue_stick", "cmp_table_pockets", "cmp_table_shadow"}) asked.erase(object);

    std::vector<std::string> everySheet;
    for (const auto& [name, sheet] : pack_.sheets) everySheet.push_back(name);
    std::string missing;
    for (const auto& [frame, file] : frames)
        // A picture packaged as a file of its own (a model's texture) is no frame.
        if (!pack_.has(everySheet, frame) && !fs::exists(packageRoot() / "models" / frame))
            missing += "\n  " + frame + " (" + file + ")";
    for (const auto& [name, file] : asked)
        if (const std::string frame = missingFrames(pack_, everySheet, name); !frame.empty())
            missing += "\n  " + frame + " for " + name + " (" + file + ")";
    EXPECT_TRUE(missing.empty()) << "add these to a recipe in assets/sheets/:" << missing;
}

TEST_F(AssetPackTest, EveryLayoutTheCodeLoadsIsPackagedWithItsMarkers) {
    // addObjects(screen, layout, ...) or addObjects(layout, params, ...), and getLayoutPlist(layout).
    std::map<std::string, std::string> layouts;
    for (const auto& [name, file] : namesInCode(std::regex(R"re(getLayoutPlist\s*\(\s*"([a-z0-9_]+)")re")))
        layouts.emplace(name, file);
    const std::regex addObjects(R"re(addObjects\s*\(\s*"([a-z0-9_]*)"\s*,\s*(?:"([a-z0-9_]+)")?)re");
    for (const auto& [name, file] : namesInCode(addObjects, {2, 1}))
        if (!name.empty())
            layouts.emplace(name, file);

    // Layouts named through constants: the dialogs' by kind (the message and the ball go to these
    // markers), the credits panel's, the splash view's and the connection screens'.
    const std::map<std::string, std::vector<std::string>> required = {
        {"loading", {"pos_text", "pos_loading_ball"}},
        {"success", {"pos_text"}},
        {"generic_error", {"pos_text"}},
        {"splash_screen", {"cmp_loading_bg_bar", "cmp_loading_bar", "cmp_company_logo"}},
        {"disconnected", {"btn_framed_blue"}},
        {"server_down", {"btn_framed_blue"}},
        {"server_unreachable", {"btn_framed_blue"}},
        {"update", {"btn_framed_blue"}},
        {"credits_panel",
         {"pos_credits_amount_1", "pos_credits_amount_2", "btn_framed_blue_plus_1",
          "btn_framed_blue_plus_2"}},
        {"turn_timer", {"pos_turn_time_remaining"}},
        {"game_replay", {"pos_player_indicator_2"}},
        {"game_replay_panel",
         {"cmp_replay_panel", "btn_exit_replay", "btn_skip_ahead", "btn_last_turn", "btn_next_turn",
          "btn_autoplay_on", "btn_autoplay_off", "btn_fast_replay", "btn_normal_replay", "loc_autoplay",
          "loc_last_turn", "loc_next_turn", "loc_skip_ahead", "loc_exit_replay", "loc_fast_replay",
          "loc_normal_replay"}},
        // The popups over the table read these by name.
        {"flipping_coin", {"coin_top", "coin_end", "pos_textline_1"}},
        {"challenge_popup", {"pos_opponent_name", "btn_framed_blue", "btn_framed_red_sml", "btn_framed_close"}},
        {"forfeit", {"cmp_popup_sml", "loc_forfeit_game", "loc_forfeit_tournament", "btn_framed_blue",
                     "btn_framed_red_sml"}},
        {"match_results",
         {"loc_you_won", "loc_you_lost", "loc_streak", "cmp_celebration", "cmp_match_panel", "pos_player_name",
          "pos_player_avatar", "pos_opponent_name", "pos_opponent_avatar", "pos_match_outcome",
          "pos_match_outcome_points", "pos_total_points", "pos_coin_total", "pos_xp_reward", "pos_streak_points",
          "pos_par_sparkle", "btn_framed_close", "btn_framed_blue_sml", "off_level_icon", "off_level"}},
        // The shops place the packs' labels by pack 1's markers, and show the badges once priced.
        {"coins_shop",
         {"btn_coin_shop_image_1", "btn_coin_shop_image_6", "pos_coin_shop_amount_panel_1",
          "pos_coin_shop_cost_panel_1", "pos_credits_panel", "cmp_best_value", "cmp_most_popular", "loc_coins"}},
        {"gem_shop",
         {"btn_gem_shop_image_1", "btn_gem_shop_image_6", "pos_gem_shop_amount_panel_1", "pos_gem_shop_cost_panel_1",
          "pos_credits_panel", "cmp_best_value", "cmp_most_popular", "loc_gems"}},
        {"more_coins", {"btn_framed_blue", "btn_framed_red_sml"}},
        {"match_results_live", {"btn_framed_blue_3", "btn_framed_blue_1", "btn_framed_blue_2"}},
        {"match_results_turn", {"btn_framed_blue_3", "btn_framed_blue_1", "btn_framed_blue_2", "btn_framed_blue_4"}},
    };
    for (const auto& [name, keys] : required)
        layouts.emplace(name, "the dialogs, the popups, the credits panel and the splash view");

    std::string missing;
    for (const auto& [layout, file] : layouts) {
        if (!fs::exists(packageRoot() / "layouts" / (layout + ".plist"))) {
            missing += "\n  layouts/" + layout + ".plist (" + file + ")";
            continue;
        }
        auto keys = required.find(layout);
        if (keys == required.end())
            continue;
        const engine::ValueMap dict =
            engine::FileUtils::getInstance()->getValueMapFromFile("layouts/" + layout + ".plist");
        for (const std::string& key : keys->second)
            if (!dict.contains(key))
                missing += "\n  " + key + " in layouts/" + layout + ".plist";
    }
    EXPECT_TRUE(missing.empty()) << missing;
}

TEST_F(AssetPackTest, SheetsFitTheirTexturesWithoutOverlaps) {
    ASSERT_FALSE(pack_.sheets.empty());
    for (const auto& name : SHARED_SHEETS) EXPECT_TRUE(pack_.sheets.count(name)) << name;
    auto check = [](const std::string& name, const Sheet& sheet) {
        SCOPED_TRACE(name);
        ASSERT_FALSE(sheet.frames.empty());
        // The cache clean-up cuts 8 characters off texture keys: ".pvr.ccz".
        const std::string expected = fs::path(name).filename().string() + ".pvr.ccz";
        EXPECT_EQ(sheet.texture, expected);
        const std::string bytes =
            readFile(packageRoot() / "textures" / fs::path(name).parent_path() / sheet.texture);
        ASSERT_GE(bytes.size(), 24u);
        EXPECT_EQ(bytes.substr(1, 3), "PNG");
        auto be32 = [&](size_t at) {
            return static_cast<float>((static_cast<unsigned char>(bytes[at]) << 24) |
                                      (static_cast<unsigned char>(bytes[at + 1]) << 16) |
                                      (static_cast<unsigned char>(bytes[at + 2]) << 8) |
                                      static_cast<unsigned char>(bytes[at + 3]));
        };
        EXPECT_EQ(be32(16), sheet.size.width);
        EXPECT_EQ(be32(20), sheet.size.height);
        for (const auto& [frame, rect] : sheet.rects) {
            EXPECT_GT(rect.size.width, 0) << frame;
            EXPECT_GE(rect.origin.x, 0) << frame;
            EXPECT_GE(rect.origin.y, 0) << frame;
            EXPECT_LE(rect.getMaxX(), sheet.size.width) << frame;
            EXPECT_LE(rect.getMaxY(), sheet.size.height) << frame;
            for (const auto& [other, otherRect] : sheet.rects) {
                if (other >= frame)
                    continue;
                EXPECT_FALSE(rect.getMaxX() > otherRect.origin.x && otherRect.getMaxX() > rect.origin.x &&
                             rect.getMaxY() > otherRect.origin.y && otherRect.getMaxY() > rect.origin.y)
                    << frame << " overlaps " << other;
            }
        }
    };
    for (const auto& [name, sheet] : pack_.sheets) check(name, sheet);
    for (const auto& [name, sheet] : pack_.variants) check(name, sheet);
}

TEST_F(AssetPackTest, LanguageVariantsOnlyOverrideFramesOfTheirSheet) {
    EXPECT_TRUE(pack_.variants.count(std::string("common_components/") + Localiser::ENGLISH))
        << "British English falls back on it";
    for (const auto& [name, variant] : pack_.variants) {
        const std::string sheet = fs::path(name).parent_path().string();
        const std::string language = fs::path(name).filename().string();
        EXPECT_TRUE(std::regex_match(language, std::regex("[a-z]{2}(-[A-Za-z]+)?"))) << name;
        auto base = pack_.sheets.find(sheet);
        ASSERT_NE(base, pack_.sheets.end()) << name << " has no sheet " << sheet;
        for (const std::string& frame : variant.frames) {
            EXPECT_TRUE(base->second.frames.count(frame)) << name << ": " << frame << " overrides nothing";
            EXPECT_EQ(variant.rects.at(frame).size, base->second.rects.at(frame).size)
                << name << ": " << frame << " changes size";
        }
    }
}

TEST_F(AssetPackTest, TheEngineCacheLoadsSheetsAndVariantsReplaceFrames) {
    auto* cache = engine::SpriteFrameCache::getInstance();
    ASSERT_TRUE(cache->addSpriteFramesWithFile("textures/common_components.plist"));
    engine::SpriteFrame* mask = cache->getSpriteFrameByName("cmp_avatar_mask.png");
    ASSERT_NE(mask, nullptr);
    EXPECT_EQ(mask->getRect().size, engine::Size(128, 128));
    engine::SpriteFrame* menu = cache->getSpriteFrameByName("btn_menu_unpressed.png");
    ASSERT_NE(menu, nullptr);
    const engine::Rect baseRect = menu->getRect();

    ASSERT_TRUE(cache->addSpriteFramesWithFile("textures/common_components/de.plist"));
    engine::SpriteFrame* german = cache->getSpriteFrameByName("btn_menu_unpressed.png");
    ASSERT_NE(german, nullptr);
    EXPECT_NE(german, menu);
    EXPECT_EQ(german->getRect().size, baseRect.size);
    // Frames the variant doesn't draw stay those of the sheet.
    EXPECT_EQ(cache->getSpriteFrameByName("cmp_avatar_mask.png"), mask);
}

TEST_F(AssetPackTest, BallModelsAreClosedOutwardFacingMeshes) {
    for (const char* model : {"pool_ball.obj", "pool_ball_high.obj"}) {
        SCOPED_TRACE(model);
        engine::ObjMesh mesh;
        std::string error;
        ASSERT_TRUE(engine::ObjMesh::parse(readFile(packageRoot() / "models" / model), mesh, error)) << error;
        ASSERT_GT(mesh.triangleCount(), 100u);
        int inward = 0;
        double area = 0;
        for (size_t t = 0; t < mesh.triangleCount(); ++t) {
            const engine::Vec3 a = mesh.positions[mesh.corners[3 * t].position];
            const engine::Vec3 b = mesh.positions[mesh.corners[3 * t + 1].position];
            const engine::Vec3 c = mesh.positions[mesh.corners[3 * t + 2].position];
            for (int k = 0; k < 3; ++k) {
                const auto& corner = mesh.corners[3 * t + k];
                ASSERT_GE(corner.uv, 0);
                const engine::Vec2 uv = mesh.uvs[static_cast<size_t>(corner.uv)];
                EXPECT_TRUE(uv.x >= 0 && uv.x <= 1 && uv.y >= 0 && uv.y <= 1);
            }
            // Back-face culling needs counter-clockwise faces seen from outside.
            const double ux = b.x - a.x, uy = b.y - a.y, uz = b.z - a.z;
            const double vx = c.x - a.x, vy = c.y - a.y, vz = c.z - a.z;
            const double nx = uy * vz - uz * vy, ny = uz * vx - ux * vz, nz = ux * vy - uy * vx;
            const double outward = nx * (a.x + b.x + c.x) + ny * (a.y + b.y + c.y) + nz * (a.z + b.z + c.z);
            inward += outward <= 0;
            area += std::sqrt(nx * nx + ny * ny + nz * nz) / 2;
        }
        EXPECT_EQ(inward, 0);
        // Closed: the faces cover (nearly) the whole sphere of the model's radius.
        double radius = 0;
        for (const engine::Vec3& p : mesh.positions)
            radius = std::max(radius, std::sqrt(double(p.x) * p.x + double(p.y) * p.y + double(p.z) * p.z));
        EXPECT_NEAR(area / (4 * 3.14159265358979 * radius * radius), 1.0, 0.03);
    }
    // Every model the code names is packaged.
    for (const auto& [model, file] : namesInCode(std::regex(R"re("([A-Za-z0-9_]+\.obj)")re")))
        EXPECT_TRUE(fs::exists(packageRoot() / "models" / model)) << model << " (" << file << ")";
    const std::string texture = readFile(packageRoot() / "models" / "ball_large_texture.png");
    ASSERT_GE(texture.size(), 8u);
    EXPECT_EQ(texture.substr(1, 3), "PNG");
    engine::Sprite3D* ball =
        engine::Sprite3D::create("models/pool_ball_high.obj", "models/ball_large_texture.png");
    ASSERT_NE(ball, nullptr);
    EXPECT_TRUE(ball->hasMesh());
}

TEST_F(AssetPackTest, TheTossCoinShowsItsWinFaceAtNinetyDegreesAndItsLossFaceAtTwoSeventy) {
    engine::Sprite3D* coin = engine::Sprite3D::create("models/pr_coin.obj", "models/pr_coin_texture.png");
    ASSERT_NE(coin, nullptr);
    EXPECT_EQ(readFile(packageRoot() / "models" / "pr_coin_texture.png").substr(1, 3), "PNG");
    // The faces are the left (win) and right (loss) squares of the picture; the rim is below them.
    auto facing = [&](float angle) {
        coin->setRotation3D(engine::Vec3(angle, 0, 0));
        engine::RenderQueue queue;
        coin->visit(queue, engine::AffineTransform::IDENTITY);
        int win = 0, loss = 0;
        for (const engine::DrawItem& item : queue.items())
            for (const engine::Vertex& v : item.vertices)
                if (v.v < 0.9f)
                    ++(v.u < 0.5f ? win : loss);
        return std::make_pair(win, loss);
    };
    const auto won = facing(90);
    EXPECT_GT(won.first, 100);
    EXPECT_EQ(won.second, 0);
    const auto lost = facing(270);
    EXPECT_EQ(lost.first, 0);
    EXPECT_GT(lost.second, 100);
}

TEST_F(AssetPackTest, TheSparkleParticlesLoadWithTheirPicture) {
    engine::ParticleSystem* sparkle = engine::ParticleSystem::create("particles/par_sparkle.plist");
    ASSERT_NE(sparkle, nullptr);
    EXPECT_GT(sparkle->getConfig().maxParticles, 0);
    EXPECT_EQ(readFile(packageRoot() / "particles" / "par_sparkle.png").substr(1, 3), "PNG");
}

TEST_F(AssetPackTest, TheTablesBallsAreAsLargeAsTheirBodiesAndEveryBallAndCueHasItsPicture) {
    // Drawn at the table's scale, the table's ball must cover its body, no more and no less.
    engine::ObjMesh mesh;
    std::string error;
    ASSERT_TRUE(engine::ObjMesh::parse(readFile(packageRoot() / "models" / "pool_ball.obj"), mesh, error)) << error;
    double radius = 0;
    for (const engine::Vec3& p : mesh.positions)
        radius = std::max(radius, std::sqrt(double(p.x) * p.x + double(p.y) * p.y + double(p.z) * p.z));
    double ballRadius = 0;
    for (const auto& [name, value] : referenceTableConfig())
        if (name == "ball_radius")
            ballRadius = value;
    EXPECT_NEAR(radius, ballRadius, 1e-4);
    // The mesh's texture by ball number, and the packaged cue pictures (the catalogue falls back
    // on cue 1).
    auto isPng = [](const fs::path& path) { return readFile(path).substr(1, 3) == "PNG"; };
    for (int ball = 0; ball <= 15; ++ball)
        EXPECT_TRUE(isPng(packageRoot() / "models" / ("ball_" + std::to_string(ball) + ".png"))) << ball;
    EXPECT_TRUE(isPng(packageRoot() / "layouts" / "cue" / "1.png"));
}

// The rows of a query on a built seed database, as texts of the first column.
std::set<std::string> seedTexts(const std::string& database, const std::string& sql) {
    std::set<std::string> rows;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2((packageRoot() / database).c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK)
            while (sqlite3_step(statement) == SQLITE_ROW)
                rows.insert(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    return rows;
}

TEST_F(AssetPackTest, EveryCueAndLevelHasItsPictureAndNames) {
    const std::set<std::string> texts =
        seedTexts("display.db", "SELECT text_name FROM localised_text WHERE language = 'en'");
    // The game server's catalogue: cues 1 to 5, special attributes 1 to 5.
    for (int id = 1; id <= 5; ++id) {
        SCOPED_TRACE(id);
        EXPECT_TRUE(texts.count("cue_name_" + std::to_string(id)));
        EXPECT_TRUE(texts.count("cue_special_attribute_name_" + std::to_string(id)));
        EXPECT_EQ(readFile(packageRoot() / "layouts" / "cue" / (std::to_string(id) + ".png")).substr(1, 3), "PNG");
    }
    for (int level = 1; level <= 100; ++level) {
        SCOPED_TRACE(level);
        const std::string group = std::to_string(level / 5 * 5);
        EXPECT_TRUE(texts.count("level_name_" + group));
        EXPECT_TRUE(pack_.has({"common_components"}, "cmp_level_icon_" + group + ".png"));
    }
    EXPECT_EQ(seedTexts("pool.db", "SELECT name FROM sqlite_master WHERE type = 'table' AND name = 'cue'").size(), 1u);
}

// Every language the game has texts for gets a row of the language list (its name, flag and box
// places) and a flag; its name is a text of its own.
TEST_F(AssetPackTest, EveryShippedLanguageHasItsPlaceFlagAndName) {
    const std::set<std::string> languages =
        seedTexts("display.db", "SELECT DISTINCT language FROM localised_text WHERE language <> ''");
    const std::set<std::string> names = seedTexts("display.db", "SELECT text_name FROM localised_text");
    EXPECT_GE(languages.size(), 2u);
    const engine::ValueMap layout =
        engine::FileUtils::getInstance()->getValueMapFromFile((sourceRoot() / "assets/layouts/language.plist").string());
    for (size_t n = 1; n <= languages.size(); ++n)
        for (const std::string key : {"pos_language_", "pos_flag_", "pos_tab_"})
            EXPECT_TRUE(layout.find(key + std::to_string(n)) != layout.end()) << key << n;
    for (const std::string& code : languages) {
        EXPECT_TRUE(pack_.has({"language"}, "cmp_" + code + ".png")) << code;
        EXPECT_TRUE(names.count("language_" + code)) << code;
    }
}

}  // namespace
}  // namespace pool
