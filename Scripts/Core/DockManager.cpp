// DockManager.cpp: dock trimming, the intro, docking, the boarding routine, departures, and the win and loss tests.
#include "Scripts/Core/DockManager.h"
#include "Scripts/Core/EffectTint.h"

#include "Scripts/ColorChanger.h"
#include "Scripts/Core/Customer.h"
#include "Scripts/Core/GameEvents.h"
#include "Scripts/Core/LevelComponents.h"
#include "Scripts/Core/Player.h"
#include "Scripts/Core/Raft.h"
#include "Scripts/Core/Rules.h"
#include "Scripts/Core/Spawner/CustomerPredefinedSpawner.h"
#include "Scripts/Core/Spawner/CustomerSpawner.h"
#include "Scripts/Core/Spawner/RaftSpawnerRandom.h"
#include "Scripts/Managers/GameManager.h"
#include "Scripts/Managers/SoundManager.h"
#include "Scripts/Managers/VibrationManager.h"
#include "engine/core/EventHub.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/World.h"
#include "engine/motion/RoutineScheduler.h"
#include "engine/motion/SpinEffect.h"
#include "engine/motion/TweenScheduler.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Animator.h"
#include "engine/render/FigureParameters.h"
#include "engine/render/ParticleEffect.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Graphic.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace raftline {

namespace {

// The routine's two waits: test, then the boarding step, then the next test.
constexpr float kFirstWait = 0.05f;
constexpr float kSecondWait = 0.09f;
// How long a customer's jump onto a seat takes, and a full raft's sail away.
constexpr float kBoardingSeconds = 0.4f;
// A full raft leaves this long after the landing of the boarding that filled it.
constexpr float kDepartureAfterLanding = 0.225f;
constexpr float kDockJumpSeconds = 0.375f;
// The intro grows the rafts one after another, five of them growing at any moment.
constexpr float kIntroGrowingTogether = 5.0f;
// The height of a raft's jump into its dock and of a customer's onto a seat.
constexpr float kJumpHeight = 3.0f;
constexpr int kOneJump = 1;

// Punches: a fraction of the punched value (or a distance), and how long.
// Every punch of the game swings once (vibrato 1) and springs back whole
// (elasticity 1), except the raft's dip into its dock, which bobs three times.
constexpr int kOneSwing = 1;
constexpr int kDockDipSwings = 3;
constexpr float kFullSpring = 1.0f;
constexpr float kSelectionPunch = 0.5f;  // of the tapped raft's scale
constexpr float kSelectionPunchSeconds = 0.125f;
constexpr float kDockDip = 0.2f;  // down, as the raft lands in its dock
constexpr float kDockDipSeconds = 0.25f;
constexpr float kLabelPunchDivisor = 3.0f;  // the remaining-count label, by a third of its scale
constexpr float kLabelPunchSeconds = 0.3f;
constexpr float kLandingPunchDivisor = 5.0f;  // a landed customer and the emptied dock, by a fifth
constexpr float kLandingPunchSeconds = 0.2f;
constexpr float kRaftRockDegrees = 10.0f;     // the raft tips towards the customer who lands on it
constexpr float kShortestRockAngles = 1e-5f;  // below it, the angles have no direction to tip in

// The customer's flip (one whole turn about its own x axis) and its turn to face the dock.
constexpr float kFlipDegrees = 360.0f;
constexpr float kFacingDockDegrees = 180.0f;
// A full raft sails to this x and z (its height stays), making a half turn.
constexpr float kSailAwayX = 13.0f;
constexpr float kSailAwayZ = 3.5f;
constexpr float kSailAwayTurnDegrees = 180.0f;

// A raft belongs to a dock by being its child, which SetRaftToDoc arranges as the jump begins; a
// raft still in the air is found here too.
Raft* raftInDock(engine::GameObject* dock) { return dock ? dock->findInSelfOrActiveDescendants<Raft>() : nullptr; }

void playVibration(engine::World& world) {
    if (VibrationManager* vibration = VibrationManager::Instance(world)) vibration->PlayVibration();
}

}  // namespace

// Kept by the callbacks of one boarding (its landing, and the departure it may schedule).
struct DockManager::BoardingRecord : std::enable_shared_from_this<BoardingRecord> {
    engine::GameObject* tempCx = nullptr;
    Raft* raft = nullptr;
    std::int32_t tempIndex = -1;
    float animationTime = kBoardingSeconds;
};

