// Log.cpp: the process-wide message sink.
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

}  // namespace

void logWarning(std::string_view message) { sink()(LogLevel::Warning, message); }
void logError(std::string_view message) { sink()(LogLevel::Error, message); }

LogSink setLogSink(LogSink next) {
    LogSink previous = std::move(sink());
    sink() = next ? std::move(next) : LogSink(writeToStderr);
    return previous;
}

ScopedLogCapture::ScopedLogCapture() {
    previous_ = setLogSink([this](LogLevel, std::string_view message) {
        text_.append(message);
        text_.push_back('\n');
        ++count_;
    });
}

ScopedLogCapture::~ScopedLogCapture() { setLogSink(std::move(previous_)); }

}  // namespace engine
