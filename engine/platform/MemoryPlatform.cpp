// MemoryPlatform.cpp: the hand-stepped clock, the stored text and the standard-error log.
#include "engine/platform/MemoryPlatform.h"

#include "engine/platform/UtcTimestamp.h"

#include <cstdio>
#include <string>

namespace engine {

std::string MemoryPlatform::utcTimestamp() {
    // The cast drops any fraction finer than the system clock's tick, so the sum below stays an
    // ordinary system_clock time point instead of a floating-point one.
    const auto elapsed = std::chrono::duration_cast<std::chrono::system_clock::duration>(std::chrono::duration<double>(seconds_));
    return formatUtcTimestamp(std::chrono::system_clock::time_point(wallStart_) + elapsed);
}

void MemoryPlatform::advance(double seconds) {
    // NaN fails this comparison too, so it cannot poison the clock.
    if (seconds > 0.0) seconds_ += seconds;
}

// `error` is written only on failure; a successful write leaves the caller's string as it was.
bool MemoryPlatform::writeSettingsText(std::string_view text, std::string& error) {
    if (writesFail_) {
        error = "no space left on the device";
        return false;
    }
    settings_ = std::string(text);
    return true;
}

void MemoryPlatform::prepareSounds(SoundBank bank) {
    // Clearing first keeps each name's index equal to its id in the latest bank.
    soundNames_.clear();
    for (const SoundRecipe& recipe : bank.sounds) soundNames_.push_back(recipe.name);
}

std::vector<MemoryPlatform::PlayedSound> MemoryPlatform::playedSounds() const {
    std::vector<PlayedSound> out;
    // After 300 plays, first is 44: the loop reads slots 44 to 255, then 0 to 43, which is oldest
    // first.
    const std::size_t first = soundsPlayed_ > kKeptSounds ? soundsPlayed_ - kKeptSounds : 0;
    for (std::size_t i = first; i < soundsPlayed_; ++i) out.push_back(keptSounds_[i % kKeptSounds]);
    return out;
}

void MemoryPlatform::log(LogLevel level, std::string_view message) {
    // Every level except Warning is labelled an error.
    const std::string line = std::string("raftline: ") + (level == LogLevel::Warning ? "warning" : "error") + ": " +
                             std::string(message) + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
}

}  // namespace engine