// What DepartureStep needs once the raft is full. It shares the last customer's boarding record,
// for the dock index and the animation time, and so keeps it alive after BoardingRun has let go of
// it.
struct DockManager::DepartureRecord {
    engine::GameObject* RaftTrans = nullptr;
    std::shared_ptr<BoardingRecord> boarding;
};

DockManager::DockManager() = default;
DockManager::~DockManager() = default;

void DockManager::setCustomerHandled(bool handled) {
    isCustomerHandled = handled;
    announceCounters();
}

void DockManager::addAnimation(std::int32_t delta) {
    raftAboutToDoc += delta;
    announceCounters();
}

void DockManager::announceCounters() const { world().events().publish(DockCounters{raftAboutToDoc, isCustomerHandled}); }

// --- creation and start ---

void DockManager::awake() {
    GameManager* game = gameObject().getComponent<GameManager>();
    const std::int32_t level = game ? game->GetCurrentLevel() : 1;
    if (Docks.empty()) return;
    // Markers are hidden before docks are dropped, because front() and back() name other docks
    // afterwards. Dock indices used later count the trimmed list.
    const rules::DockTrim trim = rules::dockTrimFor(level);
    if (trim.hideFirstMarker) {
        if (engine::GameObject* marker = Docks.front()->child(1)) marker->setActive(false);
    }
    if (trim.hideLastMarker) {
        if (engine::GameObject* marker = Docks.back()->child(1)) marker->setActive(false);
    }
    if (trim.dropFirst) Docks.erase(Docks.begin());
    // With a single dock, dropFirst may already have emptied the list, and pop_back on an empty
    // vector is undefined.
    if (trim.dropLast && !Docks.empty()) Docks.pop_back();
}

void DockManager::start() {
    if (!raftParentObject) {
        if (RaftSpawnerRandom* spawner = world().findFirstActiveInScene<RaftSpawnerRandom>()) {
            raftParentObject = spawner->RaftParentObj;
        }
    }
    if (!raftParentObject) return;
    engine::GameObject& rafts = *raftParentObject;

    // The rafts waited unseen since they were built; the cover test takes them
    // at their size, and the intro below shrinks them again before any frame is drawn.
    for (int i = 0; i < rafts.childCount(); ++i) {
        if (Raft* raft = rafts.child(i)->getComponent<Raft>()) raft->TakeForIntro();
    }
    world().physics().syncTransforms();
    for (int i = 0; i < rafts.childCount(); ++i) {
        if (Raft* raft = rafts.child(i)->getComponent<Raft>()) raft->InitialiseMeshCollider();
    }
    if (!rafts.findInSelfOrAncestors<CustomerPredefinedSpawner>()) {
        if (CustomerSpawner* spawner = gameObject().getComponent<CustomerSpawner>()) spawner->InitialiseFromRaftParent(&rafts);
    }
    for (int i = 0; i < rafts.childCount(); ++i) {
        if (Raft* raft = rafts.child(i)->getComponent<Raft>()) {
            raft->placeInCluster = i;
            raft->Initialise();
        }
    }
    engine::TweenScheduler& tweens = world().tweens();
    // The rafts grow one after another: the stagger the stage asks for, or a
    // fifth of the growing time.
    auto startsGrowingAfter = [this](float raftsBefore) {
        return introStaggerSeconds ? raftsBefore * *introStaggerSeconds : raftsBefore * kIntroGrowSeconds / kIntroGrowingTogether;
    };
    for (int i = 0; i < rafts.childCount(); ++i) {
        engine::GameObject& raftObject = *rafts.child(i);
        const Raft* raft = raftObject.getComponent<Raft>();
        raftObject.transform().setLocalScale(engine::Vec3(0.0f));
        tweens.scale(raftObject.transform(), raft ? raft->tempScale : engine::Vec3(1.0f), kIntroGrowSeconds)
            .delay(startsGrowingAfter(static_cast<float>(i)))
            .ease(engine::Ease::OutBack);
    }
    const float introSeconds = startsGrowingAfter(static_cast<float>(rafts.childCount())) + kIntroGrowSeconds;
    tweens.delayedCall(gameObject(), introSeconds, [this] {
        if (Player* player = gameObject().getComponent<Player>()) player->setEnabled(true);
    });
}

