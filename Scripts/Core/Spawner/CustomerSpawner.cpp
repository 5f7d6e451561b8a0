// CustomerSpawner.cpp: grouping, shuffling and creating the raft-based queue.
#include "Scripts/Core/Spawner/CustomerSpawner.h"

#include "Scripts/ColorChanger.h"
#include "Scripts/Core/Customer.h"
#include "Scripts/Core/DockManager.h"
#include "Scripts/Core/GameEvents.h"
#include "Scripts/Core/LevelComponents.h"
#include "Scripts/Core/Raft.h"
#include "Scripts/Core/Rules.h"
#include "Scripts/Managers/GameManager.h"
#include "engine/core/World.h"
#include "engine/motion/TweenScheduler.h"
#include "engine/core/Random.h"
#include "engine/core/EventHub.h"
#include "engine/motion/PathFollower.h"
#include "engine/motion/SplinePath.h"
#include "engine/physics/PhysicsWorld.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace raftline {

namespace {

// The queue grows in customer after customer, three of them growing at any
// moment: a raft-built queue quickly, one raft's customers more slowly.
constexpr float kQueueGrowSeconds = 0.1f;
constexpr float kRaftCustomersGrowSeconds = 0.3f;
constexpr float kGrowingTogether = 3.0f;

}  // namespace

std::int32_t CustomerSpawner::GroupSizeFor(std::int32_t level) { return rules::groupSizeFor(level); }

// Looked up once and handed to each customer made later, so the path must already be active in the
// scene when this component awakes.
void CustomerSpawner::awake() { splineComputer = world().findFirstActiveInScene<engine::SplinePath>(); }

void CustomerSpawner::InitialiseFromRaftParent(engine::GameObject* RaftParent) {
    // The rafts as they lie now, in sibling order. Taps open before the build
    // runs, and a raft sent to a dock in between has left the raft parent, but
    // its seats still need their customers, in the place its group gives them.
    std::vector<engine::GameObject*> rafts;
    // A null parent leaves the list empty; the build is still scheduled and then makes an empty
    // queue.
    for (int i = 0; RaftParent && i < RaftParent->childCount(); ++i) rafts.push_back(RaftParent->child(i));
    // The list moves into the callback because this function has returned by the time it runs. It
    // holds plain pointers and owns none of the rafts.
    world().tweens().delayedCall(gameObject(), kBuildDelaySeconds, [this, rafts = std::move(rafts)] { BuildFromRafts(rafts); });
}

engine::GameObject& CustomerSpawner::CreateCustomer(const engine::Color& color) {
    engine::GameObject& customer = world().instantiate(*CxPrefab, CustomerParent);
    if (auto* follower = customer.getComponent<engine::PathFollower>()) follower->setPath(splineComputer);
    if (auto* changer = customer.getComponent<ColorChanger>()) changer->color = color;
    return customer;
}

