// The seed display database must hold an English text for every text name the game asks for.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "LocaliserFixture.h"
#include "core/Localiser.h"

namespace pool {
namespace {

namespace fs = std::filesystem;
using testing::readSourceFile;
using testing::sourceRoot;

std::string readFile(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Text name to the first file that asks for it.
using Names = std::map<std::string, std::string>;

void collect(const std::string& text, const std::regex& pattern, const std::string& file, Names& names) {
    for (std::sregex_iterator it(text.begin(), text.end(), pattern), end; it != end; ++it)
        names.emplace((*it)[1].str(), file);
}

// Whole literal names given to the text lookup (not prefixes that are completed), and the message, label and
// error constants anywhere in the code (names ending in "_" are prefixes that callers complete); layout
// objects that show a text ("loc" labels, "lbl" image labels) by their unnumbered name.
Names namesAskedFor() {
    const std::regex lookup(R"re(getText(?:Format)?\s*\(\s*"([^"]+)"\s*[,)])re");
    const std::regex constant(R"re("((?:msg|loc|error)_[A-Za-z0-9_]*[A-Za-z0-9])")re");
    const std::regex layoutObject(R"re(<key>((?:loc|lbl)_[A-Za-z0-9_]*)</key>)re");
    Names names;
    for (const auto& entry : fs::recursive_directory_iterator(sourceRoot() / "src")) {
        const std::string ext = entry.path().extension().string();
        if (ext != ".cpp" && ext != ".h")
            continue;
        const std::string text = readFile(entry.path());
        const std::string file = fs::relative(entry.path(), sourceRoot()).string();
        collect(text, lookup, file, names);
        // A "loc" constant may name a numbered layout label, whose text has the unnumbered name.
        Names constants;
        collect(text, constant, file, constants);
        for (const auto& [name, where] : constants)
            names.emplace(name.rfind("loc_", 0) == 0 ? Localiser::getFilename(name) : name, where);
    }
    const fs::path layouts = sourceRoot() / "assets" / "layouts";
    if (fs::exists(layouts))
        for (const auto& entry : fs::recursive_directory_iterator(layouts)) {
            if (entry.path().extension() != ".plist")
                continue;
            Names objects;
            collect(readFile(entry.path()), layoutObject, entry.path().filename().string(), objects);
            for (const auto& [name, file] : objects) names.emplace(Localiser::getFilename(name), file);
        }
    // Names joined from a prefix constant and a number constant, wherever the code asks for one.
    std::multimap<std::string, std::string> textConstants;
    std::multimap<std::string, std::string> numberConstants;
    const std::regex textConstant(R"re(constexpr\s+const\s+char\s*\*\s*([A-Z][A-Z0-9_]*)\s*=\s*"([^"]*)")re");
    const std::regex numberConstant(R"re(constexpr\s+int\s+([A-Z][A-Z0-9_]*)\s*=\s*(-?[0-9]+)\s*;)re");
    const std::regex joined(
        R"re(getText\s*\(\s*([A-Z][A-Z0-9_]*)\s*\+\s*std::to_string\s*\(\s*([A-Z][A-Z0-9_]*)\s*\)\s*\))re");
    std::vector<std::pair<std::string, std::string>> sources;
    for (const auto& entry : fs::recursive_directory_iterator(sourceRoot() / "src")) {
        const std::string ext = entry.path().extension().string();
        if (ext == ".cpp" || ext == ".h")
            sources.emplace_back(fs::relative(entry.path(), sourceRoot()).string(), readFile(entry.path()));
    }
    for (const auto& [file, text] : sources) {
        for (std::sregex_iterator it(text.begin(), text.end(), textConstant), end; it != end; ++it)
            textConstants.emplace((*it)[1].str(), (*it)[2].str());
        for (std::sregex_iterator it(text.begin(), text.end(), numberConstant), end; it != end; ++it)
            numberConstants.emplace((*it)[1].str(), (*it)[2].str());
    }
    for (const auto& [file, text] : sources)
        for (std::sregex_iterator it(text.begin(), text.end(), joined), end; it != end; ++it) {
            const auto prefixes = textConstants.equal_range((*it)[1].str());
            const auto numbers = numberConstants.equal_range((*it)[2].str());
            for (auto prefix = prefixes.first; prefix != prefixes.second; ++prefix)
                for (auto number = numbers.first; number != numbers.second; ++number)
                    names.emplace(prefix->second + number->second, file);
        }
    // A move's foul is described for every foul type the move knows (none is no foul).
    const std::string moveHeader = readFile(sourceRoot() / "src" / "table" / "Move.h");
    const std::regex foulType(R"re(constexpr\s+int\s+FOUL_(?!NONE\b)[A-Z_]+\s*=\s*([0-9]+)\s*;)re");
    for (std::sregex_iterator it(moveHeader.begin(), moveHeader.end(), foulType), end; it != end; ++it)
        names.emplace("foul_description_" + (*it)[1].str(), "src/table/Move.h");
    // Names the localiser builds itself: the game's name and the month family.
    names.emplace("app_name", "src/core/Localiser.cpp");
    for (int month = 1; month <= 12; ++month)
        names.emplace("month_" + std::to_string(month), "src/core/LocaliserFormat.cpp");
    return names;
}

// The rows of a display database built from the seed SQL: language to text name to row count
// (language "" for the rows that serve every language).
std::map<std::string, std::map<std::string, int>> seedTexts() {
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
    // The schema, then every companion file of rows, as the seed-database builder runs them.
    std::vector<std::string> files = {"assets/sql/display.sql"};
    std::vector<std::string> companions;
    for (const auto& entry : fs::directory_iterator(sourceRoot() / "assets" / "sql"))
        if (entry.path().filename().string().rfind("display-", 0) == 0)
            companions.push_back("assets/sql/" + entry.path().filename().string());
    std::sort(companions.begin(), companions.end());
    files.insert(files.end(), companions.begin(), companions.end());
    for (const std::string& file : files) {
        char* error = nullptr;
        const std::string sql = readSourceFile(file);
        EXPECT_FALSE(sql.empty()) << file;
        EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK)
            << file << ": " << (error ? error : "");
        sqlite3_free(error);
    }
    std::map<std::string, std::map<std::string, int>> texts;
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db, "SELECT language, text_name FROM localised_text", -1, &statement, nullptr);
    auto column = [&](int i) {
        const unsigned char* text = sqlite3_column_text(statement, i);
        return text ? std::string(reinterpret_cast<const char*>(text)) : std::string();
    };
    while (sqlite3_step(statement) == SQLITE_ROW)
        ++texts[column(0)][column(1)];
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return texts;
}

std::map<std::string, int> englishSeedTexts() {
    return seedTexts()["en"];
}

TEST(TextCatalogueTest, EveryTextNameTheCodeUsesHasAnEnglishRow) {
    const Names asked = namesAskedFor();
    const std::map<std::string, int> seeded = englishSeedTexts();
    EXPECT_TRUE(asked.count("msg_loading")) << "the scan found nothing: is the source tree where it was?";

    std::string missing;
    for (const auto& [name, file] : asked)
        if (!seeded.count(name))
            missing += "\n  " + name + " (" + file + ")";
    EXPECT_TRUE(missing.empty()) << "add these to a display-texts SQL file in assets/sql/:" << missing;
}

// A text missing from one language must not show as an empty line there (a live turn that ran out
// showed "Foul!", a blank line, then the opponent's turn): every shipped language has it, or a
// neutral row, or the English row that both lookups fall back to.
TEST(TextCatalogueTest, EveryTextNameTheCodeUsesExistsInEveryShippedLanguage) {
    const Names asked = namesAskedFor();
    EXPECT_TRUE(asked.count("foul_description_1")) << "a name joined from two constants was not found";
    std::map<std::string, std::map<std::string, int>> seeded = seedTexts();
    const std::map<std::string, int> neutral = seeded[""];
    std::string missing;
    for (const auto& [language, texts] : seeded) {
        if (language.empty())
            continue;
        for (const auto& [name, file] : asked)
            if (!texts.count(name) && !neutral.count(name) && !seeded["en"].count(name))
                missing += "\n  " + language + ": " + name + " (" + file + ")";
    }
    EXPECT_FALSE(seeded["en"].empty());
    EXPECT_TRUE(missing.empty()) << "add these to a display-texts SQL file in assets/sql/:" << missing;
}

// A language chosen in the settings shows at once on the settings' screens and those they open:
// every text of their layouts has a row in each shipped language (a title or body left to the
// English fallback reads as the change not taking).
TEST(TextCatalogueTest, TheSettingsScreensHaveEveryTextInEveryShippedLanguage) {
    std::map<std::string, std::map<std::string, int>> seeded = seedTexts();
    const std::regex label(R"(<key>(loc_[A-Za-z0-9_]+)</key>)");
    std::string missing;
    for (const char* layout : {"settings_general", "settings_general_android", "settings_general_google_play",
                               "language", "tutorial_list", "block_management", "credits"}) {
        const std::string text = readSourceFile(std::string("assets/layouts/") + layout + ".plist");
        EXPECT_FALSE(text.empty()) << layout;
        for (std::sregex_iterator it(text.begin(), text.end(), label), end; it != end; ++it) {
            const std::string name = Localiser::getFilename((*it)[1].str());
            for (const auto& [language, texts] : seeded)
                if (!language.empty() && language != "en" && !texts.count(name))
                    missing += "\n  " + std::string(layout) + ": " + name + " (" + language + ")";
        }
    }
    EXPECT_GT(seeded.size(), 2u) << "no other language shipped";
    EXPECT_TRUE(missing.empty()) << "add these to assets/sql/display-texts-languages.sql:" << missing;
}

TEST(TextCatalogueTest, SeedHasOneEnglishRowPerName) {
    std::string duplicated;
    for (const auto& [name, count] : englishSeedTexts())
        if (count > 1)
            duplicated += " " + name;
    EXPECT_TRUE(duplicated.empty()) << "more than one English row:" << duplicated;
}

}  // namespace
}  // namespace pool
