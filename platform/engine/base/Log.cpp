/*
 * Formats each line before taking the mutex, then hands it to the capture buffer and to the sink
 * or stderr. The mutex guards the sink, the buffer and the capture depth together. While a capture
 * is alive and no sink is set, lines stay off stderr.
 */
#include "engine/base/Log.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>

namespace engine {

namespace {
std::mutex& logMutex() {
    static std::mutex m;
    return m;
}
LogSink& sinkRef() {
    static LogSink sink;
    return sink;
}
std::vector<std::string>& captured() {
    static std::vector<std::string> lines;
    return lines;
}
int& captureDepth() {
    static int depth = 0;
    return depth;
}
}  // namespace

void log(const char* format, ...) {
    va_list args;
    va_start(args, format);
    va_list copy;
    // The measuring pass uses up its va_list, so it gets a copy and args stays fresh for the real
    // pass.
    va_copy(copy, args);
    int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string line(n > 0 ? static_cast<size_t>(n) : 0, '\0');
    if (n > 0) std::vsnprintf(line.data(), line.size() + 1, format, args);
    va_end(args);

    // The sink runs with this mutex held, so it must not call log or setLogSink itself.
    std::lock_guard<std::mutex> lock(logMutex());
    if (captureDepth() > 0) captured().push_back(line);
    if (sinkRef())
        sinkRef()(line);
    else if (captureDepth() == 0)
        std::fprintf(stderr, "%s\n", line.c_str());
}

void setLogSink(LogSink sink) {
    std::lock_guard<std::mutex> lock(logMutex());
    sinkRef() = std::move(sink);
}

LogCapture::LogCapture() {
    std::lock_guard<std::mutex> lock(logMutex());
    // Nested captures share one buffer; only the outermost clears it, so an inner one also sees
    // earlier lines.
    if (captureDepth()++ == 0) captured().clear();
}

LogCapture::~LogCapture() {
    std::lock_guard<std::mutex> lock(logMutex());
    --captureDepth();
}

std::vector<std::string> LogCapture::lines() const {
    std::lock_guard<std::mutex> lock(logMutex());
    return captured();
}

bool LogCapture::contains(const std::string& fragment) const {
    std::lock_guard<std::mutex> lock(logMutex());
    for (const auto& l : captured())
        if (l.find(fragment) != std::string::npos) return true;
    return false;
}

void LogCapture::clear() {
    std::lock_guard<std::mutex> lock(logMutex());
    captured().clear();
}

}  // namespace engine
