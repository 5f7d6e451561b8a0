// LatestTextWriter.cpp: the writer thread and its hand-over.
#include "app/desktop/LatestTextWriter.h"

#include <utility>

namespace raftline::desktop {

// Runs a single writer thread fed through a one-place slot, waiting_, which mutex_ guards along
// with the two flags. submit() fills the slot and wakes run(), which empties it, writes without
// the lock and signals finish() once nothing waits.
LatestTextWriter::LatestTextWriter(Write write) : write_(std::move(write)), thread_([this] { run(); }) {}

LatestTextWriter::~LatestTextWriter() {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_one();
    thread_.join();
}

void LatestTextWriter::submit(std::string text, Done done) {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        waiting_ = Job{std::move(text), std::move(done)};
    }
    wake_.notify_one();
}

void LatestTextWriter::finish() {
    std::unique_lock<std::mutex> lock(mutex_);
    idle_.wait(lock, [this] { return !waiting_ && !writing_; });
}

void LatestTextWriter::run() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return waiting_ || stopping_; });
        if (!waiting_) break;  // stopping, with everything written
        Job job = std::move(*waiting_);
        waiting_.reset();
        writing_ = true;
        // Unlocked for the write, so submit() never waits for the disk.
        lock.unlock();
        std::string error;
        const bool written = write_(job.text, error);
        // writing_ is still true here, so finish() returns only after done has run; calling
        // finish() from done would never return.
        if (job.done) job.done(written, error);
        lock.lock();
        writing_ = false;
        if (!waiting_) idle_.notify_all();
    }
}

}  // namespace raftline::desktop
