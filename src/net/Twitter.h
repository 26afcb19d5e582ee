#pragma once

#include <string>

namespace pool {

// The short-message network's client: posts a text through the Java adapter and opens an
// account's page, in the network's app when one is installed and in the browser otherwise.
// Static members only; GUI thread; only calls out.
class Twitter {
  public:
    // The game's own account on the network.
    static constexpr const char* GAME_ACCOUNT = "Brackwater";

    // The user-page address prefixes (settings): the app link and the web page, each followed by
    // the account name.
    static void setPageAddresses(const std::string& appPrefix, const std::string& webPrefix);
    static void post(const std::string& text);
    static void openAppPage(const std::string& accountName);

    static void resetForTests();

  private:
    static inline std::string appPagePrefix;
    static inline std::string webPagePrefix;
};

}  // namespace pool
