// DockManager.h: the referee of a level: docks, docking, boarding runs, the remaining-count label, the loss test.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/MathTypes.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace engine {
class GameObject;
class Routine;
class WorldText;
}  // namespace engine

namespace raftline {

class Raft;
namespace rules {
struct DockView;
}

// Work that spans time is a chain on the game thread: a docking jump ends in the
// docking completion; one boarding run (a routine) moves matching customers onto
// docked rafts 0.14 s apart; each boarding's landing, raft punch and (for the
// boarding that fills a raft) departure follow from tween completions and a
// delayed call. Two plain fields keep order: isCustomerHandled admits one run at a
// time, and raftAboutToDoc counts the animations in flight that hold off the loss
// test; every increment has exactly one completion that takes it back.
class DockManager final : public engine::Component {
public:
    DockManager();
    ~DockManager() override;

    // The docks in the order in which they fill; trimmed at creation by level.
    std::vector<engine::GameObject*> Docks;
    // The queue's parent: its children, in sibling order, are the queue.
    engine::GameObject* customerParentObject = nullptr;
    // The cluster's parent: its children are the rafts still in the cluster.
    engine::GameObject* raftParentObject = nullptr;
    engine::WorldText* custoemrsLeftText = nullptr;
    // When set, the intro grows one raft this long after the last (a stress stage
    // of thousands of rafts would otherwise take minutes before the first tap).
    std::optional<float> introStaggerSeconds;

    void SetRaftToDoc(engine::GameObject* CurrentRaft);
    void UpdateCustomerRemainingCount();
    void UpdateCustomerRemainingCount(std::int32_t forceSetNumber);
    engine::Vec3 GetRotationAngles(const engine::Vec3& fromPosition, const engine::Vec3& toPosition) const;

    // The first dock in fill order that holds no raft, or none when every dock is taken.
    engine::GameObject* firstFreeDock() const;

    // Read-only views for invariants, tests and autoplay.
    bool customerHandled() const { return isCustomerHandled; }
    std::int32_t animationsInFlight() const { return raftAboutToDoc; }

    static constexpr float kIntroGrowSeconds = 0.5f;

    // How many rafts the last raft sent to a dock had tested again for cover:
    // those it lay over that were still in the cluster.
    int coverRetestsLastTap() const { return lastTapCoverRetests; }

protected:
    void awake() override;
    void start() override;
    void update() override;

private:
    struct BoardingRecord;
    struct DepartureRecord;

    std::int32_t checkIfCustomerEligiable();
    // The docks and the head as the rules read them. The views are kept between
    // frames: the loss test reads them every frame while a customer waits.
    const std::vector<rules::DockView>& readDockViews();
    std::optional<engine::Color> headColor() const;
    void InitiateCustomerCollection();
    engine::Routine BoardingRun();
    // The records are shared by the callbacks that go on using them.
    void BoardingStep(BoardingRecord& record, std::int32_t index);
    void TakeHeadOffThePath(engine::GameObject& tempCx);
    int SeatCustomer(engine::GameObject& tempCx, Raft& raft);
    void JumpOntoSeat(BoardingRecord& record, int seat);
    void ScheduleDeparture(BoardingRecord& record);
    void MoveQueueForward();
    void LandingStep(BoardingRecord& record);
    void DepartureStep(DepartureRecord& departure);
    void DepartureCompletion(engine::GameObject& raftObject);
    void DockingCompletion(Raft& raft);
    void UpdateLabel(const std::string* text);

    void setCustomerHandled(bool handled);
    void addAnimation(std::int32_t delta);
    void announceCounters() const;

    bool isCustomerHandled = true;
    std::int32_t raftAboutToDoc = 0;
    std::vector<rules::DockView> dockViews;
    std::vector<Raft*> coverRetests;  // kept between taps, so that a tap allocates nothing
    int lastTapCoverRetests = 0;
};

}  // namespace raftline
