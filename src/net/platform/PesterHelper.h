#pragma once

#include <ctime>
#include <functional>
#include <initializer_list>
#include <string>

namespace pool {

class WebResponse;

// Remembers on which day a prompt was last shown, as day numbers (days since 1970-01-01, UTC)
// in the configuration store, and answers whether one was shown within a number of days. Shared
// by every prompt of the game. Static members only; GUI thread.
class PesterHelper {
  public:
    // Day of the last prompt of any kind.
    static constexpr const char* LAST_PESTER_DATE = "last-pester-date";
    static constexpr long SECONDS_PER_DAY = 86400;

    // The wall clock in seconds since the epoch; tests put their own.
    using Clock = std::function<time_t()>;

    // True when today minus the day stored under key (0 when none) is less than days.
    static bool hasPesteredWithinDays(const std::string& key, int days);
    static bool hasPesteredToday();
    // Stores today under key and as the day of the last prompt (delayed writes).
    static void pesterComplete(const std::string& key);

    // What the prompts share: the gap of a table for a prompt count (a count outside the table,
    // negative ones too, takes the last entry); a shown prompt (its day, its count + 1); a known
    // status from a server reply's boolean member (1 true, -1 otherwise; a failed reply changes
    // nothing).
    static int gapForCount(std::initializer_list<int> gaps, int count);
    static void showed(const std::string& dateKey, const std::string& countKey);
    static void storeStatusReply(WebResponse* response, const std::string& statusKey, const char* member);

    static int getToday();
    static void setClock(Clock clock);
    static void resetForTests();
};

}  // namespace pool
