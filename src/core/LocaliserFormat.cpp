// Time, date and number formatting of the localiser.
#include <cmath>
#include <cstdio>
#include <ctime>
#include <sstream>

#include "core/Localiser.h"
#include "core/ToString.h"

namespace pool {

// Explicit instantiations, so that other source files can link against them; getCharWidth uses the
// one for unsigned int.
template std::string toString<unsigned int>(const unsigned int& value);
template std::string toString<unsigned long>(const unsigned long& value);

namespace {

const int32_t MINUTE = 60;
const int32_t HOUR = 3600;
const int32_t DAY = 86400;
const int32_t WEEK = 604800;
// Has to agree with the two-week bound in getTimeDescription.
const char* const OVER_WEEKS = "2";

std::string decimal(long long value) {
    return std::to_string(value);
}

}  // namespace

// 3.0 gives "3" and 2.5 gives "2.5". Infinities, NaN and larger values go to the stream, which
// keeps six significant digits.
std::string Localiser::getFormattedFloat(float value) {
    // Whole numbers lose their decimals; the range check keeps the conversion defined.
    if (std::isfinite(value) && value >= -2147483648.0f && value < 2147483648.0f) {
        auto whole = static_cast<int32_t>(value);
        if (static_cast<float>(whole) == value)
            return decimal(whole);
    }
    std::ostringstream stream;
    stream << value;
    return stream.str();
}

// Divisions round down, so 7199 seconds is one hour ago. Negative values count as now.
std::string Localiser::getTimeDescription(int32_t seconds) {
    if (seconds <= MINUTE - 1)
        return getText("time_now");
    if (seconds <= HOUR - 1)
        return getText("time_minutes_ago", decimal(seconds / MINUTE));
    if (seconds <= DAY - 1)
        return getText("time_hours_ago", decimal(seconds / HOUR));
    if (seconds <= WEEK - 1)
        return getText("time_days_ago", decimal(seconds / DAY));
    if (seconds <= 2 * WEEK - 1)
        return getText("time_weeks_ago", decimal(seconds / WEEK));
    return getText("time_over_weeks_ago", OVER_WEEKS);
}

// 3725 gives "1:02:05"; from 86400 on only whole days are shown.
std::string Localiser::getFormattedTime(uint32_t seconds) {
    if (seconds > static_cast<uint32_t>(DAY - 1))
        return getText("time_days", decimal(seconds / DAY));
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%u:%02u:%02u", seconds / HOUR, (seconds / MINUTE) % 60,
                  seconds % 60);
    return buffer;
}

// Ends with a colon so that getFormattedSecond can complete it: 3725 gives "1:02:" and "05". Hours
// are not limited to a day.
std::string Localiser::getFormattedHourMinute(uint32_t seconds) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%u:%02u:", seconds / HOUR, (seconds / MINUTE) % 60);
    return buffer;
}

std::string Localiser::getFormattedSecond(uint32_t seconds) {
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "%02u", seconds % 60);
    return buffer;
}

// Uses the device's time zone. tm_mon counts from 0 and tm_year from 1900, hence the additions.
// The "date_format" text receives day, month number, month name and year in this order.
std::string Localiser::getFormattedDate(int32_t time) {
    std::time_t t = time;
    std::tm local{};
    localtime_r(&t, &local);
    const std::string month = decimal(local.tm_mon + 1);
    const std::string monthName = getText("month_" + month);
    return getText("date_format", {decimal(local.tm_mday), month, monthName, decimal(local.tm_year + 1900)});
}

}  // namespace pool
