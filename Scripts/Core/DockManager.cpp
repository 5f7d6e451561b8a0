// DockManager.cpp: dock trimming, the intro, docking, the boarding routine, departures, and the win and loss tests.
#include "Scripts/Core/DockManager.h"
#include "Scripts/Core/EffectTint.h"

#include "Scripts/ColorChanger.h"
#include "Scripts/Core/Customer.h"
#include "Scripts/Core/GameEvents.h"
#include "Scripts/Core/Player.h"
#include "Scripts/Core/Raft.h"
#include "Scripts/Core/Rules.h"
#include "Scripts/Core/Spawner/CustomerPredefinedSpawner.h"
#include "Scripts/Core/Spawner/CustomerSpawner.h"
#include "Scripts/Core/Spawner/RaftSpawnerRandom.h"
#include "Scripts/Managers/GameManager.h"
#include "Scripts/Managers/SoundManager.h"
#include "Scripts/Managers/VibrationManager.h"
#include "engine/core/Math.h"
#include "engine/core/World.h"
#include "engine/motion/SpinEffect.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Animator.h"
#include "engine/render/FigureParameters.h"
#include "engine/render/ParticleEffect.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Graphic.h"

#include <algorithm>
#include <cmath>

namespace raftline {

struct DockManager::BoardingRecord {
    engine::GameObject* tempCx = nullptr;
    Raft* raft = nullptr;
    std::int32_t tempIndex = -1;
    float animationTime = 0.4f;
};

struct DockManager::DepartureRecord {
    engine::GameObject* RaftTrans = nullptr;
    std::shared_ptr<BoardingRecord> boarding;
};

namespace {

constexpr float kFirstWait = 0.05f;           // test -> boarding step
constexpr float kSecondWait = 0.09f;          // boarding step -> next test
constexpr float kDepartureAfterLanding = 0.225f;
constexpr float kDockJumpSeconds = 0.375f;


Raft* raftInDock(engine::GameObject* dock) { return dock ? dock->findInSelfOrActiveDescendants<Raft>() : nullptr; }

void playVibration(engine::World& world) {
    if (VibrationManager* vibration = VibrationManager::Instance(world)) vibration->PlayVibration();
}

}  // namespace

void DockManager::setCustomerHandled(bool handled) {
    isCustomerHandled = handled;
    announceCounters();
}

void DockManager::addAnimation(std::int32_t delta) {
    raftAboutToDoc += delta;
    announceCounters();
}

void DockManager::announceCounters() const {
    world().events().publish(DockCounters{raftAboutToDoc, isCustomerHandled});
}

// --- creation and start ---

void DockManager::awake() {
    GameManager* game = gameObject().getComponent<GameManager>();
    const std::int32_t level = game ? game->GetCurrentLevel() : 1;
    if (Docks.empty()) return;
    const rules::DockTrim trim = rules::dockTrimFor(level);
    if (trim.hideFirstMarker) {
        if (engine::GameObject* marker = Docks.front()->child(1)) marker->setActive(false);
    }
    if (trim.hideLastMarker) {
        if (engine::GameObject* marker = Docks.back()->child(1)) marker->setActive(false);
    }
    if (trim.dropFirst) Docks.erase(Docks.begin());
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
        return introStaggerSeconds ? raftsBefore * *introStaggerSeconds : raftsBefore * kIntroGrowSeconds / 5.0f;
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
    const std::vector<rules::DockView>& docks = dockViews();
    const std::optional<engine::Color> head = headColour();
    if (rules::eligibleDock(docks, head) >= 0) {
        setCustomerHandled(false);
        InitiateCustomerCollection();
        return;
    }
    // Until the first customer has started there is no queue (a raft-built one
    // comes two seconds in): nobody waits in vain yet, so the level cannot be lost.
    const rules::LossView loss{customerParentObject != nullptr, !isCustomerHandled, raftAboutToDoc};
    if (!rules::isLost(docks, head, loss)) return;
    if (engine::GameObject* camera = world().mainCameraObject()) {
        if (GameManager* game = camera->getComponent<GameManager>()) game->GameFinished(false);
        if (Player* player = camera->getComponent<Player>()) player->setEnabled(false);
    }
    setEnabled(false);
}

const std::vector<rules::DockView>& DockManager::dockViews() {
    std::vector<rules::DockView>& views = dockViews_;
    views.assign(Docks.size(), rules::DockView{});
    for (std::size_t i = 0; i < Docks.size(); ++i) {
        if (const ColorChanger* colour = Docks[i]->findInSelfOrActiveDescendants<ColorChanger>()) {
            views[i].hasColour = true;
            views[i].colour = colour->color;
        }
        Raft* raft = raftInDock(Docks[i]);
        views[i].holdsRaft = raft != nullptr;
        views[i].raftHasSpace = raft && raft->isSpaceAvilable();
    }
    return views;
}

std::optional<engine::Color> DockManager::headColour() const {
    const ColorChanger* head = customerParentObject ? customerParentObject->findInSelfOrActiveDescendants<ColorChanger>() : nullptr;
    if (!head) return std::nullopt;
    return head->color;
}

std::int32_t DockManager::checkIfCustomerEligiable() { return rules::eligibleDock(dockViews(), headColour()); }

// --- docking ---

engine::GameObject* DockManager::firstFreeDock() const {
    for (engine::GameObject* dock : Docks) {
        if (!raftInDock(dock)) return dock;
    }
    return nullptr;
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

    const ColorChanger* colour = CurrentRaft->getComponent<ColorChanger>();
    const engine::Color raftColour = colour ? colour->color : engine::Color{};
    if (raft->SelectionVFX) {
        TintEffectAndChildren(raft->SelectionVFX, raftColour);
        raft->SelectionVFX->setActive(true);
    }
    if (raftParentObject) {
        // Every raft left in the cluster is tested again, as ever; but a raft's
        // cover changes only when one of the rafts its first test met leaves, so
        // testing the others would change nothing: only the rafts this one lay
        // over are asked, in the cluster's order, as a walk of it would ask them.
        coverRetests_.clear();
        for (Raft* below : raft->raftsBelow()) {
            if (below->gameObject().parent() == raftParentObject) coverRetests_.push_back(below);
        }
        std::sort(coverRetests_.begin(), coverRetests_.end(),
                  [](const Raft* a, const Raft* b) { return a->placeInCluster < b->placeInCluster; });
        for (Raft* below : coverRetests_) below->CheckIfBlocked();
        coverRetestsLastTap_ = static_cast<int>(coverRetests_.size());
    }
    if (engine::SpinEffect* spin = CurrentRaft->getComponent<engine::SpinEffect>()) spin->setEnabled(false);

    engine::TweenScheduler& tweens = world().tweens();
    engine::Transform& t = CurrentRaft->transform();
    tweens.rewindTarget(&t);
    tweens.punchScale(t, t.localScale() * 0.5f, 0.125f, 1, 1.0f);
    tweens.rotate(t, raft->defaultRotationEuler, kDockJumpSeconds, engine::RotateMode::Shortest, engine::Space::World);
    tweens.jump(t, dock->transform().position(), 3.0f, 1, kDockJumpSeconds)
        .ease(engine::Ease::OutCubic)
        .onComplete([this, raft] { DockingCompletion(*raft); });
}

void DockManager::DockingCompletion(Raft& raft) {
    engine::GameObject& raftObject = raft.gameObject();
    world().tweens().punchPosition(raftObject.transform(), {0.0f, -0.2f, 0.0f}, 0.25f, 3, 1.0f);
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
    tweens.punchScale(t, t.localScale() / 3.0f, 0.3f, 1, 1.0f);
    if (customerParentObject && text) {
        custoemrsLeftText->setText(*text);
        world().events().publish(RemainingCountShown{*text});
    }
}

void DockManager::UpdateCustomerRemainingCount() {
    const std::string text = customerParentObject ? std::to_string(customerParentObject->childCount()) : std::string();
    UpdateLabel(customerParentObject ? &text : nullptr);
}

void DockManager::UpdateCustomerRemainingCount(std::int32_t forceSetNumber) {
    const std::string text = std::to_string(forceSetNumber);
    UpdateLabel(&text);
}

engine::Vec3 DockManager::GetRotationAngles(const engine::Vec3& fromPosition, const engine::Vec3& toPosition) const {
    const engine::Vec3 d = toPosition - fromPosition;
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
        BoardingStep(record, index);
        co_await engine::waitSeconds(kSecondWait);
        record.reset();  // the callbacks that hold it go on using it
    }
}

