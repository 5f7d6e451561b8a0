// Log.cpp: the process-wide message sink and the capture that tests put in front of it.
#include "engine/core/Log.h"

#include "engine/core/PrintableText.h"

#include <cstdio>
#include <mutex>
#include <utility>

namespace engine {

namespace {

// One line each, whatever text from outside the message quotes.
void writeToStderr(LogLevel level, std::string_view message) {
    const std::string shown = printable(message);
    std::fprintf(stderr, "raftline: %s: %.*s\n", level == LogLevel::Warning ? "warning" : "error", static_cast<int>(shown.size()),
                 shown.data());
}

LogSink& sink() {
    static LogSink current = writeToStderr;
    return current;
}

ScopedLogCapture*& capture() {
    static ScopedLogCapture* current = nullptr;
    return current;
}

// Messages come from more than one thread (the desktop saves its settings on
// one of its own). The sink is called under the lock, so whoever replaces it
// knows that the old one, and whatever it points at, is no longer in use; the
// lock is recursive so that a sink may itself log.
std::recursive_mutex& logLock() {
    static std::recursive_mutex lock;
    return lock;
}

}  // namespace

void logWarning(std::string_view message) {
    const std::lock_guard<std::recursive_mutex> lock(logLock());
    if (ScopedLogCapture* c = capture()) return c->record(message);
    sink()(LogLevel::Warning, message);
}

void logError(std::string_view message) {
    const std::lock_guard<std::recursive_mutex> lock(logLock());
    if (ScopedLogCapture* c = capture()) return c->record(message);
    sink()(LogLevel::Error, message);
}

LogSink setLogSink(LogSink next) {
    const std::lock_guard<std::recursive_mutex> lock(logLock());
    LogSink previous = std::move(sink());
    sink() = next ? std::move(next) : LogSink(writeToStderr);
    return previous;
}

ScopedLogCapture::ScopedLogCapture() {
    const std::lock_guard<std::recursive_mutex> lock(logLock());
    previous_ = capture();
    capture() = this;
}

ScopedLogCapture::~ScopedLogCapture() {
    const std::lock_guard<std::recursive_mutex> lock(logLock());
    capture() = previous_;
}

std::string ScopedLogCapture::text() const {
    const std::lock_guard<std::recursive_mutex> lock(logLock());
    return text_;
}

int ScopedLogCapture::count() const {
    const std::lock_guard<std::recursive_mutex> lock(logLock());
    return count_;
}

void ScopedLogCapture::record(std::string_view message) {
    text_.append(message);
    text_.push_back('\n');
    ++count_;
}

}  // namespace engine