// --- each frame: start a boarding run, or decide whether the level is lost ---

void DockManager::update() {
    if (!isCustomerHandled) return;
    const std::vector<rules::DockView>& docks = readDockViews();
    if (rules::eligibleDock(docks) >= 0) {
        setCustomerHandled(false);
        InitiateCustomerCollection();
        return;
    }
    // Until the first customer has started there is no queue (a raft-built one
    // comes two seconds in): nobody waits in vain yet, so the level cannot be lost.
    const rules::LossView loss{customerParentObject != nullptr, !isCustomerHandled, raftAboutToDoc};
    if (!rules::isLost(docks, loss)) return;
    if (GameManager* game = levelComponent<GameManager>(world())) game->GameFinished(false);
    if (Player* player = levelComponent<Player>(world())) player->setEnabled(false);
    setEnabled(false);
}

const std::vector<rules::DockView>& DockManager::readDockViews() {
    std::vector<rules::DockView>& views = dockViews;
    views.assign(Docks.size(), rules::DockView{});
    const std::optional<engine::Color> head = headColor();
    for (std::size_t i = 0; i < Docks.size(); ++i) {
        // The dock's colour is the first colour component on it or below: its raft's.
        const ColorChanger* dockColor = Docks[i]->findInSelfOrActiveDescendants<ColorChanger>();
        Raft* raft = raftInDock(Docks[i]);
        views[i].holdsRaft = raft != nullptr;
        views[i].raftHasSpace = raft && raft->isSpaceAvilable();
        views[i].headBoards = head && dockColor && rules::colorsMatch(*head, dockColor->color);
    }
    return views;
}

std::optional<engine::Color> DockManager::headColor() const {
    const ColorChanger* head = customerParentObject ? customerParentObject->findInSelfOrActiveDescendants<ColorChanger>()
                                                    : nullptr;
    if (!head) return std::nullopt;
    return head->color;
}

std::int32_t DockManager::checkIfCustomerEligiable() { return rules::eligibleDock(readDockViews()); }

// --- docking ---

engine::GameObject* DockManager::firstFreeDock() const {
    const int free = rules::firstFreeDock(static_cast<int>(Docks.size()),
                                          [this](int d) { return raftInDock(Docks[static_cast<std::size_t>(d)]) != nullptr; });
    return free >= 0 ? Docks[static_cast<std::size_t>(free)] : nullptr;
}

void DockManager::SetRaftToDoc(engine::GameObject* CurrentRaft) {
    if (!CurrentRaft) return;
    Raft* raft = CurrentRaft->getComponent<Raft>();
    if (!raft) return;
    engine::GameObject* dock = firstFreeDock();
    if (!dock) return;

    addAnimation(1);
    CurrentRaft->setParent(dock);
    if (engine::Collider* collider = CurrentRaft->findInSelfOrActiveDescendants<engine::Collider>()) collider->setEnabled(false);
    playVibration(world());

    const ColorChanger* changer = CurrentRaft->getComponent<ColorChanger>();
    const engine::Color raftColor = changer ? changer->color : engine::Color{};
    if (raft->SelectionVFX) {
        TintEffectAndChildren(raft->SelectionVFX, raftColor);
        raft->SelectionVFX->setActive(true);
    }
    if (raftParentObject) {
        // Every raft left in the cluster is tested again, as ever; but a raft's
        // cover changes only when one of the rafts its first test met leaves, so
        // testing the others would change nothing: only the rafts this one lay
        // over are asked, in the cluster's order, as a walk of it would ask them.
        coverRetests.clear();
        for (Raft* below : raft->raftsBelow()) {
            if (below->gameObject().parent() == raftParentObject) coverRetests.push_back(below);
        }
        std::sort(coverRetests.begin(), coverRetests.end(),
                  [](const Raft* a, const Raft* b) { return a->placeInCluster < b->placeInCluster; });
        for (Raft* below : coverRetests) below->CheckIfBlocked();
        lastTapCoverRetests = static_cast<int>(coverRetests.size());
    }
    if (engine::SpinEffect* spin = CurrentRaft->getComponent<engine::SpinEffect>()) spin->setEnabled(false);

    engine::TweenScheduler& tweens = world().tweens();
    engine::Transform& t = CurrentRaft->transform();
    tweens.rewindTarget(&t);
    tweens.punchScale(t, t.localScale() * kSelectionPunch, kSelectionPunchSeconds, kOneSwing, kFullSpring);
    tweens.rotate(t, raft->defaultRotationEuler, kDockJumpSeconds, engine::RotateMode::Shortest, engine::Space::World);
    tweens.jump(t, dock->transform().position(), kJumpHeight, kOneJump, kDockJumpSeconds)
        .ease(engine::Ease::OutCubic)
        .onComplete([this, raft] { DockingCompletion(*raft); });
}