void DockManager::BoardingStep(const std::shared_ptr<BoardingRecord>& record, std::int32_t index) {
    engine::GameObject* tempCx = customerParentObject ? customerParentObject->child(0) : nullptr;
    Raft* raft = raftInDock(Docks[static_cast<std::size_t>(index)]);
    if (!tempCx || !raft) return;  // the scene guarantees both; never crash on a broken one
    record->tempCx = tempCx;

    Customer* customer = tempCx->findInSelfOrActiveDescendants<Customer>();
    if (customer) {
        customer->DisableQueeing();
        if (customer->JumpVFX) {
            customer->JumpVFX->setActive(true);
            customer->JumpVFX->setParent(nullptr);
        }
    }
    record->raft = raft;
    tempCx->setParent(raft->CxPositionParent);
    world().physics().syncTransforms();
    UpdateCustomerRemainingCount();
    record->animationTime = 0.4f;
    record->tempIndex = index;
    const float animationTime = record->animationTime;
    if (engine::Animator* animator = tempCx->findInSelfOrActiveDescendants<engine::Animator>()) animator->setInteger(engine::figure::kState, engine::figure::valueOf(engine::figure::State::Jumping));

    const int seat = tempCx->siblingIndex();
    engine::GameObject* seatMarker = raft->ReferenceCxPositionParent ? raft->ReferenceCxPositionParent->child(seat) : nullptr;
    const engine::Vec3 seatPosition = seatMarker ? seatMarker->transform().position() : raft->transform().position();
    engine::TweenScheduler& tweens = world().tweens();
    tweens.jump(tempCx->transform(), seatPosition, 3.0f, 1, animationTime).ease(engine::Ease::Linear);
    addAnimation(1);
    if (engine::GameObject* flipper = tempCx->child(0)) {
        tweens.rotate(flipper->transform(), {360.0f, 0.0f, 0.0f}, animationTime, engine::RotateMode::FullTurns,
                      engine::Space::Local);
    }
    tweens.rotate(tempCx->transform(), {0.0f, 180.0f, 0.0f}, animationTime, engine::RotateMode::Shortest, engine::Space::World)
        .onComplete([this, record] { LandingStep(record); });
    world().events().publish(CustomerBoarded{*tempCx, raft->gameObject(), seat, index});
    SoundManager::PlayBoardingCue(world(), seat);

    if (!raft->isSpaceAvilable()) {
        auto departure = std::make_shared<DepartureRecord>();
        departure->RaftTrans = &raft->gameObject();
        departure->boarding = record;
        tweens.delayedCall(gameObject(), animationTime + kDepartureAfterLanding,
                           [this, departure] { DepartureStep(departure); });
    }
    for (int i = 0; customerParentObject && i < customerParentObject->childCount(); ++i) {
        if (Customer* queued = customerParentObject->child(i)->getComponent<Customer>()) queued->MoveToPositition(false, i);
    }
}

