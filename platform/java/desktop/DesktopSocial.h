#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "java/desktop/DesktopReporter.h"

namespace java {

struct DesktopSocialSettings {
    // The game server that plays the sandbox social network under "graph/" (ending in "/").
    std::string serverUrl;
    // The sandbox profile the desktop's player signs in as; empty: one named after the desktop's
    // user.
    std::string profileName;
    // Keeps the session (access token and profile) between runs, owner-only.
    std::string sessionFile;
    // Sandbox profiles made the player's friends at each sign-in, each with an account of its own
    // on the game server, so that the friends list has players to challenge.
    std::vector<std::string> friendNames = {"Maple_Rowe", "Juniper_Hale", "Ash_Corran"};
};

// The desktop's stand-in for the social network's SDK behind the Java social adapter: its login
// signs in to a profile of the sandbox network on the local game server, which issues the access
// token the game then hands to the game server; logout revokes the token there. Each sign-in
// befriends the settings' sandbox friends, who play. Permissions are
// granted when asked; posts, feed and invite dialogs are log lines. Reports go to the game's
// exported callbacks on a thread of the SDK's own. The adapter's methods may be called on any
// thread.
class DesktopSocial {
  public:
    static constexpr const char* LOGIN_PATH = "graph/sandbox/login";
    static constexpr const char* LOGOUT_PATH = "graph/sandbox/logout";
    static constexpr const char* FRIENDS_PATH = "graph/sandbox/friends";

    explicit DesktopSocial(DesktopSocialSettings settings);
    ~DesktopSocial();
    DesktopSocial(const DesktopSocial&) = delete;
    DesktopSocial& operator=(const DesktopSocial&) = delete;

    bool isLoggedIn();
    std::string getAccessToken();
    // Signs in to the sandbox network; reports success or failure.
    void login();
    // Restores the kept session: success when there is one, failure otherwise.
    void relogin();
    void logout();
    std::string getUserProperty(const std::string& name);
    bool hasPermission(const std::string& name);
    void requestPermission(const std::string& name);
    void show(const char* what, const std::string& text);
    // Ends the reporting thread after what it holds, and any exchange in flight.
    void stop();

  private:
    void keepSession();  // under mutex_
    void befriend(const std::string& token);  // on the reporting thread
    void loadSession();

    DesktopSocialSettings settings_;
    std::mutex mutex_;
    std::string token_, profileId_, profileName_;
    std::set<std::string> permissions_;
    std::atomic<bool> stopping_{false};
    DesktopReporter reporter_;
};

// Registers the eleven methods of "web/FacebookAdapter" on the given network.
void registerFacebookAdapter(const std::shared_ptr<DesktopSocial>& social);
// The help desk and the short-message network on a desktop: their pages as log lines.
void registerHelpDeskAndShortMessageAdapters();

}  // namespace java