void DockManager::DockingCompletion(Raft& raft) {
    engine::GameObject& raftObject = raft.gameObject();
    world().tweens().punchPosition(raftObject.transform(), {0.0f, -kDockDip, 0.0f}, kDockDipSeconds, kDockDipSwings, kFullSpring);
    if (engine::GameObject* dock = raftObject.parent()) {
        if (engine::MeshRenderer* deck = dock->findInSelfOrActiveDescendants<engine::MeshRenderer>()) deck->setEnabled(false);
    }
    if (raft.SplashVFX) raft.SplashVFX->setActive(true);
    if (raft.FloatingVFX) raft.FloatingVFX->setActive(true);
    raft.isDocked = true;
    addAnimation(-1);
    world().events().publish(RaftDocked{raftObject, raftObject.parent()});
    SoundManager::PlayCue(world(), SoundManager::Cue::Dock);
    if (isCustomerHandled) {
        setCustomerHandled(false);
        InitiateCustomerCollection();
    }
}

// --- the remaining-count label ---

void DockManager::UpdateLabel(const std::string* text) {
    if (!custoemrsLeftText) return;
    engine::Transform& t = custoemrsLeftText->transform();
    engine::TweenScheduler& tweens = world().tweens();
    tweens.rewindTarget(&t);
    tweens.punchScale(t, t.localScale() / kLabelPunchDivisor, kLabelPunchSeconds, kOneSwing, kFullSpring);
    if (customerParentObject && text) {
        custoemrsLeftText->setText(*text);
        world().events().publish(RemainingCountShown{*text});
    }
}

void DockManager::UpdateCustomerRemainingCount() {
    // Counts the children of the customer parent, so a boarding customer must have left it before
    // this is called.
    const std::string text = customerParentObject ? std::to_string(customerParentObject->childCount()) : std::string();
    UpdateLabel(customerParentObject ? &text : nullptr);
}

void DockManager::UpdateCustomerRemainingCount(std::int32_t forceSetNumber) {
    const std::string text = std::to_string(forceSetNumber);
    UpdateLabel(&text);
}

engine::Vec3 DockManager::GetRotationAngles(const engine::Vec3& fromPosition, const engine::Vec3& toPosition) const {
    const engine::Vec3 d = toPosition - fromPosition;
    // Only X and Z tilt. An offset of (0, 0, 1) gives 90 degrees about X and 0 about Z; (1, 0, 0)
    // gives 0 about X and -90 about Z.
    return {std::atan2(d.z, d.y) * engine::kRadToDeg, 0.0f, -std::atan2(d.x, d.z) * engine::kRadToDeg};
}

// --- boarding ---

void DockManager::InitiateCustomerCollection() { world().routines().start(*this, BoardingRun()); }

engine::Routine DockManager::BoardingRun() {
    for (;;) {
        const std::int32_t index = checkIfCustomerEligiable();
        Raft* raft = index >= 0 ? raftInDock(Docks[static_cast<std::size_t>(index)]) : nullptr;
        if (!raft || !raft->isSpaceAvilable()) {
            setCustomerHandled(true);
            co_return;
        }
        auto record = std::make_shared<BoardingRecord>();
        co_await engine::waitSeconds(kFirstWait);
        BoardingStep(*record, index);
        co_await engine::waitSeconds(kSecondWait);
        record.reset();  // the callbacks that hold it go on using it
    }
}

