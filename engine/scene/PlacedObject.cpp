// PlacedObject.cpp: names, placement, children and components of a description with its templates placed.
#include "engine/scene/PlacedObject.h"

#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/PlacedComponent.h"

namespace engine {

namespace {

// The instance's own description, then its template's root, then that root's
// template's, and so on: the first that says wins, as the build applies them.
template <class Visit>
void throughTemplates(const ObjectDesc& desc, const std::string& file, Visit visit) {
    // The file pointer moves together with the description, so a visitor that records a location
    // gets the file in which that value is written. The walk ends because the load refuses
    // templates that contain themselves before it applies any data rule.
    const ObjectDesc* d = &desc;
    const std::string* f = &file;
    while (d) {
        if (visit(*d, *f)) return;
        if (!d->instanceTemplate) return;
        // The file is taken before d moves on: afterwards d->instanceTemplate would be the next
        // template's link, which is null at the end of the chain.
        f = &d->instanceTemplate->file();
        d = &d->instanceTemplate->root();
    }
}

// Goes the other way from throughTemplates: the innermost template writes first and the instance
// last, so overrides land on components that are already there.
void gather(const ObjectDesc& desc, const std::string& file, const PlacedObject& owner, std::vector<PlacedComponent>& out) {
    if (desc.instanceTemplate) gather(desc.instanceTemplate->root(), desc.instanceTemplate->file(), owner, out);
    for (const ComponentDesc& c : desc.components) {
        PlacedComponent* target = nullptr;
        // Only an instance merges its entries; on a plain object each entry becomes a component of
        // its own. As in buildObject, the first match takes the entry and an entry without a match
        // is appended.
        if (desc.instanceTemplate) {
            for (PlacedComponent& placed : out) {
                if (c.type->isA(*placed.type().prototype)) {
                    target = &placed;
                    break;
                }
            }
        }
        // Adding may move the vector's elements, so target is looked up anew for each entry and
        // not kept across the loop.
        if (!target) target = &out.emplace_back(*c.type, owner);
        target->write(file, c.jsonPath, c.fields);
    }
}

}  // namespace

std::string PlacedObject::name() const {
    std::string found;
    throughTemplates(*desc_, *file_, [&](const ObjectDesc& d, const std::string&) {
        // Being given is what counts, not being non-empty: an instance that writes "" as its name
        // hides the template's.
        if (d.name) found = *d.name;
        return d.name.has_value();
    });
    return found;
}

Vec3 PlacedObject::scale() const {
    Vec3 found{1.0f};
    throughTemplates(*desc_, *file_, [&](const ObjectDesc& d, const std::string&) {
        // The nearest scale replaces the others and is not multiplied: 3 on an instance of a
        // template scaled 2 gives 3.
        if (d.scale) found = *d.scale;
        return d.scale.has_value();
    });
    return found;
}

DataLocation PlacedObject::scaleLocation() const {
    DataLocation found{*file_, desc_->jsonPath + ".scale"};
    throughTemplates(*desc_, *file_, [&](const ObjectDesc& d, const std::string& f) {
        if (d.scale) found = {f, d.jsonPath + ".scale"};
        return d.scale.has_value();
    });
    return found;
}

bool PlacedObject::activeSelf() const {
    bool found = true;
    throughTemplates(*desc_, *file_, [&](const ObjectDesc& d, const std::string&) {
        // An explicit false stops the walk as true does. Parents are not consulted.
        if (d.active) found = *d.active;
        return d.active.has_value();
    });
    return found;
}

std::string PlacedObject::tag() const {
    std::string found = "Untagged";
    throughTemplates(*desc_, *file_, [&](const ObjectDesc& d, const std::string&) {
        if (d.tag) found = *d.tag;
        return d.tag.has_value();
    });
    return found;
}

int PlacedObject::layer() const {
    int found = 0;
    throughTemplates(*desc_, *file_, [&](const ObjectDesc& d, const std::string&) {
        if (d.layer) found = *d.layer;
        return d.layer.has_value();
    });
    return found;
}

std::vector<PlacedObject> PlacedObject::children() const {
    std::vector<Above> above = above_;
    // Children from a template also get this object as their parent, not the template's root, so
    // one built object is one entry in ancestors().
    above.push_back({desc_, file_});
    // The template's children come first, then the instance's own: the build's order.
    std::vector<std::pair<const ObjectDesc*, const std::string*>> levels;
    throughTemplates(*desc_, *file_, [&](const ObjectDesc& d, const std::string& f) {
        levels.insert(levels.begin(), {&d, &f});
        return false;
    });
    std::vector<PlacedObject> out;
    for (const auto& [d, f] : levels) {
        for (const ObjectDesc& child : d->children) out.push_back(PlacedObject(child, *f, *ids_, above));
    }
    return out;
}

std::vector<PlacedObject> PlacedObject::ancestors() const {
    std::vector<PlacedObject> out;
    // Each ancestor gets only the entries before its own: of A, B, C, the view of C has A and B
    // above it, and A has none.
    for (std::size_t i = 0; i < above_.size(); ++i) {
        out.push_back(PlacedObject(*above_[i].desc, *above_[i].file, *ids_,
                                   std::vector<Above>(above_.begin(), above_.begin() + static_cast<std::ptrdiff_t>(i))));
    }
    return out;
}

std::vector<PlacedComponent> PlacedObject::components() const {
    std::vector<PlacedComponent> out;
    gather(*desc_, *file_, *this, out);
    return out;
}

bool PlacedObject::carries(bool (*isA)(const Component&)) const {
    bool found = false;
    throughTemplates(*desc_, *file_, [&](const ObjectDesc& d, const std::string&) {
        for (const ComponentDesc& c : d.components) found = found || isA(*c.type->prototype);
        return found;
    });
    return found;
}

bool PlacedObject::carriesRules() const {
    bool found = false;
    throughTemplates(*desc_, *file_, [&](const ObjectDesc& d, const std::string&) {
        for (const ComponentDesc& c : d.components) found = found || !c.type->rules.empty();
        return found;
    });
    return found;
}

std::optional<PlacedComponent> PlacedObject::component(bool (*isA)(const Component&)) const {
    // The cheap test comes first, so that fields are gathered only when some entry matches.
    if (!carries(isA)) return std::nullopt;
    for (PlacedComponent& c : components()) {
        if (isA(*c.type().prototype)) return c;
    }
    return std::nullopt;
}

std::optional<PlacedObject> PlacedObject::resolve(const std::string& file, std::string_view reference) const {
    if (reference.size() < 2 || reference[0] != '#') return std::nullopt;
    // Ids are unique only within a file, so "#door" is looked up as "door" among the ids of the
    // file that wrote it. The view returned points at the map's own key, since the caller's string
    // may not live as long.
    const auto scope = ids_->find(file);
    if (scope == ids_->end()) return std::nullopt;
    const auto it = scope->second.find(reference.substr(1));
    if (it == scope->second.end()) return std::nullopt;
    // Where the object sits in its file is not followed: rules read what it holds.
    return PlacedObject(*it->second, scope->first, *ids_);
}

}  // namespace engine
