// RunRecord.cpp: the record's lines, written and read.
#include "app/common/RunRecord.h"

#include "engine/core/FrameStep.h"
#include "engine/core/PrintableText.h"
#include "engine/core/TextFile.h"

#include <nlohmann/json.hpp>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string_view>

namespace raftline {

namespace {

// Turns a run's inputs into lines of text and back. RunRecorder writes: open() puts down the
// header and the settings, then step(), size(), event() and end() each pass one line to line(),
// which flushes it. RunRecord::parse() takes the same format apart line by line, with Words
// splitting and readNumber() converting, and gives up at the first line it cannot accept. The two
// halves share this header and the words for keys and trace levels, so a change to one side must
// be made on the other. The header comes first; after it, lines carrying a frame must not go back
// in time.
constexpr const char* kHeader = "raftline-run 1";

// Floats written so that they read back to the same bits.
std::string number(float value) {
    // Nine significant digits are enough to tell any two floats apart: a sixtieth of a second is
    // written 0.0166666675 and reads back as the same float. The longest result, such as
    // -1.17549435e-38, takes 15 characters and the terminator, well within the 32.
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", static_cast<double>(value));
    return text;
}

// These words must stay the ones parse() accepts after "trace", or a recorded run could not be
// read back. The return after the switch covers a value outside the enumerators.
const char* traceName(engine::TraceLevel level) {
    switch (level) {
        case engine::TraceLevel::Off: return "off";
        case engine::TraceLevel::Events: return "events";
        case engine::TraceLevel::Debug: return "debug";
    }
    return "off";
}

// Spelled, capitals included, as parse() compares them after "key".
const char* keyName(engine::Key key) {
    switch (key) {
        case engine::Key::Backspace: return "Backspace";
        case engine::Key::Enter: return "Enter";
        case engine::Key::Escape: return "Escape";
    }
    return "Enter";
}

// A line's words, split at white space, one at a time (a stream's >> without
// the stream: streams bring the locale machinery into the browser's download).
class Words {
public:
    // Holds a view and copies nothing, so the line must outlive this object; a temporary string
    // would leave it dangling.
    explicit Words(std::string_view line) : rest_(line) {}
    // Skips leading space, copies the word out and drops both from the rest: from "  dt 1" it
    // gives "dt" and leaves " 1". At the end of the line it returns false with `word` emptied,
    // which callers that ignore the result rely on.
    bool next(std::string& word) {
        std::size_t start = 0;
        while (start < rest_.size() && isSpace(rest_[start])) ++start;
        std::size_t stop = start;
        while (stop < rest_.size() && !isSpace(rest_[stop])) ++stop;
        word.assign(rest_.substr(start, stop - start));
        rest_.remove_prefix(stop);
        return stop > start;
    }
    // What is left of the line, as it stands.
    std::string_view rest() const { return rest_; }

private:
    static bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }
    std::string_view rest_;
};

// Takes the next word and accepts it only if the whole of it is a number, so "12x" fails instead
// of reading as 12. False also means that no word was left.
template <class T>
bool readNumber(Words& in, T& out) {
    std::string word;
    if (!in.next(word)) return false;
    if constexpr (std::is_floating_point_v<T>) {
        // strtod stops at the first character it cannot use, so `end` short of the word's end
        // means trailing rubbish. It also reads "inf" and "nan", which the finite test then
        // refuses.
        char* end = nullptr;
        const double value = std::strtod(word.c_str(), &end);
        // Finite as the type holds it: 1e300 is a finite double and an infinite float.
        if (end != word.c_str() + word.size() || !std::isfinite(value) ||
            std::fabs(value) > static_cast<double>(std::numeric_limits<T>::max())) {
            return false;
        }
        out = static_cast<T>(value);
        return true;
    } else {
        // from_chars reports a value too large for T as an error and takes no minus sign for an
        // unsigned type, so a seed of -1 is refused and does not wrap round.
        const auto [stop, error] = std::from_chars(word.data(), word.data() + word.size(), out);
        return error == std::errc() && stop == word.data() + word.size();
    }
}

}  // namespace

