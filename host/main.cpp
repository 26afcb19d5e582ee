// The desktop program: opens the window, starts the game library as the device's engine would,
// and runs the main loop until the window closes or the game ends.
#include <SDL.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <thread>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "CommandLine.h"
#include "DesktopGame.h"
#include "engine/base/Log.h"
#include "java/desktop/DesktopJava.h"
#include "java/desktop/DesktopSigner.h"

namespace {

const char* const PROGRAM = "pool-game";
const int EXIT_USAGE = 2;

// The local game server, started for this run and stopped when the game ends (also when the
// game dies: the server gets SIGTERM when its parent goes).
class LocalServer {
  public:
    static constexpr int ATTEMPTS = 3;
    static constexpr auto READY_WAIT = std::chrono::seconds(10);
    static constexpr auto STOP_WAIT = std::chrono::seconds(5);

    ~LocalServer() { stop(); }

    // Starts the program on a free loopback port with its database file, and waits until it
    // accepts connections. False, with a message on stderr, when it would not start.
    bool start(const std::string& program, const std::string& database, const std::string& purchaseKey,
               const std::string& adKey) {
        for (int attempt = 0; attempt < ATTEMPTS; ++attempt) {
            int port = freePort();
            if (port <= 0) {
                std::fprintf(stderr, "%s: no free local port for the game server\n", PROGRAM);
                return false;
            }
            if (!spawn(program, port, database, purchaseKey, adKey))
                return false;
            if (waitUntilReady(port)) {
                port_ = port;
                return true;
            }
            // Most likely another program took the port in the meantime: try another one.
            stop();
        }
        std::fprintf(stderr, "%s: the game server %s did not start\n", PROGRAM, program.c_str());
        return false;
    }

    void stop() {
        if (pid_ <= 0)
            return;
        ::kill(pid_, SIGTERM);
        auto deadline = std::chrono::steady_clock::now() + STOP_WAIT;
        while (::waitpid(pid_, nullptr, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > deadline) {
                ::kill(pid_, SIGKILL);
                ::waitpid(pid_, nullptr, 0);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        pid_ = -1;
    }

    std::string baseUrl() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }

  private:
    // A port the system just handed out for loopback; the server binds it right after.
    static int freePort() {
        int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0)
            return -1;
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        int port = -1;
        if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
            ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
            port = ntohs(address.sin_port);
        ::close(fd);
        return port;
    }

    static bool accepts(int port) {
        int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0)
            return false;
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bool connected = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        ::close(fd);
        return connected;
    }

    // An argument vector, never a shell: the paths reach the server as they are.
    bool spawn(const std::string& program, int port, const std::string& database, const std::string& purchaseKey,
               const std::string& adKey) {
        std::string portText = std::to_string(port);
        std::vector<std::string> argv{program, "--port", portText, "--db", database};
        if (!purchaseKey.empty()) {
            argv.push_back("--purchase-key");
            argv.push_back(purchaseKey);
        }
        if (!adKey.empty()) {
            argv.push_back("--ad-key");
            argv.push_back(adKey);
        }
        std::vector<char*> raw;
        for (std::string& a : argv) raw.push_back(a.data());
        raw.push_back(nullptr);
        pid_t parent = ::getpid();
        pid_t pid = ::fork();
        if (pid < 0) {
            std::fprintf(stderr, "%s: cannot start the game server: %s\n", PROGRAM, std::strerror(errno));
            return false;
        }
        if (pid == 0) {
            ::prctl(PR_SET_PDEATHSIG, SIGTERM);
            if (::getppid() != parent)
                ::_exit(1);
            ::execv(raw[0], raw.data());
            ::_exit(127);
        }
        pid_ = pid;
        return true;
    }