void DockManager::LandingStep(const std::shared_ptr<BoardingRecord>& record) {
    engine::GameObject& tempCx = *record->tempCx;
    if (engine::Animator* animator = tempCx.findInSelfOrActiveDescendants<engine::Animator>()) animator->setInteger(engine::figure::kState, engine::figure::valueOf(engine::figure::State::Seated));
    if (Customer* customer = tempCx.findInSelfOrActiveDescendants<Customer>()) {
        if (customer->WaterSplashVFX) customer->WaterSplashVFX->setActive(true);
    }
    engine::TweenScheduler& tweens = world().tweens();
    if (engine::GameObject* flipper = tempCx.child(0)) tweens.rewindTarget(&flipper->transform());
    tweens.rewindTarget(&tempCx.transform());
    tweens.punchScale(tempCx.transform(), tempCx.transform().localScale() / 5.0f, 0.2f, 1, 1.0f);

    engine::GameObject& raftObject = record->raft->gameObject();
    engine::Vec3 angles = GetRotationAngles(raftObject.transform().position(), tempCx.transform().position());
    const float length = glm::length(angles);
    angles = length > 1e-5f ? angles / length : engine::Vec3(0.0f);
    tweens.punchRotation(raftObject.transform(), angles * 10.0f, 0.2f, 1, 1.0f).onComplete([this] { addAnimation(-1); });
    world().events().publish(CustomerLanded{tempCx, raftObject, tempCx.siblingIndex()});
}

