// Trace.h: machine-readable events, one JSON object per line, for tests, tools and bug reports.
#pragma once

#include "engine/core/TraceLevel.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <string>
#include <string_view>

namespace engine {

// Each line is {"t":<game seconds>,"event":"<name>", ...fields}. Keys keep the
// order in which they are given, so lines are stable and easy to diff.
class Trace {
public:
    using Fields = nlohmann::ordered_json;
    using Sink = std::function<void(const std::string& line)>;

    void setLevel(TraceLevel level) { level_ = level; }
    TraceLevel level() const { return level_; }
    bool enabled() const { return level_ != TraceLevel::Off; }
    bool debugEnabled() const { return level_ == TraceLevel::Debug; }

    // Where lines go; by default standard output, flushed per line.
    void setSink(Sink sink) { sink_ = std::move(sink); }
    void setClock(std::function<double()> clock) { clock_ = std::move(clock); }

    void emit(std::string_view event, const Fields& fields = Fields::object()) const;
    void emitDebug(std::string_view event, const Fields& fields = Fields::object()) const {
        if (debugEnabled()) emit(event, fields);
    }
    // A line in the trace's format without the time stamp, printed whether or not
    // tracing is on (summaries).
    void print(const Fields& line) const;

private:
    TraceLevel level_ = TraceLevel::Off;
    Sink sink_;
    std::function<double()> clock_;
};

}  // namespace engine
