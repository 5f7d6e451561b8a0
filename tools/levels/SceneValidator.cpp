// SceneValidator.cpp: building the level scene without its lifecycle and walking it for each expectation.
#include "tools/levels/SceneValidator.h"

#include "Scripts/ColorChanger.h"
#include "Scripts/Core/DockManager.h"
#include "Scripts/Core/LevelComponents.h"
#include "Scripts/Core/Raft.h"
#include "Scripts/Core/Rules.h"
#include "Scripts/Core/Spawner/CustomerPredefinedSpawner.h"
#include "Scripts/Core/Spawner/RaftSpawnerRandom.h"
#include "Scripts/Managers/GameManager.h"
#include "app/common/GameApp.h"
#include "engine/core/Random.h"
#include "engine/world/RunningWorld.h"
#include "engine/render/Renderer.h"
#include "engine/scene/SceneLibrary.h"
#include "tools/levels/LevelLoader.h"

#include <algorithm>
#include <functional>
#include <map>
#include <limits>
#include <set>

namespace raftline::levels {

namespace {

// Builds every scene in the library's build order into one world whose lifecycle is suspended, and
// checks the scene that has a GameManager and a DockManager on the same root. The validator hands
// that scene's stages, spawners, random stage and docks to a Walk, which appends one text line per
// broken expectation to the caller's list. Walk asks Origins which data file an object came from,
// so each line can name the file to edit. Each scene's roots are discarded before the next scene
// is built, and the lifecycle resumes only after the last of them.
constexpr int kStagesNeeded = 19;  // levels 1 to 19 each name a stage index
constexpr int kTutorials = 4;      // levels 1, 5, 10 and 19

// Where an object comes from: the file of the template it is an instance of, when
// the scene places it as one, else the scene's own file.
class Origins {
public:
    // Keeps a reference, so the scene description must outlive this object.
    explicit Origins(const engine::SceneDesc& scene) : scene_(scene) {}
    const std::string& sceneFile() const { return scene_.file; }

    // Builds the chain of ancestors from the root down, then follows it by name through the
    // scene's descriptions. Each template instance met on the way replaces the file, so the
    // deepest one wins.
    std::string fileOf(const engine::GameObject& object) const {
        std::vector<const engine::GameObject*> chain;
        for (const engine::GameObject* o = &object; o; o = o->parent()) chain.insert(chain.begin(), o);
        std::string file = scene_.file;
        const std::vector<engine::ObjectDesc>* level = &scene_.roots;
        for (const engine::GameObject* o : chain) {
            const engine::ObjectDesc* found = nullptr;
            for (const engine::ObjectDesc& d : *level) {
                if (nameOf(d) == o->name()) {
                    found = &d;
                    break;
                }
            }
            // An object that the scene does not describe ends the descent, and the file found so
            // far stands. For a raft that exists only inside a stage's template, the descent stops
            // below the stage and the stage template's file is returned.
            if (!found) break;
            if (found->instanceTemplate) file = found->instanceTemplate->file();
            level = &found->children;
        }
        return file;
    }

private:
    // An instance may leave its name out, in which case it goes by the name of its template's
    // root. The lookup in fileOf compares this with the built object's name.
    static std::string nameOf(const engine::ObjectDesc& d) {
        if (d.name) return *d.name;
        if (d.instanceTemplate) return d.instanceTemplate->root().name.value_or("");
        return "";
    }
    const engine::SceneDesc& scene_;
};

std::string pathOf(const engine::GameObject& object) {
    std::string path = object.name();
    for (const engine::GameObject* o = object.parent(); o; o = o->parent()) path = o->name() + "/" + path;
    return path;
}

// Visits the object itself and then its children, depth first, so the results come in hierarchy
// order. The output list is appended to, not cleared.
template <class T>
void collect(engine::GameObject& object, std::vector<T*>& out) {
    if (T* c = object.getComponent<T>()) out.push_back(c);
    for (int i = 0; i < object.childCount(); ++i) collect(*object.child(i), out);
}

class Walk {
public:
    // Both references are kept, so the origins and the problem list must live as long as the walk.
    Walk(const Origins& origins, std::vector<std::string>& problems) : origins_(origins), problems_(problems) {}

    void report(const engine::GameObject& object, const std::string& message) {
        problems_.push_back(origins_.fileOf(object) + ": " + pathOf(object) + ": " + message);
    }