std::vector<engine::Color> CustomerSpawner::GroupedShuffle(const std::vector<RaftSeats>& rafts, std::int32_t groupSize,
                                                           engine::EntropySource& entropy) {
    std::vector<engine::Color> queue;
    const int count = static_cast<int>(rafts.size());
    for (int groupTop = count - 1; groupTop >= 0; groupTop -= groupSize) {
        std::vector<std::pair<engine::EntropySource::Id, engine::Color>> group;
        for (int i = groupTop; i > groupTop - groupSize && i >= 0; --i) {
            const RaftSeats& raft = rafts[static_cast<std::size_t>(i)];
            for (int s = 0; s < raft.seats; ++s) group.push_back({{}, raft.color});
        }
        // A uniformly random order: a fresh 128-bit identifier per entry, sorted.
        for (auto& entry : group) entry.first = entropy.nextId();
        std::sort(group.begin(), group.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        for (const auto& entry : group) queue.push_back(entry.second);
    }
    return queue;
}

std::vector<CustomerSpawner::RaftSeats> CustomerSpawner::SeatsOf(const std::vector<engine::GameObject*>& raftObjects) {
    std::vector<RaftSeats> seats;
    for (engine::GameObject* raftObject : raftObjects) {
        ColorChanger* changer = raftObject->getComponent<ColorChanger>();
        const Raft* raft = raftObject->getComponent<Raft>();
        RaftSeats entry;
        // A child that is not a whole raft still takes its place in its group.
        if (changer && raft) {
            entry.color = changer->GetChoseColor();
            entry.seats = raft->seatCount();
        }
        seats.push_back(entry);
    }
    return seats;
}

void CustomerSpawner::BuildFromRafts(const std::vector<engine::GameObject*>& raftObjects) {
    GameManager* game = levelComponent<GameManager>(world());
    const std::int32_t level = game ? game->GetCurrentLevel() : 1;
    const std::vector<RaftSeats> rafts = SeatsOf(raftObjects);
    int seats = 0;
    for (const RaftSeats& raft : rafts) seats += raft.seats;
    const std::vector<engine::Color> queue = GroupedShuffle(rafts, GroupSizeFor(level), world().entropy());

    engine::Random& random = world().random();
    for (std::size_t k = 0; k < queue.size() && CxPrefab; ++k) {
        engine::GameObject& customerObject = CreateCustomer(queue[k]);
        const float draw = random.value();
        Customer* customer = customerObject.getComponent<Customer>();
        if (draw > kHiddenAbove && k != 0 && level >= kHiddenFromLevel && customer) {
            customer->ForceDisabled();
        } else if (auto* changer = customerObject.getComponent<ColorChanger>()) {
            changer->ChangeColor(true);
        }
        // Made last under the customer parent, so its place is the parent's last.
        if (customer)
            customer->MoveToPositition(
                true, customerObject.parent() ? customerObject.parent()->childCount() - 1 : customerObject.siblingIndex());
        const engine::Vec3 scale = customerObject.transform().localScale();
        customerObject.transform().setLocalScale(engine::Vec3(0.0f));
        const float delay = static_cast<float>(k) * kQueueGrowSeconds / kGrowingTogether;
        if (k == 0) {
            // The label shows how many wait as soon as the head has grown in,
            // rather than the scene's 0 until the first boarding. By then every
            // customer has started and the dock manager knows the queue, and the
            // label counts it as it stands: a boarding that came first is taken off.
            world()
                .tweens()
                .scale(customerObject.transform(), scale, kQueueGrowSeconds)
                .delay(delay)
                .ease(engine::Ease::OutBack)
                .onComplete([this] { ShowQueueSize(); });
        } else {
            world().tweens().scale(customerObject.transform(), scale, kQueueGrowSeconds).delay(delay).ease(engine::Ease::OutBack);
        }
    }
    world().events().publish(QueueBuilt{queue.size(), seats, QueueBuilt::Source::Rafts});
}

void CustomerSpawner::ShowQueueSize() {
    if (DockManager* docks = levelComponent<DockManager>(world())) docks->UpdateCustomerRemainingCount();
}

void CustomerSpawner::InitialiseCxForRaft(std::int32_t count, const engine::Color& color) {
    for (std::int32_t i = 0; i < count && CxPrefab; ++i) {
        engine::GameObject& customerObject = CreateCustomer(color);
        if (auto* changer = customerObject.getComponent<ColorChanger>()) changer->ChangeColor(true);
        if (Customer* customer = customerObject.getComponent<Customer>()) customer->MoveToPositition(true);
        const engine::Vec3 scale = customerObject.transform().localScale();
        customerObject.transform().setLocalScale(engine::Vec3(0.0f));
        world()
            .tweens()
            .scale(customerObject.transform(), scale, kRaftCustomersGrowSeconds)
            .delay(static_cast<float>(i) * kRaftCustomersGrowSeconds / kGrowingTogether)
            .ease(engine::Ease::OutBack);
    }
    world().physics().syncTransforms();
    if (DockManager* docks = levelComponent<DockManager>(world())) docks->UpdateCustomerRemainingCount();
}

}  // namespace raftline
