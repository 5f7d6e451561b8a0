// World.h: the running game: loaded scenes, the frame loop, time, and shared services.
#pragma once

#include "engine/core/EventHub.h"
#include "engine/core/GameObject.h"
#include "engine/core/LandmarkComponent.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/Settings.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace engine {

class Analytics;
class Haptics;
class Input;
class PhysicsWorld;
class RoutineScheduler;
class Sound;
class Template;
class Trace;
class TweenScheduler;

// Builds a scene's objects into the given (empty, not yet live) scene. Returns
// false with a message when the data cannot be built; the world then discards
// whatever was made, so a scene is never left half built.
using SceneBuilder = std::function<bool(World&, Scene&, std::string& error)>;

struct SceneListEntry {
    std::string name;
    SceneBuilder build;
};

// The frame steps: the one list, which comments and docs elsewhere cite by
// number. One frame, on one thread, in this order:
//   1. input is sampled;
//   2. colliders take the poses of their transforms;
//   3. start runs for components that are enabled on active objects and have not
//      started (those created during the previous frame included);
//   4. update runs for enabled components on active objects, in scene order
//      (depth first, sibling order; the active scene, then objects kept across loads);
//   5. routines whose wait has elapsed resume, in the order they were started;
//   6. tweens and delayed calls advance by the frame's time;
//   7. a scene load requested during the frame happens;
//   8. components removed during the frame are deleted.
// While the world is paused, steps 5 and 6 wait and components see a frame
// time of 0. Drawing is not a step: a front end draws after the frame, when it
// draws at all. The front end owns the clock and passes each frame's duration in.
//
// The class is declared here, beside the objects that reach it, and its object
// bookkeeping is defined here too; what makes and steps the subsystems (the
// world's making and ending, the frame, scene loads, instantiate) is defined in
// engine/world, the layer above the subsystems, since their code moves objects.
class World {
public:
    World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;
    ~World();

    void frame(float deltaSeconds);

    double time() const { return time_; }
    // The frame's time as the game sees it: 0 while paused.
    float deltaTime() const { return deltaTime_; }
    // Seconds of time() spent unpaused: the clock routines wait on.
    double playTime() const { return time_ - pausedSeconds_; }

    // While paused the game holds still: routines do not resume, tweens and
    // delayed calls do not advance and deltaTime() is 0, so a wait or a motion
    // takes up after the pause where it stood before it. Components still
    // update, so the interface answers the pointer, and time() (the front
    // end's clock, the traces' stamps) keeps counting. A scene load ends a pause.
    void setPaused(bool paused) { paused_ = paused; }
    bool paused() const { return paused_; }
    std::int64_t frameCount() const { return frameCount_; }

    // --- scenes ---
    void setSceneList(std::vector<SceneListEntry> scenes) { sceneList_ = std::move(scenes); }
    int sceneCount() const { return static_cast<int>(sceneList_.size()); }
    const SceneListEntry* sceneEntry(int buildIndex) const;
    // Loads a scene at once (boot); returns false when the index is unknown or the
    // scene cannot be built.
    bool loadSceneNow(int buildIndex);
    // Loads a scene at the end of the current frame (step 7). A later request in
    // the same frame replaces an earlier one; a request made while a load is
    // happening (from awake of the new scene) is served at the next frame's end.
    void requestLoadScene(int buildIndex) { pendingLoad_ = buildIndex; }
    void requestReloadActiveScene();
    Scene* activeScene() const { return activeScene_.get(); }
    // How many scenes have been loaded so far: a frame that moves it built one.
    std::int64_t sceneLoadCount() const { return sceneLoadCount_; }
    Scene& persistentScene() { return *persistent_; }
    // Moves a root object (and its subtree) into the scene that survives loads.
    void keepAcrossLoads(GameObject& root);

