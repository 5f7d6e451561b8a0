// GameEvents.h: what the game announces as it happens, one struct per kind, published on the world's event hub.
#pragma once

#include "engine/core/Math.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace engine {
class GameObject;
}

// Listeners hear these while they happen: the objects and texts they name are
// only good for that moment. The trace (GameEventTrace), the built-in players
// and tests are listeners; the order of events is the order things happened.
namespace raftline {

// A level's scene was built and its stage chosen. The stage is a stress
// stage's name, "random" (with the bound of its layouts) or "hand-built N".
struct LevelStarted {
    std::int32_t level = 0;
    const std::string& stage;
    std::optional<std::int32_t> maxInitialise;
};

// The level's title as shown at the top.
struct LevelLabelShown {
    const std::string& text;
};

// The tutorial of this index is showing.
struct TutorialShown {
    int index = 0;
};

// The queue stands: built from the rafts in play, or the stage's fixed one.
struct QueueBuilt {
    enum class Source { Rafts, Stage };
    std::size_t customers = 0;
    int seats = 0;
    Source source = Source::Rafts;
};

// A stage's list of hidden customers holds a piece that is not a number; the stage gets no customer.
struct StageFault {
    const std::string& stage;
    const std::string& piece;
};

// A raft became selectable or covered, and the look it took for that.
struct RaftLookChanged {
    const engine::GameObject& raft;
    bool selectable = false;
    const char* look = nullptr;  // "own", "grey" or "dimmed"
    engine::Color shown;
};

// A tap on a raft nothing covers sends it to the first free dock...
struct RaftTapped {
    const engine::GameObject& raft;
};

// ...unless every dock holds one.
struct TapRefused {
    const engine::GameObject& raft;
    const char* reason = nullptr;
};

struct RaftDocked {
    const engine::GameObject& raft;
    const engine::GameObject* dock = nullptr;
};

// The head of the queue leaves it for a seat on a docked raft of its colour.
struct CustomerBoarded {
    const engine::GameObject& customer;
    const engine::GameObject& raft;
    int seat = 0;
    int dock = 0;  // in the level's list of docks
};

struct CustomerLanded {
    const engine::GameObject& customer;
    const engine::GameObject& raft;
    int seat = 0;
};

// A full raft leaves its dock.
struct RaftDeparted {
    const engine::GameObject& raft;
    int dock = 0;
};

// The count of customers still waiting, as the label shows it.
struct RemainingCountShown {
    const std::string& text;
};

// The dock manager's two counters that decide when the level may end (every change).
struct DockCounters {
    std::int32_t raftAboutToDoc = 0;
    bool isCustomerHandled = false;
};

struct LevelFinished {
    bool won = false;
    std::int32_t level = 0;
    std::optional<std::int32_t> next;          // the level stored to play next, after a win
    const std::string* stressStage = nullptr;  // when a stress stage was played, its name
};

// The result screen ("won" or "lost") is showing.
struct ResultScreenShown {
    const char* screen = nullptr;
};

struct SettingsPanelShown {
    bool open = false;
};

// The hint points at the raft a winning order of taps sends first (none: the
// level as it stands can no longer be won, or is beyond the solver).
struct HintShown {
    const engine::GameObject* raft;
};

// The level as it stands can no longer be won, and the notice says so,
// `seconds` after the level began.
struct UnwinnableNoticed {
    std::int32_t level;
    double seconds;
};

// The level map is showing levels 1 to `highest`, `current` marked.
struct LevelMapShown {
    std::int32_t highest;
    std::int32_t current;
};

// A level was chosen on the map to be played.
struct LevelChosen {
    std::int32_t level;
};

// A sound cue played (none is announced while the sound is off).
struct SoundPlayed {
    const char* name = nullptr;
    float pitch = 0.0f;
};

}  // namespace raftline
