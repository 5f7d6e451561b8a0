// LevelLoader.cpp: storing a level, replaying the level scene, and reading the live rafts, casts and customers.
#include "tools/levels/LevelLoader.h"
#include "engine/core/Settings.h"

#include "Scripts/Core/Solver/LevelReader.h"
#include "engine/services/Analytics.h"

#include "Scripts/ColorChanger.h"
#include "Scripts/Core/Customer.h"
#include "Scripts/Core/DockManager.h"
#include "Scripts/Core/GameEvents.h"
#include "Scripts/Core/LevelComponents.h"
#include "Scripts/Core/Player.h"
#include "Scripts/Core/Raft.h"
#include "Scripts/Core/Spawner/CustomerPredefinedSpawner.h"
#include "Scripts/Core/TapPoint.h"
#include "engine/core/Random.h"
#include "engine/physics/Collider.h"

#include <algorithm>
#include <map>

namespace raftline::levels {

namespace {

// Far longer than any intro (0.1 s per raft and half a second) or the two
// seconds before a raft-built queue.
constexpr double kIntroLimitSeconds = 30.0;

}  // namespace

LevelLoader::LevelLoader(std::string scenesDir) : scenesDir_(std::move(scenesDir)) {
    Options options;
    options.headless = true;
    options.scenesDir = scenesDir_;
    app_ = std::make_unique<GameApp>(options, platform_);
    app_->setRefusesLevelsOutOfReach(false);  // load() and reach() make the check, and report each level
}

LevelLoader::~LevelLoader() = default;

bool LevelLoader::init(std::string& error) {
    if (!app_->init(error)) return false;
    world().analytics().initialise();
    engine::EventHub& events = world().events();
    events.subscribe<LevelStarted>([this](const LevelStarted& e) { stage_ = e.stage; });
    events.subscribe<QueueBuilt>([this](const QueueBuilt&) { queueBuilt_ = true; });
    events.subscribe<LevelFinished>([this](const LevelFinished& e) { won_ = e.won; });
    // The start-up and boot scenes open the level scene; later loads go straight to it.
    const bool reached = runUntil([this] { return levelComponent<DockManager>(world()) != nullptr; }, kIntroLimitSeconds);
    if (!reached) {
        error = "no scene with a dock manager on its main camera was reached from the start-up scene";
        return false;
    }
    levelScene_ = world().activeScene()->buildIndex();
    return true;
}

bool LevelLoader::start(std::int32_t level, std::uint64_t seed, std::string& error) {
    world().settings().setInt("Level", level);
    world().setEntropy(std::make_unique<engine::SystemEntropySource>(seed));
    queueBuilt_ = false;
    won_.reset();
    stage_.clear();
    if (!world().loadSceneNow(levelScene_)) {
        error = "level " + std::to_string(level) + ": the level scene did not load";
        return false;
    }
    return true;
}


bool LevelLoader::tapsOpen() {
    const Player* player = levelComponent<Player>(world());
    return player && player->enabled();
}

bool LevelLoader::load(std::int32_t level, LevelModel& model, std::string& error) {
    const std::string where = "level " + std::to_string(level) + ": ";
    if (!start(level, 1, error)) return false;
    // Some rafts sway gently about the rotation they were placed at; the game's
    // cover test, cast once before any frame has turned them, sees them there.
    const std::map<const Raft*, engine::Quat> placed = placedRotations(world());
    if (!runUntil([this] { return tapsOpen(); }, kIntroLimitSeconds)) {
        error = where + "taps never opened";
        return false;
    }
    // A raft no tap can reach: the game refuses the level as its taps open.
    if (const std::optional<std::string> outOfReach = FindRaftOutOfReach(world())) {
        error = where + *outOfReach;
        return false;
    }
    return readLevelModel(world(), level, stage_, placed, model, error);
}

bool LevelLoader::reach(std::int32_t level, std::optional<std::string>& outOfReach, std::string& error) {
    const std::string where = "level " + std::to_string(level) + ": ";
    if (!start(level, 1, error)) return false;
    if (!runUntil([this] { return tapsOpen(); }, kIntroLimitSeconds)) {
        error = where + "taps never opened";
        return false;
    }
    outOfReach = FindRaftOutOfReach(world());
    if (outOfReach) *outOfReach = where + *outOfReach;
    return true;
}

bool LevelLoader::playedQueue(std::int32_t level, std::uint64_t seed, std::vector<engine::Color>& queue, std::string& error) {
    std::vector<bool> hidden;
    return playedQueue(level, seed, queue, hidden, error);
}

bool LevelLoader::playedQueue(std::int32_t level, std::uint64_t seed, std::vector<engine::Color>& queue,
                              std::vector<bool>& hidden, std::string& error) {
    if (!start(level, seed, error)) return false;
    if (!runUntil([this] { return queueBuilt_; }, kIntroLimitSeconds)) {
        error = "level " + std::to_string(level) + ": no queue was built";
        return false;
    }
    // The customers tell the dock manager their parent when they start, a frame later.
    app_->frame(GameApp::kFixedStep);
    const DockManager* docks = levelComponent<DockManager>(world());
    const engine::GameObject* customers = docks ? docks->customerParentObject : nullptr;
    queue = colorsUnder(customers);
    hidden.clear();
    for (int i = 0; customers && i < customers->childCount(); ++i) {
        const Customer* customer = customers->child(i)->getComponent<Customer>();
        hidden.push_back(customer && customer->isHidden());
    }
    return true;
}

std::optional<bool> LevelLoader::autoplayWins(std::int32_t level, std::uint64_t seed, double maxSeconds) {
    Autoplay player(world(), 1, platform_, Autoplay::Style::Greedy);  // the player who sees what a player sees
    world().input().setSource(&player);
    std::string error;
    std::optional<bool> won;
    if (start(level, seed, error) && runUntil([this] { return won_.has_value(); }, maxSeconds)) won = won_;
    world().input().setSource(nullptr);
    return won;
}

}  // namespace raftline::levels
