// Autoplay.h: a player made of code: taps rafts the queue needs soonest, through the real input path.
#pragma once

#include "engine/core/Math.h"
#include "engine/input/Input.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace engine {
class GameObject;
class Platform;
class World;
}  // namespace engine

namespace raftline {

class Raft;

// Where a finger would tap a raft: a screen point over its top face whose ray
// from the main camera meets this raft before anything else, or none when no
// part of its top is in reach. The autoplayer and tests tap through it.
std::optional<engine::Vec2> tapPointOn(engine::World& world, const Raft& raft);

// A colour as a small key: its palette index (4 and 7, which match each other,
// share 4), or a key above 99 for a colour off the palette.
int colourKey(const engine::Color& colour);

// An input source: at the start of each frame it looks at the level as the
// player sees it (selectable rafts, free docks, the customers whose colours show)
// and, when a tap would help, presses at the raft's screen point for one frame,
// exactly like a finger. On a result screen it taps Next or Retry. It keeps the
// tallies that each level's summary line reports.
class Autoplay final : public engine::InputSource {
public:
    struct LevelSummary {
        std::int32_t level = 0;
        std::string stage;
        std::string result;  // "won" or "lost"
        int taps = 0;
        int boardings = 0;
        double simSeconds = 0.0;
        double wallMs = 0.0;
    };

    // The platform's clock times each level's wall_ms; it outlives the autoplayer.
    Autoplay(engine::World& world, int levels, engine::Platform& platform);

    void feed(std::int64_t frame, engine::Input& input) override;
    void noteLevelStart(std::int32_t level, const std::string& stage);
    void noteBoarding() { ++current_.boardings; }
    void noteResult(const std::string& result);

    // Called with each finished level's summary.
    void setSummarySink(std::function<void(const LevelSummary&)> sink) { sink_ = std::move(sink); }
    bool finished() const { return levelsDone_ >= levels_; }
    int levelsDone() const { return levelsDone_; }

private:
    std::optional<engine::Vec2> chooseRaftTap() const;
    std::optional<engine::Vec2> chooseResultTap() const;

    engine::World& world_;
    engine::Platform& platform_;
    int levels_;
    int levelsDone_ = 0;
    bool inLevel_ = false;
    bool resultShown_ = false;
    bool releasePending_ = false;
    std::int64_t nextTapFrame_ = 0;
    engine::Vec2 lastPoint_{0.0f};
    LevelSummary current_;
    double levelStartTime_ = 0.0;
    double levelStartWall_ = 0.0;
    std::function<void(const LevelSummary&)> sink_;
};

}  // namespace raftline