    // --- objects ---
    // A new, active object in the active scene (or the parent's scene), last child
    // of its parent or last root. Its components' lifecycle starts as they are added.
    GameObject& createObject(std::string name, GameObject* parent = nullptr);
    // Builds a fresh copy of a template under a parent (nullptr: the active scene's
    // root), keeping the template's local placement, then runs awake/onEnable.
    GameObject& instantiate(const Template& tmpl, GameObject* parent = nullptr);

    // --- scene-wide lookups ---
    // The first component of type T (enabled or not) on an object that is active in
    // the hierarchy, in scene order: the active scene, then objects kept across loads.
    // For a LandmarkComponent the walk passes over subtrees that hold none, and
    // the answer is kept until a landmark is added, removed, moved or (de)activated.
    template <class T>
    T* findFirstActiveInScene() const;
    bool anyActiveWithTag(std::string_view tag) const;
    GameObject* findFirstActiveWithTag(std::string_view tag) const;
    // The object tagged "MainCamera", the home of the level's shared components.
    GameObject* mainCameraObject() const { return findFirstActiveWithTag("MainCamera"); }

    // --- published instances ---
    // The one component of a class that the rest of a game reaches without a
    // lookup (a service that lives across scene loads), kept by the world rather than in a
    // class-wide field, so two games in one process, on one thread or on
    // several, never reach each other's. Publishing replaces what was there;
    // withdrawing clears it only while it is still `instance`.
    template <class T>
    T* publishedInstance() const;
    template <class T>
    void publishInstance(T* instance) { published_[&typeid(T)] = instance; }
    template <class T>
    void withdrawInstance(const T* instance);

    // --- services ---
    Random& random() { return random_; }
    SettingsStore& settings() { return *settings_; }
    void setSettings(std::unique_ptr<SettingsStore> store) { settings_ = std::move(store); }
    EntropySource& entropy() { return *entropy_; }
    void setEntropy(std::unique_ptr<EntropySource> source) { entropy_ = std::move(source); }
    // The trace and analytics write JSON; a source that uses them includes
    // engine/core/Trace.h or engine/services/Analytics.h itself, so the many
    // that only run the frame never parse the JSON library.
    Trace& trace() { return *trace_; }
    const Trace& trace() const { return *trace_; }
    // What the game announces (its own event types), heard by its trace, its players and tests.
    EventHub& events() { return events_; }
    const EventHub& events() const { return events_; }
    // The subsystems live in the layers above this one, which make them and
    // step them (engine/world); objects and components here only need their names.
    Input& input() { return *input_; }
    TweenScheduler& tweens() { return *tweens_; }
    RoutineScheduler& routines() { return *routines_; }
    PhysicsWorld& physics() { return *physics_; }
    Haptics& haptics() { return *haptics_; }
    Sound& sound() { return *sound_; }
    Analytics& analytics() { return *analytics_; }

    // Developer tools (the level menu) are shown only when the front end asks.
    bool developerMode() const { return developerMode_; }
    void setDeveloperMode(bool on) { developerMode_ = on; }

    int targetFrameRate() const { return targetFrameRate_; }
    void setTargetFrameRate(int fps) { targetFrameRate_ = fps; }

    // Moves whenever an object is created, moved in the hierarchy, activated or
    // deactivated, or gains or loses a component, and when scenes load. Caches
    // built from the scene's shape (a canvas's layout) compare it to know when
    // to rebuild.
    std::uint64_t hierarchyVersion() const { return hierarchyVersion_; }

    // A fresh number for a transform whose placement changed (`Transform::changeStamp`).
    // The world's own, never the process's: games on other threads each count
    // for themselves, so no two transforms of one world ever share a stamp.
    std::uint64_t nextPlacementStamp() { return ++placementStamps_; }

    // The inverse of a transform's world placement, and whether it has one (a
    // placement scaled to nothing has none). The last one asked for is kept
    // until that transform moves: siblings placed one after another (the
    // customers of a queue under their parent) share their parent's.
    struct PlacementInverse {
        Mat4 matrix{1.0f};
        bool invertible = true;
    };
    const PlacementInverse& placementInverse(const Transform& transform);

