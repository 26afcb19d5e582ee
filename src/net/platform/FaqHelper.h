#pragma once

#include <json/value.h>

#include <string>

namespace pool {

// The bridge to the help desk of the Java layer: opens its pages or a conversation with support
// and hands it a small document about the player (name, e-mail, user id, build version,
// language), so support sees who is asking. Static members only; GUI thread; only calls out.
class FaqHelper {
  public:
    // Members of the player document.
    static constexpr const char* NAME = "name";
    static constexpr const char* EMAIL = "email";
    static constexpr const char* ID = "id";
    static constexpr const char* VERSION = "version";
    static constexpr const char* LANGUAGE = "language";

    // Start-up gives the build version.
    static void init(int version);
    // 0 before start-up.
    static int getVersion();
    // Writes the player members into json, replacing members of the same names.
    static void setDefaultConfig(Json::Value& json);
    // json may be null: a fresh document is used.
    static void showFaq(const std::string& section, Json::Value* json);
    static void showConversation(Json::Value* json);

    static void resetForTests();

  private:
    static inline int version = 0;
};

}  // namespace pool
