// LevelDataRules.cpp: docks, stages, rafts, customers, the scene list, the random stage and fixed queues, read from the placed scene data.
//
// [SECTION] Reading placed data: rafts that play, the first active object of a kind, numbers as text
// [SECTION] Docks and stages: DocksForEveryLevel, DocksHoldOneRaftEach, StagesHoldRafts, ResultScreensPlayOn
// [SECTION] Rafts and customers: RaftCanBeTapped, RaftCanSail, CustomerCanBoard
// [SECTION] The scene list and the level scene: RaftPlaces, checkLevelScene, ScenesLeadToALevel
// [SECTION] Populators: RandomStageCanDraw, FixedQueueFillsSeats, StressStageCanBuild
#include "Scripts/Core/LevelDataRules.h"

#include "Scripts/ColorChanger.h"
#include "Scripts/Core/ColorTally.h"
#include "Scripts/Core/Raft.h"
#include "Scripts/Core/Rules.h"
#include "Scripts/Core/Customer.h"
#include "Scripts/Core/DockManager.h"
#include "Scripts/Core/Player.h"
#include "Scripts/Core/Spawner/CustomerPredefinedSpawner.h"
#include "Scripts/Core/Spawner/CustomerSpawner.h"
#include "Scripts/Managers/GameManager.h"
#include "Scripts/Managers/GameSetUpManager.h"
#include "engine/physics/Collider.h"
#include "engine/scene/PlacedComponent.h"
#include "engine/scene/PlacedObject.h"
#include "engine/scene/SceneDataReport.h"
#include "engine/services/AnalyticsStartup.h"
#include "engine/ui/Controls.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <vector>

