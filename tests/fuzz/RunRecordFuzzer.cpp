// RunRecordFuzzer.cpp: any record text: refused in one line naming its line, or read within the bounds a replay relies on.
#include "app/common/RunRecord.h"
#include "engine/core/PrintableText.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// Only the first 300 characters of the printable form are written, so a huge or binary input can't
// flood the log. The abort is what makes libFuzzer save the input as a crash.
[[noreturn]] void finding(const std::string& what) {
    std::fprintf(stderr, "finding: %s\n", engine::printable(what).substr(0, 300).c_str());
    std::abort();
}

bool inBounds(std::int64_t frame) { return frame >= 1 && frame <= raftline::RunRecord::kMostFrames; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string error;
    const std::optional<raftline::RunRecord> record = raftline::RunRecord::parse(text, error);
    if (!record) {
        if (error.empty()) finding("a record refused without a word");
        if (engine::printable(error) != error) finding("a refusal that is not one line of text: " + error);
        if (error.rfind("line ", 0) != 0 && error.rfind("no seed line", 0) != 0 &&
            error.rfind("expected a record of at most", 0) != 0) {
            finding("a refusal that names no line: " + error);
        }
        return 0;
    }
    // What a replay does with it: every frame within a day's, in order, the
    // end after them, and the frame the replay stops on within bounds too.
    std::int64_t last = 0;
    // Equal frames are in order: 5, 5, 9 passes, while 9 then 5 is a finding.
    const auto frameInOrder = [&](std::int64_t frame, const char* what) {
        if (!inBounds(frame) || frame < last)
            finding(std::string(what) + " at frame " + std::to_string(frame) + " after " + std::to_string(last));
        last = frame;
    };
    std::int64_t latest = 0;
    for (const auto& step : record->steps) {
        // The finite test has to stand beside the sign test, because NaN < 0 is false and would
        // slip through.
        if (!std::isfinite(step.seconds) || step.seconds < 0.0f) finding("a frame of " + std::to_string(step.seconds) + " s");
        if (!inBounds(step.frame)) finding("a step at frame " + std::to_string(step.frame));
        latest = std::max(latest, step.frame);
    }
    for (const auto& s : record->sizes) {
        if (!std::isfinite(s.pixels.x) || !std::isfinite(s.pixels.y)) finding("a screen size that is not finite");
        if (!inBounds(s.frame)) finding("a size at frame " + std::to_string(s.frame));
        latest = std::max(latest, s.frame);
    }
    for (const auto& e : record->events) {
        frameInOrder(e.frame, "an event");
        if (!std::isfinite(e.event.position.x) || !std::isfinite(e.event.position.y))
            finding("a pointer position that is not finite");
    }
    // Steps and sizes add only their highest frame, while events, already proved to be in order,
    // add their last one. With events up to 52 and nothing later, an end at 52 passes and one at
    // 51 is a finding.
    latest = std::max(latest, last);
    if (record->endFrame && (!inBounds(*record->endFrame) || *record->endFrame < latest)) {
        finding("an end at frame " + std::to_string(*record->endFrame) + " before frame " + std::to_string(latest));
    }
    // Holds for a record without steps, sizes or events too: its replay must still stop at frame 1
    // or later.
    if (record->lastFrame() < 1 || record->lastFrame() > raftline::RunRecord::kMostFrames + 600) {
        finding("a replay that stops at frame " + std::to_string(record->lastFrame()));
    }
    if (record->autoplayLevels && *record->autoplayLevels < 1)
        finding("autoplay of " + std::to_string(*record->autoplayLevels) + " levels");
    return 0;
}
