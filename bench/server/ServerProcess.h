#pragma once

#include <signal.h>
#include <sys/resource.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "server/Server.h"

namespace bench {

// The game server in a process of its own, so that the clients of a benchmark (threads of this
// process) take none of its processor time and share none of its locks. Forked before the
// benchmark starts any thread; the child serves until it is stopped. Owned by one benchmark run.
class ServerProcess {
public:
    explicit ServerProcess(server::Settings settings) {
        int pipeEnds[2];
        if (::pipe(pipeEnds) != 0) return;
        child_ = ::fork();
        if (child_ == 0) {
            ::close(pipeEnds[0]);
            serve(std::move(settings), pipeEnds[1]);
        }
        ::close(pipeEnds[1]);
        if (child_ > 0 && ::read(pipeEnds[0], &port_, sizeof port_) != sizeof port_) port_ = -1;
        ::close(pipeEnds[0]);
    }
    ~ServerProcess() { stop(); }
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    // The server's port, or -1 when it could not start.
    int port() const { return port_; }
    // The server process, for reading its processor time while it runs.
    pid_t pid() const { return child_; }

    void stop() {
        if (child_ <= 0) return;
        ::kill(child_, SIGTERM);
        int status = 0;
        rusage used{};
        ::wait4(child_, &status, 0, &used);
        cpuSeconds_ = seconds(used.ru_utime) + seconds(used.ru_stime);
        child_ = -1;
    }
    // The processor time the server used, user and system, once it has stopped: what its work
    // costs whatever else the machine runs.
    double cpuSeconds() const { return cpuSeconds_; }

private:
    [[noreturn]] static void serve(server::Settings settings, int report) {
        sigset_t signals;
        sigemptyset(&signals);
        sigaddset(&signals, SIGTERM);
        pthread_sigmask(SIG_BLOCK, &signals, nullptr);
        int port = -1;
        try {
            server::Server server(std::move(settings));
            port = server.bind();
            if (::write(report, &port, sizeof port) != sizeof port || port < 0) std::_Exit(1);
            std::thread serving([&] { server.listen(); });
            int signal = 0;
            sigwait(&signals, &signal);
            server.stop();
            serving.join();
        } catch (...) {
            if (port < 0 && ::write(report, &port, sizeof port) < 0) std::_Exit(1);
            std::_Exit(1);
        }
        std::_Exit(0);
    }

    static double seconds(const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; }

    pid_t child_ = -1;
    int port_ = -1;
    double cpuSeconds_ = 0;
};

// A fresh folder for a benchmark's database, removed with it.
class BenchFolder {
public:
    explicit BenchFolder(const std::string& name)
        : path_((std::filesystem::temp_directory_path() / (name + "-" + std::to_string(::getpid()))).string()) {
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~BenchFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

}  // namespace bench
