// LevelComponents.cpp: the one lookup of the level's shared components, for the four that live there.
#include "Scripts/Core/LevelComponents.h"

#include "Scripts/Core/DockManager.h"
#include "Scripts/Core/Player.h"
#include "Scripts/Core/Solver/LevelOutlook.h"
#include "Scripts/Core/Spawner/CustomerSpawner.h"
#include "Scripts/Managers/GameManager.h"
#include "Scripts/UI/UnwinnableNotice.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"

namespace raftline {

namespace {

// Finds a level component by its type on the main camera's object, so callers need no pointer of
// their own to it. One overload just returns null on failure, while the other also says in words
// what was absent, taking the type's printable name from the table here. The template bodies stay
// in this source file, so the explicit instantiations at the end decide which types other code can
// link against.
template <class T>
constexpr const char* kNameOf = nullptr;
template <>
constexpr const char* kNameOf<GameManager> = "GameManager";
template <>
constexpr const char* kNameOf<DockManager> = "DockManager";
template <>
constexpr const char* kNameOf<Player> = "Player";
template <>
constexpr const char* kNameOf<CustomerSpawner> = "CustomerSpawner";
template <>
constexpr const char* kNameOf<LevelOutlook> = "LevelOutlook";
template <>
constexpr const char* kNameOf<UnwinnableNotice> = "UnwinnableNotice";

}  // namespace

// Null means either no main camera or a camera without the component; the other overload tells the
// two apart.
template <class T>
T* levelComponent(const engine::World& world) {
    const engine::GameObject* camera = world.mainCameraObject();
    return camera ? camera->getComponent<T>() : nullptr;
}

template <class T>
T* levelComponent(const engine::World& world, std::string& missing) {
    const engine::GameObject* camera = world.mainCameraObject();
    if (!camera) {
        missing = "no object is tagged MainCamera";
        return nullptr;
    }
    T* found = camera->getComponent<T>();
    // Written on failure only: after a success the caller's string keeps its old text, so test the
    // pointer and not the string. The name must not be null here, so each type instantiated below
    // needs its own kNameOf entry above.
    if (!found) missing = std::string("the main camera's object carries no ") + kNameOf<T>;
    return found;
}

// Each type needs both overloads listed, since instantiating one does not bring in the other.
template GameManager* levelComponent<GameManager>(const engine::World&);
template GameManager* levelComponent<GameManager>(const engine::World&, std::string&);
template DockManager* levelComponent<DockManager>(const engine::World&);
template DockManager* levelComponent<DockManager>(const engine::World&, std::string&);
template Player* levelComponent<Player>(const engine::World&);
template Player* levelComponent<Player>(const engine::World&, std::string&);
template CustomerSpawner* levelComponent<CustomerSpawner>(const engine::World&);
template CustomerSpawner* levelComponent<CustomerSpawner>(const engine::World&, std::string&);

template LevelOutlook* levelComponent<LevelOutlook>(const engine::World&);
template LevelOutlook* levelComponent<LevelOutlook>(const engine::World&, std::string&);
template UnwinnableNotice* levelComponent<UnwinnableNotice>(const engine::World&);
template UnwinnableNotice* levelComponent<UnwinnableNotice>(const engine::World&, std::string&);

}  // namespace raftline