namespace raftline {

namespace {

// Levels past this one keep the whole row of docks; the cuts all happen up to it.
constexpr std::int32_t kLastLevelOfEveryDockCut = 19;

int fewestDocksInPlay(int sceneDocks) {
    int fewest = std::numeric_limits<int>::max();
    for (std::int32_t level = 1; level <= kLastLevelOfEveryDockCut; ++level)
        fewest = std::min(fewest, rules::docksInPlay(level, sceneDocks));
    return fewest;
}

// " (rafts in Stages/Stage07.template.json)" for a stage placed from a template.
std::string raftsFileNote(const engine::PlacedObject& stage) {
    // A stage described in its own file needs no note, since the message's location already names
    // that file; only a template from another file is worth adding.
    const engine::Template* tmpl = stage.placedTemplate();
    return tmpl && tmpl->file() != stage.file() ? " (rafts in " + tmpl->file() + ")" : std::string();
}

template <class T>
bool isA(const engine::Component& c) {
    return dynamic_cast<const T*>(&c) != nullptr;
}

void collectPlaying(const engine::PlacedObject& object, std::size_t limit, std::vector<engine::PlacedObject>& out) {
    if (out.size() > limit || !object.activeSelf()) return;
    if (object.carries(&isA<Raft>)) {
        out.push_back(object);
        return;
    }
    for (const engine::PlacedObject& child : object.children()) collectPlaying(child, limit, out);
}

// The rafts below an object that play once it is active: not those inside
// rafts (their seats are no rafts), nor those below an object that starts
// inactive (nothing activates it: the game activates the chosen stage alone);
// stops counting past `limit`.
void collectRafts(const engine::PlacedObject& object, std::size_t limit, std::vector<engine::PlacedObject>& out) {
    for (const engine::PlacedObject& child : object.children()) collectPlaying(child, limit, out);
}

// The first object in or below `object`, depth first, that `pick` accepts, not
// looking below objects that start inactive (as Component lookups skip them).
template <class Pick>
std::optional<engine::PlacedObject> firstActive(const engine::PlacedObject& object, Pick&& pick, bool selfMayBeInactive = false) {
    if (!selfMayBeInactive && !object.activeSelf()) return std::nullopt;
    if (pick(object)) return object;
    for (const engine::PlacedObject& child : object.children()) {
        if (auto found = firstActive(child, pick)) return found;
    }
    return std::nullopt;
}

template <class Pick>
std::optional<engine::PlacedObject> firstActiveInScene(const engine::PlacedScene& scene, Pick&& pick) {
    for (const engine::PlacedObject& root : scene.roots) {
        if (auto found = firstActive(root, pick)) return found;
    }
    return std::nullopt;
}

std::string inQuotes(const std::string& name) { return "\"" + name + "\""; }

// The palette class a raft's colour starts as; none for a selectedColor past the
// palette, which its ColorChanger names in a warning of its own as it wakes.
std::optional<int> startingColorClass(const engine::PlacedObject& raft) {
    const std::optional<engine::PlacedComponent> color = raft.component<ColorChanger>();
    if (!color) return rules::paletteClass(ColorChanger().color);
    const nlohmann::json* selected = color->field("selectedColor");
    const std::int32_t index = selected ? selected->get<std::int32_t>() : ColorChanger().selectedColor;
    if (index >= ColorChanger::kPaletteSize) return std::nullopt;
    if (index >= 0) return rules::paletteClass(ColorChanger::Palette()[static_cast<std::size_t>(index)]);
    engine::Color stored = ColorChanger().color;
    if (const nlohmann::json* c = color->field("color")) {
        stored = {(*c)[0].get<float>(), (*c)[1].get<float>(), (*c)[2].get<float>(), c->size() == 4 ? (*c)[3].get<float>() : 1.0f};
    }
    return rules::paletteClass(stored);
}

// The children of the seat parent are the seats. A raft with no Raft component or no seat parent
// has 0 seats, so it adds nothing to the tally.
int seatsOf(const engine::PlacedObject& raft) {
    const std::optional<engine::PlacedComponent> component = raft.component<Raft>();
    const std::optional<engine::PlacedObject> seats = component ? component->object("ReferenceCxPositionParent") : std::nullopt;
    return seats ? static_cast<int>(seats->children().size()) : 0;
}

// One flat axis is enough. The size is compared without its sign, so a mirrored scale of -1
// passes, -0.0005 does not, and exactly 0.001 passes.
bool degenerate(const engine::Vec3& scale) {
    return std::fabs(scale.x) < LevelDataRules::kSmallestRaftScale || std::fabs(scale.y) < LevelDataRules::kSmallestRaftScale ||
           std::fabs(scale.z) < LevelDataRules::kSmallestRaftScale;
}

// Six decimals at most, trailing zeros dropped: "0.001", "0", "-2.5".
std::string number(float v) {
    // The text always has a decimal point, which stops the erasing: "10.000000" becomes "10." and
    // then "10", keeping the zero of the whole number. A tiny negative such as -0.0000001 comes
    // out as "-0" and is shown as "0".
    std::string t = std::to_string(v);
    t.erase(t.find_last_not_of('0') + 1);
    if (t.back() == '.') t.pop_back();
    return t == "-0" ? "0" : t;
}

std::string scaleText(const engine::Vec3& s) { return "[" + number(s.x) + ", " + number(s.y) + ", " + number(s.z) + "]"; }

}  // namespace

void LevelDataRules::DocksForEveryLevel(const engine::PlacedComponent& docks, engine::SceneDataReport& report) {
    const nlohmann::json* list = docks.field("Docks");
    const int count = list ? static_cast<int>(list->size()) : 0;
    if (fewestDocksInPlay(count) >= 1) return;
    // With no dock in play the loss test holds on the level's first frame.
    int needed = count;
    while (fewestDocksInPlay(needed) < 1) ++needed;
    report.refuse(docks.fieldLocation("Docks"), "at least " + std::to_string(needed) +
                                                    " docks, so that every level keeps one once the row is cut (levels 1 to 10 " +
                                                    "leave out the first and the last), but there " +
                                                    (count == 1 ? "is 1" : "are " + std::to_string(count)));
}

namespace {

// An object and everything below it, as built: what lies in it, and the first raft there, active or not (a
// stage turned on later brings its rafts with it). References lead to objects without their place in the
// file, so what holds what is read downwards.
struct Subtree {
    explicit Subtree(const engine::PlacedObject& top) { gather(top); }