// Works through the text one line at a time, filling a local record that is returned only if every
// line passes; a failure part way hands back nothing half read. Settings with no line keep their
// defaults: level 1, no autoplay, trace off.
std::optional<RunRecord> RunRecord::parse(const std::string& text, std::string& error) {
    if (text.size() > kMaxBytes) {
        error = "expected a record of at most " + std::to_string(kMaxBytes / (1024 * 1024)) + " MB, but it holds " +
                std::to_string(text.size()) + " bytes";
        return std::nullopt;
    }
    RunRecord record;
    std::string_view lines(text);
    int number = 0;
    bool sawHeader = false, sawSeed = false;
    std::int64_t lastFrame = 0;
    const std::string frames = "a frame from 1 to " + std::to_string(kMostFrames);
    while (!lines.empty()) {
        const std::size_t newline = lines.find('\n');
        const std::string line(lines.substr(0, newline));
        // The last line may lack its newline: find() then gives npos, substr() takes all that is
        // left, and the whole view is dropped so that the loop ends.
        lines.remove_prefix(newline == std::string_view::npos ? lines.size() : newline + 1);
        ++number;
        // Blank lines are passed over but still counted above, so the number in a message matches
        // an editor's. A line of spaces alone is not blank here: its first word is empty and ends
        // in the refusal of unknown words.
        if (line.empty()) continue;
        // Sets `error` and returns nullopt, so a caller can refuse a line in one statement.
        // Messages may quote words from the file, hence the pass through engine::printable.
        const auto fail = [&](const std::string& what) {
            error = engine::printable("line " + std::to_string(number) + ": " + what);
            return std::nullopt;
        };
        if (!sawHeader) {
            // Compared as a whole line, not word by word, so a trailing space or carriage return
            // is enough to refuse it.
            if (line != kHeader) return fail(std::string("expected \"") + kHeader + "\"");
            sawHeader = true;
            continue;
        }
        Words in(line);
        std::string word;
        in.next(word);
        std::int64_t frame = 0;
        // The kinds that begin with a frame number share one check below. "end" is left out
        // because it has its own check and message.
        const bool framed = word == "dt" || word == "size" || word == "down" || word == "up" || word == "move" ||
                            word == "text" || word == "key" || word == "wheel";
        if (framed) {
            // One `lastFrame` serves all the framed kinds: frames 5, 5, 7 pass whatever the words,
            // and 5 then 4 fails. That leaves steps, sizes and events each sorted by frame, and
            // lastFrame() relies on it when it takes the last event as the latest.
            if (!readNumber(in, frame) || frame < 1 || frame > kMostFrames || frame < lastFrame) {
                return fail("expected " + word + " and " + frames + ", in order");
            }
            lastFrame = frame;
        }
        // What each kind of line holds, said when it does not.
        std::string form;
        if (word == "seed") {
            form = "seed N";
            if (!readNumber(in, record.seed)) return fail("expected " + form);
            sawSeed = true;
        } else if (word == "stage") {
            form = "stage NAME";
            // The name is a single word; a second one is caught by the check for extra words at
            // the foot of the loop.
            if (!in.next(record.stage)) return fail("expected " + form);
        } else if (word == "level") {
            form = "level N";
            if (!readNumber(in, record.level)) return fail("expected " + form);
        } else if (word == "autoplay") {
            form = "autoplay K, then greedy or hints, or onward, or both";
            int levels = 0;
            if (!readNumber(in, levels) || levels < 1) return fail("expected " + form);
            record.autoplayLevels = levels;
            for (std::string option; in.next(option);) {
                // Greedy and hints exclude each other, and neither may be repeated, while onward
                // may stand before or after them: "autoplay 3 onward greedy" is accepted and
                // "autoplay 3 greedy hints" is not.
                const bool style = record.autoplayGreedy || record.autoplayHints;
                if (option == "greedy" && !style) record.autoplayGreedy = true;
                else if (option == "hints" && !style) record.autoplayHints = true;
                else if (option == "onward" && !record.autoplayOnward) record.autoplayOnward = true;
                else return fail("expected " + form);
            }
        } else if (word == "trace") {
            form = "trace off, events or debug";
            std::string level;
            // A missing word leaves `level` empty, which matches none of the names and fails like
            // a wrong one.
            in.next(level);
            if (level == "off") record.trace = engine::TraceLevel::Off;
            else if (level == "events") record.trace = engine::TraceLevel::Events;
            else if (level == "debug") record.trace = engine::TraceLevel::Debug;
            else return fail("expected " + form);
        } else if (word == "dt") {
            form = "dt FRAME SECONDS";
            float seconds = 0.0f;
            // Zero is a valid length for a frame; a negative one is refused.
            if (!readNumber(in, seconds) || seconds < 0.0f) return fail("expected " + form);
            record.steps.push_back({frame, seconds});
        } else if (word == "size") {
            form = "size FRAME W H";
            engine::Vec2 pixels{0.0f};
            if (!readNumber(in, pixels.x) || !readNumber(in, pixels.y)) return fail("expected " + form);
            record.sizes.push_back({frame, pixels});
        } else if (word == "down" || word == "up" || word == "move") {
            form = word + " FRAME X Y";
            // The fields are filled by position: kind, position, text, key. Enter is only a filler
            // in events that are not keys.
            engine::InputEvent e{word == "down" ? engine::InputEvent::Kind::Down
                                 : word == "up" ? engine::InputEvent::Kind::Up
                                                : engine::InputEvent::Kind::Move,
                                 {0.0f, 0.0f},
                                 {},
                                 engine::Key::Enter};
            if (!readNumber(in, e.position.x) || !readNumber(in, e.position.y)) return fail("expected " + form);
            record.events.push_back({frame, e});
        } else if (word == "text") {
            // The rest of the line is one JSON string, nothing after it.
            const std::string rest(in.rest());
            // With exceptions turned off, malformed JSON comes back as a discarded value, which is
            // not a string, so the one test below catches broken JSON, a missing string and JSON
            // of another type.
            const nlohmann::json value = nlohmann::json::parse(rest, nullptr, false);
            if (!value.is_string()) return fail("expected text FRAME \"...\", one JSON string");
            record.events.push_back(
                {frame, {engine::InputEvent::Kind::Text, {0.0f, 0.0f}, value.get<std::string>(), engine::Key::Enter}});
            // Skips the check for extra words: rest() did not consume the string, so it would be
            // taken for one.
            continue;
        } else if (word == "key") {
            form = "key FRAME Backspace, Enter or Escape";
            std::string name;
            in.next(name);
            engine::InputEvent e{engine::InputEvent::Kind::Key, {0.0f, 0.0f}, {}, engine::Key::Enter};
            if (name == "Backspace") e.key = engine::Key::Backspace;
            else if (name == "Enter") e.key = engine::Key::Enter;
            else if (name == "Escape") e.key = engine::Key::Escape;
            else return fail("expected " + form);
            record.events.push_back({frame, e});
        } else if (word == "wheel") {
            form = "wheel FRAME NOTCHES";
            engine::InputEvent e{engine::InputEvent::Kind::Wheel, {0.0f, 0.0f}, {}, engine::Key::Enter};
            if (!readNumber(in, e.wheel)) return fail("expected " + form);
            record.events.push_back({frame, e});
        } else if (word == "end") {
            form = "end FRAME";
            std::int64_t end = 0;
            // May equal the last framed line's frame but not come before it: after an event at
            // 300, "end 300" passes and "end 299" fails.
            if (!readNumber(in, end) || end < 1 || end > kMostFrames || end < lastFrame) {
                return fail("expected end and " + frames + ", not before the frames above it");
            }
            record.endFrame = end;
        } else {
            return fail(
                "expected seed, level, stage, autoplay, trace, dt, size, down, up, move, text, key, wheel or end, not \"" + word +
                "\"");
        }
        // A line says one thing: words after it are a damaged line, not a comment.
        if (std::string extra; in.next(extra)) return fail("expected " + form + " and nothing after it, not \"" + extra + "\"");
    }
    // Reached with no header when the text is empty or holds nothing but blank lines.
    if (!sawHeader) {
        error = std::string("line 1: expected \"") + kHeader + "\"";
        return std::nullopt;
    }
    if (!sawSeed) {
        error = "no seed line: the shuffle could not be repeated";
        return std::nullopt;
    }
    return record;
}

