#include "core/Localiser.h"

#include <map>
#include <set>
#include <utility>

#include "core/ConfigStore.h"
#include "core/Database.h"
#include "core/Singleton.h"
#include "core/StringHelper.h"
#include "core/ToString.h"
#include "core/Utf8Helper.h"
#include "engine/base/Log.h"
#include "java/JavaRegistry.h"

namespace pool {

namespace {

const char* const ACTIVITY_CLASS = "com/quillmoor/common/QMActivity";
const char* const GET_LANGUAGE = "getLanguage";
const char* const GET_LANGUAGE_SIGNATURE = "()Ljava/lang/String;";
const char* const APP_NAME = "app_name";
const char* const APP_NAME_TOKEN = "%app_name";
const char* const APP_NAME_UPPER_TOKEN = "%APP_NAME";
const char* const TIP_PATTERN = "tip_%";

// Text name to text, including the empty text for names without a row; and the prefetched
// patterns. GUI thread only.
std::map<std::string, std::string> textDetails;
std::set<std::string> prefetchedTexts;

std::string quote(const std::string& value) {
    // A false positive of GCC 12 at -O3: -Wrestrict inside std::string's operator+.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"
#endif
    return "'" + Database::escape(value) + "'";
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
}

void applyTextLimit() {
    if (textDetails.size() > Localiser::CACHE_LIMIT) {
        textDetails.clear();
        prefetchedTexts.clear();
    }
}

// Replaces every occurrence of the token; each search goes on behind the text just inserted, so
// a value that holds the token is not replaced again by this pass.
void replaceAll(std::string& text, const std::string& token, const std::string& value) {
    size_t position = 0;
    while ((position = text.find(token, position)) != std::string::npos) {
        text.replace(position, token.size(), value);
        position += value.size();
    }
}

std::string memberText(const Json::Value& entry, const char* key) {
    const Json::Value* member = entry.find(key, key + std::char_traits<char>::length(key));
    if (!member || member->isNull() || member->isArray() || member->isObject())
        return "";
    return member->asString();
}

bool isDigits(const std::string& text) {
    for (char c : text)
        if (c < '0' || c > '9')
            return false;
    return true;
}

}  // namespace

Database* const Localiser::db = new Database();

void Localiser::init(int version) {
    try {
        db->init(DISPLAY_DB, version, false);
    } catch (const std::string& error) {
        // The file holds no player data, so a damaged or unwritable one is replaced by the
        // package's copy rather than ending this launch and every later one.
        engine::log("Display database unusable (%s): replacing it with the packaged copy", error.c_str());
        try {
            db->replaceWithSeedCopy(DISPLAY_DB, version);
        } catch (const std::string& again) {
            engine::log("Display database could not be replaced: %s", again.c_str());
        }
    }
    createDefaultFontDetail();
}

void Localiser::stop() {
    clearAll();
    db->close();
}

void Localiser::resume() {
    db->open();
}

std::string Localiser::getCurrentLanguage() {
    // Views are built from the language; a database that cannot be read gives English for now
    // and leaves the choice to a later call rather than taking the view down.
    try {
        std::string language = getConfigStr(CURRENT_LANGUAGE, "");
        if (!language.empty())
            return language;
        language = getDefaultLanguage();
        setCurrentLanguage(language);
        return language;
    } catch (const std::string& error) {
        engine::log("Localiser: no current language, using %s (%s)", ENGLISH, error.c_str());
        return ENGLISH;
    }
}

std::string Localiser::getDefaultLanguage() {
    // A missing method, and an empty answer, leave the language at English.
    std::string language = java::callStaticStringMethod(ACTIVITY_CLASS, GET_LANGUAGE, GET_LANGUAGE_SIGNATURE);
    if (language.empty())
        return ENGLISH;
    if (startsWith(language, "zh"))
        language =
            language == "zh_CN" || startsWith(language, "zh_Hans") ? CHINESE_SIMPLIFIED : CHINESE_TRADITIONAL;
    if (startsWith(language, "en")) {
        bool british =
            language == "en_AU" || language == "en_GB" || language == "en_CA" || language == "en_IN";
        language = british ? ENGLISH_UK : ENGLISH;
    }
    auto rows =
        db->query("SELECT COUNT(*) FROM localised_text WHERE language = " + quote(language) + ";", true);
    if (!rows || rows->empty() || Database::toInt(rows->front(), 0) == 0)
        return ENGLISH;
    return language;
}

void Localiser::setCurrentLanguage(std::string language) {
    setConfigStr(CURRENT_LANGUAGE, language, true);
    clearAll();
}

std::vector<std::string> Localiser::getSupportedLanguages() {
    std::vector<std::string> languages;
    auto rows = db->query("SELECT DISTINCT language FROM localised_text WHERE language <> ''", true);
    if (rows)
        for (const DbRow& row : *rows) languages.push_back(Database::toString(row, 0));
    return languages;
}

std::string Localiser::getText(const std::string& name, const std::vector<std::string>& arguments) {
    std::string text = getTextFormat(name);
    // From the highest number down, so that "%1" never takes the start of "%10".
    // A false positive of GCC 12 at -O3: -Wrestrict inside std::string's operator+.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"
#endif
    for (size_t i = arguments.size(); i >= 1; --i)
        replaceAll(text, "%" + toString(static_cast<unsigned int>(i)), arguments[i - 1]);
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
    if (name != APP_NAME) {
        std::string appName = getTextFormat(APP_NAME);
        replaceAll(text, APP_NAME_TOKEN, appName);
        replaceAll(text, APP_NAME_UPPER_TOKEN, toUpperCase(appName));
    }
    return text;
}

std::string Localiser::getText(const std::string& name, const std::string& argument) {
    return getText(name, std::vector<std::string>{argument});
}

std::string Localiser::getText(const std::string& name, std::initializer_list<std::string> arguments) {
    return getText(name, std::vector<std::string>(arguments));
}

std::string Localiser::getTextFormat(const std::string& name) {
    auto found = textDetails.find(name);
    if (found != textDetails.end())
        return found->second;
    loadTextFromDb(name);
    found = textDetails.find(name);
    if (found != textDetails.end())
        return found->second;

    std::string key = getFilename(name);
    if (textDetails.find(key) == textDetails.end())
        loadTextFromDb(key);
    // A name found nowhere is remembered as empty, so it costs no further query.
    return textDetails.emplace(key, std::string()).first->second;
}

void Localiser::loadTextFromDb(const std::string& name, const std::optional<std::string>& language) {
    std::string asked = language ? *language : getCurrentLanguage();
    applyTextLimit();
    auto rows = db->query("SELECT label_text, language FROM localised_text WHERE text_name = " + quote(name) +
                              " AND language IN ('en', '', " + quote(asked) + ");",
                          true);
    if (!rows || rows->empty())
        return;

    const DbRow* chosen = nullptr;
    for (const DbRow& row : *rows)
        if (Database::toString(row, 1) == asked) {
            chosen = &row;
            break;
        }
    if (!chosen)
        for (const DbRow& row : *rows)
            if (Database::toString(row, 1) == ENGLISH)
                chosen = &row;
    if (!chosen)
        chosen = &rows->front();
    textDetails[name] = Database::toString(*chosen, 0);
}

void Localiser::prefetchTextFromDb(const std::string& pattern, const std::optional<std::string>& language) {
    if (prefetchedTexts.count(pattern))
        return;
    std::string asked = language ? *language : getCurrentLanguage();
    applyTextLimit();
    auto rows = db->query("SELECT label_text, language, text_name FROM localised_text WHERE text_name LIKE " +
                              quote(pattern) + " AND language IN ('', 'en', " + quote(asked) + ");",
                          true);
    if (rows) {
        // Rows of the language first, then neutral rows, then English for a text the language
        // lacks (as a single lookup falls back), so that no text is left empty; earlier entries stay.
        for (const std::string& pass : {asked, std::string(), std::string(ENGLISH)})
            for (const DbRow& row : *rows)
                if (Database::toString(row, 1) == pass)
                    textDetails.emplace(Database::toString(row, 2), Database::toString(row, 0));
    }
    prefetchedTexts.insert(pattern);
}

std::string Localiser::getTip(const std::optional<std::string>& language) {
    std::string asked = language ? *language : getCurrentLanguage();
    auto rows = db->query("SELECT label_text FROM localised_text WHERE language = " + quote(asked) +
                              " AND text_name LIKE " + quote(TIP_PATTERN) + " ORDER BY RANDOM() LIMIT 1;",
                          true);
    if (!rows || rows->empty())
        return "";
    return Database::toString(rows->front(), 0);
}

std::string Localiser::getFilename(const std::string& name) {
    size_t underscore = name.rfind('_');
    if (underscore == std::string::npos)
        return name;
    if (!isDigits(name.substr(underscore + 1)))
        return name;
    return name.substr(0, underscore);
}

void Localiser::updateLocalisations(const Json::Value& data) {
    std::vector<std::string> statements;
    // Entries inserted by this answer: a second entry for the same name and language must update
    // the row the first one adds, not add a duplicate that lookups would never choose.
    std::set<std::pair<std::string, std::string>> inserted;
    const Json::Value* entries = data.isObject() ? data.find(LOCALISATIONS, LOCALISATIONS + 3) : nullptr;
    if (entries && entries->isArray()) {
        for (const Json::Value& entry : *entries) {
            if (!entry.isObject())
                continue;
            std::string name = memberText(entry, TEXT_NAME);
            std::string language = memberText(entry, LANGUAGE);
            std::string text = memberText(entry, LABEL_TEXT);
            std::string where = " WHERE text_name = " + quote(name) + " AND language = " + quote(language);
            bool exists = inserted.count({name, language}) > 0;
            if (!exists) {
                auto rows = db->query("SELECT COUNT(*) FROM localised_text" + where + ";", true);
                exists = rows && !rows->empty() && Database::toInt(rows->front(), 0) != 0;
            }
            if (exists) {
                statements.push_back("UPDATE localised_text SET label_text = " + quote(text) + where + ";");
            } else {
                statements.push_back("INSERT INTO localised_text (text_name, language, label_text) VALUES (" +
                                     quote(name) + ", " + quote(language) + ", " + quote(text) + ");");
                inserted.insert({name, language});
            }
        }
    }
    db->backgroundQuery(statements, false, HAS_UPDATED);
}

void Localiser::clearAll() {
    textDetails.clear();
    prefetchedTexts.clear();
    clearFontCaches();
}

void Localiser::resetForTests() {
    clearAll();
    db->close();
    resetFontSettings();
}

namespace {
const StaticReset processReset(ResetLayer::STORAGE, &Localiser::resetForTests);
}  // namespace

}  // namespace pool