    // The raft parent holds nothing but rafts, each with its colour. (The
    // reader refuses rafts inside rafts and a stage's rafts under two parents.)
    void raftParents(engine::GameObject& stage) {
        std::vector<Raft*> rafts;
        collect(stage, rafts);
        std::set<engine::GameObject*> parents;
        for (Raft* raft : rafts) {
            if (!raft->gameObject().getComponent<ColorChanger>()) report(raft->gameObject(), "a raft without a ColorChanger");
            if (engine::GameObject* parent = raft->gameObject().parent()) parents.insert(parent);
        }
        for (engine::GameObject* parent : parents) {
            for (int i = 0; i < parent->childCount(); ++i) {
                const engine::GameObject& child = *parent->child(i);
                if (!child.getComponent<Raft>()) report(child, "lies under a raft parent but is no raft");
            }
        }
    }

    // The texts of a fixed queue. The spawner is placed with the stage in the
    // level scene, its rafts come from the stage's own file: both are named.
    // (The reader refuses a colour string that does not fill the seats.)
    void fixedQueue(const CustomerPredefinedSpawner& spawner) {
        const engine::GameObject& owner = spawner.gameObject();
        const std::string raftsFile = origins_.fileOf(owner);
        const auto report = [&](const engine::GameObject& object, const std::string& message) {
            problems_.push_back(origins_.sceneFile() + ": " + pathOf(object) +
                                (raftsFile != origins_.sceneFile() ? " (rafts in " + raftsFile + ")" : std::string()) + ": " +
                                message);
        };
        std::string bad;
        if (!CustomerPredefinedSpawner::ParseDisabledList(spawner.customerSpawnerColorDisabled, &bad)) {
            report(owner, "the hidden-customer list has a piece that is not a whole number (\"" + bad +
                              "\"), so the stage gets no customer");
        }
        int skipped = 0;
        CustomerPredefinedSpawner::ParseColorString(spawner.customerSpawnerColorString, &skipped);
        if (skipped > 0)
            report(owner, "the colour string has " + std::to_string(skipped) + " digit(s) that name no palette colour");
    }

    void randomStage(const RaftSpawnerRandom& spawner, engine::World& world, engine::Scene& scratch,
                     const engine::SceneLibrary& library) {
        const engine::GameObject& owner = spawner.gameObject();
        const int drawn = std::min<int>(rules::maxInitialiseFor(std::numeric_limits<std::int32_t>::max()) - 1,
                                        static_cast<int>(spawner.SpawnerReferenceTransforms.size()));
        if (drawn <= 0) report(owner, "the random stage has no layout to draw");
        for (int i = 0; i < drawn; ++i) {
            const engine::GameObject* layout = spawner.SpawnerReferenceTransforms[static_cast<std::size_t>(i)];
            if (!layout) {
                report(owner, "layout " + std::to_string(i) + " is not set");
            } else if (!layout->child(0)) {
                report(*layout, "layout " + std::to_string(i) + " has no slot parent (first child)");
            } else if (layout->child(0)->childCount() == 0) {
                report(*layout->child(0), "layout " + std::to_string(i) + " has no slots");
            }
        }
        if (spawner.ReferenceRaft.empty()) report(owner, "the random stage has no raft template");
        std::vector<std::pair<std::string, const engine::Template*>> templates;
        for (std::size_t t = 0; t < spawner.ReferenceRaft.size(); ++t)
            templates.push_back({"raft template " + std::to_string(t), spawner.ReferenceRaft[t]});
        templates.push_back({"the bar raft template", spawner.BarRaftPrefab});
        for (const auto& [what, tmpl] : templates) {
            if (!tmpl) {
                report(owner, what + " is not set");
                continue;
            }
            std::string error;
            engine::GameObject* built = library.buildTemplate(*tmpl, world, scratch, nullptr, error);
            const ColorChanger* changer = built ? built->getComponent<ColorChanger>() : nullptr;
            if (!built || !built->getComponent<Raft>() || !changer) {
                problems_.push_back(tmpl->file() + ": " + tmpl->name() + ": " + what + " is not a raft with a ColorChanger");
            } else if (changer->selectedColor >= 0) {
                problems_.push_back(tmpl->file() + ": " + tmpl->name() +
                                    ": the random stage colours it, but its selectedColor is " +
                                    std::to_string(changer->selectedColor) + ", which would replace the drawn colour");
            }
            if (built) world.discardSubtree(*built);
        }
        if (!spawner.RaftParentObj) {
            report(owner, "RaftParentObj is not set");
        } else if (spawner.RaftParentObj->childCount() > 0) {
            report(*spawner.RaftParentObj, "the random stage's raft parent must start empty");
        }
    }