std::optional<RunRecord> RunRecord::read(const std::string& path, std::string& error) {
    std::string text, why;
    if (!engine::readTextFile(path, text, kMaxBytes, why)) {
        error = engine::printable(path + ": cannot read the record (" + why + ")");
        return std::nullopt;
    }
    std::optional<RunRecord> record = parse(text, error);
    if (!record) error = engine::printable(path) + ": " + error;
    return record;
}

std::int64_t RunRecord::lastFrame() const {
    if (endFrame) return *endFrame;
    // Frames are at most kMostFrames, so the sum cannot overflow.
    const auto tenSecondsOfSteps = static_cast<std::int64_t>(10.0f / engine::kFixedStep);
    // Only events count here, not dt or size lines; a record without events runs from frame 0.
    return (events.empty() ? 0 : events.back().frame) + tenSecondsOfSteps;
}

bool RunRecorder::open(const std::string& path, const RunRecord& header, std::string& error) {
    // Binary mode keeps "\n" as one byte on every platform, which the exact header comparison
    // needs. An existing file is emptied. If opening fails, out_ is null and line() then writes
    // nothing.
    out_.reset(std::fopen(path.c_str(), "wb"));
    if (!out_) {
        error = "cannot write the record " + path;
        return false;
    }
    line(kHeader);
    line("seed " + std::to_string(header.seed));
    line("level " + std::to_string(header.level));
    if (!header.stage.empty()) line("stage " + header.stage);
    if (header.autoplayLevels) {
        // Each option brings its own leading space, so three levels with hints and onward give
        // "autoplay 3 hints onward". Should both styles be set, greedy is written, since parse()
        // refuses the pair.
        const char* style = header.autoplayGreedy ? " greedy" : header.autoplayHints ? " hints" : "";
        line("autoplay " + std::to_string(*header.autoplayLevels) + style + (header.autoplayOnward ? " onward" : ""));
    }
    line(std::string("trace ") + traceName(header.trace));
    return true;
}

