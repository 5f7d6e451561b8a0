// SceneLibrary.h: reads, checks and builds the game's scenes and templates.
#pragma once

#include "engine/core/SceneList.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/DataFile.h"
#include "engine/scene/SceneData.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// The data folder's layout:
//   build.json            {"scenes": ["Startup", "Boot", "Level"]}: build index = position
//   <Name>.scene.json     {"scene": "<Name>", "objects": [object, ...]}
//   **/*.template.json    {"template": "<Name>", "root": object}
//   **/*.tool.json        data for the build's tools, read by them; the game only checks it is JSON
// An object is
//   {"name": "...", "id": "dock0", "tag": "...", "layer": 0, "active": true,
//    "position": [x, y, z], "rotation": [x, y, z] (Euler degrees), "scale": [x, y, z] or s,
//    "components": [{"type": "TypeName", "enabled": true, "<field>": value, ...}],
//    "children": [object, ...]}
// or an instance of a template: {"instance": "<Template>", ...the same keys, all
// optional}, whose placement, name, tag, layer and activity replace the
// template root's, whose components override the root's components of the same
// type (or are added), and whose children are added after the template's.
// References are "#id" strings naming an object of the same file.
//
// Loading checks everything before anything is built: syntax, unknown keys,
// component types and fields, value types, references, templates and template
// cycles, and last the data rules each component type declares (values that
// have the right type but make no working object, as a camera that sees
// nothing). A refusal is one message naming the file, the JSON path and what
// was expected, and leaves the library as it was. Data that loads but that a
// rule calls suspect is reported in one warning each: into `warnings` when
// given, else to the log.
class SceneLibrary {
public:
    // Limits no designer meets, so that a broken or hostile file is refused with
    // one message instead of exhausting the stack, the memory or the patience.
    static constexpr std::size_t kMaxFileBytes = 16u * 1024u * 1024u;
    // And the folder in all: a few files just under the limit would otherwise
    // cost gigabytes and seconds before the first refusal.
    static constexpr std::size_t kMaxFolderBytes = 64u * 1024u * 1024u;
    static constexpr std::size_t kMaxNesting = 256;  // brackets within one file
    static constexpr int kMaxObjectDepth = 64;       // children within children, templates placed
    // Objects one scene or template builds: room for a stage of 10,000 rafts of
    // some 20 objects each written out in full, and little more.
    static constexpr std::size_t kMaxObjects = 210000;

    explicit SceneLibrary(const ComponentRegistry& registry) : registry_(registry) {}
    SceneLibrary(const SceneLibrary&) = delete;
    SceneLibrary& operator=(const SceneLibrary&) = delete;

    bool load(const std::vector<DataFile>& files, std::string& error, std::vector<std::string>* warnings = nullptr);
    static bool readFolder(const std::string& folder, std::vector<DataFile>& files, std::string& error);

    const Template* findTemplate(std::string_view name) const;
    const SceneDesc* findScene(std::string_view name) const;
    const std::vector<std::string>& buildOrder() const { return buildOrder_; }
    // Entries for World::setSceneList, in build order.
    std::vector<SceneListEntry> sceneList() const;

    // Builds a scene's objects into an empty scene, lifecycle suspended by the caller.
    // A template instance that starts inactive is left as its root alone, built
    // from this library's descriptions the first time anything looks inside it
    // or activates it (see DeferredBuild): the library must outlive, and not be
    // reloaded under, the worlds that hold what it built.
    bool buildScene(const SceneDesc& scene, World& world, Scene& target, std::string& error) const;
    // Builds a template's tree under a parent (nullptr: root of `target`).
    GameObject* buildTemplate(const Template& tmpl, World& world, Scene& target, GameObject* parent, std::string& error) const;

    const ComponentRegistry& registry() const { return registry_; }

private:
    class Loading;
    friend class CompiledScenes;  // writes and reads the descriptions below as bytes

    const ComponentRegistry& registry_;
    std::map<std::string, std::unique_ptr<Template>, std::less<>> templates_;
    std::map<std::string, std::unique_ptr<SceneDesc>, std::less<>> scenes_;
    std::vector<std::string> buildOrder_;
};

}  // namespace engine
