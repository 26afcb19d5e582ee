#pragma once

#include <functional>
#include <string>

#include "engine/base/Application.h"

namespace pool {

// Settings of the build that start-up hands to the server client.
struct AppSettings {
    // The game server's base address, ending in "/".
    std::string serverBaseUrl = "http://127.0.0.1:8080/";
    // The address of the server status document.
    std::string serverStatusUrl = "http://127.0.0.1:8080/status";
    // The social network: the application and page ids, its graph interface (empty: the local
    // server's sandbox network under "graph/") and the base of its mobile pages.
    std::string socialAppId = "quillmoor-pool";
    std::string socialPageId = "quillmoorpool";
    std::string socialGraphUrl;
    std::string socialPageUrl = "https://m.facebook.com/";
    // The short-message network's user pages: its app link and its web page, each followed by
    // the account name.
    std::string shortMessageAppPage = "twitter://user?screen_name=";
    std::string shortMessageWebPage = "https://twitter.com/";
    // A developer's build: the test table once start-up is over and a player is signed in.
    bool developerTestTable = false;
};

// The application object the engine calls: starts every service of the game in a fixed order,
// switches to the splash controller, and suspends and resumes the services around background
// periods. One per process, made by the host; lives until the process ends. GUI thread.
class AppDelegate : public engine::Application {
  public:
    // Blocks the calling thread for the given seconds; tests pass one that records instead.
    using SleepFunction = std::function<void(unsigned int seconds)>;

    explicit AppDelegate(AppSettings settings = {}, SleepFunction sleep = {});

    bool applicationDidFinishLaunching() override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;

    // Hands the services below the screens what they do on the screens' behalf (a sign-out's
    // reset of the hints and of the stored screen). Start-up calls it; so does the tests' reset.
    static void handDownScreenHooks();

  private:
    static constexpr const char* TEST_TABLE_KEY = "developer_test_table";
    static constexpr float TEST_TABLE_CHECK_SECONDS = 0.25f;

    void openTestTableWhenSignedIn();

    AppSettings settings_;
    SleepFunction sleep_;
};

// Three lines for debugging: the build version, the signed-in player's name (or "Not logged in")
// and the engine's frame rate.
std::string debugMsgFunction();

}  // namespace pool
