/*
 * Keeps string pairs in memory and mirrors them in one text file. The public methods that touch
 * the map take the mutex and, except for reload, call load, which reads the file the first time; a
 * change then rewrites the whole file through save. load and save take no lock themselves and rely
 * on the caller holding it. Integers are stored as their decimal text.
 */
#include "engine/res/UserDefault.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "engine/base/Log.h"
#include "engine/res/FileUtils.h"

namespace engine {

namespace {

constexpr const char* FILE_NAME = "UserDefault.txt";

// One "key<TAB>value" per line; tabs, line breaks and backslashes inside keys and values are
// escaped so that any text survives the round trip.
std::string escape(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char ch : text) {
        switch (ch) {
            case '\\': out += "\\\\"; break;
            case '\t': out += "\\t"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            default: out += ch;
        }
    }
    return out;
}

std::string unescape(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char ch = text[i];
        // A lone backslash at the very end has nothing to combine with and is kept as it is.
        if (ch != '\\' || i + 1 == text.size()) {
            out += ch;
            continue;
        }
        char next = text[++i];
        switch (next) {
            case 't': out += '\t'; break;
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            // Turns a doubled backslash into one; any other unknown pair loses its backslash.
            default: out += next;
        }
    }
    return out;
}

std::string filePath() {
    return FileUtils::getInstance()->getWritablePath() + FILE_NAME;
}

}  // namespace

UserDefault* UserDefault::getInstance() {
    static UserDefault instance;
    return &instance;
}

void UserDefault::load() {
    // The file is read once, and later calls return here until reload clears the flag.
    if (loaded_) return;
    loaded_ = true;
    values_.clear();
    std::string text = FileUtils::getInstance()->getStringFromFile(filePath());
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        // The last line may lack its line feed; start then becomes size + 1 and the loop ends.
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        size_t tab = line.find('\t');
        if (tab == std::string::npos) continue;  // not a line this store wrote
        // If a key appears twice in the file, the later line wins.
        values_[unescape(line.substr(0, tab))] = unescape(line.substr(tab + 1));
    }
}

void UserDefault::save() {
    std::string text;
    for (const auto& [key, value] : values_) text += escape(key) + "\t" + escape(value) + "\n";
    // Durably: the stored database versions live here, and a version read back as 0 after a
    // power loss would replace the player's database.
    std::string path = filePath();
    if (!FileUtils::getInstance()->replaceFileDurably(text, path)) log("UserDefault: cannot save %s", path.c_str());
}

int UserDefault::getIntegerForKey(const std::string& key, int defaultValue) {
    std::lock_guard<std::mutex> lock(mutex_);
    load();
    auto it = values_.find(key);
    // Empty text must be caught here, because strtol would give 0 with end at the terminator and
    // pass the test below.
    if (it == values_.end() || it->second.empty()) return defaultValue;
    const char* begin = it->second.c_str();
    char* end = nullptr;
    errno = 0;
    long value = std::strtol(begin, &end, 10);
    // The whole text must be a number that fits an int: "12abc" and "2147483648" both give the
    // default. The range test matters where long is wider than int, and ERANGE covers values
    // beyond long.
    if (*end != '\0' || errno == ERANGE || value < INT_MIN || value > INT_MAX) return defaultValue;
    return static_cast<int>(value);
}

void UserDefault::setIntegerForKey(const std::string& key, int value) {
    // Takes no lock here, since setStringForKey locks the same non-recursive mutex.
    setStringForKey(key, std::to_string(value));
}

std::string UserDefault::getStringForKey(const std::string& key, const std::string& defaultValue) {
    std::lock_guard<std::mutex> lock(mutex_);
    load();
    auto it = values_.find(key);
    return it == values_.end() ? defaultValue : it->second;
}

void UserDefault::setStringForKey(const std::string& key, const std::string& value) {
    std::lock_guard<std::mutex> lock(mutex_);
    load();
    values_[key] = value;
    save();
}

void UserDefault::deleteValueForKey(const std::string& key) {
    std::lock_guard<std::mutex> lock(mutex_);
    load();
    // Deleting an absent key leaves the file untouched.
    if (values_.erase(key) > 0) save();
}

void UserDefault::reload() {
    std::lock_guard<std::mutex> lock(mutex_);
    loaded_ = false;
    values_.clear();
}

}  // namespace engine
