#include "server/SignInLimiter.h"

#include <algorithm>
#include <cctype>

namespace server {

namespace {
// Beyond this many logins with failures the expired ones are dropped, so that a flood of
// made-up logins cannot grow the table without end.
constexpr size_t TIDY_ABOVE = 10000;
}  // namespace

SignInLimiter::SignInLimiter(int limit, std::chrono::seconds window, Clock clock)
    : limit_(limit), window_(window), clock_(std::move(clock)) {}

std::string SignInLimiter::keyOf(const std::string& login) {
    std::string key = login;
    std::transform(key.begin(), key.end(), key.begin(), [](unsigned char c) { return std::tolower(c); });
    return key;
}

std::chrono::seconds SignInLimiter::delayAfter(int failures) const {
    const int beyond = failures - limit_;
    if (beyond <= 0) return std::chrono::seconds(0);
    // Doubling from a second; the shift stays small long before it could overflow.
    const long long seconds = beyond > 30 ? window_.count() : (1LL << (beyond - 1));
    return std::chrono::seconds(std::min<long long>(seconds, window_.count()));
}

bool SignInLimiter::allowed(const std::string& login) {
    auto now = clock_();
    std::lock_guard<std::mutex> lock(mutex_);
    auto found = failures_.find(keyOf(login));
    if (found == failures_.end()) return true;
    if (now - found->second.last >= window_) {
        failures_.erase(found);
        return true;
    }
    return now >= found->second.until;
}

void SignInLimiter::failed(const std::string& login) {
    auto now = clock_();
    std::lock_guard<std::mutex> lock(mutex_);
    if (failures_.size() > TIDY_ABOVE) forgetExpired(now);
    Failures& entry = failures_[keyOf(login)];
    if (entry.count > 0 && now - entry.last >= window_) entry = Failures{};
    ++entry.count;
    entry.last = now;
    entry.until = now + delayAfter(entry.count);
}

void SignInLimiter::succeeded(const std::string& login) {
    std::lock_guard<std::mutex> lock(mutex_);
    failures_.erase(keyOf(login));
}

void SignInLimiter::forgetExpired(std::chrono::steady_clock::time_point now) {
    for (auto it = failures_.begin(); it != failures_.end();)
        it = now - it->second.last >= window_ ? failures_.erase(it) : std::next(it);
}

}  // namespace server