    // With a raft docked as its last child, the dock's first renderer must still be its own.
    void dock(const engine::GameObject& dock, bool markerHidden) {
        if (dock.getComponent<Raft>() || dock.getComponent<ColorChanger>())
            report(dock, "a dock carries a Raft or a ColorChanger");
        if (!ownRenderer(dock, markerHidden ? 1 : -1, true)) {
            report(dock, "no mesh renderer of the dock's own is found before a docked raft's");
        }
    }

private:
    static bool ownRenderer(const engine::GameObject& object, int skippedChild, bool top) {
        // An inactive object hides its whole subtree, so renderers below it do not count. An
        // inactive dock therefore fails outright.
        if (!object.activeSelf()) return false;
        if (object.getComponent<engine::MeshRenderer>()) return true;
        for (int i = 0; i < object.childCount(); ++i) {
            // The skipped index applies to the dock's direct children only; deeper levels are
            // called with -1, which matches no child.
            if (top && i == skippedChild) continue;
            if (ownRenderer(*object.child(i), -1, false)) return true;
        }
        return false;
    }

    const Origins& origins_;
    std::vector<std::string>& problems_;
};

// The layout a random level played: the one whose first slot its first raft stands on.
int layoutPlayed(engine::World& world) {
    const DockManager* docks = levelComponent<DockManager>(world);
    const GameManager* game = levelComponent<GameManager>(world);
    const RaftSpawnerRandom* spawner = game && game->RandomStageParent
                                           ? game->RandomStageParent->getComponent<RaftSpawnerRandom>()
                                           : nullptr;
    if (!docks || !docks->raftParentObject || docks->raftParentObject->childCount() == 0 || !spawner) return -1;
    const engine::Vec3 first = docks->raftParentObject->child(0)->transform().position();
    for (std::size_t i = 0; i < spawner->SpawnerReferenceTransforms.size(); ++i) {
        const engine::GameObject* layout = spawner->SpawnerReferenceTransforms[i];
        const engine::GameObject* slots = layout ? layout->child(0) : nullptr;
        if (slots && slots->childCount() == docks->raftParentObject->childCount() && slots->child(0) &&
            glm::distance(slots->child(0)->transform().position(), first) < 1e-3f) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// What the data cannot show: every raft of every stage a level plays, and of
// every layout the random stage draws, within a tap's reach at the level's
// start, by the game's own check. The first level to play each stage is found
// from the stage rule itself; random levels are played until each layout has
// been met (or enough of them have been).
void checkReach(const std::string& scenesDir, int stageCount, int layoutCount, std::vector<std::string>& problems) {
    constexpr std::int32_t kLevelsScanned = 100000;  // far more than any stage needs to be drawn
    constexpr int kRandomLevelsPlayed = 200;         // the layouts are drawn evenly: a few dozen meet them all
    std::map<int, std::int32_t> firstLevelOfStage;
    std::vector<std::int32_t> randomLevels;
    for (std::int32_t level = 1; level <= kLevelsScanned; ++level) {
        engine::Random random(level);
        const rules::StageChoice choice = rules::chooseStage(level, stageCount, random);
        if (choice.random) {
            if (static_cast<int>(randomLevels.size()) < kRandomLevelsPlayed && choice.maxInitialise > 1)
                randomLevels.push_back(level);
        } else {
            firstLevelOfStage.try_emplace(choice.stageIndex, level);
        }
        if (static_cast<int>(firstLevelOfStage.size()) >= stageCount &&
            static_cast<int>(randomLevels.size()) >= kRandomLevelsPlayed)
            break;
    }
    LevelLoader loader(scenesDir);
    std::string error;
    if (!loader.init(error)) {
        problems.push_back(error);
        return;
    }
    // Each stage and each layout is said once, at the first level that plays it.
    const auto check = [&](std::int32_t level, const std::function<bool()>& firstTime) {
        std::optional<std::string> outOfReach;
        if (!loader.reach(level, outOfReach, error)) {
            problems.push_back(error);
        } else if (firstTime() && outOfReach) {
            problems.push_back(*outOfReach);
        }
    };
    for (const auto& [stage, level] : firstLevelOfStage) check(level, [] { return true; });
    // The most layouts any level draws from: the bound of the last tier.
    const int drawable = std::min(layoutCount, rules::maxInitialiseFor(std::numeric_limits<std::int32_t>::max()) - 1);
    std::set<int> met;
    for (std::int32_t level : randomLevels) {
        if (static_cast<int>(met.size()) >= drawable) break;
        check(level, [&] { return met.insert(layoutPlayed(loader.world())).second; });
    }
}

}  // namespace

bool SceneValidator::validate(const std::string& scenesDir, std::vector<std::string>& problems, std::string& error) {
    engine::ComponentRegistry registry;
    registerAllComponents(registry);
    engine::SceneLibrary library(registry);
    std::vector<engine::DataFile> files;
    if (scenesDir.empty()) {
        files = embeddedSceneFiles();
    } else if (!engine::SceneLibrary::readFolder(scenesDir, files, error)) {
        return false;
    }
    // The reader's warnings are left out: the one it has, a fixed queue that does
    // not fill its seats, is the fixed-queue check below, which names the object.
    std::vector<std::string> readerWarnings;
    if (!library.load(files, error, &readerWarnings)) return false;

    // The level scene is the one whose main camera carries the level's managers.
    int stageCount = 0, layoutCount = 0;
    engine::RunningWorld world;
    world.suspendLifecycle();
    for (const std::string& name : library.buildOrder()) {
        const engine::SceneDesc* desc = library.findScene(name);
        engine::Scene scene(name, 0);
        if (!desc || !library.buildScene(*desc, world, scene, error)) return false;
        GameManager* game = nullptr;
        DockManager* docks = nullptr;
        for (int i = 0; i < scene.rootCount() && !(game && docks); ++i) {
            game = scene.root(i)->getComponent<GameManager>();
            docks = scene.root(i)->getComponent<DockManager>();
        }
        if (game && docks) {
            const Origins origins(*desc);
            Walk walk(origins, problems);
            const engine::GameObject& camera = game->gameObject();
            if (!game->StageParent || game->StageParent->childCount() < kStagesNeeded) {
                walk.report(camera, "the stage parent holds " +
                                        std::to_string(game->StageParent ? game->StageParent->childCount() : 0) +
                                        " stages; levels 1 to 19 need at least " + std::to_string(kStagesNeeded));
            }
            if (!game->TuitorialParent || game->TuitorialParent->childCount() != kTutorials) {
                walk.report(camera, "the tutorial overlay holds " +
                                        std::to_string(game->TuitorialParent ? game->TuitorialParent->childCount() : 0) +
                                        " tutorials, not " + std::to_string(kTutorials));
            }
            for (int s = 0; game->StageParent && s < game->StageParent->childCount(); ++s) {
                engine::GameObject& stage = *game->StageParent->child(s);
                walk.raftParents(stage);
                std::vector<CustomerPredefinedSpawner*> spawners;
                collect(stage, spawners);
                for (const CustomerPredefinedSpawner* spawner : spawners) walk.fixedQueue(*spawner);
            }
            const RaftSpawnerRandom* random = game->RandomStageParent ? game->RandomStageParent->getComponent<RaftSpawnerRandom>()
                                                                      : nullptr;
            if (!random) {
                walk.report(camera, "the random stage parent carries no RaftSpawnerRandom");
            } else {
                engine::Scene scratch("templates", 0);
                walk.randomStage(*random, world, scratch, library);
            }
            stageCount = game->StageParent ? game->StageParent->childCount() : 0;
            layoutCount = random ? static_cast<int>(random->SpawnerReferenceTransforms.size()) : 0;
            for (std::size_t d = 0; d < docks->Docks.size(); ++d) {
                if (!docks->Docks[d]) continue;
                const bool endDock = d == 0 ||
                                     d + 1 == docks->Docks.size();  // its closed-dock marker goes when it comes into play
                walk.dock(*docks->Docks[d], endDock);
            }
        }
        std::vector<engine::GameObject*> roots;
        for (int i = 0; i < scene.rootCount(); ++i) roots.push_back(scene.root(i));
        for (engine::GameObject* root : roots) world.discardSubtree(*root);
    }
    world.resumeLifecycle({});
    checkReach(scenesDir, stageCount, layoutCount, problems);
    return true;
}

}  // namespace raftline::levels
