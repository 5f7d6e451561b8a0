// RunRecord.h: a run's inputs as text (shuffle seed, level, frame steps, screen size, pushed events), to replay it.
#pragma once

#include "engine/core/Math.h"
#include "engine/core/TraceLevel.h"
#include "engine/input/Input.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace raftline {

// Everything a run depends on besides the game's own data, in one line each:
//
//   raftline-run 1
//   seed 1234                  the queue shuffle's seed
//   level 7                    the level stored when the run began
//   stage stress-100           (when a stress stage was played instead)
//   autoplay 3                 (when the built-in player played, for how many levels; "autoplay 3 greedy" or
//                              "autoplay 3 hints" for those, "autoplay 3 onward" when a loss moves on to the next level)
//   trace events               (off, events or debug)
//   dt 1 0.0166666675          from this frame on, each frame is this long
//   size 1 540 960             from this frame on, the screen is this big
//   down 120 270.5 480.25      a pointer event (down, up, move) the front end pushed for this frame
//   text 300 "7"               typed text, as a JSON string; key 301 Enter
//   wheel 310 -1.5             the mouse wheel turned, in notches (positive away from the player)
//   end 5400                   the last frame the run made (missing if it crashed)
//
// The game is deterministic given these, so a replay makes the same trace,
// line for line, but for the wall-clock figures.
struct RunRecord {
    struct Step {
        std::int64_t frame = 0;
        float seconds = 0.0f;
    };
    struct Size {
        std::int64_t frame = 0;
        engine::Vec2 pixels;
    };
    struct Event {
        std::int64_t frame = 0;
        engine::InputEvent event;
    };

    std::uint64_t seed = 0;
    std::int32_t level = 1;
    std::string stage;  // the stress stage played instead of the stored level, if any
    std::optional<int> autoplayLevels;
    bool autoplayGreedy = false;
    bool autoplayHints = false;
    bool autoplayOnward = false;
    engine::TraceLevel trace = engine::TraceLevel::Off;
    std::vector<Step> steps;
    std::vector<Size> sizes;
    std::vector<Event> events;
    std::optional<std::int64_t> endFrame;

    // A record holds a day of play at a thousand frames a second at most (the
    // desktop draws 300 at most, the page the display's rate), so no frame count
    // or sum of them can overflow, and a damaged end cannot replay for ever.
    static constexpr std::int64_t kMostFrames = 86400LL * 1000LL;
    // A line per frame for twelve hours at 60 frames a second fits.
    static constexpr std::size_t kMaxBytes = 64u * 1024u * 1024u;

    // The record read from a file's text; nullopt with `error` naming the
    // line and what was expected there, on one line.
    static std::optional<RunRecord> parse(const std::string& text, std::string& error);
    // The file read (at most kMaxBytes, a regular file) and parsed; `error`
    // names the file.
    static std::optional<RunRecord> read(const std::string& path, std::string& error);

    // The frame a replay ends on: the end line's, or for a record without one
    // (its run crashed) ten seconds of fixed steps past its last event.
    std::int64_t lastFrame() const;
};

// Writes a record as the run goes, a line at a time, so that a run that
// crashes leaves everything up to the crash.
class RunRecorder {
public:
    // False with `error` when the file cannot be made.
    bool open(const std::string& path, const RunRecord& header, std::string& error);
    void step(std::int64_t frame, float seconds);
    void size(std::int64_t frame, const engine::Vec2& pixels);
    void event(std::int64_t frame, const engine::InputEvent& event);
    void end(std::int64_t frame);
    bool isOpen() const { return out_ != nullptr; }

private:
    void line(const std::string& text);

    struct Closer {
        void operator()(std::FILE* file) const { std::fclose(file); }
    };
    // stdio, not a file stream: streams bring the locale machinery into the browser's download.
    std::unique_ptr<std::FILE, Closer> out_;
    std::optional<float> lastStep_;
    std::optional<engine::Vec2> lastSize_;
};

}  // namespace raftline
