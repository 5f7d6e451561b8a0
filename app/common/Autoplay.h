// Autoplay.h: a player made of code: taps rafts the queue needs soonest, through the real input path.
#pragma once

#include "engine/core/EventHub.h"
#include "engine/core/Math.h"
#include "engine/input/Input.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {
class GameObject;
class Platform;
class World;
}  // namespace engine

namespace raftline {

class Raft;

// A colour as a small key: its palette index (4 and 7, which match each other,
// share 4), or a key above 99 for a colour off the palette.
int colorKey(const engine::Color& color);

// An input source: at the start of each frame it looks at the level as the
// player sees it (selectable rafts, free docks, the customers whose colours show)
// and, when a tap would help, presses at the raft's screen point for one frame,
// exactly like a finger: only where a finger could (TapPointOn: on the screen,
// clear of the interface, the raft first under it). On a result screen it taps Next or Retry. It keeps the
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

    // Plan: once the queue exists, read the level, solve it as the level checker
    // does, and tap the winning order, each tap once play has settled; a level
    // it cannot plan (a raft sent before the queue, a level past the solver's
    // limits, an unwinnable shuffle) is played greedily. Greedy: today's player,
    // which sees only what a player sees and taps the raft the queue wants soonest.
    // A cluster of more rafts than the solver holds (a stress stage) is not
    // searched: its plan is the cluster from the last raft down, the order in
    // which the queue is built, each raft sent as soon as a dock is free.
    // Hints: the player who follows the hint button alone: once play settles it
    // presses the button, taps the raft the hand points at, and so on; where a
    // hint finds no way to win, the rest is played greedily.
    enum class Style { Plan, Greedy, Hints };

    // The platform's clock times each level's wall_ms; it outlives the autoplayer.
    // From the moment it is made until it goes, it hears the game's events (a
    // level's start and result, each boarding) on the world's event hub.
    Autoplay(engine::World& world, int levels, engine::Platform& platform, Style style = Style::Plan);
    ~Autoplay() override;

    void feed(std::int64_t frame, engine::Input& input) override;

    // After a loss, store the next level before tapping Retry, so that a long
    // run (the soak) keeps meeting levels it has not played.
    void setMovesOnAfterLoss(bool onward) { onward_ = onward; }

    // Called with each finished level's summary.
    void setSummarySink(std::function<void(const LevelSummary&)> sink) { sink_ = std::move(sink); }
    bool finished() const { return levelsDone_ >= levels_; }
    int levelsDone() const { return levelsDone_; }

private:
    std::optional<engine::Vec2> chooseRaftTap();
    std::optional<engine::Vec2> choosePlannedTap();
    std::optional<engine::Vec2> chooseQueueOrderTap();
    std::optional<engine::Vec2> chooseGreedyTap() const;
    std::optional<engine::Vec2> chooseHintedTap();
    std::optional<engine::Vec2> chooseResultTap() const;
    void makePlan();
    // Plays on greedily, with a `plan_off` line naming the level, the planned raft and why.
    void leavePlan(const std::string& why);

    void noteLevelStart(std::int32_t level, const std::string& stage);
    void noteBoarding() { ++current_.boardings; }
    void noteResult(const std::string& result);

    engine::World& world_;
    engine::Platform& platform_;
    int levels_;
    int levelsDone_ = 0;
    bool onward_ = false;
    bool inLevel_ = false;
    bool resultShown_ = false;
    bool releasePending_ = false;
    bool pressingButton_ = false;  // this frame's press is on the hint button, not a raft
    std::int64_t nextTapFrame_ = 0;
    engine::Vec2 lastPoint_{0.0f};
    LevelSummary current_;
    double levelStartTime_ = 0.0;
    double levelStartWall_ = 0.0;
    std::function<void(const LevelSummary&)> sink_;

    // The plan of the current level.
    enum class PlanState { Waiting, Following, Greedy };
    Style style_;
    PlanState planState_ = PlanState::Waiting;
    bool queueOrder_ = false;  // the plan is the queue's own order, tapped without waiting for play to settle
    bool rotationsTaken_ = false;
    std::map<const Raft*, engine::Quat> placed_;
    std::vector<const engine::GameObject*> plan_;  // the rafts in tap order (names need not be unique)
    std::size_t planNext_ = 0;
    // Where the model of settled play says each planned tap leaves the level,
    // which the game must match before the next: a piece whose rule the model
    // does not hold shows as a plan left, whatever a tap moves.
    struct Foresight;
    std::unique_ptr<Foresight> foresight_;
    engine::EventSubscriptions subscriptions_;  // last: its listeners use the members above
};

}  // namespace raftline
