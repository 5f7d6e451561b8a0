// PlacedComponent.cpp: a component's fields gathered over its template and overrides.
#include "engine/scene/PlacedComponent.h"

namespace engine {

// Merges a component's entries field by field and remembers which entry wrote each value. Calls to
// write() must run from the innermost template outward, because a later call replaces fields of
// the same name and becomes the component's location. Only pointers are kept, so the JSON must
// outlive this view too.
void PlacedComponent::write(const std::string& file, const std::string& path, const nlohmann::json& fields) {
    location_ = {nullptr, &file, &path};
    for (auto it = fields.begin(); it != fields.end(); ++it) fields_[it.key()] = {&it.value(), &file, &path};
}

const nlohmann::json* PlacedComponent::field(std::string_view name) const {
    const auto it = fields_.find(name);
    return it == fields_.end() ? nullptr : it->second.value;
}

DataLocation PlacedComponent::fieldLocation(std::string_view name) const {
    const auto it = fields_.find(name);
    // A field nobody wrote falls back to the last entry written, so write() must have run at least
    // once before this.
    const Field& entry = it == fields_.end() ? location_ : it->second;
    return {*entry.file, *entry.path + "." + std::string(name)};
}

std::optional<PlacedObject> PlacedComponent::object(std::string_view name) const {
    const auto it = fields_.find(name);
    if (it == fields_.end() || !it->second.value->is_string()) return std::nullopt;
    return owner_.resolve(*it->second.file, it->second.value->get_ref<const std::string&>());
}

std::vector<PlacedObject> PlacedComponent::objects(std::string_view name) const {
    std::vector<PlacedObject> out;
    const auto it = fields_.find(name);
    if (it == fields_.end() || !it->second.value->is_array()) return out;
    for (const nlohmann::json& entry : *it->second.value) {
        // Nulls, other non-strings and references that do not resolve are dropped, so positions in
        // the result may differ from those in the data.
        if (!entry.is_string()) continue;
        if (auto o = owner_.resolve(*it->second.file, entry.get_ref<const std::string&>())) out.push_back(*o);
    }
    return out;
}

}  // namespace engine
