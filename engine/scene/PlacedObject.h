// PlacedObject.h: an object description as it will be built, its templates placed, for the rules that read scene data.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/scene/DataLocation.h"
#include "engine/scene/SceneData.h"

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {

class PlacedComponent;

// The objects each file names by id, so that a reference reads as the object it
// leads to. Keyed by file, then by id.
using PlacedIds = std::map<std::string, std::map<std::string, const ObjectDesc*, std::less<>>, std::less<>>;

// What building the description would make, read without building it: an
// instance has its template's components with its own overrides, its template's
// children and then its own, and the template's placement unless it gives one.
// Every value remembers where it is written, so that a rule names the very
// place a designer has to change. Views are cheap to copy and live no longer
// than the reading that made them.
class PlacedObject {
public:
    // `file` and `ids` outlive the view: they belong to the reading.
    PlacedObject(const ObjectDesc& desc, const std::string& file, const PlacedIds& ids) : PlacedObject(desc, file, ids, {}) {}

    const ObjectDesc& desc() const { return *desc_; }
    const std::string& file() const { return *file_; }
    DataLocation location() const { return {*file_, desc_->jsonPath}; }
    std::string name() const;
    // The template it places, or nullptr for a plain object.
    const Template* placedTemplate() const { return desc_->instanceTemplate; }

    // The local scale it is built with, and where that is written (where it
    // would be, when nothing sets it).
    Vec3 scale() const;
    DataLocation scaleLocation() const;
    // Its own activity, tag and layer as built (true, "Untagged" and 0 when nothing sets them).
    bool activeSelf() const;
    std::string tag() const;
    int layer() const;

    std::vector<PlacedObject> children() const;
    // The objects above it in the description being read, outermost first. A
    // template read on its own starts at its root, as instantiate builds it.
    std::vector<PlacedObject> ancestors() const;

    std::vector<PlacedComponent> components() const;
    // Whether any component of it is one `isA` accepts, without gathering fields.
    bool carries(bool (*isA)(const Component&)) const;
    // Whether any component of it has a type that declares data rules.
    bool carriesRules() const;
    // The first component whose type `isA` accepts, as Component lookups find it.
    std::optional<PlacedComponent> component(bool (*isA)(const Component&)) const;
    template <class T>
    std::optional<PlacedComponent> component() const;  // defined in PlacedComponent.h

    // The object a "#id" written in `file` leads to.
    std::optional<PlacedObject> resolve(const std::string& file, std::string_view reference) const;

private:
    struct Above {
        const ObjectDesc* desc = nullptr;
        const std::string* file = nullptr;
    };
    PlacedObject(const ObjectDesc& desc, const std::string& file, const PlacedIds& ids, std::vector<Above> above)
        : desc_(&desc), file_(&file), ids_(&ids), above_(std::move(above)) {}

    const ObjectDesc* desc_;
    const std::string* file_;
    const PlacedIds* ids_;
    std::vector<Above> above_;
};

// One scene of the build list as it will be built: what a rule over the whole
// list reads (which scene opens which, what the level scene holds).
struct PlacedScene {
    std::string name;
    DataLocation listed;  // its entry in build.json
    std::vector<PlacedObject> roots;
};

}  // namespace engine
