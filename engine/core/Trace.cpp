// Trace.cpp: formatting of trace lines.
#include "engine/core/Trace.h"

#include <cmath>
#include <cstdio>

namespace engine {

void Trace::emit(std::string_view event, const Fields& fields) const {
    if (!enabled()) return;
    Fields line = Fields::object();
    // Game time to the microsecond: enough to tell frames apart, short to read.
    const double t = clock_ ? clock_() : 0.0;
    line["t"] = std::round(t * 1e6) / 1e6;
    line["event"] = std::string(event);
    if (fields.is_object()) {
        for (auto it = fields.begin(); it != fields.end(); ++it) line[it.key()] = it.value();
    }
    print(line);
}

void Trace::print(const Fields& line) const {
    const std::string text = line.dump();
    if (sink_) {
        sink_(text);
    } else {
        std::fwrite(text.data(), 1, text.size(), stdout);
        std::fputc('\n', stdout);
        std::fflush(stdout);
    }
}

}  // namespace engine