    // --- used by the scene builder ---
    // While suspended, adding components and activating objects runs no lifecycle
    // calls; resumeLifecycle() runs them for a finished subtree in one pass.
    void suspendLifecycle() { ++lifecycleSuspended_; }
    void resumeLifecycle(const std::vector<GameObject*>& builtRoots);
    bool lifecycleSuspended() const { return lifecycleSuspended_ > 0; }
    GameObject& createObjectIn(Scene& scene, std::string name, GameObject* parent);
    // Destroys a detached subtree that was never made live (a failed build).
    void discardSubtree(GameObject& root);

private:
    friend class GameObject;
    friend class Component;

    void runPendingStarts();
    void runUpdates();
    void performPendingLoad();
    void unloadScene(std::unique_ptr<Scene> scene);
    void deleteRemovedComponents();
    // An object was created, moved, activated or deactivated, or gained or lost a
    // component: the list of components to update is rebuilt before the next
    // update pass.
    void hierarchyChanged() {
        updateListStale_ = true;
        ++hierarchyVersion_;
    }
    // A landmark was added, removed, moved or (de)activated, or a scene came or
    // went: the kept landmark lookups are stale.
    void landmarksChanged() { ++landmarkVersion_; }
    void rebuildUpdateList();
    void collectUpdaters(GameObject& object);
    // Reached from Component::update, which only classes without an update of
    // their own inherit.
    void learnClassWithoutUpdate(Component& component);
    bool classMayUpdate(const Component& component) const;
    void dropFromUpdates(Component& component);
    void scheduleStart(Component& component) { pendingStart_.push_back(&component); }
    // The world's one copy of an object's name or tag. Both come from a small
    // set (the data's names, a few made in code), so the copies are kept for
    // the world's life and never move.
    const std::string* intern(std::string_view text);
    void indexTag(GameObject& object, const std::string* oldTag);
    // The tag index lists objects in the order they took their tags. A subtree
    // built later takes orders held for it when it would have been built, so
    // the lists read as if it had been built then.
    std::uint64_t takeTagOrder();
    std::uint64_t reserveTagOrders(std::uint64_t count);
    void beginTagOrders(std::uint64_t first, std::uint64_t count) { tagOrderBlocks_.push_back({first, first + count}); }
    void endTagOrders() { tagOrderBlocks_.pop_back(); }
    void forgetObject(GameObject& object);
    void moveSubtreeToScene(GameObject& root, Scene& target);
    static void collectSubtree(GameObject& root, std::vector<GameObject*>& out);

    template <class T>
    static T* findActiveInTree(GameObject& object);
    template <class T>
    T* walkForFirstActive() const;

    std::vector<SceneListEntry> sceneList_;
    std::unique_ptr<Scene> activeScene_;
    std::unique_ptr<Scene> persistent_;
    int pendingLoad_ = -1;
    bool loading_ = false;

    double time_ = 0.0;
    double pausedSeconds_ = 0.0;
    bool paused_ = false;
    float deltaTime_ = 0.0f;
    std::int64_t frameCount_ = 0;
    std::int64_t sceneLoadCount_ = 0;
    int targetFrameRate_ = -1;
    bool developerMode_ = false;
    int lifecycleSuspended_ = 0;

