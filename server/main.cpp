// pool-server --port N --db FILE [--purchase-key FILE] [--ad-key FILE] [--computer-delay MS]: the
// local game server on 127.0.0.1:N with its state in FILE, checking purchases against the store's
// public key in the key file and rewarded videos against the ad network's; the computer plays MS milliseconds after the player's shot was answered (700 unless
// given). Ends on SIGINT or SIGTERM.
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <thread>

#include "server/Framing.h"
#include "server/Server.h"

namespace {

int usage() {
    std::fprintf(stderr, "usage: pool-server --port N --db FILE [--purchase-key FILE] [--ad-key FILE] [--computer-delay MS]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    server::Settings settings;
    bool havePort = false;
    for (int i = 1; i < argc; ++i) {
        std::string flag = argv[i];
        if (i + 1 >= argc) return usage();
        std::string value = argv[++i];
        if (flag == "--port") {
            std::optional<long long> port = server::Framing::parseInteger(value);
            if (!port || *port < 1 || *port > 65535) return usage();
            settings.port = static_cast<int>(*port);
            havePort = true;
        } else if (flag == "--db") {
            settings.databasePath = value;
        } else if (flag == "--purchase-key") {
            settings.purchaseKeyFile = value;
        } else if (flag == "--ad-key") {
            settings.adRewardKeyFile = value;
        } else if (flag == "--computer-delay") {
            // Up to an hour: a longer wait is no setting anyone means.
            std::optional<long long> delay = server::Framing::parseInteger(value);
            if (!delay || *delay < 0 || *delay > 3600000) return usage();
            settings.match.computerDelay = std::chrono::milliseconds(*delay);
        } else {
            return usage();
        }
    }
    if (!havePort || settings.databasePath.empty()) return usage();

    // The signals are taken by one thread that stops the server; the others never see them.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    try {
        server::Server server(settings);
        if (server.bind() < 0) {
            std::fprintf(stderr, "pool-server: cannot listen on 127.0.0.1:%d\n", settings.port);
            return 1;
        }
        std::thread stopper([&] {
            int signal = 0;
            sigwait(&signals, &signal);
            server.stop();
        });
        const bool listened = server.listen();
        // The stopper must be done with the server before it is destroyed: wake it if no signal
        // came (stopping a stopped server is harmless), then wait for it.
        pthread_kill(stopper.native_handle(), SIGTERM);
        stopper.join();
        return listened ? 0 : 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "pool-server: %s\n", e.what());
        return 1;
    }
}