    bool holds(const engine::PlacedObject& object) const { return descs.count(&object.desc()) > 0; }

    std::set<const engine::ObjectDesc*> descs;
    std::optional<engine::PlacedObject> raft;

private:
    void gather(const engine::PlacedObject& object) {
        descs.insert(&object.desc());
        if (!raft && object.carries(&isA<Raft>)) raft = object;
        for (const engine::PlacedObject& child : object.children()) gather(child);
    }
};

}  // namespace

void LevelDataRules::DocksHoldOneRaftEach(const engine::PlacedComponent& docks, engine::SceneDataReport& report) {
    // A dock counts every raft below it as docked there: one that is, holds or
    // lies in another dock, a raft or the level's rafts holds two rafts at once.
    struct Apart {
        std::string what;
        engine::PlacedObject object;
        Subtree below;
    };
    std::vector<Apart> apart;
    if (const std::optional<engine::PlacedObject> rafts = docks.object("raftParentObject"))
        apart.push_back({"the raft parent", *rafts, Subtree(*rafts)});
    if (const std::optional<engine::PlacedComponent> game = docks.owner().component<GameManager>()) {
        for (const char* field : {"StageParent", "RandomStageParent", "StressStageParent"}) {
            if (const std::optional<engine::PlacedObject> stages = game->object(field)) {
                apart.push_back({std::string("the ") + field, *stages, Subtree(*stages)});
            }
        }
    }
    const std::string expected =
        "docks that stand apart, each listed once and neither in nor holding another dock, a raft or the "
        "level's rafts and stages (a dock holds every raft below it, so it would hold two at once), but ";
    const auto refuse = [&](const std::string& why) { report.refuse(docks.fieldLocation("Docks"), expected + why); };
    const std::vector<engine::PlacedObject> list = docks.objects("Docks");
    std::vector<Subtree> listed;
    for (std::size_t i = 0; i < list.size(); ++i) {
        const engine::PlacedObject& dock = list[i];
        const std::string named = "the dock " + inQuotes(dock.name());
        listed.emplace_back(dock);
        const Subtree& below = listed.back();
        if (below.raft) return refuse(named + " holds the raft " + inQuotes(below.raft->name()));
        for (std::size_t j = 0; j < i; ++j) {
            if (&list[j].desc() == &dock.desc()) return refuse(named + " is listed twice");
            if (listed[j].holds(dock)) return refuse(named + " lies in the dock " + inQuotes(list[j].name()));
            if (below.holds(list[j])) return refuse(named + " holds the dock " + inQuotes(list[j].name()));
        }
        for (const Apart& other : apart) {
            if (other.below.holds(dock)) return refuse(named + " lies in " + other.what + " " + inQuotes(other.object.name()));
            if (below.holds(other.object)) return refuse(named + " holds " + other.what + " " + inQuotes(other.object.name()));
        }
    }
}

void LevelDataRules::StagesHoldRafts(const engine::PlacedComponent& game, engine::SceneDataReport& report) {
    const std::optional<engine::PlacedObject> parent = game.object("StageParent");
    if (!parent) return;
    // Every child is some level's stage: levels 1 to 19 take theirs by index and
    // later levels draw among all the rest, so none is a spare that goes unplayed.
    for (const engine::PlacedObject& stage : parent->children()) {
        std::vector<engine::PlacedObject> rafts;
        collectRafts(stage, kMostRaftsPerStage, rafts);
        const std::string named = "\"" + stage.name() + "\"" + raftsFileNote(stage);
        if (rafts.empty()) {
            report.refuse(stage.location(),
                          "a stage with at least one raft that plays (a level without rafts can never be won; a raft "
                          "below an object that starts inactive never plays), but " +
                              named + " holds none");
        } else if (rafts.size() > kMostRaftsPerStage) {
            report.refuse(stage.location(),
                          "a stage of at most " + std::to_string(kMostRaftsPerStage) + " rafts, but " + named + " holds more");
        }
        if (report.refused()) return;
    }
}

void LevelDataRules::RaftCanBeTapped(const engine::PlacedComponent& raft, engine::SceneDataReport& report) {
    std::vector<engine::PlacedObject> chain = raft.owner().ancestors();
    chain.push_back(raft.owner());
    for (const engine::PlacedObject& object : chain) {
        const engine::Vec3 scale = object.scale();
        if (!degenerate(scale)) continue;
        const std::string which = &object == &chain.back()
                                      ? "the raft"
                                      : "\"" + object.name() + "\", above the raft \"" + raft.owner().name() + "\",";
        report.refuse(object.scaleLocation(),
                      "a scale of at least " + number(kSmallestRaftScale) +
                          " either way on every axis (a raft scaled to nothing can never be tapped), but " + which + " has " +
                          scaleText(scale));
        return;
    }
}

void LevelDataRules::ResultScreensPlayOn(const engine::PlacedComponent& game, engine::SceneDataReport& report) {
    // The only way on from a result is a button that replays the level scene
    // (after a win the next level is stored already).
    const auto playsOn = [](const engine::PlacedObject& object) {
        const std::optional<engine::PlacedComponent> button = object.component<engine::Button>();
        const nlohmann::json* click = button ? button->field("onClick") : nullptr;
        return click && click->is_object() && click->value("call", "") == "GameManager.ReplayScene";
    };
    for (const char* field : {"ResultWonUI", "ResultLostUI"}) {
        const std::optional<engine::PlacedObject> screen = game.object(field);
        const std::string expected =
            "a result screen holding a button that calls GameManager.ReplayScene (a level that has ended "
            "moves on only through it), but ";
        if (!screen) {
            report.refuse(game.fieldLocation(field), expected + "there is none");
            return;
        }
        if (!firstActive(*screen, playsOn, /*selfMayBeInactive=*/true)) {
            report.refuse(game.fieldLocation(field), expected + inQuotes(screen->name()) + " holds no such button");
            return;
        }
    }
}

void LevelDataRules::RaftCanSail(const engine::PlacedComponent& raft, engine::SceneDataReport& report) {
    const std::string named = inQuotes(raft.owner().name());
    const std::optional<engine::PlacedObject> seats = raft.object("ReferenceCxPositionParent");
    if (!seats || seats->children().empty()) {
        report.refuse(raft.fieldLocation("ReferenceCxPositionParent"),
                      "the object that holds the raft's seats, with a seat at least (a raft without seats never fills, so it "
                      "never sails), but the raft " +
                          named + " has " + (seats ? "no seat under " + inQuotes(seats->name()) : "none"));
        return;
    }
    const std::optional<engine::PlacedObject> sitting = raft.object("CxPositionParent");
    if (!sitting) {
        report.refuse(raft.fieldLocation("CxPositionParent"),
                      "the object that the customers who board sit under (without it they are neither queued nor seated), but "
                      "the raft " +
                          named + " has none");
        return;
    }
    if (!sitting->children().empty()) {
        // Its children are the raft's load: one there from the start is a seat taken by nobody.
        report.refuse(raft.fieldLocation("CxPositionParent"),
                      "an empty object for the customers who board to sit under (its children count as seated), but " +
                          inQuotes(sitting->name()) + " of the raft " + named + " holds " +
                          std::to_string(sitting->children().size()) + " already");
        return;
    }
    if (!firstActive(
            raft.owner(), [](const engine::PlacedObject& o) { return o.carries(&isA<engine::Collider>); },
            /*selfMayBeInactive=*/true)) {
        report.refuse(raft.location(),
                      "a collider on the raft or an object below it (the tap's ray meets nothing else), but the raft " + named +
                          " has none");
        return;
    }
    // Active or waiting to be (an effect played at the raft's departure): a raft
    // in a raft goes with it into its dock, two rafts in one; a customer in a
    // raft is neither queued nor seated.
    std::vector<engine::PlacedObject> below = raft.owner().children();
    while (!below.empty()) {
        const engine::PlacedObject object = below.back();
        below.pop_back();
        if (object.carries(&isA<Raft>)) {
            report.refuse(object.location(),
                          "no raft inside another (a docked raft takes those in it into the dock), but the raft " +
                              inQuotes(object.name()) + " lies in the raft " + named);
            return;
        }
        if (object.carries(&isA<Customer>)) {
            report.refuse(object.location(),
                          "no customer in a raft but those who board (one placed there is neither queued nor "
                          "seated), but the customer " +
                              inQuotes(object.name()) + " lies in the raft " + named);
            return;
        }
        for (const engine::PlacedObject& child : object.children()) below.push_back(child);
    }
}

void LevelDataRules::CustomerCanBoard(const engine::PlacedComponent& customer, engine::SceneDataReport& report) {
    const engine::PlacedObject& owner = customer.owner();
    const std::string named = "the customer " + inQuotes(owner.name());
    // A customer built inactive from its template never joins the queue.
    if (owner.ancestors().empty() && owner.desc().jsonPath == "root" && !owner.activeSelf()) {
        report.refuse(owner.location(),
                      "a customer that starts active (one built inactive never joins the queue, and the level waits "
                      "for it for ever), but " +
                          named + " starts inactive");
        return;
    }
    std::vector<engine::PlacedObject> below = owner.children();
    while (!below.empty()) {
        const engine::PlacedObject object = below.back();
        below.pop_back();
        if (object.carries(&isA<Raft>)) {
            report.refuse(object.location(),
                          "no raft in a customer (it would count as a raft in play wherever the customer goes), but " + named +
                              " holds the raft " + inQuotes(object.name()));
            return;
        }
        for (const engine::PlacedObject& child : object.children()) below.push_back(child);
    }
}

namespace {

// Rafts in the level scene: each in a stage, a stage's under one parent (the level's cluster is the first raft's parent: the rest
// could never be sent), their colliders on a layer the taps see. A level scene
// with neither stages nor a random stage (a test's harbour) is one stage itself.
class RaftPlaces {
public:
    RaftPlaces(const engine::PlacedObject* stageParent, bool stagesChosen, engine::LayerMask taps,
               engine::SceneDataReport& report)
        : stageParent_(stageParent ? &stageParent->desc() : nullptr), stagesChosen_(stagesChosen), taps_(taps), report_(report) {}

