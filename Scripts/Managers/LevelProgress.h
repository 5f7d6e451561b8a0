// LevelProgress.h: how far the player has come (the level to play next and the highest level won) and a level chosen on the map.
#pragma once

#include "engine/core/Component.h"

#include <cstdint>
#include <optional>

namespace raftline {

// Progress lives in the settings beside the options: `Level`, the level to
// play next, and `Best`, the highest level won. A store written before Best
// was kept reads it as Level - 1, the levels won to get there. Neither ever
// goes back through play: a win stores the larger of the stored level and the
// one after the level won, and the larger of Best and the level won.
//
// The component sits on the boot object, which survives every load, and keeps
// the level the player chose on the map: the level scene plays it in place of
// the stored one (Retry and Restart play it again) until it is won or another
// level is chosen. Nothing of it is stored; a new run plays the stored level.
class LevelProgress final : public engine::Component {
public:
    static constexpr const char* kLevelKey = "Level";
    static constexpr const char* kBestKey = "Best";

    // The game's instance (kept by its world), or none before the boot scene.
    static LevelProgress* Instance(const engine::World& world);

    static std::int32_t StoredLevel(engine::World& world);
    static std::int32_t BestLevel(engine::World& world);
    // The highest level the player may play: the stored one, or the one after the best won.
    static std::int32_t HighestReached(engine::World& world);
    // The level the level scene plays: the one chosen on the map, else the stored one.
    static std::int32_t LevelToPlay(engine::World& world);
    static std::optional<std::int32_t> ChosenLevel(const engine::World& world);

    // A win of `level`: stores the larger of the stored level and the next one
    // (the top level has no next and stays), raises Best to it, and ends a
    // choice made on the map. Returns the level stored to play next.
    static std::int32_t RecordWin(engine::World& world, std::int32_t level);
    // Stores a level to play as asked (the developer menu, --level), never
    // lowering the highest level won: where the new level would make a store
    // without Best read it lower, Best is written first, so the map keeps
    // every level reached. (Raised, it reads from the level, as an older store
    // does.) Ends a choice made on the map.
    static void StoreLevel(engine::World& world, std::int32_t level);
    // The map's choice: `level` plays next (the stored level itself ends the
    // choice). A level past the highest reached is not taken.
    static void Choose(engine::World& world, std::int32_t level);

protected:
    void awake() override;
    void onDestroy() override;

private:
    std::optional<std::int32_t> chosen_;
};

}  // namespace raftline