// The head of the queue boards the raft in dock `index` (the routine's test
// chose it): it leaves the queue for the raft's next seat, jumps there with a
// flip and a turn, and lands in LandingStep; a boarding that fills the raft
// sends it away in DepartureStep; the queue glides one place forward.
void DockManager::BoardingStep(BoardingRecord& record, std::int32_t index) {
    engine::GameObject* tempCx = customerParentObject ? customerParentObject->child(0) : nullptr;
    Raft* raft = raftInDock(Docks[static_cast<std::size_t>(index)]);
    if (!tempCx || !raft) return;  // the scene guarantees both; never crash on a broken one
    record.tempCx = tempCx;
    record.raft = raft;
    record.tempIndex = index;
    record.animationTime = kBoardingSeconds;

    TakeHeadOffThePath(*tempCx);
    const int seat = SeatCustomer(*tempCx, *raft);
    JumpOntoSeat(record, seat);
    world().events().publish(CustomerBoarded{*tempCx, raft->gameObject(), seat, index});
    SoundManager::PlayBoardingCue(world(), seat);
    if (rules::isFull(raft->load(), raft->seatCount())) ScheduleDeparture(record);
    MoveQueueForward();
}

// The customer stops gliding where it is, and its jump effect stays behind where it takes off.
void DockManager::TakeHeadOffThePath(engine::GameObject& tempCx) {
    Customer* customer = tempCx.findInSelfOrActiveDescendants<Customer>();
    if (!customer) return;
    customer->DisableQueeing();
    if (customer->JumpVFX) {
        customer->JumpVFX->setActive(true);
        customer->JumpVFX->setParent(nullptr);
    }
}

// Out of the queue and onto the raft's next seat, all in one step, so no test
// between two boardings sees the customer in both or neither; the seat is its
// place among the raft's customers.
int DockManager::SeatCustomer(engine::GameObject& tempCx, Raft& raft) {
    tempCx.setParent(raft.CxPositionParent);
    world().physics().syncTransforms();
    UpdateCustomerRemainingCount();
    return tempCx.siblingIndex();
}

// The jump to the seat marker with a whole flip of the customer's body and a
// turn of the customer to face the dock; the turn's end is the landing.
void DockManager::JumpOntoSeat(BoardingRecord& record, int seat) {
    engine::GameObject& tempCx = *record.tempCx;
    const Raft& raft = *record.raft;
    const float animationTime = record.animationTime;
    if (engine::Animator* animator = tempCx.findInSelfOrActiveDescendants<engine::Animator>()) {
        animator->setInteger(engine::figure::kState, engine::figure::valueOf(engine::figure::State::Jumping));
    }
    const engine::GameObject* seatMarker = raft.seatMarker(seat);
    const engine::Vec3 seatPosition = seatMarker ? seatMarker->transform().position() : raft.transform().position();
    engine::TweenScheduler& tweens = world().tweens();
    tweens.jump(tempCx.transform(), seatPosition, kJumpHeight, kOneJump, animationTime).ease(engine::Ease::Linear);
    addAnimation(1);
    if (engine::GameObject* flipper = tempCx.child(0)) {
        tweens.rotate(flipper->transform(), {kFlipDegrees, 0.0f, 0.0f}, animationTime, engine::RotateMode::FullTurns,
                      engine::Space::Local);
    }
    tweens
        .rotate(tempCx.transform(), {0.0f, kFacingDockDegrees, 0.0f}, animationTime, engine::RotateMode::Shortest,
                engine::Space::World)
        .onComplete([this, kept = record.shared_from_this()] { LandingStep(*kept); });
}

void DockManager::ScheduleDeparture(BoardingRecord& record) {
    auto departure = std::make_shared<DepartureRecord>();
    departure->RaftTrans = &record.raft->gameObject();
    departure->boarding = record.shared_from_this();
    world().tweens().delayedCall(gameObject(), record.animationTime + kDepartureAfterLanding,
                                 [this, departure] { DepartureStep(*departure); });
}

// Every customer left glides one place forward; the new head gets its outline
// and, if hidden, shows its colour. Past the path's start, off the screen, a
// place clamps to the start: the first customer whose new place is there, and
// who already stands there, is where the move ends, since everyone behind it
// stands there too and would stay. (A long queue's every boarding moved every
// customer of it: at 10,000 rafts, 30,000 customers each boarding.)
void DockManager::MoveQueueForward() {
    for (int i = 0; customerParentObject && i < customerParentObject->childCount(); ++i) {
        Customer* queued = customerParentObject->child(i)->getComponent<Customer>();
        if (!queued) continue;
        if (Customer::PathPercentFor(i) <= 0.0f && queued->StandsAtThePathStart()) break;
        queued->MoveToPositition(false, i);
    }
}

