#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace host {

// What the desktop program was asked to do, from its command line and environment.
struct Options {
    static constexpr const char* DEFAULT_SERVER_URL = "http://127.0.0.1:8080/";
    static constexpr const char* DEFAULT_STATUS_URL = "http://127.0.0.1:8080/status";
    static constexpr const char* SERVER_URL_VARIABLE = "POOL_SERVER_URL";
    static constexpr const char* STATUS_URL_VARIABLE = "POOL_STATUS_URL";
    static constexpr const char* DATA_FOLDER_NAME = "quillmoor-pool";
    // The status document's path under a server's base address.
    static constexpr const char* STATUS_PATH = "status";

    bool help = false;
    bool headless = false;
    unsigned long frames = 0;  // 0: until the application ends
    std::string assetsDir;     // absolute, ends in "/"
    std::string dataDir;       // absolute, ends in "/"
    std::string serverUrl;     // ends in "/"
    std::string statusUrl;
    std::string screenshotPath;  // absolute; empty: no screenshot
    // --local-server PROGRAM: the game server program to start on this machine (absolute). It is
    // started only while no other server is named (--server or POOL_SERVER_URL); the host then
    // points both addresses at it.
    std::string localServerProgram;
    bool startLocalServer = false;
    // --test-table: the developer's test table once a player is signed in (never a player's way).
    bool testTable = false;
};

// Where defaults come from; tests pass their own.
struct Environment {
    std::function<std::optional<std::string>(const std::string& name)> get;
    // The folder of the executable (<build>/host/), whose build folder holds the assets.
    std::string executableDir;
    // Base of relative paths on the command line.
    std::string workingDir;

    static Environment process(const std::string& executableDir);
};

struct ParseResult {
    Options options;
    std::string error;  // empty on success
    bool ok() const { return error.empty(); }
};

// Reads the arguments after the program name. Checks only the form of the values; whether the
// folders exist is for the caller.
ParseResult parseCommandLine(const std::vector<std::string>& args, const Environment& environment);

std::string usage(const std::string& program);

}  // namespace host
