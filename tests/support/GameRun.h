// GameRun.h: the game driven by tests on the fixed step, its trace captured and its rules checked
// after every frame: the whole game (GameRun) or a small level scene of a test's own (Harbour).
#pragma once

#include "engine/core/MathTypes.h"

#include <glm/vec3.hpp>
#include <nlohmann/json_fwd.hpp>

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {
class ComponentRegistry;
class GameObject;
class MemoryPlatform;
class Platform;
class RunningWorld;
class SceneLibrary;
class World;
}  // namespace engine

namespace raftline {
class DockManager;
class GameApp;
class GameManager;
class LevelInvariantCheck;
class Raft;
struct Options;
}  // namespace raftline

namespace testing_support {

// What every run shares: the world's trace kept line by line, and the level's
// rules checked after every frame, a break reported as the test's failure with
// the rule named (never a stopped process, which would hide every later test).
class TracedRun {
public:
    TracedRun(const TracedRun&) = delete;
    TracedRun& operator=(const TracedRun&) = delete;

    void step(int frames = 1);
    void runFor(double seconds);
    template <class Predicate>
    bool runUntil(Predicate done, double maxSeconds = 30.0) {
        const double end = now() + maxSeconds;
        while (!done() && now() < end) step();
        return done();
    }

    // Trace lines of one event, in order.
    std::vector<nlohmann::json> events(const std::string& name) const;

    // For a test that breaks a rule on purpose, to see what the game does about it.
    void stopCheckingRules() { checksRules_ = false; }

    // Every line, in order; only the world's trace adds to it.
    std::vector<nlohmann::json> trace;

protected:
    TracedRun();
    virtual ~TracedRun();
    void captureTrace(engine::World& world);

private:
    struct Index;

    virtual engine::World& steppedWorld() = 0;
    virtual void advanceOneFrame() = 0;
    double now();

    // Where each event's lines are in `trace`: tests ask after an event every
    // frame (has the level ended?), and a long run's trace has thousands of lines.
    std::unique_ptr<Index> linesOfEvent_;
    std::unique_ptr<raftline::LevelInvariantCheck> rules_;
    bool checksRules_ = true;
};

// The real game, headless, from start-up through boot to the level.
class GameRun : public TracedRun {
public:
    // Starts the whole game with `level` stored, unless `level` is empty.
    // Settings and analytics live in memory (memoryPlatform()), unless the
    // caller hands over a platform of its own (a desktop one on a data folder,
    // say, whose files the test then reads). The built-in scenes come checked
    // from builtInScenes(), unless options.scenesDir names a folder to read.
    explicit GameRun(std::optional<int> level = std::nullopt);
    GameRun(std::optional<int> level, const raftline::Options& options);
    GameRun(std::optional<int> level, const raftline::Options& options, std::unique_ptr<engine::Platform> platform);
    ~GameRun() override;

    engine::RunningWorld& world();
    raftline::GameApp& app() { return *app_; }
    // Null when the run was handed a platform of another kind.
    engine::MemoryPlatform* memoryPlatform();

    // Runs frames until the level scene is live (or a second has passed).
    void untilLevelLoaded();
    // Then on until the rafts have grown and the queue is out.
    void untilPlayable();
    bool levelLive();

    // A finger's tap as a front end pushes it: down in one frame, up in the next.
    void tapAt(const engine::Vec2& point);

    raftline::GameManager& gameManager();

private:
    engine::World& steppedWorld() override;
    void advanceOneFrame() override;

    std::unique_ptr<engine::Platform> platform_;  // declared first: the app uses it until it is gone
    std::unique_ptr<raftline::GameApp> app_;
};

// One raft of a harbour: template, palette colour, position.
struct RaftPlacement {
    std::string tmpl;
    int color;
    engine::Vec3 position;
};

// A level scene built from the game's real templates with N docks in a row,
// the rafts under a stage that fixes its queue (so tests know the order), a
// customer parent, a path, a camera (with the level's outlook beside the dock
// manager) and an event system. The level is stored
// before the scene loads.
class Harbour : public TracedRun {
public:
    // With no colour string the queue is built from the rafts, two seconds after the start.
    Harbour(int level, const std::vector<RaftPlacement>& rafts, const std::optional<std::string>& colorString,
            const std::string& disabled = "", int docks = 5);
    ~Harbour() override;

    engine::GameObject& camera();
    raftline::DockManager& dockManager();
    raftline::GameManager& gameManager();
    engine::GameObject& rafts();
    raftline::Raft& raft(int index);
    engine::GameObject& customers();
    engine::GameObject* dockObject(int sceneIndex);

    // The first object of that name in the active scene.
    engine::GameObject* find(const std::string& name);

    // Past the intro: the queue exists and taps are taken.
    void untilPlayable();

private:
    // Declared before `world`, which names what it holds.
    std::unique_ptr<engine::RunningWorld> ownWorld_;

public:
    engine::RunningWorld& world;

    // The level scene's data, for runs that read their scenes from a folder.
    static std::string sceneJson(const std::vector<RaftPlacement>& rafts, const std::optional<std::string>& colorString,
                                 const std::string& disabled, int docks);

private:
    engine::World& steppedWorld() override;
    void advanceOneFrame() override;

    std::unique_ptr<engine::ComponentRegistry> registry_;
    std::unique_ptr<engine::SceneLibrary> library_;
};

}  // namespace testing_support