// --- departure ---

void DockManager::DepartureStep(const std::shared_ptr<DepartureRecord>& departure) {
    const BoardingRecord& boarding = *departure->boarding;
    engine::GameObject& dock = *Docks[static_cast<std::size_t>(boarding.tempIndex)];
    engine::GameObject& raftObject = *departure->RaftTrans;
    engine::TweenScheduler& tweens = world().tweens();

    tweens.rewindTarget(&dock.transform());
    tweens.punchScale(dock.transform(), dock.transform().localScale() / 5.0f, 0.2f, 1, 1.0f);
    if (engine::MeshRenderer* deck = dock.findInSelfOrActiveDescendants<engine::MeshRenderer>()) deck->setEnabled(true);
    raftObject.setParent(nullptr);

    const ColorChanger* colour = raftObject.getComponent<ColorChanger>();
    const engine::Color raftColour = colour ? colour->color : engine::Color{};
    Raft* raft = raftObject.getComponent<Raft>();
    if (raft && raft->FinishVFX) {
        engine::GameObject& finish = *raft->FinishVFX;
        finish.setActive(true);
        if (engine::GameObject* stays = finish.child(1)) {
            TintEffect(stays, raftColour);
            stays->setParent(nullptr);
        }
        if (engine::GameObject* travels = finish.child(0)) {
            TintEffectAndChildren(travels, raftColour);
        }
    }
    playVibration(world());

    const float t = boarding.animationTime;
    engine::Transform& rt = raftObject.transform();
    tweens.moveAxis(rt, engine::Axis::X, 13.0f, t).ease(engine::Ease::InQuart);
    tweens.moveAxis(rt, engine::Axis::Z, 3.5f, t).ease(engine::Ease::OutBack);
    tweens.rotate(rt, rt.eulerAngles() + engine::Vec3(0.0f, 180.0f, 0.0f), t, engine::RotateMode::FullTurns, engine::Space::World)
        .ease(engine::Ease::InBack)
        .onComplete([this, &raftObject] { DepartureCompletion(raftObject); });
    world().events().publish(RaftDeparted{raftObject, boarding.tempIndex});
    SoundManager::PlayCue(world(), SoundManager::Cue::Depart);
}

void DockManager::DepartureCompletion(engine::GameObject& raftObject) {
    raftObject.setTag("Untagged");
    if (world().anyActiveWithTag("Player")) return;
    if (engine::GameObject* camera = world().mainCameraObject()) {
        if (GameManager* game = camera->getComponent<GameManager>()) game->GameFinished(true);
    }
}

}  // namespace raftline