    std::vector<Component*> pendingStart_;
    std::vector<Component*> startBatch_;  // kept between frames so that starting allocates nothing
    // Every component on an active object whose class has an update, in scene
    // order, enabled or not; rebuilt only when the hierarchy changes.
    std::vector<Component*> updaters_;
    bool updateListStale_ = true;
    // By type_info address, which is cheap to hash. Should a class ever have two
    // (across shared libraries), a component of the unknown one merely takes one
    // more call to Component::update.
    std::unordered_set<const std::type_info*> classesWithoutUpdate_;
    std::uint64_t hierarchyVersion_ = 0;
    std::uint64_t placementStamps_ = 0;
    const Transform* invertedTransform_ = nullptr;
    std::uint64_t invertedStamp_ = 0;
    PlacementInverse inverted_;
    std::unordered_map<const std::type_info*, Component*> published_;
    std::uint64_t landmarkVersion_ = 0;
    // The landmark lookups' answers (nullptr included) as of landmarkVersion_.
    struct FoundLandmark {
        const std::type_info* type;
        Component* found;
        std::uint64_t version;
    };
    mutable std::vector<FoundLandmark> foundLandmarks_;
    // The updaters that are due this frame, taken when the pass begins.
    std::vector<Component*> updateOrder_;
    std::vector<std::unique_ptr<Component>> removed_;
    struct StringHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    std::unordered_set<std::string, StringHash, std::equal_to<>> texts_;  // node-based: the texts never move
    const std::string* untagged_ = nullptr;
    struct Tagged {
        std::uint64_t order;  // its place in the tag index (takeTagOrder)
        GameObject* object;
    };
    std::unordered_map<const std::string*, std::vector<Tagged>> tagIndex_;  // by interned tag; each list by order
    struct TagOrderBlock {
        std::uint64_t next;
        std::uint64_t end;
    };
    std::vector<TagOrderBlock> tagOrderBlocks_;  // the subtrees being built late, innermost last
    std::uint64_t nextTagOrder_ = 0;

    Random random_;
    std::unique_ptr<SettingsStore> settings_;
    std::unique_ptr<EntropySource> entropy_;
    std::unique_ptr<Trace> trace_;
    EventHub events_;
    std::unique_ptr<Input> input_;
    std::unique_ptr<TweenScheduler> tweens_;
    std::unique_ptr<RoutineScheduler> routines_;
    std::unique_ptr<PhysicsWorld> physics_;
    std::unique_ptr<Haptics> haptics_;
    std::unique_ptr<Sound> sound_;
    std::unique_ptr<Analytics> analytics_;  // reports to trace_, so made after it and gone before it
};

template <class T>
T* World::publishedInstance() const {
    const auto found = published_.find(&typeid(T));
    return found == published_.end() ? nullptr : static_cast<T*>(found->second);
}

template <class T>
void World::withdrawInstance(const T* instance) {
    const auto found = published_.find(&typeid(T));
    if (found != published_.end() && found->second == instance) published_.erase(found);
}

template <class T>
T* World::findActiveInTree(GameObject& object) {
    if (!object.activeInHierarchy()) return nullptr;
    if constexpr (std::is_base_of_v<LandmarkComponent, T>) {
        if (!object.holdsLandmarks()) return nullptr;
    }
    if (T* own = object.getComponent<T>()) return own;
    for (int i = 0; i < object.childCount(); ++i) {
        if (T* found = findActiveInTree<T>(*object.child(i))) return found;
    }
    return nullptr;
}

template <class T>
T* World::findFirstActiveInScene() const {
    if constexpr (std::is_base_of_v<LandmarkComponent, T>) {
        const std::type_info* type = &typeid(T);
        auto kept = std::find_if(foundLandmarks_.begin(), foundLandmarks_.end(),
                                 [type](const FoundLandmark& f) { return f.type == type; });
        if (kept == foundLandmarks_.end()) {
            kept = foundLandmarks_.insert(kept, FoundLandmark{type, nullptr, ~landmarkVersion_});
        }
        if (kept->version != landmarkVersion_) {
            kept->found = walkForFirstActive<T>();
            kept->version = landmarkVersion_;
        }
        return static_cast<T*>(kept->found);
    } else {
        return walkForFirstActive<T>();
    }
}

template <class T>
T* World::walkForFirstActive() const {
    for (const Scene* scene : {activeScene_.get(), persistent_.get()}) {
        if (!scene) continue;
        for (GameObject* root : scene->roots_) {
            if (T* found = findActiveInTree<T>(*root)) return found;
        }
    }
    return nullptr;
}

}  // namespace engine
