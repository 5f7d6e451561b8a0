// World.h: the running game as objects and components see it: scenes, lookups, time, and shared services.
#pragma once

#include "engine/core/Component.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

namespace engine {

class Analytics;
class EntropySource;
class EventHub;
class GameObject;
class Haptics;
class Input;
class LandmarkComponent;
class PhysicsWorld;
struct PlacementInverse;
class Random;
class RoutineScheduler;
class Scene;
class SettingsStore;
class Sound;
class Template;
class Trace;
class TweenScheduler;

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
// This is the world that objects, components and the game see, and it lives
// with them in the engine's core: their bookkeeping (lifecycle, the update
// list, tags, scene-wide lookups) is its own. The subsystems that move objects
// (input, tweens, routines, physics) and the services live in the layers
// above, which only name them here; RunningWorld (engine/world) is the world
// a front end or a test makes: it makes them, steps the frame through them,
// loads scenes and builds templates. This header stays light, since almost
// every source includes it: what a source uses of a service (its events, the
// trace, the generator), it includes itself.
class World {
public:
    World(const World&) = delete;
    World& operator=(const World&) = delete;
    virtual ~World();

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
    // Loads a scene at the end of the current frame (step 7). A later request in
    // the same frame replaces an earlier one; a request made while a load is
    // happening (from awake of the new scene) is served at the next frame's end.
    void requestLoadScene(int buildIndex) { pendingLoad_ = buildIndex; }
    // The build index of the scene of that name in the world's list, or -1.
    int buildIndexOf(std::string_view sceneName) const;
    void requestReloadActiveScene();
    Scene* activeScene() const { return activeScene_; }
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
    virtual GameObject& instantiate(const Template& tmpl, GameObject* parent = nullptr) = 0;

    // --- scene-wide lookups ---
    // The first component of type T (enabled or not) on an object that is active in
    // the hierarchy, in scene order: the active scene, then objects kept across loads.
    // For a LandmarkComponent the walk passes over subtrees that hold none, and
    // the answer is kept until a landmark is added, removed, moved or (de)activated.
    template <class T>
    T* findFirstActiveInScene() const {
        static_assert(std::is_base_of_v<Component, T>, "components derive from engine::Component");
        return static_cast<T*>(findFirstActive(typeid(T), &isA<T>, std::is_base_of_v<LandmarkComponent, T>));
    }
    bool anyActiveWithTag(std::string_view tag) const;
    GameObject* findFirstActiveWithTag(std::string_view tag) const;
    // The object tagged "MainCamera", the home of the level's shared components.
    // Asked many times a frame (every level component is found through it), so
    // the tag's text is looked up once.
    GameObject* mainCameraObject() const;

    // --- published instances ---
    // The one component of a class that the rest of a game reaches without a
    // lookup (a service that lives across scene loads), kept by the world rather than in a
    // class-wide field, so two games in one process, on one thread or on
    // several, never reach each other's. Publishing replaces what was there;
    // withdrawing clears it only while it is still `instance`.
    template <class T>
    T* publishedInstance() const {
        return static_cast<T*>(published(typeid(T)));
    }
    template <class T>
    void publishInstance(T* instance) {
        publish(typeid(T), instance);
    }
    template <class T>
    void withdrawInstance(const T* instance) {
        withdraw(typeid(T), instance);
    }

    // --- services ---
    Random& random() { return *services_.random; }
    SettingsStore& settings() { return *services_.settings; }
    EntropySource& entropy() { return *services_.entropy; }
    // The trace and analytics write JSON; a source that uses them includes
    // engine/core/Trace.h or engine/services/Analytics.h itself, so the many
    // that only run the frame never parse the JSON library.
    Trace& trace() { return *services_.trace; }
    const Trace& trace() const { return *services_.trace; }
    // What the game announces (its own event types), heard by its trace, its players and tests.
    EventHub& events() { return *services_.events; }
    const EventHub& events() const { return *services_.events; }
    Input& input() { return *services_.input; }
    TweenScheduler& tweens() { return *services_.tweens; }
    RoutineScheduler& routines() { return *services_.routines; }
    PhysicsWorld& physics() { return *services_.physics; }
    Haptics& haptics() { return *services_.haptics; }
    Sound& sound() { return *services_.sound; }
    Analytics& analytics() { return *services_.analytics; }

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
    // The same, for the subtree under one object (itself included): a cache
    // built from a part of the scene (a canvas's layout) need not be rebuilt
    // for every effect shown, customer seated and raft moved elsewhere. A
    // watch is counted: as many unwatches end it as watches began it.
    void watchSubtree(GameObject& root);
    void unwatchSubtree(GameObject& root);
    std::uint64_t subtreeVersion(const GameObject& root) const;

    // A fresh number for a transform whose placement changed (`Transform::changeStamp`).
    // The world's own, never the process's: games on other threads each count
    // for themselves, so no two transforms of one world ever share a stamp.
    std::uint64_t nextPlacementStamp() { return ++placementStamps_; }

