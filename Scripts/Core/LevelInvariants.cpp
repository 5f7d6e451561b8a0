// LevelInvariants.cpp: walking the level scene for the rules that keep customers and rafts consistent.
#include "Scripts/Core/LevelInvariants.h"

#include "Scripts/Core/Customer.h"
#include "Scripts/Core/DockManager.h"
#include "Scripts/ColorChanger.h"
#include "Scripts/Core/LevelComponents.h"
#include "Scripts/Core/Raft.h"
#include "Scripts/Core/Player.h"
#include "Scripts/Core/Rules.h"
#include "Scripts/Managers/GameManager.h"
#include "engine/core/World.h"
#include "engine/motion/TweenScheduler.h"
#include "engine/motion/RoutineScheduler.h"

#include <algorithm>

namespace raftline {

namespace {

// Both lists in one walk: after every frame of a debug build or a test, the
// walk over the level is most of what the check costs.
void collect(engine::GameObject& object, std::vector<Raft*>& rafts, std::vector<Customer*>& customers) {
    // A subtree still unbuilt holds only what the data describes, inactive: no
    // customer, no raft that carries one. Building it to look would cost every
    // frame's check the whole level's stages.
    if (object.isBuildDeferred()) return;
    const int components = object.componentCount();
    for (int i = 0; i < components; ++i) {
        engine::Component* component = object.componentAt(i);
        if (Raft* raft = engine::componentAs<Raft>(component)) rafts.push_back(raft);
        if (Customer* customer = engine::componentAs<Customer>(component)) customers.push_back(customer);
    }
    const int children = object.childCount();
    for (int i = 0; i < children; ++i) collect(*object.child(i), rafts, customers);
}

template <class T>
void collect(engine::GameObject& object, std::vector<T*>& out) {
    if (object.isBuildDeferred()) return;  // unbuilt: as above
    for (int i = 0; i < object.componentCount(); ++i) {
        if (T* c = engine::componentAs<T>(object.componentAt(i))) out.push_back(c);
    }
    for (int i = 0; i < object.childCount(); ++i) collect(*object.child(i), out);
}

void collectAll(engine::World& world, std::vector<Raft*>& rafts, std::vector<Customer*>& customers) {
    rafts.clear();
    customers.clear();
    if (engine::Scene* scene = world.activeScene()) {
        for (int i = 0; i < scene->rootCount(); ++i) collect(*scene->root(i), rafts, customers);
    }
}

}  // namespace

void EndLevelForBrokenRule(engine::World& world) {
    GameManager* game = levelComponent<GameManager>(world);
    DockManager* docks = levelComponent<DockManager>(world);
    if (!game || !docks) return;
    const bool ended = !docks->isActiveAndEnabled() || (game->ResultWonUI && game->ResultWonUI->activeInHierarchy()) ||
                       (game->ResultLostUI && game->ResultLostUI->activeInHierarchy());
    if (ended) return;
    game->GameFinished(false);
    if (Player* player = levelComponent<Player>(world)) player->setEnabled(false);
    docks->setEnabled(false);
}

std::vector<std::string> FindLevelInvariantBreaks(engine::World& world) {
    LevelInvariantCheck check;
    return check.run(world);
}

const std::vector<std::string>& LevelInvariantCheck::run(engine::World& world) {
    std::vector<std::string>& breaks = breaks_;
    breaks.clear();
    DockManager* docks = levelComponent<DockManager>(world);
    if (!docks) return breaks;  // not a level scene

    const std::vector<Raft*>& rafts = rafts_;
    collectAll(world, rafts_, customers_);
    // Looked up, not searched per customer: a stress stage has thousands of each.
    seatParents_.clear();
    for (const Raft* raft : rafts) seatParents_.push_back(raft->CxPositionParent);
    std::sort(seatParents_.begin(), seatParents_.end());
    for (Customer* customer : customers_) {
        engine::GameObject* parent = customer->gameObject().parent();
        const bool queued = parent && parent == docks->customerParentObject;
        const bool seated = parent && std::binary_search(seatParents_.begin(), seatParents_.end(), parent);
        // Customers made this frame have not told the dock manager their parent yet.
        const bool justMade = !docks->customerParentObject && !seated;
        if (!(queued || seated || justMade))
            breaks.push_back("customer " + customer->gameObject().name() + " is neither queued nor seated");
    }
    for (const Raft* raft : rafts) {
        const int capacity = raft->seatCount();
        const int load = raft->load();
        if (load > capacity) {
            breaks.push_back("raft " + raft->gameObject().name() + " holds " + std::to_string(load) + " customers on " +
                             std::to_string(capacity) + " seats");
        }
        const ColorChanger* raftColor = raft->gameObject().getComponent<ColorChanger>();
        for (int i = 0; raftColor && raft->CxPositionParent && i < raft->CxPositionParent->childCount(); ++i) {
            const engine::GameObject& seated = *raft->CxPositionParent->child(i);
            const ColorChanger* changer = seated.getComponent<ColorChanger>();
            if (changer && !rules::colorsMatch(changer->color, raftColor->color)) {
                breaks.push_back("customer " + seated.name() + " sits on raft " + raft->gameObject().name() +
                                 ", whose colour it does not match");
            }
        }
    }
    // Once the dock manager's start has tested the covers, a raft of the cluster
    // may be tapped exactly when no raft it waits for is left there: a raft
    // that stayed covered would hold the level for ever.
    if (docks->hasStarted() && docks->raftParentObject) {
        engine::GameObject& cluster = *docks->raftParentObject;
        for (int i = 0; i < cluster.childCount(); ++i) {
            const Raft* raft = cluster.child(i)->getComponent<Raft>();
            if (!raft) continue;
            const bool tappable = rules::tappable(true, raft->AnyRaftAboveStillInTheCluster());
            if (raft->isEnabledToBeSelected() == tappable) continue;
            breaks.push_back("raft " + raft->gameObject().name() +
                             (tappable ? " shows covered with no raft it waits for left in the cluster"
                                       : " may be tapped while a raft it waits for is in the cluster"));
        }
    }
    for (engine::GameObject* dock : docks->Docks) {
        std::vector<Raft*>& inDock = inDock_;
        inDock.clear();
        collect(*dock, inDock);
        if (inDock.size() > 1) breaks.push_back("dock " + dock->name() + " holds " + std::to_string(inDock.size()) + " rafts");
    }
    if (docks->animationsInFlight() < 0) breaks.push_back("raftAboutToDoc is below 0");
    if (docks->animationsInFlight() != 0 && world.tweens().activeCount() == 0) {
        breaks.push_back("raftAboutToDoc is " + std::to_string(docks->animationsInFlight()) + " with nothing moving");
    }
    if (world.routines().runningCount() > 1) breaks.push_back("more than one boarding run");
    return breaks;
}

}  // namespace raftline