    bool waitUntilReady(int port) {
        auto deadline = std::chrono::steady_clock::now() + READY_WAIT;
        while (std::chrono::steady_clock::now() < deadline) {
            if (accepts(port))
                return true;
            int status = 0;
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }

    pid_t pid_ = -1;
    int port_ = 0;
};

const char* const SERVER_DATABASE = "server.db";

std::string executableDir() {
    char* base = SDL_GetBasePath();
    std::string dir = base ? base : "./";
    SDL_free(base);
    return dir;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    host::ParseResult parsed = host::parseCommandLine(args, host::Environment::process(executableDir()));
    if (!parsed.ok()) {
        std::fprintf(stderr, "%s: %s\n%s", PROGRAM, parsed.error.c_str(), host::usage(PROGRAM).c_str());
        return EXIT_USAGE;
    }
    const host::Options& options = parsed.options;
    if (options.help) {
        std::fputs(host::usage(PROGRAM).c_str(), stdout);
        return EXIT_SUCCESS;
    }

    std::error_code ec;
    if (!std::filesystem::is_directory(options.assetsDir, ec)) {
        std::fprintf(stderr, "%s: no assets folder at %s (build the 'assets' target, or pass --assets DIR)\n",
                     PROGRAM, options.assetsDir.c_str());
        return EXIT_USAGE;
    }
    std::filesystem::create_directories(options.dataDir, ec);
    if (ec || !std::filesystem::is_directory(options.dataDir)) {
        std::fprintf(stderr, "%s: cannot create the data folder %s: %s\n", PROGRAM, options.dataDir.c_str(),
                     ec ? ec.message().c_str() : "not a folder");
        return EXIT_FAILURE;
    }
    // Without another server named, the local one plays the game server, its state kept with the
    // player's data.
    std::string serverUrl = options.serverUrl;
    std::string statusUrl = options.statusUrl;
    // The local server checks the sandbox store's purchases with the public half of its key.
    const std::string storeKeyFile = options.dataDir + host::DesktopGame::STORE_KEY_FILE;
    const std::string storePublicKey = java::prepareDesktopStoreKey(storeKeyFile);
    // And the simulated ad network's rewarded videos with the public half of the network's key.
    const std::string adKeyFile = options.dataDir + host::DesktopGame::AD_KEY_FILE;
    const std::string adPublicKey =
        java::DesktopSigner::prepareKey(adKeyFile) ? adKeyFile + java::DesktopSigner::PUBLIC_KEY_SUFFIX : "";
    LocalServer localServer;
    if (options.startLocalServer) {
        if (!localServer.start(options.localServerProgram, options.dataDir + SERVER_DATABASE, storePublicKey,
                               adPublicKey))
            return EXIT_FAILURE;
        serverUrl = localServer.baseUrl();
        statusUrl = serverUrl + host::Options::STATUS_PATH;
        engine::log("Playing against the local game server at %s", serverUrl.c_str());
    }

    host::DesktopGame::Settings settings;
    settings.assetsDir = options.assetsDir;
    settings.dataDir = options.dataDir;
    settings.serverUrl = serverUrl;
    settings.statusUrl = statusUrl;
    settings.storeKeyFile = storeKeyFile;
    settings.adKeyFile = adKeyFile;
    settings.headless = options.headless;
    // A player at the window chooses how each sandbox purchase ends.
    settings.storeDialog = !options.headless;
    settings.testTable = options.testTable;
    // A counted headless run is a check, not a game: it runs its frames back to back, each a
    // fixed step of game time, so that the same command draws the same screen on any machine.
    settings.paced = !(options.headless && options.frames > 0);
    settings.fixedStep = options.headless && options.frames > 0;
    settings.screenshotPath = options.screenshotPath;
    host::DesktopGame game(settings);
    if (!game.start()) {
        std::fprintf(stderr, "%s: %s\n", PROGRAM, game.getError().c_str());
        return EXIT_FAILURE;
    }
    unsigned long frames = game.run(options.frames);
    engine::log("Ended after %lu frames", frames);
    game.stop();
    if (!options.screenshotPath.empty() && !game.platform().wasScreenshotWritten()) {
        std::fprintf(stderr, "%s: no screenshot: %s\n", PROGRAM, game.platform().getError().c_str());
        return EXIT_FAILURE;
    }
    if (!options.screenshotPath.empty())
        engine::log("Screenshot written to %s", options.screenshotPath.c_str());
    return EXIT_SUCCESS;
}
