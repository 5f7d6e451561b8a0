// PlatformSettingsStore.h: integer settings kept as "key=value" text wherever the platform stores it.
#pragma once

#include "engine/core/Settings.h"

#include <atomic>

namespace engine {

class Platform;

// The stored text is read once, at construction; every write hands the whole
// text, one "key=value" line per setting in key order, to the platform, which
// replaces what it stored at once (so a crash leaves either the old or the new
// settings). Nothing stored reads as defaults; an empty text reads as defaults
// with one warning. Lines stand alone: white space around the key and the
// number is allowed, a byte-order mark is ignored, and a line that still
// cannot be read is skipped with one warning naming the platform's location
// and the first skipped line, so the lines beside it (above all the stored
// level) keep their values. A write that fails keeps the value in memory and
// logs one warning, and no more until a write has worked again. The game goes
// on either way. Writes go through Platform::storeSettingsText, so on a
// platform that writes in the background setInt returns before the disk is
// done, and a failure is told when the write ends, from the writing thread.
class PlatformSettingsStore final : public MemorySettingsStore {
public:
    // The platform outlives the store.
    explicit PlatformSettingsStore(Platform& platform);
    // Waits for the writes still under way: they report back to this store.
    ~PlatformSettingsStore() override;

    void setInt(const std::string& key, std::int32_t value) override;

private:
    void load();
    std::string text() const;
    void noteStored(bool stored, const std::string& error);

    Platform& platform_;
    // Read and set by whichever thread finished the last write.
    std::atomic<bool> saveFailing_{false};
};

}  // namespace engine
