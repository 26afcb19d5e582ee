#pragma once

#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <unordered_map>

namespace server {

// Counts failed sign-ins by login (without regard to case, whether or not an account has it, so
// that the limit tells nothing about which accounts exist) and refuses a login that failed too
// often until its window has passed. Owned by the account routes; thread-safe.
class SignInLimiter {
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;
    SignInLimiter(int limit, std::chrono::seconds window, Clock clock);

    // False while the login is refused.
    bool allowed(const std::string& login);
    void failed(const std::string& login);
    void succeeded(const std::string& login);

private:
    struct Failures {
        int count = 0;
        std::chrono::steady_clock::time_point first;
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
