#pragma once

#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <unordered_map>

namespace server {

// Counts failed sign-ins by login (without regard to case, whether or not an account has it, so
// that the limit tells nothing about which accounts exist) and slows a login that keeps failing:
// after `freeFailures` failures each further attempt must wait, a second after the first of them
// and twice as long after each one more, at most the window. So the owner who mistyped waits
// seconds, never the whole window, while guessing slows to one attempt a window. A login quiet
// for the window is forgotten. Owned by the account routes; thread-safe.
class SignInLimiter {
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;
    SignInLimiter(int freeFailures, std::chrono::seconds window, Clock clock);

    // False while the login must still wait.
    bool allowed(const std::string& login);
    void failed(const std::string& login);
    void succeeded(const std::string& login);
    // How long the login must wait after `failures` failures.
    std::chrono::seconds delayAfter(int failures) const;

private:
    struct Failures {
        int count = 0;
        std::chrono::steady_clock::time_point last;
        std::chrono::steady_clock::time_point until;
    };
    static std::string keyOf(const std::string& login);
    void forgetExpired(std::chrono::steady_clock::time_point now);

    const int limit_;
    const std::chrono::seconds window_;
    Clock clock_;
    std::mutex mutex_;
    std::unordered_map<std::string, Failures> failures_;
};

}  // namespace server
