// LevelReader.cpp: reading the live rafts, their casts, the docks and the customers into a level model.
#include "Scripts/Core/Solver/LevelReader.h"

#include "Scripts/Core/Solver/LevelSolver.h"

#include "Scripts/ColorChanger.h"
#include "Scripts/Core/Play/RaftFacts.h"
#include "Scripts/Core/DockManager.h"
#include "Scripts/Core/LevelComponents.h"
#include "Scripts/Core/Player.h"
#include "Scripts/Core/Raft.h"
#include "Scripts/Core/Spawner/CustomerPredefinedSpawner.h"
#include "Scripts/Core/Spawner/CustomerSpawner.h"
#include "engine/core/Scene.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"

#include <algorithm>
#include <vector>

namespace raftline {

bool levelSettled(engine::World& world) {
    const DockManager* docks = levelComponent<DockManager>(world);
    const Player* player = levelComponent<Player>(world);
    // The dock manager stops at a loss.
    if (!docks || !docks->isActiveAndEnabled() || !player || !player->isActiveAndEnabled() || !docks->customerParentObject) {
        return false;
    }
    if (!docks->customerHandled() || docks->animationsInFlight() != 0) return false;
    for (engine::GameObject* dock : docks->Docks) {
        Raft* raft = dock->findInSelfOrActiveDescendants<Raft>();
        if (raft && !raft->isSpaceAvilable()) return false;
    }
    return true;
}

namespace levels {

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

RaftModel named(const Raft& raft) {
    RaftModel entry;
    entry.name = raft.gameObject().name();
    return entry;
}

// What each component of each raft that states facts for the model writes into
// the raft's entry (the Raft itself its colour and seats), once every raft of
// the model is known, so that a fact may name another raft.
void describeRafts(const std::vector<Raft*>& rafts, LevelModel& model) {
    const RaftFacts::IndexOf indexOf = [&rafts](const engine::GameObject& object) {
        const Raft* raft = object.findInSelfOrAncestors<Raft>();
        const auto found = std::find(rafts.begin(), rafts.end(), raft);
        return found == rafts.end() ? -1 : static_cast<int>(found - rafts.begin());
    };
    for (std::size_t r = 0; r < rafts.size(); ++r) {
        const engine::GameObject& object = rafts[r]->gameObject();
        for (int i = 0; i < object.componentCount(); ++i) {
            if (const auto* facts = dynamic_cast<const RaftFacts*>(object.componentAt(i)))
                facts->describe(model.rafts[r], indexOf);
        }
    }
}

// The cluster's rafts (the raft parent's children, in sibling order) into the model.
bool readCluster(engine::GameObject& cluster, const std::string& where, LevelModel& model, std::vector<Raft*>& rafts,
                 std::map<const Raft*, int>& indexOf, std::string& error) {
    for (int i = 0; i < cluster.childCount(); ++i) {
        engine::GameObject& child = *cluster.child(i);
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
        model.rafts.push_back(named(*raft));
    }
    if (rafts.size() > static_cast<std::size_t>(LevelSolver::kMaxRafts)) {
        error = where + "more than " + std::to_string(LevelSolver::kMaxRafts) + " rafts";
        return false;
    }
    return true;
}

// Every raft at the rotation it was placed at while this lives, then the sway back.
class PlacedPose {
public:
    PlacedPose(engine::World& world, const std::vector<Raft*>& rafts, const std::map<const Raft*, engine::Quat>& placed)
        : world_(world) {
        for (Raft* raft : rafts) {
            const auto it = placed.find(raft);
            if (it == placed.end()) continue;
            swayed_.push_back({&raft->transform(), raft->transform().localRotation()});
            raft->transform().setLocalRotation(it->second);
        }
        world_.physics().syncTransforms();
    }
    ~PlacedPose() { swayBack(); }
    PlacedPose(const PlacedPose&) = delete;
    PlacedPose& operator=(const PlacedPose&) = delete;