    void walk(const engine::PlacedObject& object, const engine::PlacedObject* parent, const engine::PlacedObject* stage) {
        if (report_.refused()) return;
        // A stage starts inactive; below it, what starts inactive never plays.
        if (stage && &object.desc() != &stage->desc() && !object.activeSelf()) return;
        // A raft holds no raft (the rafts' own rule), so its seats and effects need no look.
        if (object.carries(&isA<Raft>)) {
            place(object, parent, stage);
            return;
        }
        if (object.carries(&isA<Customer>)) {
            report_.refuse(object.location(),
                           "customers only as the queue builders make them (one placed in the level scene is "
                           "neither queued nor seated), but the customer " +
                               inQuotes(object.name()) + " is placed here");
            return;
        }
        for (const engine::PlacedObject& child : object.children()) {
            walk(child, &object, &object.desc() == stageParent_ ? &child : stage);
        }
    }

private:
    void place(const engine::PlacedObject& raft, const engine::PlacedObject* parent, const engine::PlacedObject* stage) {
        const std::string named = "the raft " + inQuotes(raft.name());
        if ((!stage && stagesChosen_) || !parent) {
            report_.refuse(raft.location(),
                           "a raft only in a stage of the level (a child of the stage parent), where the level's "
                           "rafts are, but " +
                               named + " lies outside every stage");
            return;
        }
        const auto [first, fresh] = parents_.try_emplace(stage ? &stage->desc() : nullptr,
                                                         Parent{&parent->desc(), parent->name()});
        if (!fresh && first->second.desc != &parent->desc()) {
            report_.refuse(raft.location(),
                           "the rafts of a stage under one raft parent (the level's cluster is the first raft's "
                           "parent, and the others could never be sent), but " +
                               (stage ? "in the stage " + inQuotes(stage->name()) + " " : std::string()) + named +
                               " lies under " + inQuotes(parent->name()) + ", not " + inQuotes(first->second.name));
            return;
        }
        const auto collider = firstActive(
            raft, [](const engine::PlacedObject& o) { return o.carries(&isA<engine::Collider>); },
            /*selfMayBeInactive=*/true);
        if (collider && !taps_.contains(collider->layer())) {
            report_.refuse(collider->location(), "a raft's collider on a layer the taps see (Player's playerLayer), but " +
                                                     inQuotes(collider->name()) + " of " + named + " is on layer " +
                                                     std::to_string(collider->layer()));
        }
    }

