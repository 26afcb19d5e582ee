/*
 * Pins down how texts are looked up, cached, filled in and replaced by the localiser, using real
 * database files. Many tests follow one pattern: read a text, change its row behind the
 * localiser's back, then read again to see whether the cache or the table answered. Others cover
 * the choice of language from the device and from the stored setting, the storing of server texts
 * on a background worker, and start-up with a damaged or blocked display database. Since lookups
 * fill the caches, the order of calls within a test is part of what it checks.
 */
#include "core/Localiser.h"

#include <gtest/gtest.h>
#include <json/reader.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "LocaliserFixture.h"
#include "core/ConfigStore.h"
#include "core/Database.h"
#include "engine/base/Log.h"
#include "engine/res/UserDefault.h"

namespace pool {
namespace {

using testing::LocaliserFixture;

// Adds two helpers to the shared fixture: one turns literal JSON into the value a server answer
// would have, the other reads stored rows directly. The direct read goes round the caches and
// returns every matching row, so a list of one also shows that an update replaced the old row and
// did not add a second.
class LocaliserTest : public LocaliserFixture {
  protected:
    static Json::Value parse(const std::string& text) {
        Json::Value value;
        Json::Reader().parse(text, value);
        return value;
    }
    static std::vector<std::string> storedTexts(const std::string& name, const std::string& language) {
        std::vector<std::string> texts;
        auto rows =
            Localiser::db->query("SELECT label_text FROM localised_text WHERE text_name = " + q(name) +
                                     " AND language = " + q(language) + ";",
                                 true);
        for (const DbRow& row : *rows) texts.push_back(row[0]);
        return texts;
    }
};

// Each name lacks one more step of the chain than the one before. loc_french has a row only in a
// language that is neither current, English nor neutral, so it gives the empty text just like a
// name with no row at all.
TEST_F(LocaliserTest, LanguageChainPrefersCurrentThenEnglishThenNeutral) {
    Localiser::setCurrentLanguage(Localiser::GERMAN);
    addText("loc_all", "", "neutral");
    addText("loc_all", "en", "English");
    addText("loc_all", "de", "Deutsch");
    addText("loc_en", "en", "English");
    addText("loc_en", "", "neutral");
    addText("loc_neutral", "", "neutral");
    addText("loc_french", "fr",
            "fran\xC3\xA7"
            "ais");

    EXPECT_EQ(Localiser::getText("loc_all"), "Deutsch");
    EXPECT_EQ(Localiser::getText("loc_en"), "English");
    EXPECT_EQ(Localiser::getText("loc_neutral"), "neutral");
    EXPECT_EQ(Localiser::getText("loc_french"), "");
    EXPECT_EQ(Localiser::getText("loc_missing"), "");
}

// There is no German row, so the lookup falls to English, where the later of the two rows wins.
TEST_F(LocaliserTest, LoadOfSeveralEnglishRowsTakesTheLast) {
    Localiser::setCurrentLanguage(Localiser::GERMAN);
    addText("msg_twice", "en", "first");
    addText("msg_twice", "en", "second");
    EXPECT_EQ(Localiser::getText("msg_twice"), "second");
}

// A prefetched text the language lacks falls back to a neutral row, then to English, as a single
// lookup does: a partly translated language never shows an empty line.
TEST_F(LocaliserTest, PrefetchFallsBackToNeutralThenEnglishAndKeepsEarlierEntries) {
    Localiser::setCurrentLanguage(Localiser::GERMAN);
    addText("achievement_name_1", "en", "English");
    addText("achievement_name_1", "", "neutral");
    addText("achievement_name_2", "", "neutral two");
    addText("achievement_name_2", "de", "zwei");
    addText("achievement_name_3", "en", "only English");

    // The name with both an English and a neutral row tells the two paths apart: the prefetch
    // prefers neutral, while the single lookup further down prefers English.
    Localiser::prefetchTextFromDb("achievement_name_%");
    EXPECT_EQ(Localiser::getText("achievement_name_1"), "neutral");
    EXPECT_EQ(Localiser::getText("achievement_name_2"), "zwei");
    EXPECT_EQ(Localiser::getText("achievement_name_3"), "only English");

    // A single load of the same name, after the caches are emptied, falls back to English.
    Localiser::clearAll();
    EXPECT_EQ(Localiser::getText("achievement_name_1"), "English");

    // Entries cached before a prefetch stay; a second prefetch of the pattern does nothing.
    exec("UPDATE localised_text SET label_text = 'changed' WHERE text_name = 'achievement_name_2';");
    // clearAll also forgot that this pattern had been prefetched, so the table is read again here.
    // Name 1 keeps the English text cached just above, while name 2, not cached since, picks up
    // the changed row.
    Localiser::prefetchTextFromDb("achievement_name_%");
    EXPECT_EQ(Localiser::getText("achievement_name_1"), "English");
    EXPECT_EQ(Localiser::getText("achievement_name_2"), "changed");
    exec("UPDATE localised_text SET label_text = 'again' WHERE text_name = 'achievement_name_2';");
    Localiser::prefetchTextFromDb("achievement_name_%");
    EXPECT_EQ(Localiser::getText("achievement_name_2"), "changed");
}

// A row under the full numbered name wins; only without one is the number dropped. So btn_submit_3
// keeps its own text, while btn_submit_2 takes that of btn_submit.
TEST_F(LocaliserTest, NumberedNamesShareTheTextOfTheirUnnumberedName) {
    addText("btn_submit", "en", "Submit");
    addText("btn_submit_3", "en", "Third");
    EXPECT_EQ(Localiser::getText("btn_submit_2"), "Submit");
    EXPECT_EQ(Localiser::getText("btn_submit_3"), "Third");

    // Only a last underscore followed by nothing but digits is cut, and no digits at all also
    // count: "name_" becomes "name". In "x_12a" the letter after the digits keeps the name whole,
    // and "_7" leaves nothing.
    struct Case {
        const char* name;
        const char* file;
    } cases[] = {
        {"btn_submit_2", "btn_submit"},
        {"cmp_invalid_cross_1", "cmp_invalid_cross"},
        {"loc_you_won", "loc_you_won"},
        {"name_", "name"},
        {"plain", "plain"},
        {"x_12a", "x_12a"},
        {"_7", ""},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(Localiser::getFilename(c.name), c.file) << c.name;
}

// A miss is remembered like a found text, so a row added afterwards stays unseen until the caches
// are emptied.
TEST_F(LocaliserTest, NamesWithoutRowsAreCachedAsEmpty) {
    EXPECT_EQ(Localiser::getText("msg_later"), "");
    addText("msg_later", "en", "arrived");
    EXPECT_EQ(Localiser::getText("msg_later"), "") << "the empty text was cached";
    Localiser::clearAll();
    EXPECT_EQ(Localiser::getText("msg_later"), "arrived");
}

// Going downwards keeps %1 from eating the start of %10 and %11: filled upwards, "%11" would
// become "a1" instead of "k". With a single argument nothing fills %10, so its "%1" part is
// replaced and "[X0]" remains.
TEST_F(LocaliserTest, PlaceholdersAreFilledFromTheHighestNumberDown) {
    addText("msg_two", "en", "%1 of %2, %1 again");
    addText("msg_ten", "en", "[%10] [%1]");
    addText("msg_many", "en", "%1 %2 %3 %4 %5 %6 %7 %8 %9 %10 %11");
    addText("msg_missing_arg", "en", "%1 and %2");

    EXPECT_EQ(Localiser::getText("msg_two", {"3", "10"}), "3 of 10, 3 again");
    EXPECT_EQ(Localiser::getText("msg_ten", "X"), "[X0] [X]");
    EXPECT_EQ(Localiser::getText("msg_many", {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k"}),
              "a b c d e f g h i j k");
    EXPECT_EQ(Localiser::getText("msg_missing_arg", "only"), "only and %2");
    EXPECT_EQ(Localiser::getText("msg_missing_arg"), "%1 and %2");
    // An argument holding a lower placeholder is replaced again when that placeholder's turn comes;
    // one holding its own placeholder is not replaced twice.
    EXPECT_EQ(Localiser::getText("msg_two", {"A", "%1"}), "A of A, A again");
    EXPECT_EQ(Localiser::getText("msg_two", {"%1%1", "B"}), "%1%1 of B, %1%1 again");
    // getTextFormat gives the wording with its placeholders untouched.
    EXPECT_EQ(Localiser::getTextFormat("msg_two"), "%1 of %2, %1 again");
}

// The name contains its own token to show that inserted text is not searched again, which would
// never end. The upper-case token inserts the name in capitals, but only ASCII letters change: the
// two bytes of the accented letter stay as they are.
TEST_F(LocaliserTest, AppNameTokensAreReplacedExceptInTheAppNameItself) {
    addText("app_name", "en", "Pool Caf\xC3\xA9 %app_name");
    addText("msg_welcome", "en", "Welcome to %app_name! %APP_NAME");
    EXPECT_EQ(Localiser::getText("app_name"), "Pool Caf\xC3\xA9 %app_name");
    EXPECT_EQ(Localiser::getText("msg_welcome"),
              "Welcome to Pool Caf\xC3\xA9 %app_name! POOL CAF\xC3\xA9 %APP_NAME");
}

TEST_F(LocaliserTest, DeviceLanguageMapsToACodeOfTheTextTable) {
    // A language is chosen only if the table has rows for it, so the codes under test need one
    // each. French gets none and therefore ends as English.
    for (const char* code : {"zh-Hans", "zh-Hant", "en-UK", "en", "de"}) addText("loc_x", code, code);
    // Chinese is mapped by region or script, and "zh" alone means zh-Hant. en_GB and en_AU share
    // en-UK, whereas en_NZ is plain English. Other languages must match exactly: "de_DE" gives
    // English although "de" has rows.
    struct Case {
        const char* device;
        const char* language;
    } cases[] = {
        {"zh_TW", "zh-Hant"}, {"zh_CN", "zh-Hans"}, {"zh_Hans_SG", "zh-Hans"},
        {"zh", "zh-Hant"},    {"en_GB", "en-UK"},   {"en_AU", "en-UK"},
        {"en_NZ", "en"},      {"en", "en"},         {"de", "de"},
        {"de_DE", "en"},      {"fr", "en"},         {"", "en"},
    };
    for (const Case& c : cases) {
        setDeviceLanguage(c.device);
        EXPECT_EQ(Localiser::getDefaultLanguage(), c.language) << c.device;
    }
}

// These devices map to zh-Hant, zh-Hans and en-UK in the test above; here the table has no such
// rows.
TEST_F(LocaliserTest, MappedCodesWithoutRowsFallBackToEnglish) {
    addText("loc_x", "en", "x");
    for (const char* device : {"zh_TW", "zh_CN", "en_GB"}) {
        setDeviceLanguage(device);
        EXPECT_EQ(Localiser::getDefaultLanguage(), "en") << device;
    }
}

// The one row is neutral, so English is the answer even when no row carries its code.
TEST_F(LocaliserTest, MissingJavaMethodGivesEnglish) {
    addText("loc_x", "", "x");
    EXPECT_EQ(Localiser::getDefaultLanguage(), "en");
}

TEST_F(LocaliserTest, CurrentLanguageIsChosenOnceAndStored) {
    addText("loc_x", "de", "x");
    setDeviceLanguage("de");
    EXPECT_EQ(Localiser::getCurrentLanguage(), "de");
    EXPECT_EQ(getConfigStr(Localiser::CURRENT_LANGUAGE, ""), "de");

    // Once stored, the device is not asked again.
    java::JavaRegistry::getInstance().clearCalls();
    // The device now reports another language, so an answer of "de" can only come from the stored
    // choice. The recorded calls were cleared just before, which makes the last check cover this
    // second read alone.
    setDeviceLanguage("fr");
    EXPECT_EQ(Localiser::getCurrentLanguage(), "de");
    EXPECT_TRUE(java::JavaRegistry::getInstance().callsTo("getLanguage").empty());
}

// The same name is read under both languages: a text still cached from English would show up as
// "Play" in the second read.
TEST_F(LocaliserTest, SettingTheLanguageEmptiesTheCaches) {
    addText("loc_play", "en", "Play");
    addText("loc_play", "fr", "Jouer");
    Localiser::setCurrentLanguage(Localiser::ENGLISH);
    EXPECT_EQ(Localiser::getText("loc_play"), "Play");
    Localiser::setCurrentLanguage(Localiser::FRENCH);
    EXPECT_EQ(Localiser::getCurrentLanguage(), "fr");
    EXPECT_EQ(Localiser::getText("loc_play"), "Jouer");
}

TEST_F(LocaliserTest, SupportedLanguagesAreTheDistinctNonEmptyCodes) {
    addText("a", "en", "a");
    addText("b", "en", "b");
    addText("a", "", "a");
    addText("a", "ja", "a");
    std::vector<std::string> languages = Localiser::getSupportedLanguages();
    // The set makes the comparison independent of order but would hide duplicates, so the size is
    // checked as well.
    EXPECT_EQ(std::set<std::string>(languages.begin(), languages.end()), (std::set<std::string>{"en", "ja"}));
    EXPECT_EQ(languages.size(), 2u);
}

// Unlike getText, a tip has no fallback: English and neutral tips do not help a German player, and
// the answer is empty. That empty answer is not kept, since the tips added later are found. Their
// placeholders come back unfilled.
TEST_F(LocaliserTest, TipsComeOnlyFromTheAskedLanguage) {
    Localiser::setCurrentLanguage(Localiser::GERMAN);
    addText("tip_1", "en", "English tip");
    addText("tip_2", "", "neutral tip");
    addText("hint_1", "de", "not a tip");
    EXPECT_EQ(Localiser::getTip(), "");
    EXPECT_EQ(Localiser::getTip("en"), "English tip");
    addText("tip_3", "de", "Tipp %1");
    addText("tip_4", "de", "Tipp zwei");
    std::set<std::string> seen;
    // The tip varies from call to call. If both are equally likely, 40 draws miss one of them with
    // a chance of 2 in 2^40.
    for (int i = 0; i < 40; ++i) seen.insert(Localiser::getTip());
    EXPECT_EQ(seen, (std::set<std::string>{"Tipp %1", "Tipp zwei"}));
}

// Pasted in unescaped, the quote in these names would close the SQL string, and the OR part would
// match every row. Escaped, they are merely names that no row has.
TEST_F(LocaliserTest, QuotesInNamesAndTextsNeverChangeAStatement) {
    addText("loc_it's", "en", "it's");
    EXPECT_EQ(Localiser::getText("loc_it's"), "it's");
    EXPECT_EQ(Localiser::getText("x' OR '1'='1"), "");
    Localiser::prefetchTextFromDb("%' OR '1'='1");
    EXPECT_EQ(Localiser::getTip("en' OR '1'='1"), "");
}

TEST_F(LocaliserTest, ServerTextsAreStoredAndAnnounced) {
    addText("msg_existing", "en", "old");
    EXPECT_EQ(Localiser::getText("msg_existing"), "old");

    // The entries cover a replaced row, the same name and language twice, missing language and
    // text, which are stored as empty, and an element that is no object and is skipped without
    // stopping the rest.
    Localiser::updateLocalisations(parse(R"({"loc": [
        {"n": "msg_existing", "l": "en", "t": "new"},
        {"n": "msg_fresh", "l": "de", "t": "it's \"quoted\""},
        {"n": "msg_fresh", "l": "de", "t": "second wins"},
        {"n": "msg_partial"},
        "not an entry"
    ]})"));
    // The rows are written on a database worker, so the table may be read only after the event.
    ASSERT_TRUE(waitForEvent(Localiser::HAS_UPDATED));

    EXPECT_EQ(storedTexts("msg_existing", "en"), std::vector<std::string>{"new"});
    EXPECT_EQ(storedTexts("msg_fresh", "de"), std::vector<std::string>{"second wins"});
    EXPECT_EQ(storedTexts("msg_partial", ""), std::vector<std::string>{""});
    // The cached wording stays until the caches are emptied.
    EXPECT_EQ(Localiser::getText("msg_existing"), "old");
    Localiser::clearAll();
    EXPECT_EQ(Localiser::getText("msg_existing"), "new");

    // The quoted text in the first answer was overwritten by the entry after it, so a quote that
    // must survive storing is checked separately.
    Localiser::updateLocalisations(parse(R"({"loc": [{"n": "msg_quote", "l": "en", "t": "it's"}]})"));
    ASSERT_TRUE(waitForEvent(Localiser::HAS_UPDATED));
    EXPECT_EQ(storedTexts("msg_quote", "en"), std::vector<std::string>{"it's"});
}

// Whoever waits for the event must not wait forever, so an answer of the wrong shape has to end
// with it too.
TEST_F(LocaliserTest, AnswersWithoutTextsStillRaiseTheEvent) {
    for (const char* answer : {R"({"other": 1})", R"({"loc": "not a list"})", "[1, 2]", "null"}) {
        SCOPED_TRACE(answer);
        Localiser::updateLocalisations(parse(answer));
        EXPECT_TRUE(waitForEvent(Localiser::HAS_UPDATED));
    }
}

TEST_F(LocaliserTest, TextCacheIsEmptiedBeyond750Entries) {
    Localiser::setCurrentLanguage(Localiser::ENGLISH);  // so that no first use empties the caches
    // One count sits exactly on the limit and one just above it: 750 entries are kept, 751 are
    // dropped.
    for (size_t count : {750u, 751u}) {
        SCOPED_TRACE(count);
        exec("DELETE FROM localised_text;");
        // Needed between the rounds: otherwise bulk_0 would still be cached and the prefetch of
        // the same pattern would do nothing the second time.
        Localiser::clearAll();
        std::vector<std::string> rows;
        for (size_t i = 0; i < count; ++i)
            rows.push_back("INSERT INTO localised_text VALUES ('bulk_" + std::to_string(i) +
                           "', 'en', 'old');");
        Localiser::db->query(rows, true);
        addText("trigger", "en", "t");
        Localiser::prefetchTextFromDb("bulk_%", std::string("en"));
        // From here the table and the cache disagree about bulk_0, so the text read at the end
        // tells which of them answered.
        exec("UPDATE localised_text SET label_text = 'new' WHERE text_name = 'bulk_0';");

        Localiser::getTextFormat("trigger");  // the next load applies the limit
        EXPECT_EQ(Localiser::getTextFormat("bulk_0"), count > Localiser::CACHE_LIMIT ? "new" : "old");
    }
}

// The row is changed while its old text is still cached, so "Go" after resuming shows that stop
// dropped the cache.
TEST_F(LocaliserTest, StopEmptiesTheCachesAndResumeReopens) {
    addText("loc_play", "en", "Play");
    EXPECT_EQ(Localiser::getText("loc_play"), "Play");
    exec("UPDATE localised_text SET label_text = 'Go';");
    Localiser::stop();
    EXPECT_FALSE(Localiser::db->isOpen());
    Localiser::resume();
    EXPECT_TRUE(Localiser::db->isOpen());
    EXPECT_EQ(Localiser::getText("loc_play"), "Go");
}

// The display database holds no player data: a damaged file found at launch is replaced by the
// package's copy (said once in the log) instead of ending this launch and every later one.
TEST_F(LocaliserTest, ADamagedDisplayDatabaseIsReplacedByThePackagedCopyAtLaunch) {
    struct Case {
        const char* name;
        std::string contents;
    };
    // The second text is shorter than SQLite's 16-byte header string, which ends in a zero byte.
    // The third has that string complete but nonsense after it; its zero byte is added separately
    // because a literal would be cut off there.
    const std::vector<Case> cases = {
        {"garbage", std::string(4096, 'x')},
        {"truncated header", "SQLite format 3"},
        {"header of another file", "SQLite format 3" + std::string(1, '\0') + std::string(200, '\x7f')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        addText("loc_play", "en", "Play");
        // The localiser must let go of the file before the test overwrites it.
        Localiser::stop();
        {
            std::ofstream out(writable_ + "display.db", std::ios::binary | std::ios::trunc);
            out << c.contents;
        }
        engine::LogCapture log;
        ASSERT_NO_THROW(Localiser::init(2008));
        std::vector<std::string> lines = log.lines();
        EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                                [](const std::string& line) {
                                    return line.find("Display database unusable") != std::string::npos;
                                }),
                  1);
        // The version is stored under the file name followed by "db-version", hence the doubled
        // "db" in the key.
        EXPECT_EQ(engine::UserDefault::getInstance()->getIntegerForKey("display.dbdb-version", 0), 2008);
        EXPECT_EQ(Localiser::getText("loc_play"), "") << "the packaged copy, without the rows added since";
        EXPECT_NO_THROW(addText("loc_play", "en", "Play again")) << "and it is writable";
        Localiser::clearAll();
        EXPECT_EQ(Localiser::getText("loc_play"), "Play again");
        // Leaves the table and the caches empty for the next case, which adds its own "Play" row.
        exec("DELETE FROM localised_text;");
        Localiser::clearAll();
    }
}

TEST_F(LocaliserTest, ADisplayDatabaseThatCannotBeReplacedDoesNotEndTheLaunch) {
    Localiser::stop();
    // An older stored version together with the missing file calls for a new copy, but a folder
    // that is not empty stands at its path, so the copy cannot be put there.
    engine::UserDefault::getInstance()->setIntegerForKey("display.dbdb-version", 2007);
    std::filesystem::remove(writable_ + "display.db");
    std::filesystem::create_directories(writable_ + "display.db/in-the-way");
    engine::LogCapture log;
    EXPECT_NO_THROW(Localiser::init(2008));
    EXPECT_TRUE(log.contains("Display database could not be replaced"));
    EXPECT_TRUE(std::filesystem::exists(writable_ + "display.db/in-the-way")) << "a folder is never removed";
    std::filesystem::remove_all(writable_ + "display.db");
}

TEST_F(LocaliserTest, UnreadableDatabasesGiveEnglishAndNoFontRowsUntilTheyCanBeRead) {
    setDeviceLanguage("fr");
    addText("loc_play", "fr", "Jouer");
    addFont({.screen = "credits_panel", .text = "pos_credits_amount_1", .size = "44"});
    // Renaming a table makes queries on it fail while the database itself stays open.
    Database::getInstance()->query("ALTER TABLE config RENAME TO config_away;", false);
    exec("ALTER TABLE font RENAME TO font_away;");

    EXPECT_EQ(Localiser::getCurrentLanguage(), "en");
    EXPECT_NO_THROW(Localiser::prefetchFontsFromDb("credits_panel"));

    // Neither fallback is kept: once the tables can be read, the real choices are made.
    Database::getInstance()->query("ALTER TABLE config_away RENAME TO config;", false);
    exec("ALTER TABLE font_away RENAME TO font;");
    // Had the English fallback been stored as the player's language, this would still give "en",
    // because a stored choice is not asked for again.
    EXPECT_EQ(Localiser::getCurrentLanguage(), "fr");
    Localiser::prefetchFontsFromDb("credits_panel");
    EXPECT_EQ(Localiser::getFontSize("credits_panel", "pos_credits_amount_1"), 44);
}

}  // namespace
}  // namespace pool
