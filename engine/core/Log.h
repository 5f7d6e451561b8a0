// Log.h: warnings and errors for people, sent to a sink the app can point at the platform, and captured by tests.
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
// restores the default (standard error). The app points it at the platform's log.
// Any thread may log; messages reach the sink one at a time.
LogSink setLogSink(LogSink sink);

// Captures every message for the lifetime of the object (tests), whatever sink
// is set meanwhile: a test that captures before it builds the app still sees
// the messages the app's start-up logs. The newest capture alive takes them.
class ScopedLogCapture {
public:
    ScopedLogCapture();
    ~ScopedLogCapture();
    ScopedLogCapture(const ScopedLogCapture&) = delete;
    ScopedLogCapture& operator=(const ScopedLogCapture&) = delete;

    // Copies: another thread may be logging meanwhile.
    std::string text() const;
    int count() const;

private:
    friend void logWarning(std::string_view message);
    friend void logError(std::string_view message);
    void record(std::string_view message);

    ScopedLogCapture* previous_ = nullptr;
    std::string text_;
    int count_ = 0;
};

}  // namespace engine
