// LevelDataRules.cpp: docks, stages, rafts, the random stage and fixed queues, read from the placed scene data.
#include "Scripts/Core/LevelDataRules.h"

#include "Scripts/ColorChanger.h"
#include "Scripts/Core/ColorTally.h"
#include "Scripts/Core/Raft.h"
#include "Scripts/Core/Rules.h"
#include "Scripts/Core/Spawner/CustomerPredefinedSpawner.h"
#include "engine/scene/PlacedComponent.h"
#include "engine/scene/PlacedObject.h"
#include "engine/scene/SceneDataReport.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <vector>

namespace raftline {

namespace {

// Levels past this one keep the whole row of docks; the cuts all happen up to it.
constexpr std::int32_t kLastLevelOfEveryDockCut = 19;

int fewestDocksInPlay(int sceneDocks) {
    int fewest = std::numeric_limits<int>::max();
    for (std::int32_t level = 1; level <= kLastLevelOfEveryDockCut; ++level) fewest = std::min(fewest, rules::docksInPlay(level, sceneDocks));
    return fewest;
}

// " (rafts in Stages/Stage07.template.json)" for a stage placed from a template.
std::string raftsFileNote(const engine::PlacedObject& stage) {
    const engine::Template* tmpl = stage.placedTemplate();
    return tmpl && tmpl->file() != stage.file() ? " (rafts in " + tmpl->file() + ")" : std::string();
}

// The rafts below an object, not looking inside rafts (their seats are no
// rafts); stops counting past `limit`.
void collectRafts(const engine::PlacedObject& object, std::size_t limit, std::vector<engine::PlacedObject>& out) {
    if (out.size() > limit) return;
    if (object.carries([](const engine::Component& c) { return dynamic_cast<const Raft*>(&c) != nullptr; })) {
        out.push_back(object);
        return;
    }
    for (const engine::PlacedObject& child : object.children()) collectRafts(child, limit, out);
}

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

int seatsOf(const engine::PlacedObject& raft) {
    const std::optional<engine::PlacedComponent> component = raft.component<Raft>();
    const std::optional<engine::PlacedObject> seats = component ? component->object("ReferenceCxPositionParent") : std::nullopt;
    return seats ? static_cast<int>(seats->children().size()) : 0;
}

bool degenerate(const engine::Vec3& scale) {
    return std::fabs(scale.x) < LevelDataRules::kSmallestRaftScale || std::fabs(scale.y) < LevelDataRules::kSmallestRaftScale ||
           std::fabs(scale.z) < LevelDataRules::kSmallestRaftScale;
}

// Six decimals at most, trailing zeros dropped: "0.001", "0", "-2.5".
std::string number(float v) {
    std::string t = std::to_string(v);
    t.erase(t.find_last_not_of('0') + 1);
    if (t.back() == '.') t.pop_back();
    return t == "-0" ? "0" : t;
}

std::string scaleText(const engine::Vec3& s) {
    return "[" + number(s.x) + ", " + number(s.y) + ", " + number(s.z) + "]";
}

}  // namespace

void LevelDataRules::DocksForEveryLevel(const engine::PlacedComponent& docks, engine::SceneDataReport& report) {
    const nlohmann::json* list = docks.field("Docks");
    const int count = list ? static_cast<int>(list->size()) : 0;
    if (fewestDocksInPlay(count) >= 1) return;
    // With no dock in play the loss test holds on the level's first frame.
    int needed = count;
    while (fewestDocksInPlay(needed) < 1) ++needed;
    report.refuse(docks.fieldLocation("Docks"),
                  "at least " + std::to_string(needed) + " docks, so that every level keeps one once the row is cut (levels 1 to 10 " +
                      "leave out the first and the last), but there " + (count == 1 ? "is 1" : "are " + std::to_string(count)));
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
            report.refuse(stage.location(), "a stage with at least one raft (a level without rafts can never be won), but " + named + " holds none");
        } else if (rafts.size() > kMostRaftsPerStage) {
            report.refuse(stage.location(), "a stage of at most " + std::to_string(kMostRaftsPerStage) + " rafts, but " + named + " holds more");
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
        const std::string which = &object == &chain.back() ? "the raft" : "\"" + object.name() + "\", above the raft \"" + raft.owner().name() + "\",";
        report.refuse(object.scaleLocation(), "a scale of at least " + number(kSmallestRaftScale) +
                                                  " either way on every axis (a raft scaled to nothing can never be tapped), but " +
                                                  which + " has " + scaleText(scale));
        return;
    }
}

void LevelDataRules::RandomStageCanDraw(const engine::PlacedComponent& spawner, engine::SceneDataReport& report) {
    const nlohmann::json* templates = spawner.field("ReferenceRaft");
    if (!templates || templates->empty()) {
        report.refuse(spawner.fieldLocation("ReferenceRaft"), "at least one raft template for the random stage to draw (with none its slots stay empty)");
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
            report.refuse(layoutChildren.front().location(), "at least one slot under " + named + " (a random stage without rafts can never be won)");
        } else if (slots > kMostRaftsPerStage) {
            report.refuse(layoutChildren.front().location(), "at most " + std::to_string(kMostRaftsPerStage) + " slots under " + named + ", but it has " +
                                                        std::to_string(slots));
        }
        if (report.refused()) return;
    }
}

void LevelDataRules::FixedQueueFillsSeats(const engine::PlacedComponent& spawner, engine::SceneDataReport& report) {
    ColorTally tally;
    const nlohmann::json* text = spawner.field("customerSpawnerColorString");
    for (std::int32_t digit : CustomerPredefinedSpawner::ParseColorString(text ? text->get<std::string>() : std::string(), nullptr)) {
        tally.addCustomer(rules::paletteClass(ColorChanger::Palette()[static_cast<std::size_t>(digit)]));
    }
    // The stage's rafts lie below the spawner's object, as the game counts them.
    std::vector<engine::PlacedObject> rafts;
    collectRafts(spawner.owner(), std::numeric_limits<std::size_t>::max() - 1, rafts);
    for (const engine::PlacedObject& raft : rafts) {
        if (const std::optional<int> color = startingColorClass(raft)) tally.addSeats(*color, seatsOf(raft));
    }
    if (tally.balanced()) return;
    report.warn(spawner.fieldLocation("customerSpawnerColorString"),
                "the fixed queue of the stage \"" + spawner.owner().name() + "\"" + raftsFileNote(spawner.owner()) +
                    " does not fill its rafts' seats (" + tally.mismatch() + "); the game plays the colour string as written");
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
    if (const nlohmann::json* scale = stage.field("raftScale"); scale && scale->is_number() && scale->get<float>() < kSmallestRaftScale) {
        report.refuse(stage.fieldLocation("raftScale"), "a scale of at least " + number(kSmallestRaftScale) +
                                                            " (a raft scaled to nothing can never be tapped), but it is " +
                                                            number(scale->get<float>()));
    }
}

}  // namespace raftline
