#pragma once

#include <functional>
#include <string>
#include <vector>

namespace engine {

// printf-style log of the engine. Lines go to stderr, or to the sink a test installs.
void log(const char* format, ...) __attribute__((format(printf, 1, 2)));

using LogSink = std::function<void(const std::string& line)>;
// Replaces the sink (empty = stderr). Thread-safe.
void setLogSink(LogSink sink);

// Collects every log line while it lives; for tests. Thread-safe.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    std::vector<std::string> lines() const;
    bool contains(const std::string& fragment) const;
    void clear();
};

}  // namespace engine
