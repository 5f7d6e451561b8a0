// StateReport.cpp: walking the cluster, the docks and the queue into one JSON object.
#include "app/common/GameApp.h"
#include "engine/core/GameObject.h"
#include "app/common/StateReport.h"

#include "app/common/Autoplay.h"
#include "Scripts/ColorChanger.h"
#include "Scripts/Core/Customer.h"
#include "Scripts/Core/DockManager.h"
#include "Scripts/Core/LevelComponents.h"
#include "Scripts/Core/Player.h"
#include "Scripts/Core/Raft.h"
#include "Scripts/Core/TapPoint.h"
#include "Scripts/Managers/GameManager.h"
#include "Scripts/Managers/PlayerSettings.h"
#include "Scripts/UI/Hint.h"
#include "Scripts/UI/LevelButton.h"
#include "Scripts/UI/LevelMap.h"
#include "Scripts/UI/UnwinnableNotice.h"
#include "engine/core/Scene.h"
#include "engine/core/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Controls.h"

#include <nlohmann/json.hpp>

namespace raftline {

namespace {

// Gathers a snapshot of the running game as JSON, reading the scene and changing nothing in it.
// reportState() first fills what any scene has (name, time, buttons, settings), then takes one of
// three ways: the level map, a level not ready yet, or a level in play; the first two return early
// with fewer keys. The helpers above it describe one raft, collect the pressable buttons of a
// subtree and name the result. `toPage` turns a game point into a page point and may be empty, in
// which case page positions are null or left out. Missing things are mostly reported as null, so
// readers should test for it.
nlohmann::json raftEntry(engine::World& world, const Raft& raft, const char* state,
                         const std::function<engine::Vec2(const engine::Vec2&)>& toPage) {
    nlohmann::json entry;
    entry["name"] = raft.gameObject().name();
    const ColorChanger* changer = raft.gameObject().getComponent<ColorChanger>();
    // A default-made json is null, which stands for a raft without a ColorChanger.
    entry["colour"] = changer ? nlohmann::json(colorKey(changer->color)) : nlohmann::json();
    entry["state"] = state;
    // Compared as text: == on two const char* would compare addresses.
    const bool inCluster = std::string_view(state) == "cluster";
    entry["selectable"] = inCluster && raft.isEnabledToBeSelected();
    // Both keys are set to null first, so they exist even for a docked raft, or one where
    // tapPointOn finds no point to tap.
    entry["screen"] = nullptr;
    entry["page"] = nullptr;
    if (inCluster) {
        // Where the raft lies for a finger, whatever panel is open: whether the
        // interface takes the tap there is the game's to say, and the tests'.
        if (auto point = tapPointOn(world, raft, OtherRafts::InTheWay, TheInterface::LeftOut)) {
            entry["screen"] = {point->x, point->y};
            if (toPage) {
                const engine::Vec2 page = toPage(*point);
                entry["page"] = {page.x, page.y};
            }
        }
    }
    return entry;
}

// Every button a finger could press now, by its object's name: the middle of
// its rectangle, on the page.
void collectButtons(engine::GameObject& object, nlohmann::json& out,
                    const std::function<engine::Vec2(const engine::Vec2&)>& toPage) {
    // An inactive object ends the walk for everything beneath it. `toPage` is called here without
    // a test, so the caller must have checked that it is set.
    if (!object.activeInHierarchy()) return;
    const engine::Button* button = object.getComponent<engine::Button>();
    const engine::RectTransform* rect = object.getComponent<engine::RectTransform>();
    if (button && rect && button->interactable() && button->enabled()) {
        const engine::Vec2 page = toPage(engine::Vec2(rect->worldPointAt({0.5f, 0.5f})));
        // Keyed by name, so when two buttons share one, the later in the walk replaces the
        // earlier. Parents come before their children.
        out[object.name()] = {page.x, page.y};
    }
    // Children are visited even when this object's own button cannot be pressed.
    for (int i = 0; i < object.childCount(); ++i) collectButtons(*object.child(i), out, toPage);
}

// Won is tested first and wins if both panels are active. A panel that is not set counts as not
// shown.
const char* resultOf(const GameManager& game) {
    if (game.ResultWonUI && game.ResultWonUI->activeSelf()) return "won";
    if (game.ResultLostUI && game.ResultLostUI->activeSelf()) return "lost";
    return "playing";
}

}  // namespace

// The order matters: the map and loading branches return before anything that needs a GameManager
// or DockManager, and the rest uses both without testing again.
nlohmann::json reportState(engine::World& world, const std::function<engine::Vec2(const engine::Vec2&)>& toPage) {
    nlohmann::json state;
    state["scene"] = world.activeScene() ? world.activeScene()->name() : "";
    state["time"] = world.time();
    state["rafts"] = nlohmann::json::array();
    state["docks"] = nlohmann::json::array();
    state["queue"] = nlohmann::json::array();
    // The reference stays good while more keys are added to `state`, because nlohmann::json keeps
    // objects in a std::map, whose elements do not move. Without `toPage` the object stays empty.
    nlohmann::json& buttons = state["buttons"] = nlohmann::json::object();
    if (toPage && world.activeScene()) {
        for (int i = 0; i < world.activeScene()->rootCount(); ++i) collectButtons(*world.activeScene()->root(i), buttons, toPage);
    }
    nlohmann::json& options = state["settings"];
    options["paused"] = world.paused();
    // Settings share this object with "paused", so a setting with that key would overwrite it.
    for (const PlayerSetting* setting : settings::kAll) options[setting->key] = settings::isOn(world, *setting);

    // On the map the report ends here: rafts, docks and queue stay empty arrays, and level,
    // tapsOpen, inFlight, boarding and departed are absent.
    if (const LevelMap* map = world.findFirstActiveInScene<LevelMap>()) {
        state["result"] = "map";
        nlohmann::json& entry = state["map"];
        entry["highest"] = map->highest();
        entry["current"] = map->current();
        entry["levels"] = nlohmann::json::array();
        for (const LevelButton* button : map->buttons()) {
            // Inactive buttons are left out, so a level must be looked up by its "level" value and
            // not by its place in the array.
            if (!button->gameObject().activeInHierarchy()) continue;
            nlohmann::json level{{"level", button->level()},
                                 {"won", button->wonMark && button->wonMark->activeSelf()},
                                 {"current", button->currentMark && button->currentMark->activeSelf()},
                                 {"page", nullptr}};
            if (toPage) {
                if (const auto* rect = button->gameObject().getComponent<engine::RectTransform>()) {
                    const engine::Vec2 page = toPage(engine::Vec2(rect->worldPointAt({0.5f, 0.5f})));
                    level["page"] = {page.x, page.y};
                }
            }
            entry["levels"].push_back(level);
        }
        return state;
    }
    GameManager* game = levelComponent<GameManager>(world);
    DockManager* docks = levelComponent<DockManager>(world);
    // Either one missing counts as loading, and the keys set from here on are then absent.
    if (!game || !docks) {
        state["result"] = "loading";
        return state;
    }
    state["level"] = game->GetCurrentLevel();
    state["result"] = resultOf(*game);
    const Player* player = levelComponent<Player>(world);
    // False as well when there is no Player at all.
    state["tapsOpen"] = player && player->isActiveAndEnabled();
    state["inFlight"] = docks->animationsInFlight();
    state["boarding"] = !docks->customerHandled();

    if (engine::GameObject* cluster = docks->raftParentObject) {
        for (int i = 0; i < cluster->childCount(); ++i) {
            // Looks at direct children alone; one without a Raft component is skipped.
            if (const Raft* raft = cluster->child(i)->getComponent<Raft>())
                state["rafts"].push_back(raftEntry(world, *raft, "cluster", toPage));
        }
    }
    for (engine::GameObject* dock : docks->Docks) {
        const Raft* raft = dock->findInSelfOrActiveDescendants<Raft>();
        // An empty dock still gets an entry, with null, so the index is the dock's place: with
        // just the second of two docks filled, the first entry is null and the second holds the
        // name.
        state["docks"].push_back({{"raft", raft ? nlohmann::json(raft->gameObject().name()) : nlohmann::json()}});
        // Rafts at docks join the same "rafts" array, after the cluster's. Their state is not
        // "cluster", so raftEntry() gives them no tap point and marks them not selectable.
        if (raft) state["rafts"].push_back(raftEntry(world, *raft, raft->isDocked ? "docked" : "sent", toPage));
    }
    // Rafts that sailed away are no longer in play.
    int departed = 0;
    if (world.activeScene()) {
        engine::Scene& scene = *world.activeScene();
        for (int i = 0; i < scene.rootCount(); ++i) {
            const Raft* raft = scene.root(i)->getComponent<Raft>();
            // Only roots of the scene are examined, so a raft still parented to the cluster or to
            // a dock is not counted.
            if (raft && scene.root(i)->tag() != "Player") ++departed;
        }
    }
    state["departed"] = departed;

    // With no active Hint the key is absent, which differs from a hint whose "raft" is null
    // because it points at nothing.
    if (const Hint* hint = world.findFirstActiveInScene<Hint>()) {
        nlohmann::json& entry = state["hint"];
        entry["waiting"] = hint->waiting();
        entry["raft"] = hint->pointedAt() ? nlohmann::json(hint->pointedAt()->name()) : nlohmann::json();
        entry["hand"] = nullptr;
        // The hand's place needs all three: a raft pointed at, a hand object and a way to the
        // page. Otherwise it stays null.
        if (hint->pointedAt() && hint->hand && toPage) {
            const engine::Vec3 at = hint->hand->transform().position();
            const engine::Vec2 page = toPage({at.x, at.y});
            entry["hand"] = {page.x, page.y};
        }
    }
    if (const auto* notice = levelComponent<UnwinnableNotice>(world)) state["notice"] = notice->shown();

    if (engine::GameObject* queue = docks->customerParentObject) {
        for (int i = 0; i < queue->childCount(); ++i) {
            engine::GameObject* o = queue->child(i);
            const Customer* customer = o->getComponent<Customer>();
            const ColorChanger* changer = o->getComponent<ColorChanger>();
            const bool hidden = customer && customer->isHidden();
            // A hidden customer's colour is withheld, so the report tells no more than the hidden
            // flag. Null also means no ColorChanger; "hidden" tells the two apart. Every child
            // gets an entry, in hierarchy order, even without a Customer.
            state["queue"].push_back(
                {{"colour", hidden || !changer ? nlohmann::json() : nlohmann::json(colorKey(changer->color))},
                 {"hidden", hidden}});
        }
    }
    return state;
}

}  // namespace raftline