    // The inverse of a transform's world placement, and whether it has one (a
    // placement scaled to nothing has none; engine/core/PlacementInverse.h).
    // The last one asked for is kept until that transform moves: siblings
    // placed one after another (the customers of a queue under their parent)
    // share their parent's.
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

protected:
    // The services and subsystems, owned by the world that makes them (RunningWorld).
    struct Services {
        Random* random = nullptr;
        SettingsStore* settings = nullptr;
        EntropySource* entropy = nullptr;
        Trace* trace = nullptr;
        EventHub* events = nullptr;
        Input* input = nullptr;
        TweenScheduler* tweens = nullptr;
        RoutineScheduler* routines = nullptr;
        PhysicsWorld* physics = nullptr;
        Haptics* haptics = nullptr;
        Sound* sound = nullptr;
        Analytics* analytics = nullptr;
    };

    // Made empty, with an active scene and the scene kept across loads, both
    // without objects. The world that derives from this one hands over its
    // services before anything else happens, and unloads both scenes
    // (unloadScene) before its services go.
    World();
    void useServices(const Services& services) { services_ = services; }
    // The names of the scenes the world can load, by build index.
    void setSceneNames(std::vector<std::string> names);

    // --- for the frame, which the world above steps ---
    // Moves the clock on by one frame (the frame count, time, and the frame's
    // time as the game sees it); true when the frame is a paused one.
    bool beginFrame(float deltaSeconds);
    void runPendingStarts();
    void runUpdates();
    // Deletes the components removed during the frame.
    void deleteRemovedComponents();
    // The build index a load was requested for, now taken; -1 when none was.
    int takePendingLoad();
    // The scene that a load builds into, made active: empty and live, the
    // earlier active scene already unloaded.
    Scene& openScene(std::string name, int buildIndex);
    // The objects' side of unloading a scene, after the subsystems have let go
    // of it: onDisable and onDestroy for everything in it, then its objects go
    // (and the scene with them). `scene` is the active scene or the kept one.
    void unloadScene(Scene& scene);

private:
    friend class GameObject;
    friend class Component;

    // What the world keeps of its objects beyond the few fields above, in
    // containers whose headers this one leaves out.
    struct Books;

    // A matcher for the scene-wide walk, made for each type looked for.
    using Matches = bool (*)(Component*);
    template <class T>
    static bool isA(Component* component) {
        return componentAs<T>(component) != nullptr;
    }
    Component* findFirstActive(const std::type_info& type, Matches matches, bool landmark) const;
    Component* published(const std::type_info& type) const;
    void publish(const std::type_info& type, Component* instance);
    void withdraw(const std::type_info& type, const Component* instance);

    // An object was created, moved, activated or deactivated, or gained or lost a
    // component: the list of components to update is rebuilt before the next
    // update pass.
    void hierarchyChanged() {
        updateListStale_ = true;
        ++hierarchyVersion_;
        subtreesChanged();
    }
    // Every watched subtree, or those that hold `object`.
    void subtreesChanged();
    GameObject* firstActiveTagged(const std::string* tag) const;
    void subtreeChangedAt(const GameObject& object);
    // The same, for a change the list of components to update cannot see: an
    // object that holds no updating component (an effect at rest, a marker)
    // made, moved, activated or deactivated. A big level moves and shows such
    // objects every frame; rebuilding the list for each would walk every raft.
    void hierarchyChangedAround(const GameObject& object);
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
    void updatingChanged(Component& component);
    void scheduleStart(Component& component) { pendingStart_.push_back(&component); }
    // Takes a removed component (detached from its object) and deletes it at
    // the end of the frame: the update pass may still hold a pointer to it.
    void deleteAtFrameEnd(Component* removed);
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
    void beginTagOrders(std::uint64_t first, std::uint64_t count);
    void endTagOrders();
    void forgetObject(GameObject& object);
    void moveSubtreeToScene(GameObject& root, Scene& target);
    static void collectSubtree(GameObject& root, std::vector<GameObject*>& out);

    // Owned: made by the constructor, deleted by the destructor. A raw pointer,
    // since <memory> (with <ostream> under C++20) is more than this header.
    Books* books_;
    Services services_;
    Scene* activeScene_ = nullptr;  // both owned by books_
    Scene* persistent_ = nullptr;
    int pendingLoad_ = -1;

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
    bool updateListStale_ = true;
    std::uint64_t hierarchyVersion_ = 0;
    struct WatchedSubtree {
        const GameObject* root;
        int watches;
        std::uint64_t version;
    };
    std::vector<WatchedSubtree> watchedSubtrees_;  // a few: the canvases
    std::uint64_t placementStamps_ = 0;
    std::uint64_t landmarkVersion_ = 0;
    const std::string* untagged_ = nullptr;
};

}  // namespace engine
