#pragma once

#include <map>
#include <mutex>
#include <string>

namespace engine {

// Small persistent key-value store in the writable directory ("UserDefault.txt"); every set is
// written through at once (write beside, then rename).
class UserDefault {
public:
    static UserDefault* getInstance();

    int getIntegerForKey(const std::string& key, int defaultValue = 0);
    void setIntegerForKey(const std::string& key, int value);
    std::string getStringForKey(const std::string& key, const std::string& defaultValue = "");
    void setStringForKey(const std::string& key, const std::string& value);
    void deleteValueForKey(const std::string& key);

    // Forgets the in-memory copy so the next read loads the file again (tests, writable path change).
    void reload();

private:
    UserDefault() = default;
    void load();
    void save();

    std::mutex mutex_;
    bool loaded_ = false;
    std::map<std::string, std::string> values_;
};

}  // namespace engine
