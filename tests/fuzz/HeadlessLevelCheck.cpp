// HeadlessLevelCheck.cpp: the game in memory, frame by frame, watched for broken rules and levels that stand still.
#include "tests/fuzz/HeadlessLevelCheck.h"

#include "Scripts/ColorChanger.h"
#include "Scripts/Core/Customer.h"
#include "Scripts/Core/DockManager.h"
#include "Scripts/Core/GameEvents.h"
#include "Scripts/Core/LevelComponents.h"
#include "Scripts/Core/LevelInvariants.h"
#include "Scripts/Core/Player.h"
#include "Scripts/Core/Raft.h"
#include "Scripts/Core/TapPoint.h"
#include "Scripts/Managers/GameManager.h"
#include "app/common/Autoplay.h"
#include "app/common/GameApp.h"
#include "engine/core/EventHub.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Trace.h"
#include "engine/core/World.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Camera.h"
#include "engine/platform/MemoryPlatform.h"

#include <algorithm>
#include <cstdio>
#include <sstream>

namespace fuzzing {

namespace {

bool shown(const engine::GameObject* screen) { return screen && screen->activeInHierarchy(); }

// Whether a tap anywhere on the screen would land on a selectable raft: the
// autoplayer aims only at a raft's top face, and a raft stretched past the
// view may show no top at all yet still be touched.
bool inADock(const engine::GameObject& object, const raftline::DockManager& docks) {
    for (const engine::GameObject* o = &object; o; o = o->parent()) {
        if (std::find(docks.Docks.begin(), docks.Docks.end(), o) != docks.Docks.end()) return true;
    }
    return false;
}

bool aFingerReachesASelectableRaft(engine::World& world, const raftline::Player& player, const raftline::DockManager& docks) {
    const engine::Camera* camera = engine::Camera::main(world);
    if (!camera) return false;
    const engine::Vec2 size = world.input().screenSize();
    constexpr int kAcross = 27, kDown = 48;
    for (int x = 0; x < kAcross; ++x) {
        for (int y = 0; y < kDown; ++y) {
            const engine::Vec2 point((x + 0.5f) * size.x / kAcross, (y + 0.5f) * size.y / kDown);
            const auto hit = world.physics().rayCast(camera->screenPointToRay(point), engine::kInfinity, player.playerLayer);
            const raftline::Raft* raft = hit ? hit->object->findInSelfOrAncestors<raftline::Raft>() : nullptr;
            if (raft && raft->isEnabledToBeSelected() && !inADock(raft->gameObject(), docks)) return true;
        }
    }
    return false;
}

// A level that stands still: neither result shown nor on its way, nothing in
// flight, no boarding run, and no tap that would move anything: no raft that is
// selectable, that a finger can reach and that has a free dock to go to, or the
// player's taps not open once the intro is long over. Empty while the level
// still moves, can be moved, or has ended.
std::optional<std::string> standingStill(engine::World& world, double levelSeconds) {
    raftline::GameManager* game = raftline::levelComponent<raftline::GameManager>(world);
    if (!game || shown(game->ResultWonUI) || shown(game->ResultLostUI)) return std::nullopt;
    std::string missing;
    const raftline::DockManager* docks = raftline::levelComponent<raftline::DockManager>(world, missing);
    const raftline::Player* player = docks ? raftline::levelComponent<raftline::Player>(world, missing) : nullptr;
    std::ostringstream state;
    state << "level " << game->GetCurrentLevel() << ", ";
    if (!docks || !player) {
        state << missing;
        return state.str();
    }
    if (docks->animationsInFlight() != 0 || !docks->customerHandled()) return std::nullopt;
    if (!player->isActiveAndEnabled() && levelSeconds < HeadlessLevelCheck::kIntroSeconds) return std::nullopt;

    // Any raft a finger could tap counts, not only the cluster's: a stage that
    // puts rafts elsewhere has not stood still while they can be sent.
    int selectable = 0, unreachable = 0, covered = 0;
    std::vector<const engine::GameObject*> stack;
    if (engine::Scene* scene = world.activeScene()) {
        for (int i = 0; i < scene->rootCount(); ++i) stack.push_back(scene->root(i));
    }
    while (!stack.empty()) {
        const engine::GameObject* o = stack.back();
        stack.pop_back();
        if (!o->activeInHierarchy()) continue;
        // A docked raft has been sent; only the rafts still in play can be tapped.
        if (std::find(docks->Docks.begin(), docks->Docks.end(), o) != docks->Docks.end()) continue;
        if (const auto* raft = o->getComponent<raftline::Raft>(); raft && raft->isActiveAndEnabled()) {
            if (!raft->isEnabledToBeSelected()) {
                ++covered;
            } else if (raftline::tapPointOn(world, *raft)) {
                ++selectable;
            } else {
                ++unreachable;
            }
        }
        for (int i = 0; i < o->childCount(); ++i) stack.push_back(o->child(i));
    }
    const bool freeDock = docks->firstFreeDock() != nullptr;
    if (player->isActiveAndEnabled() && freeDock && selectable > 0) return std::nullopt;
    if (player->isActiveAndEnabled() && freeDock && unreachable > 0 && aFingerReachesASelectableRaft(world, *player, *docks)) {
        return std::nullopt;
    }

    int taken = 0;
    for (engine::GameObject* dock : docks->Docks) {
        if (dock->findInSelfOrActiveDescendants<raftline::Raft>()) ++taken;
    }
    state << docks->Docks.size() << " docks (" << taken << " taken), rafts: " << selectable << " selectable, " << unreachable
          << " selectable out of reach, " << covered << " covered; taps "
          << (player->isActiveAndEnabled() ? "open" : "never opened");
    if (docks->customerParentObject) {
        state << "; queue of " << docks->customerParentObject->childCount();
        if (docks->customerParentObject->childCount() > 0) {
            const auto* changer = docks->customerParentObject->child(0)->getComponent<raftline::ColorChanger>();
            state << " (first colour " << (changer ? std::to_string(raftline::colorKey(changer->color)) : "none") << ")";
        }
    } else {
        state << "; no queue";
    }
    return state.str();
}

}  // namespace

HeadlessLevelCheck::Outcome HeadlessLevelCheck::play(std::vector<engine::DataFile> files, std::int32_t level, std::uint64_t seed,
                                                     double seconds) {
    return run(std::move(files), level, seed, seconds, false);
}

HeadlessLevelCheck::Outcome HeadlessLevelCheck::playToTheEnd(std::vector<engine::DataFile> files, std::int32_t level,
                                                             std::uint64_t seed) {
    return run(std::move(files), level, seed, kLevelSeconds, true);
}

HeadlessLevelCheck::Outcome HeadlessLevelCheck::run(std::vector<engine::DataFile> files, std::int32_t level, std::uint64_t seed,
                                                    double seconds, bool toTheEnd) {
    Outcome out;
    engine::MemoryPlatform platform;
    raftline::Options options;
    options.headless = true;
    options.level = level;
    options.seed = seed;
    options.autoplay = true;
    options.autoplayGreedy = true;  // the planner's search is not what is under test, and costs time
    options.levels = 1000;
    raftline::GameApp app(options, platform);
    app.setSceneFiles(std::move(files));
    // Broken data warns a lot, and warnings are the game coping: only errors
    // (the last words before a debug build stops at a broken rule) are shown.
    engine::setLogSink([](engine::LogLevel severity, std::string_view message) {
        if (severity == engine::LogLevel::Error)
            std::fprintf(stderr, "error: %.*s\n", static_cast<int>(message.size()), message.data());
    });
    // Nothing of the run is printed: the built-in player's summaries would go to the trace's standard output.
    app.world().trace().setSink([](const std::string&) {});
    if (!app.init(out.refusal)) return out;
    out.accepted = true;

    engine::World& world = app.world();
    engine::EventSubscriptions subscriptions(world.events());
    subscriptions.add<raftline::LevelFinished>([&out](const raftline::LevelFinished&) { out.ended = true; });
    double stillSince = -1.0;
    double levelStart = 0.0;
    const raftline::GameManager* playing = nullptr;
    bool timed = false;  // the level's time has been set from its rafts
    int frames = static_cast<int>(seconds / raftline::GameApp::kFixedStep);
    for (; out.frames < frames; ++out.frames) {
        app.frame(raftline::GameApp::kFixedStep);
        // A level the game refused as its taps opened: refused data, not a finding.
        if (app.refusal()) {
            out.accepted = false;
            out.refusal = *app.refusal();
            break;
        }
        if (toTheEnd && out.ended) break;
#ifdef NDEBUG
        // Builds with assertions check the invariants in every frame already,
        // and stop there with the rule named; the check is a third of a frame.
        const std::vector<std::string> breaks = raftline::FindLevelInvariantBreaks(world);
        if (!breaks.empty()) {
            out.finding = "level invariant broken at t=" + std::to_string(world.time()) + ": " + breaks.front();
            break;
        }
#endif
        const raftline::GameManager* game = raftline::levelComponent<raftline::GameManager>(world);
        // A level starts after the last frame without one or with its result
        // shown (the new level's manager may even reuse the old one's memory).
        if (game != playing || !game || shown(game->ResultWonUI) || shown(game->ResultLostUI)) {
            playing = game;
            levelStart = world.time();
            stillSince = -1.0;
        }
        // The level's time, once its taps open and its rafts can be counted.
        if (toTheEnd && !timed && game) {
            const raftline::DockManager* docks = raftline::levelComponent<raftline::DockManager>(world);
            const raftline::Player* player = raftline::levelComponent<raftline::Player>(world);
            if (docks && player && player->isActiveAndEnabled()) {
                timed = true;
                const int rafts = docks->raftParentObject ? docks->raftParentObject->childCount() : 0;
                const double end = levelStart + kLevelSeconds + kSecondsPerRaft * rafts;
                frames = std::max(frames, static_cast<int>(end / raftline::GameApp::kFixedStep));
            }
        }
        if (const std::optional<std::string> still = standingStill(world, world.time() - levelStart)) {
            if (stillSince < 0.0) stillSince = world.time();
            if (world.time() - stillSince > kStandStillSeconds) {
                out.finding = "level stands still at t=" + std::to_string(world.time()) +
                              ": nothing to tap, nothing moving, neither won nor lost; " + *still;
                break;
            }
        } else {
            stillSince = -1.0;
        }
    }
    if (toTheEnd && out.accepted && !out.ended && !out.finding) {
        out.finding = "level never ends: no result within its time (" + std::to_string(world.time()) + " s of game time)";
    }
    return out;
}

}  // namespace fuzzing
