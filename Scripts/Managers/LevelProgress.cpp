// LevelProgress.cpp: reading and raising the stored level and the best, and the map's choice kept across loads.
#include "engine/world/RunningWorld.h"
#include "engine/core/Settings.h"
#include "Scripts/Managers/LevelProgress.h"

#include "engine/core/World.h"

#include <algorithm>
#include <limits>

namespace raftline {

namespace {

// Both places that add one to a level compare with this first, since going past it would overflow
// a signed integer.
constexpr std::int32_t kTopLevel = std::numeric_limits<std::int32_t>::max();

}  // namespace

LevelProgress* LevelProgress::Instance(const engine::World& world) { return world.publishedInstance<LevelProgress>(); }

void LevelProgress::awake() { world().publishInstance(this); }

void LevelProgress::onDestroy() { world().withdrawInstance(this); }

std::int32_t LevelProgress::StoredLevel(engine::World& world) { return world.settings().getInt(kLevelKey, 1); }

std::int32_t LevelProgress::BestLevel(engine::World& world) {
    const std::int32_t stored = StoredLevel(world);
    // Level N was reached by winning 1 to N - 1 (and a level below 1 by winning none).
    const std::int32_t fromLevel = stored > 1 ? stored - 1 : 0;
    // A negative stored Best reads as 0, so callers can add one to the result and get at least 1.
    return std::max(0, world.settings().getInt(kBestKey, fromLevel));
}

std::int32_t LevelProgress::HighestReached(engine::World& world) {
    const std::int32_t best = BestLevel(world);
    const std::int32_t afterBest = best == kTopLevel ? kTopLevel : best + 1;
    // With Level set back to 3 and Best at 9, this gives 10, so levels already reached stay open.
    return std::max({1, StoredLevel(world), afterBest});
}

std::optional<std::int32_t> LevelProgress::ChosenLevel(const engine::World& world) {
    const LevelProgress* progress = Instance(world);
    return progress ? progress->chosen_ : std::nullopt;
}

std::int32_t LevelProgress::LevelToPlay(engine::World& world) { return ChosenLevel(world).value_or(StoredLevel(world)); }

std::int32_t LevelProgress::RecordWin(engine::World& world, std::int32_t level) {
    const std::int32_t next = level == kTopLevel ? kTopLevel : level + 1;
    // Taken before Level is written, because without a Best key this value is derived from Level.
    const std::int32_t best = BestLevel(world);
    const std::int32_t stored = std::max(StoredLevel(world), next);
    world.settings().setInt(kLevelKey, stored);
    // A missing key is written even when the win raises nothing: at Level 5 without Best,
    // replaying level 2 stores 4, the derived best.
    if (level > best || !world.settings().hasKey(kBestKey)) world.settings().setInt(kBestKey, std::max(best, level));
    if (LevelProgress* progress = Instance(world)) progress->chosen_.reset();
    return stored;
}

void LevelProgress::StoreLevel(engine::World& world, std::int32_t level) {
    // Read before the level changes: an older store's best follows from its level.
    const std::int32_t best = BestLevel(world);
    world.settings().setInt(kLevelKey, level);
    // Without a Best key, going from level 10 to 3 drops the derived best from 9 to 2, so 9 is
    // written. With the key present, both reads agree and nothing is written.
    if (BestLevel(world) < best) world.settings().setInt(kBestKey, best);
    if (LevelProgress* progress = Instance(world)) progress->chosen_.reset();
}

void LevelProgress::Choose(engine::World& world, std::int32_t level) {
    LevelProgress* progress = Instance(world);
    // A refused level leaves any earlier choice in place.
    if (!progress || level < 1 || level > HighestReached(world)) return;
    if (level == StoredLevel(world)) {
        // An empty choice makes LevelToPlay fall back to the stored level.
        progress->chosen_.reset();
    } else {
        progress->chosen_ = level;
    }
}

}  // namespace raftline
