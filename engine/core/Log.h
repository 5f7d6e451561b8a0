// Log.h: warnings and errors for people (standard error), with a sink tests can swap.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace engine {

enum class LogLevel { Warning, Error };

using LogSink = std::function<void(LogLevel, std::string_view)>;

void logWarning(std::string_view message);
void logError(std::string_view message);

// Replaces the process-wide sink; returns the previous one. An empty sink
// restores the default (standard error).
LogSink setLogSink(LogSink sink);

// Captures every message for the lifetime of the object (tests).
class ScopedLogCapture {
public:
    ScopedLogCapture();
    ~ScopedLogCapture();
    ScopedLogCapture(const ScopedLogCapture&) = delete;
    ScopedLogCapture& operator=(const ScopedLogCapture&) = delete;

    const std::string& text() const { return text_; }
    int count() const { return count_; }

private:
    LogSink previous_;
    std::string text_;
    int count_ = 0;
};

}  // namespace engine
