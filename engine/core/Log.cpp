// Log.cpp: the process-wide message sink and the capture that tests put in front of it.
#include "engine/core/Log.h"

#include <cstdio>
#include <utility>

namespace engine {

namespace {

void writeToStderr(LogLevel level, std::string_view message) {
    std::fprintf(stderr, "raftline: %s: %.*s\n", level == LogLevel::Warning ? "warning" : "error",
                 static_cast<int>(message.size()), message.data());
}

LogSink& sink() {
    static LogSink current = writeToStderr;
    return current;
}

ScopedLogCapture*& capture() {
    static ScopedLogCapture* current = nullptr;
    return current;
}

}  // namespace

void logWarning(std::string_view message) {
    if (ScopedLogCapture* c = capture()) return c->record(message);
    sink()(LogLevel::Warning, message);
}

void logError(std::string_view message) {
    if (ScopedLogCapture* c = capture()) return c->record(message);
    sink()(LogLevel::Error, message);
}

LogSink setLogSink(LogSink next) {
    LogSink previous = std::move(sink());
    sink() = next ? std::move(next) : LogSink(writeToStderr);
    return previous;
}

ScopedLogCapture::ScopedLogCapture() : previous_(capture()) { capture() = this; }

ScopedLogCapture::~ScopedLogCapture() { capture() = previous_; }

void ScopedLogCapture::record(std::string_view message) {
    text_.append(message);
    text_.push_back('\n');
    ++count_;
}

}  // namespace engine