    void swayBack() {
        if (swayed_.empty()) return;
        for (auto& [transform, rotation] : swayed_) transform->setLocalRotation(rotation);
        swayed_.clear();
        world_.physics().syncTransforms();
    }

private:
    engine::World& world_;
    std::vector<std::pair<engine::Transform*, engine::Quat>> swayed_;
};

// The rafts over this one as the game's first cover test meets them, cast
// again here: the raft's own cast past each raft met lists every raft it can
// meet, nearest first, up to the first thing that is no raft, and the raft is
// selectable once none of them is left in the cluster, whatever order they
// leave in. False, naming what was met, when the cast meets a raft that is
// not of the cluster.
bool castCovers(Raft& raft, const std::map<const Raft*, int>& indexOf, std::uint64_t& coveredBy, std::string& stranger) {
    coveredBy = 0;
    for (const engine::GameObject* above : raft.CastRaftsAbove()) {
        const Raft* other = above->findInSelfOrAncestors<Raft>();
        const auto found = indexOf.find(other);
        if (found == indexOf.end()) {
            stranger = other->gameObject().name();
            return false;
        }
        coveredBy |= std::uint64_t{1} << found->second;
    }
    return true;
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
    if (!readCluster(cluster, where, model, rafts, indexOf, error)) return false;

    // Cast with every raft at its placed rotation and (the intro over) its full
    // size, as the game's first cover test did.
    PlacedPose pose(world, rafts, placed);
    for (std::size_t a = 0; a < rafts.size(); ++a) {
        std::string stranger;
        if (!castCovers(*rafts[a], indexOf, model.rafts[a].coveredBy, stranger)) {
            error = where + "raft \"" + model.rafts[a].name + "\" is covered by \"" + stranger +
                    "\", which is not a raft of the cluster";
            return false;
        }
    }
    pose.swayBack();
    // A piece that makes a raft wait for another adds to what the casts found.
    describeRafts(rafts, model);
    for (std::size_t a = 0; a < rafts.size(); ++a) {
        const bool waits = model.rafts[a].coveredBy != 0;
        if (rafts[a]->isEnabledToBeSelected() == waits) {
            error = where + "raft \"" + model.rafts[a].name + "\": the game's cover test found it " +
                    (rafts[a]->isEnabledToBeSelected() ? "selectable" : "covered") + ", the checker's casts " +
                    (waits ? "covered" : "uncovered");
            return false;
        }
    }

    std::vector<engine::GameObject*> children;
    for (Raft* raft : rafts) children.push_back(&raft->gameObject());
    model.fixedQueue = cluster.findInSelfOrAncestors<CustomerPredefinedSpawner>() != nullptr;
    if (model.fixedQueue) {
        model.queue = colorsUnder(docks->customerParentObject);
    } else {
        model.builderInput = CustomerSpawner::SeatsOf(children);
        model.groupSize = CustomerSpawner::GroupSizeFor(level);
    }
    return true;
}

bool readLiveLevel(engine::World& world, LiveLevel& live, std::string& error) {
    DockManager* docks = levelComponent<DockManager>(world, error);
    if (!docks) return false;
    if (!docks->raftParentObject) {
        error = "the dock manager knows no raft parent";
        return false;
    }
    live = {};
    LevelModel& model = live.model;
    model.docks = static_cast<int>(docks->Docks.size());

    std::vector<Raft*> rafts;
    std::map<const Raft*, int> indexOf;
    if (!readCluster(*docks->raftParentObject, "", model, rafts, indexOf, error)) return false;
    // A covered raft waits for the rafts its first cover test met that are
    // still in the cluster: the game's own rule, so no cast is made again.
    for (std::size_t r = 0; r < rafts.size(); ++r) {
        if (rafts[r]->isEnabledToBeSelected()) continue;
        // Each entry is the object of the collider met, on the raft or below its root.
        for (const engine::GameObject* above : rafts[r]->RaftsAbove()) {
            const auto found = indexOf.find(above->findInSelfOrAncestors<Raft>());
            if (found != indexOf.end()) model.rafts[r].coveredBy |= std::uint64_t{1} << found->second;
        }
    }
    const std::size_t inCluster = rafts.size();

    for (engine::GameObject* dock : docks->Docks) {
        DockModel entry;
        if (Raft* raft = dock->findInSelfOrActiveDescendants<Raft>()) {
            entry.raft = static_cast<int>(model.rafts.size());
            entry.load = raft->load();
            model.rafts.push_back(named(*raft));
            rafts.push_back(raft);
        }
        model.docked.push_back(entry);
    }
    if (rafts.size() > static_cast<std::size_t>(LevelSolver::kMaxRafts)) {
        error = "more than " + std::to_string(LevelSolver::kMaxRafts) + " rafts";
        return false;
    }
    // A piece that makes a raft wait for another adds to the covers met.
    describeRafts(rafts, model);
    const std::uint64_t cluster = inCluster >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << inCluster) - 1;
    for (std::size_t r = 0; r < inCluster; ++r) {
        if (!rafts[r]->isEnabledToBeSelected() && (model.rafts[r].coveredBy & cluster) == 0) {
            error = "raft \"" + model.rafts[r].name + "\" shows covered, but no raft it waits for is left in the cluster";
            return false;
        }
    }
    for (const Raft* raft : rafts) live.rafts.push_back(&raft->gameObject());
    live.queue = colorsUnder(docks->customerParentObject);
    return true;
}

std::string disagreement(engine::World& world, const SettledPlay& play, const SettledPlay::State& expected,
                         const std::vector<const engine::GameObject*>& rafts) {
    std::string missing;
    const DockManager* docks = levelComponent<DockManager>(world, missing);
    if (!docks) return missing;
    const auto name = [](const engine::GameObject& o) { return "raft \"" + o.name() + "\""; };
    // Which rafts are in the cluster first: a raft sent or kept apart from the
    // model uncovers or keeps covered others, which would only be its echo.
    for (std::size_t r = 0; r < rafts.size(); ++r) {
        const engine::GameObject& object = *rafts[r];
        const bool inCluster = object.parent() == docks->raftParentObject;
        if (inCluster != (((expected.cluster >> r) & 1u) != 0)) {
            return name(object) + (inCluster ? " is still in the cluster, which the model has it leave"
                                             : " has left the cluster, where the model keeps it");
        }
    }
    for (std::size_t r = 0; r < rafts.size(); ++r) {
        const engine::GameObject& object = *rafts[r];
        const bool inCluster = object.parent() == docks->raftParentObject;
        const Raft* raft = object.getComponent<Raft>();
        const bool tappable = play.tappable(expected, static_cast<int>(r));
        if (inCluster && raft && raft->isEnabledToBeSelected() != tappable) {
            return name(object) + (tappable ? " shows covered, where the model lets a player tap it"
                                            : " may be tapped, where the model has it covered");
        }
    }
    for (std::size_t d = 0; d < docks->Docks.size() && d < static_cast<std::size_t>(SettledPlay::kMaxDocks); ++d) {
        const Raft* raft = docks->Docks[d]->findInSelfOrActiveDescendants<Raft>();
        const auto found = raft ? std::find(rafts.begin(), rafts.end(), &raft->gameObject()) : rafts.end();
        const int index = found == rafts.end() ? -1 : static_cast<int>(found - rafts.begin());
        if (raft && index < 0)
            return "dock " + std::to_string(d) + " holds " + name(raft->gameObject()) + ", which the model does not know";
        const int load = raft ? raft->load() : 0;
        if (index != expected.raft[d] || load != (index >= 0 ? expected.load[d] : 0)) {
            const std::string game = raft ? name(raft->gameObject()) + " with " + std::to_string(load) + " aboard" : "nothing";
            const std::string model = expected.raft[d] >= 0 ? name(*rafts[static_cast<std::size_t>(expected.raft[d])]) +
                                                                  " with " + std::to_string(expected.load[d]) + " aboard"
                                                            : "nothing";
            return "dock " + std::to_string(d) + " holds " + game + ", where the model has " + model;
        }
    }
    const int queued = docks->customerParentObject ? docks->customerParentObject->childCount() : 0;
    if (queued != play.customers() - expected.next) {
        return std::to_string(queued) + " customers are queued, where the model has " +
               std::to_string(play.customers() - expected.next);
    }
    return {};
}

}  // namespace levels
}  // namespace raftline