void RunRecorder::step(std::int64_t frame, float seconds) {
    // Writes only changes: sixtieths up to frame 99 and thirtieths from 100 make two lines, "dt 1"
    // and "dt 100". lastStep_ starts empty and so differs from any value, which gets the first
    // step written.
    if (lastStep_ == seconds) return;
    lastStep_ = seconds;
    line("dt " + std::to_string(frame) + " " + number(seconds));
}

void RunRecorder::size(std::int64_t frame, const engine::Vec2& pixels) {
    if (lastSize_ == pixels) return;
    lastSize_ = pixels;
    line("size " + std::to_string(frame) + " " + number(pixels.x) + " " + number(pixels.y));
}

// Frames must start at 1 and never go down across step(), size() and event(), or parse() will
// refuse the file.
void RunRecorder::event(std::int64_t frame, const engine::InputEvent& e) {
    const std::string at = std::to_string(frame) + " ";
    switch (e.kind) {
        case engine::InputEvent::Kind::Down: line("down " + at + number(e.position.x) + " " + number(e.position.y)); break;
        case engine::InputEvent::Kind::Up: line("up " + at + number(e.position.x) + " " + number(e.position.y)); break;
        case engine::InputEvent::Kind::Move: line("move " + at + number(e.position.x) + " " + number(e.position.y)); break;
        // dump() quotes the text and escapes line breaks, so typed text cannot split the record's
        // line.
        case engine::InputEvent::Kind::Text: line("text " + at + nlohmann::json(e.text).dump()); break;
        case engine::InputEvent::Kind::Key: line("key " + at + keyName(e.key)); break;
        case engine::InputEvent::Kind::Wheel: line("wheel " + at + number(e.wheel)); break;
    }
}

void RunRecorder::end(std::int64_t frame) { line("end " + std::to_string(frame)); }

// Does nothing while no file is open. The flush hands the line to the system at once; without it,
// a crash would lose whatever stdio still held in its buffer.
void RunRecorder::line(const std::string& text) {
    if (!out_) return;
    std::fwrite(text.data(), 1, text.size(), out_.get());
    std::fputc('\n', out_.get());
    std::fflush(out_.get());
}

}  // namespace raftline
