// LatestTextWriter.h: writes a text on a thread of its own, so that whoever hands it over never waits for the disk.
#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

namespace raftline::desktop {

// Made for a file that is replaced whole on every write (the settings): a text
// handed over while an older one still waits takes its place, since the newest
// says all, and the older one's `done` is never called. A text handed over
// while another is being written is written next. Each `done` runs on the
// writer's thread after its write. The writer is prompt: it starts a write the
// moment a text arrives.
class LatestTextWriter {
public:
    // The file step: false with `error` saying why.
    using Write = std::function<bool(std::string_view text, std::string& error)>;
    using Done = std::function<void(bool written, const std::string& error)>;

    explicit LatestTextWriter(Write write);
    LatestTextWriter(const LatestTextWriter&) = delete;
    LatestTextWriter& operator=(const LatestTextWriter&) = delete;
    // Writes what still waits, then stops: the last text is never lost to an orderly exit.
    ~LatestTextWriter();

    void submit(std::string text, Done done);
    // Returns once nothing waits and nothing is being written.
    void finish();

private:
    struct Job {
        std::string text;
        Done done;
    };
    void run();

    const Write write_;
    std::mutex mutex_;
    std::condition_variable wake_;  // the writer's: a job waits, or it is time to stop
    std::condition_variable idle_;  // finish()'s: the writer has run out of work
    std::optional<Job> waiting_;
    bool writing_ = false;
    bool stopping_ = false;
    std::thread thread_;  // declared last: it starts once the rest is in place
};

}  // namespace raftline::desktop
