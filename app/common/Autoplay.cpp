// Autoplay.cpp: choosing what to tap, and where on the screen it lies.
#include "app/common/Autoplay.h"

#include "Scripts/Core/Solver/LevelReader.h"
#include "Scripts/Core/Solver/LevelSolver.h"

#include "Scripts/ColorChanger.h"
#include "Scripts/Core/Customer.h"
#include "Scripts/Core/DockManager.h"
#include "Scripts/Core/GameEvents.h"
#include "Scripts/Core/LevelComponents.h"
#include "Scripts/Core/Player.h"
#include "Scripts/Core/Raft.h"
#include "Scripts/Core/Rules.h"
#include "Scripts/Core/TapPoint.h"
#include "Scripts/Managers/GameManager.h"
#include "Scripts/UI/Hint.h"
#include "engine/core/Trace.h"
#include "engine/core/World.h"
#include "engine/core/Settings.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/platform/Platform.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Controls.h"

#include <algorithm>
#include <limits>
#include <map>
#include <vector>

namespace raftline {

namespace {

// A little over the game's own pace between taps, so that a run reads like play.
constexpr int kFramesBetweenTaps = 12;
// After pressing the hint button, long enough to see the hand's tap.
constexpr int kFramesToFollowAHint = 36;

}  // namespace

int colorKey(const engine::Color& c) {
    if (const int palette = rules::paletteClass(c); palette >= 0) return palette;
    return 100 + static_cast<int>(c.r * 255.0f) * 65536 + static_cast<int>(c.g * 255.0f) * 256 + static_cast<int>(c.b * 255.0f);
}

Autoplay::Autoplay(engine::World& world, int levels, engine::Platform& platform, Style style)
    : world_(world), platform_(platform), levels_(levels), style_(style), subscriptions_(world.events()) {
    subscriptions_.add<LevelStarted>([this](const LevelStarted& e) { noteLevelStart(e.level, e.stage); });
    subscriptions_.add<CustomerBoarded>([this](const CustomerBoarded&) { noteBoarding(); });
    subscriptions_.add<LevelFinished>([this](const LevelFinished& e) { noteResult(e.won ? "won" : "lost"); });
    subscriptions_.add<HintShown>([this](const HintShown& e) {
        if (style_ == Style::Hints && !e.raft) planState_ = PlanState::Greedy;
    });
}

struct Autoplay::Foresight {
    explicit Foresight(levels::SettledPlay::Puzzle p) : puzzle(std::move(p)), play(puzzle), expected(play.start()) {}
    levels::SettledPlay::Puzzle puzzle;
    levels::SettledPlay play;
    levels::SettledPlay::State expected;
    std::vector<const engine::GameObject*> rafts;  // the model's rafts, by its indices
    std::vector<int> plan;                         // the same taps as plan_, by the model's indices
};

Autoplay::~Autoplay() = default;

void Autoplay::noteLevelStart(std::int32_t level, const std::string& stage) {
    current_ = {};
    current_.level = level;
    current_.stage = stage;
    inLevel_ = true;
    resultShown_ = false;
    levelStartTime_ = world_.time();
    levelStartWall_ = platform_.monotonicSeconds();
    planState_ = style_ == Style::Plan ? PlanState::Waiting : style_ == Style::Hints ? PlanState::Following : PlanState::Greedy;
    queueOrder_ = false;
    rotationsTaken_ = false;
    placed_.clear();
    plan_.clear();
    planNext_ = 0;
    foresight_.reset();
}

void Autoplay::noteResult(const std::string& result) {
    if (!inLevel_) return;
    inLevel_ = false;
    resultShown_ = true;
    current_.result = result;
    current_.simSeconds = world_.time() - levelStartTime_;
    current_.wallMs = (platform_.monotonicSeconds() - levelStartWall_) * 1000.0;
    ++levelsDone_;
    if (onward_ && result == "lost" && current_.level < std::numeric_limits<std::int32_t>::max()) {
        world_.settings().setInt("Level", current_.level + 1);
    }
    if (sink_) sink_(current_);
}

void Autoplay::feed(std::int64_t frame, engine::Input& input) {
    if (releasePending_) {
        input.pushPointerUp(lastPoint_);
        releasePending_ = false;
        return;
    }
    // The level's rafts as they were placed, before the first frame sways them
    // (the level starts while its scene is built; its rafts exist by the next frame).
    if (inLevel_ && planState_ == PlanState::Waiting && !rotationsTaken_) {
        placed_ = levels::placedRotations(world_);
        rotationsTaken_ = true;
    }
    if (frame < nextTapFrame_ || finished()) return;
    pressingButton_ = false;
    std::optional<engine::Vec2> point = inLevel_ ? chooseRaftTap() : chooseResultTap();
    if (!point) return;
    input.pushPointerDown(*point);
    lastPoint_ = *point;
    releasePending_ = true;
    nextTapFrame_ = frame + (pressingButton_ ? kFramesToFollowAHint : kFramesBetweenTaps);
    if (inLevel_ && !pressingButton_) ++current_.taps;  // the summary counts taps on rafts
}

std::optional<engine::Vec2> Autoplay::chooseResultTap() const {
    if (!resultShown_) return std::nullopt;
    GameManager* game = levelComponent<GameManager>(world_);
    if (!game) return std::nullopt;
    for (engine::GameObject* screen : {game->ResultWonUI, game->ResultLostUI}) {
        if (!screen || !screen->activeInHierarchy()) continue;
        if (engine::Button* button = screen->findInSelfOrActiveDescendants<engine::Button>()) {
            if (auto* rect = button->gameObject().getComponent<engine::RectTransform>()) {
                const engine::Vec3 centre = rect->worldPointAt({0.5f, 0.5f});
                return engine::Vec2(centre.x, centre.y);
            }
        }
    }
    return std::nullopt;
}

std::optional<engine::Vec2> Autoplay::chooseRaftTap() {
    if (style_ == Style::Hints && planState_ == PlanState::Following) return chooseHintedTap();
    if (planState_ == PlanState::Waiting) makePlan();
    if (planState_ == PlanState::Following) {
        if (auto point = choosePlannedTap()) return point;
        if (planState_ == PlanState::Following) return std::nullopt;  // waiting for play to settle
    }
    if (planState_ != PlanState::Greedy) return std::nullopt;
    return chooseGreedyTap();
}

// Once the queue exists and play has settled, with every raft still in the
// cluster: the level as the checker reads it, the queue as it stands, solved.
void Autoplay::makePlan() {
    if (!levelSettled(world_)) return;  // settled: the dock manager and its queue are there
    const DockManager* docks = levelComponent<DockManager>(world_);
    GameManager* game = levelComponent<GameManager>(world_);
    planState_ = PlanState::Greedy;
    for (const engine::GameObject* dock : docks->Docks) {
        if (dock->findInSelfOrActiveDescendants<Raft>()) return;  // a raft went before the plan: play by sight
    }
    if (docks->raftParentObject && docks->raftParentObject->childCount() > levels::LevelSolver::kMaxRafts) {
        for (int i = docks->raftParentObject->childCount() - 1; i >= 0; --i) plan_.push_back(docks->raftParentObject->child(i));
        queueOrder_ = true;
        planState_ = PlanState::Following;
        return;
    }
    levels::LevelModel model;
    std::string error;
    if (!game || !levels::readLevelModel(world_, game->GetCurrentLevel(), current_.stage, placed_, model, error)) return;
    auto foresight = std::make_unique<Foresight>(
        levels::SettledPlay::puzzleFor(model, levels::colorsUnder(docks->customerParentObject)));
    const levels::LevelSolver::Result solved = levels::LevelSolver::solve(foresight->puzzle);
    if (!solved.winnable) return;
    // The model lists the cluster's rafts in sibling order, as they lie now.
    for (int i = 0; i < docks->raftParentObject->childCount(); ++i) foresight->rafts.push_back(docks->raftParentObject->child(i));
    for (int raft : solved.plan) plan_.push_back(foresight->rafts[static_cast<std::size_t>(raft)]);
    foresight->plan = solved.plan;
    foresight_ = std::move(foresight);
    planState_ = PlanState::Following;
}

// The plan's next raft, once play has settled. The game must stand where the
// model said the taps so far would leave it; when it does not, or the raft is
// out of a finger's reach, the level has left the plan and the rest is played
// greedily.
std::optional<engine::Vec2> Autoplay::choosePlannedTap() {
    if (queueOrder_) return chooseQueueOrderTap();
    if (planNext_ >= plan_.size() || !levelSettled(world_)) return std::nullopt;
    Foresight& foresight = *foresight_;
    const std::string apart = levels::disagreement(world_, foresight.play, foresight.expected, foresight.rafts);
    if (!apart.empty()) {
        leavePlan(apart);
        return std::nullopt;
    }
    const int next = foresight.plan[planNext_];
    const Raft* raft = plan_[planNext_]->getComponent<Raft>();
    const std::optional<engine::Vec2> point = raft ? tapPointOn(world_, *raft) : std::nullopt;
    if (!point || !foresight.play.tappable(foresight.expected, next)) {
        leavePlan("the raft is out of a finger's reach");
        return std::nullopt;
    }
    foresight.expected = foresight.play.tap(foresight.expected, next);
    ++planNext_;
    return point;
}

// Said in the trace, since a plan left is a level the checker's model did not
// foresee: the game and the checker disagree about something.
void Autoplay::leavePlan(const std::string& why) {
    planState_ = PlanState::Greedy;
    if (!world_.trace().enabled() || planNext_ >= plan_.size()) return;
    world_.trace().emit("plan_off", {{"level", current_.level}, {"raft", plan_[planNext_]->name()}, {"why", why}});
}

// The next raft of the queue's order, whenever a dock is free: the rafts whose
// customers come first hold the docks, so the head always finds its raft. The
// cluster's last child is the next one while the plan holds, which keeps each
// look-up short however large the cluster.
std::optional<engine::Vec2> Autoplay::chooseQueueOrderTap() {
    if (planNext_ >= plan_.size()) return std::nullopt;
    const DockManager* docks = levelComponent<DockManager>(world_);
    const Player* player = levelComponent<Player>(world_);
    if (!docks || !docks->raftParentObject || !player || !player->isActiveAndEnabled() || !docks->customerParentObject ||
        !docks->firstFreeDock()) {
        return std::nullopt;
    }
    engine::GameObject& cluster = *docks->raftParentObject;
    const int last = cluster.childCount() - 1;
    if (last >= 0 && cluster.child(last) == plan_[planNext_]) {
        const Raft* raft = cluster.child(last)->getComponent<Raft>();
        if (raft && raft->isEnabledToBeSelected()) {
            if (auto point = tapPointOn(world_, *raft)) {
                ++planNext_;
                return point;
            }
        }
    }
    leavePlan("the next raft of the queue's order is not the cluster's last, or cannot be tapped");
    return std::nullopt;
}

// The raft the hand points at; else, once play has settled and no press
// waits, the hint button.
std::optional<engine::Vec2> Autoplay::chooseHintedTap() {
    Hint* hint = world_.findFirstActiveInScene<Hint>();
    if (!hint) {
        planState_ = PlanState::Greedy;
        return std::nullopt;
    }
    if (const engine::GameObject* pointed = hint->pointedAt()) {
        const Raft* raft = pointed->getComponent<Raft>();
        if (raft && raft->isEnabledToBeSelected()) {
            if (auto point = tapPointOn(world_, *raft)) return point;
        }
        planState_ = PlanState::Greedy;  // the hand points where no finger can tap
        return std::nullopt;
    }
    if (hint->waiting() || !levelSettled(world_) || !hint->button) return std::nullopt;
    const auto* rect = hint->button->getComponent<engine::RectTransform>();
    if (!rect) return std::nullopt;
    const engine::Vec3 centre = rect->worldPointAt({0.5f, 0.5f});
    pressingButton_ = true;
    return engine::Vec2(centre.x, centre.y);
}

namespace {

// Seats still free on rafts that are docked or on their way, by colour key.
std::map<int, int> seatsWaitingByColor(const DockManager& docks) {
    std::map<int, int> seats;
    for (engine::GameObject* dock : docks.Docks) {
        const Raft* raft = dock->findInSelfOrActiveDescendants<Raft>();
        if (!raft) continue;
        if (const ColorChanger* c = raft->gameObject().getComponent<ColorChanger>())
            seats[colorKey(c->color)] += raft->seatCount() - raft->load();
    }
    return seats;
}

// The queue as the player sees it, head first, less the customers the docked
// rafts will take: the colours wanted, soonest first.
std::vector<int> colorsWanted(const engine::GameObject& queue, std::map<int, int> seatsWaiting) {
    std::vector<int> wanted;
    for (int i = 0; i < queue.childCount(); ++i) {
        const engine::GameObject* o = queue.child(i);
        const Customer* customer = o->getComponent<Customer>();
        const ColorChanger* changer = o->getComponent<ColorChanger>();
        if (!changer || (customer && customer->isHidden())) continue;
        const int key = colorKey(changer->color);
        auto it = seatsWaiting.find(key);
        if (it != seatsWaiting.end() && it->second > 0) {
            --it->second;
            continue;
        }
        wanted.push_back(key);
    }
    return wanted;
}

std::vector<const Raft*> selectableRafts(const engine::GameObject& cluster) {
    std::vector<const Raft*> selectable;
    for (int i = 0; i < cluster.childCount(); ++i) {
        const Raft* raft = cluster.child(i)->getComponent<Raft>();
        if (raft && raft->isEnabledToBeSelected()) selectable.push_back(raft);
    }
    return selectable;
}

}  // namespace

std::optional<engine::Vec2> Autoplay::chooseGreedyTap() const {
    const Player* player = levelComponent<Player>(world_);
    const DockManager* docks = levelComponent<DockManager>(world_);
    if (!player || !player->isActiveAndEnabled() || !docks || !docks->raftParentObject) return std::nullopt;
    const engine::GameObject* queue = docks->customerParentObject;
    if (!queue || queue->childCount() == 0) return std::nullopt;  // the queue is not built yet
    if (!docks->firstFreeDock()) return std::nullopt;

    const std::vector<int> wanted = colorsWanted(*queue, seatsWaitingByColor(*docks));
    const std::vector<const Raft*> selectable = selectableRafts(*docks->raftParentObject);
    // The raft whose colour the queue wants soonest, within a finger's reach.
    // A raft no one waits for is sent only when the level would otherwise
    // stand still (it uncovers the rafts below it).
    const Raft* best = nullptr;
    std::size_t bestRank = wanted.size();
    std::optional<engine::Vec2> bestPoint;
    for (const Raft* raft : selectable) {
        const ColorChanger* c = raft->gameObject().getComponent<ColorChanger>();
        if (!c) continue;
        const std::size_t rank = static_cast<std::size_t>(std::find(wanted.begin(), wanted.end(), colorKey(c->color)) -
                                                          wanted.begin());
        if (best && rank >= bestRank) continue;
        if (auto point = tapPointOn(world_, *raft)) {
            best = raft;
            bestRank = rank;
            bestPoint = point;
        }
    }
    if (!best && !selectable.empty()) return std::nullopt;
    if (best && bestRank < wanted.size()) return bestPoint;
    const bool standingStill = docks->animationsInFlight() == 0 && docks->customerHandled();
    if (!standingStill) return std::nullopt;
    for (const Raft* raft : selectable) {
        if (auto point = tapPointOn(world_, *raft)) return point;
    }
    return std::nullopt;
}

}  // namespace raftline
