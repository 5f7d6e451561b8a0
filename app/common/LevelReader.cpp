// LevelReader.cpp: reading the live rafts, their casts and the customers into a level model.
#include "app/common/LevelReader.h"

#include "Scripts/Core/LevelComponents.h"
#include "app/common/LevelSolver.h"

#include "Scripts/ColorChanger.h"
#include "Scripts/Core/DockManager.h"
#include "Scripts/Core/Raft.h"
#include "Scripts/Core/Spawner/CustomerPredefinedSpawner.h"
#include "Scripts/Core/Spawner/CustomerSpawner.h"
#include "engine/core/Scene.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"

#include <vector>

namespace raftline::levels {

namespace {

void collectRafts(engine::GameObject& object, std::vector<Raft*>& out) {
    // A stage still unbuilt is not in play, and its rafts would be placed as the
    // data says whenever it is built: nothing to take, and no reason to build it.
    if (object.isBuildDeferred()) return;
    if (Raft* raft = object.getComponent<Raft>()) out.push_back(raft);
    for (int i = 0; i < object.childCount(); ++i) collectRafts(*object.child(i), out);
}

int enabledColliders(engine::GameObject& object) {
    int count = 0;
    if (const engine::Collider* c = object.getComponent<engine::Collider>(); c && c->enabled()) ++count;
    for (int i = 0; i < object.childCount(); ++i) {
        if (object.child(i)->activeSelf()) count += enabledColliders(*object.child(i));
    }
    return count;
}

}  // namespace

std::vector<engine::Color> colorsUnder(const engine::GameObject* parent) {
    std::vector<engine::Color> colors;
    for (int i = 0; parent && i < parent->childCount(); ++i) {
        const ColorChanger* changer = parent->child(i)->getComponent<ColorChanger>();
        colors.push_back(changer ? changer->color : engine::Color{});
    }
    return colors;
}

std::map<const Raft*, engine::Quat> placedRotations(engine::World& world) {
    std::map<const Raft*, engine::Quat> placed;
    if (engine::Scene* scene = world.activeScene()) {
        std::vector<Raft*> all;
        for (int i = 0; i < scene->rootCount(); ++i) collectRafts(*scene->root(i), all);
        for (const Raft* raft : all) placed[raft] = raft->transform().localRotation();
    }
    return placed;
}

bool readLevelModel(engine::World& world, std::int32_t level, const std::string& stage,
                    const std::map<const Raft*, engine::Quat>& placed, LevelModel& model, std::string& error) {
    const std::string where = "level " + std::to_string(level) + ": ";
    std::string missing;
    DockManager* docks = levelComponent<DockManager>(world, missing);
    if (!docks) {
        error = where + missing;
        return false;
    }
    if (!docks->raftParentObject) {
        error = where + "the dock manager knows no raft parent";
        return false;
    }
    engine::GameObject& cluster = *docks->raftParentObject;
    model = {};
    model.level = level;
    model.stage = stage;
    model.docks = static_cast<int>(docks->Docks.size());

    std::vector<Raft*> rafts;
    std::map<const Raft*, int> indexOf;
    std::vector<engine::GameObject*> children;
    for (int i = 0; i < cluster.childCount(); ++i) {
        engine::GameObject& child = *cluster.child(i);
        children.push_back(&child);
        Raft* raft = child.getComponent<Raft>();
        if (!raft) {
            error = where + "\"" + child.name() + "\" lies under the raft parent but is no raft";
            return false;
        }
        if (enabledColliders(child) != 1) {
            error = where + "raft \"" + child.name() + "\" has " + std::to_string(enabledColliders(child)) +
                    " colliders; docking switches off only the first, so the checker takes rafts with exactly one";
            return false;
        }
        indexOf[raft] = static_cast<int>(rafts.size());
        rafts.push_back(raft);
        RaftModel entry;
        entry.name = child.name();
        if (const ColorChanger* changer = child.getComponent<ColorChanger>()) entry.color = changer->color;
        entry.seats = raft->seatCount();
        model.rafts.push_back(entry);
    }
    if (rafts.size() > static_cast<std::size_t>(LevelSolver::kMaxRafts)) {
        error = where + "more than " + std::to_string(LevelSolver::kMaxRafts) + " rafts";
        return false;
    }

    // The game re-runs each covered raft's upward cast whenever a raft leaves,
    // with the leaver's collider off. Casting again with each raft met switched
    // off in turn lists every raft the cast can meet, nearest first, up to the
    // first thing that is no raft: the raft is selectable once none of them is
    // left in the cluster, whatever order they leave in.
    // Cast with every raft at its placed rotation and (the intro over) its full
    // size, as the game's first cover test did, then put the sway back.
    std::vector<std::pair<engine::Transform*, engine::Quat>> swayed;
    for (Raft* raft : rafts) {
        const auto it = placed.find(raft);
        if (it == placed.end()) continue;
        swayed.push_back({&raft->transform(), raft->transform().localRotation()});
        raft->transform().setLocalRotation(it->second);
    }
    world.physics().syncTransforms();
    for (std::size_t a = 0; a < rafts.size(); ++a) {
        std::vector<engine::Collider*> switchedOff;
        std::uint64_t coveredBy = 0;
        while (const Raft* above = rafts[a]->CoveringRaft(false)) {
            const auto found = indexOf.find(above);
            engine::Collider* collider = above->gameObject().findInSelfOrActiveDescendants<engine::Collider>();
            if (found == indexOf.end() || !collider || !collider->enabled()) {
                error = where + "raft \"" + model.rafts[a].name + "\" is covered by \"" + above->gameObject().name() +
                        "\", which is not a raft of the cluster";
                for (engine::Collider* c : switchedOff) c->setEnabled(true);
                for (auto& [transform, rotation] : swayed) transform->setLocalRotation(rotation);
                return false;
            }
            coveredBy |= std::uint64_t{1} << found->second;
            collider->setEnabled(false);
            switchedOff.push_back(collider);
        }
        for (engine::Collider* c : switchedOff) c->setEnabled(true);
        model.rafts[a].coveredBy = coveredBy;
        if (rafts[a]->isEnabledToBeSelected() != (coveredBy == 0)) {
            error = where + "raft \"" + model.rafts[a].name + "\": the game's cover test found it " +
                    (rafts[a]->isEnabledToBeSelected() ? "selectable" : "covered") + ", the checker's casts " +
                    (coveredBy == 0 ? "uncovered" : "covered");
            return false;
        }
    }

    for (auto& [transform, rotation] : swayed) transform->setLocalRotation(rotation);
    world.physics().syncTransforms();

    model.fixedQueue = cluster.findInSelfOrAncestors<CustomerPredefinedSpawner>() != nullptr;
    if (model.fixedQueue) {
        model.queue = colorsUnder(docks->customerParentObject);
    } else {
        model.builderInput = CustomerSpawner::SeatsOf(children);
        model.groupSize = CustomerSpawner::GroupSizeFor(level);
    }
    return true;
}

}  // namespace raftline::levels