void DockManager::LandingStep(BoardingRecord& record) {
    engine::GameObject& tempCx = *record.tempCx;
    if (engine::Animator* animator = tempCx.findInSelfOrActiveDescendants<engine::Animator>()) {
        animator->setInteger(engine::figure::kState, engine::figure::valueOf(engine::figure::State::Seated));
    }
    if (Customer* customer = tempCx.findInSelfOrActiveDescendants<Customer>()) {
        if (customer->WaterSplashVFX) customer->WaterSplashVFX->setActive(true);
    }
    engine::TweenScheduler& tweens = world().tweens();
    if (engine::GameObject* flipper = tempCx.child(0)) tweens.rewindTarget(&flipper->transform());
    tweens.rewindTarget(&tempCx.transform());
    tweens.punchScale(tempCx.transform(), tempCx.transform().localScale() / kLandingPunchDivisor, kLandingPunchSeconds, kOneSwing,
                      kFullSpring);

    // The raft tips towards where the customer landed; its punch's end is the
    // end of this boarding's animations.
    engine::GameObject& raftObject = record.raft->gameObject();
    engine::Vec3 angles = GetRotationAngles(raftObject.transform().position(), tempCx.transform().position());
    const float length = glm::length(angles);
    angles = length > kShortestRockAngles ? angles / length : engine::Vec3(0.0f);
    tweens.punchRotation(raftObject.transform(), angles * kRaftRockDegrees, kLandingPunchSeconds, kOneSwing, kFullSpring)
        .onComplete([this] { addAnimation(-1); });
    world().events().publish(CustomerLanded{tempCx, raftObject, tempCx.siblingIndex()});
}

// --- departure ---

void DockManager::DepartureStep(DepartureRecord& departure) {
    const BoardingRecord& boarding = *departure.boarding;
    engine::GameObject& dock = *Docks[static_cast<std::size_t>(boarding.tempIndex)];
    engine::GameObject& raftObject = *departure.RaftTrans;
    engine::TweenScheduler& tweens = world().tweens();

    tweens.rewindTarget(&dock.transform());
    tweens.punchScale(dock.transform(), dock.transform().localScale() / kLandingPunchDivisor, kLandingPunchSeconds, kOneSwing,
                      kFullSpring);
    if (engine::MeshRenderer* deck = dock.findInSelfOrActiveDescendants<engine::MeshRenderer>()) deck->setEnabled(true);
    raftObject.setParent(nullptr);

    const ColorChanger* changer = raftObject.getComponent<ColorChanger>();
    const engine::Color raftColor = changer ? changer->color : engine::Color{};
    Raft* raft = raftObject.getComponent<Raft>();
    if (raft && raft->FinishVFX) {
        engine::GameObject& finish = *raft->FinishVFX;
        finish.setActive(true);
        if (engine::GameObject* stays = finish.child(1)) {
            TintEffect(stays, raftColor);
            stays->setParent(nullptr);
        }
        if (engine::GameObject* travels = finish.child(0)) {
            TintEffectAndChildren(travels, raftColor);
        }
    }
    playVibration(world());

    const float t = boarding.animationTime;
    engine::Transform& rt = raftObject.transform();
    tweens.moveAxis(rt, engine::Axis::X, kSailAwayX, t).ease(engine::Ease::InQuart);
    tweens.moveAxis(rt, engine::Axis::Z, kSailAwayZ, t).ease(engine::Ease::OutBack);
    tweens
        .rotate(rt, rt.eulerAngles() + engine::Vec3(0.0f, kSailAwayTurnDegrees, 0.0f), t, engine::RotateMode::FullTurns,
                engine::Space::World)
        .ease(engine::Ease::InBack)
        .onComplete([this, &raftObject] { DepartureCompletion(raftObject); });
    world().events().publish(RaftDeparted{raftObject, boarding.tempIndex});
    SoundManager::PlayCue(world(), SoundManager::Cue::Depart);
}

void DockManager::DepartureCompletion(engine::GameObject& raftObject) {
    raftObject.setTag("Untagged");
    if (world().anyActiveWithTag("Player")) return;
    if (GameManager* game = levelComponent<GameManager>(world())) game->GameFinished(true);
}

}  // namespace raftline