    struct Parent {
        const engine::ObjectDesc* desc;
        std::string name;
    };
    const engine::ObjectDesc* stageParent_;
    bool stagesChosen_;
    engine::LayerMask taps_;
    engine::SceneDataReport& report_;
    std::map<const engine::ObjectDesc*, Parent> parents_;  // by stage
};

engine::LayerMask layersOf(const nlohmann::json* list) {
    if (!list) return Player().playerLayer;
    engine::LayerMask mask;
    mask.bits = 0;
    for (const nlohmann::json& layer : *list) mask.bits |= 1u << layer.get<int>();
    return mask;
}

// Whether anything in a scene carries the tag the win test counts, a raft or a customer.
std::optional<engine::PlacedObject> firstRaftOrPlayerTag(const engine::PlacedScene& scene) {
    for (const engine::PlacedObject& root : scene.roots) {
        if (auto found = firstActive(
                root,
                [](const engine::PlacedObject& o) {
                    return o.carries(&isA<Raft>) || o.carries(&isA<Customer>) || o.tag() == "Player";
                },
                /*selfMayBeInactive=*/true)) {
            return found;
        }
    }
    return std::nullopt;
}

void checkLevelScene(const engine::PlacedScene& scene, const engine::PlacedObject& camera, engine::SceneDataReport& report) {
    for (const auto& [has, type] :
         {std::pair{camera.carries(&isA<DockManager>), "DockManager"}, std::pair{camera.carries(&isA<Player>), "Player"},
          std::pair{camera.carries(&isA<CustomerSpawner>), "CustomerSpawner"}}) {
        if (has) continue;
        report.refuse(camera.location(),
                      "the level scene's main camera to carry GameManager, DockManager, Player and CustomerSpawner "
                      "(the level cannot be played without each), but " +
                          inQuotes(camera.name()) + " has no " + type);
        return;
    }
    const std::optional<engine::PlacedComponent> game = camera.component<GameManager>();
    const std::optional<engine::PlacedComponent> player = camera.component<Player>();
    const std::optional<engine::PlacedObject> stages = game->object("StageParent");
    const bool stagesChosen = stages || game->object("RandomStageParent");
    RaftPlaces places(stages ? &*stages : nullptr, stagesChosen, layersOf(player->field("playerLayer")), report);
    for (const engine::PlacedObject& root : scene.roots) places.walk(root, nullptr, nullptr);
    if (report.refused()) return;
    // The level is won when no active object carries the tag "Player": anything
    // else that does would keep it from ever being won.
    for (const engine::PlacedObject& root : scene.roots) {
        const auto tagged = firstActive(
            root, [](const engine::PlacedObject& o) { return o.tag() == "Player" && !o.carries(&isA<Raft>); },
            /*selfMayBeInactive=*/true);
        if (tagged) {
            report.refuse(tagged->location(),
                          "the tag \"Player\" only on rafts (the level is won when no active object carries it), but " +
                              inQuotes(tagged->name()) + " carries it");
            return;
        }
    }
}

}  // namespace

void LevelDataRules::ScenesLeadToALevel(const std::vector<engine::PlacedScene>& scenes, engine::SceneDataReport& report) {
    if (scenes.empty()) return;  // no scene to start with: the game says so itself
    std::vector<std::size_t> visited;
    for (std::size_t at = 0;;) {
        const engine::PlacedScene& scene = scenes[at];
        visited.push_back(at);
        const auto camera = firstActiveInScene(scene, [](const engine::PlacedObject& o) { return o.tag() == "MainCamera"; });
        if (camera && camera->carries(&isA<GameManager>)) {
            checkLevelScene(scene, *camera, report);
            return;
        }
        // A scene before the level: it opens the next, and holds nothing the level counts.
        if (const auto stray = firstRaftOrPlayerTag(scene)) {
            report.refuse(stray->location(),
                          "rafts, customers and the tag \"Player\" only in the level scene (an object kept from an "
                          "earlier scene would count as one in play), but " +
                              inQuotes(stray->name()) + " of the scene " + inQuotes(scene.name) + " has " +
                              (stray->carries(&isA<Raft>)       ? "a Raft"
                               : stray->carries(&isA<Customer>) ? "a Customer"
                                                                : "the tag"));
            return;
        }
        std::int64_t next = 0;
        engine::DataLocation opener = scene.listed;
        if (const auto startup = firstActiveInScene(
                scene, [](const engine::PlacedObject& o) { return o.carries(&isA<engine::AnalyticsStartup>); })) {
            const engine::PlacedComponent component = *startup->component<engine::AnalyticsStartup>();
            const nlohmann::json* index = component.field("nextSceneIndex");
            next = index ? index->get<std::int64_t>() : engine::AnalyticsStartup().nextSceneIndex;
            opener = component.fieldLocation("nextSceneIndex");
        } else if (firstActiveInScene(scene, [](const engine::PlacedObject& o) { return o.carries(&isA<GameSetUpManager>); })) {
            next = GameSetUpManager::kLevelSceneIndex;
        } else {
            report.refuse(scene.listed,
                          "a scene that plays a level (its main camera carries a GameManager) or opens the next one, but " +
                              inQuotes(scene.name) + " does neither, so the game would stand there");
            return;
        }
        if (next < 0 || next >= static_cast<std::int64_t>(scenes.size())) {
            report.refuse(opener, "the build index of a scene of the list (0 to " + std::to_string(scenes.size() - 1) +
                                      "), but " + inQuotes(scene.name) + " opens build index " + std::to_string(next));
            return;
        }
        if (std::find(visited.begin(), visited.end(), static_cast<std::size_t>(next)) != visited.end()) {
            std::string circle;
            for (std::size_t i : visited) circle += scenes[i].name + ", ";
            report.refuse(opener, "scenes that lead from the first to a level, but they go round in a circle without one (" +
                                      circle + scenes[static_cast<std::size_t>(next)].name + ")");
            return;
        }
        at = static_cast<std::size_t>(next);
    }
}

void LevelDataRules::RandomStageCanDraw(const engine::PlacedComponent& spawner, engine::SceneDataReport& report) {
    const nlohmann::json* templates = spawner.field("ReferenceRaft");
    if (!templates || templates->empty()) {
        report.refuse(spawner.fieldLocation("ReferenceRaft"),
                      "at least one raft template for the random stage to draw (with none its slots stay empty)");
        return;
    }
    const std::vector<engine::PlacedObject> layouts = spawner.objects("SpawnerReferenceTransforms");
    if (layouts.empty()) {
        report.refuse(spawner.fieldLocation("SpawnerReferenceTransforms"), "at least one layout for the random stage to draw");
        return;
    }
    for (const engine::PlacedObject& layout : layouts) {
        const std::vector<engine::PlacedObject> layoutChildren = layout.children();
        const std::string named = "the layout \"" + layout.name() + "\"";
        if (layoutChildren.empty()) {
            report.refuse(layout.location(), "a layout whose first child holds its slots, but " + named + " has no child");
            return;
        }
        const std::size_t slots = layoutChildren.front().children().size();
        if (slots == 0) {
            report.refuse(layoutChildren.front().location(),
                          "at least one slot under " + named + " (a random stage without rafts can never be won)");
        } else if (slots > kMostRaftsPerStage) {
            report.refuse(layoutChildren.front().location(), "at most " + std::to_string(kMostRaftsPerStage) + " slots under " +
                                                                 named + ", but it has " + std::to_string(slots));
        }
        if (report.refused()) return;
    }
}

void LevelDataRules::FixedQueueFillsSeats(const engine::PlacedComponent& spawner, engine::SceneDataReport& report) {
    ColorTally tally;
    const nlohmann::json* text = spawner.field("customerSpawnerColorString");
    for (std::int32_t digit :
         CustomerPredefinedSpawner::ParseColorString(text ? text->get<std::string>() : std::string(), nullptr)) {
        tally.addCustomer(rules::paletteClass(ColorChanger::Palette()[static_cast<std::size_t>(digit)]));
    }
    // The stage's rafts lie below the spawner's object, as the game counts them.
    std::vector<engine::PlacedObject> rafts;
    collectRafts(spawner.owner(), std::numeric_limits<std::size_t>::max() - 1, rafts);
    for (const engine::PlacedObject& raft : rafts) {
        if (const std::optional<int> color = startingColorClass(raft)) tally.addSeats(*color, seatsOf(raft));
    }
    if (tally.balanced()) return;
    // Short of a colour, a raft of it never fills and never sails; over, the
    // last of them wait for a raft that never comes.
    report.refuse(spawner.fieldLocation("customerSpawnerColorString"),
                  "a fixed queue that fills its stage's seats exactly (a raft left short never sails, and the level never ends), "
                  "but the fixed queue of the stage \"" +
                      spawner.owner().name() + "\"" + raftsFileNote(spawner.owner()) + " does not (" + tally.mismatch() + ")");
}

void LevelDataRules::StressStageCanBuild(const engine::PlacedComponent& stage, engine::SceneDataReport& report) {
    // An absent field keeps the component's default, which passes.
    const auto whole = [&](const char* name, long long lowest, long long highest, const std::string& why) {
        const nlohmann::json* value = stage.field(name);
        if (!value || !value->is_number_integer()) return true;
        const long long v = value->get<long long>();
        if (v >= lowest && v <= highest) return true;
        report.refuse(stage.fieldLocation(name), "from " + std::to_string(lowest) + " to " + std::to_string(highest) + " " + why +
                                                     ", but it is " + std::to_string(v));
        return false;
    };
    if (!whole("rafts", 1, static_cast<long long>(kMostRaftsPerStage), "rafts (a stage without rafts can never be won)")) return;
    if (!whole("columns", 1, static_cast<long long>(kMostRaftsPerStage), "columns in the bottom layer")) return;
    if (!whole("layers", 1, static_cast<long long>(kMostRaftsPerStage), "layers")) return;
    if (!whole("colors", 1, ColorChanger::kPaletteSize, "palette colours")) return;
    const nlohmann::json* templates = stage.field("RaftTemplates");
    if (!templates || templates->empty()) {
        report.refuse(stage.fieldLocation("RaftTemplates"), "at least one raft template for the stress stage to draw");
        return;
    }
    if (const nlohmann::json* scale = stage.field("raftScale");
        scale && scale->is_number() && scale->get<float>() < kSmallestRaftScale) {
        report.refuse(stage.fieldLocation("raftScale"), "a scale of at least " + number(kSmallestRaftScale) +
                                                            " (a raft scaled to nothing can never be tapped), but it is " +
                                                            number(scale->get<float>()));
    }
}

}  // namespace raftline
