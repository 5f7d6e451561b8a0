// Material.cpp: property lookups.
#include "engine/render/Material.h"

namespace engine {

// Looks up named properties in two separate maps, one for floats and one for integers. Reading an
// absent name returns the fallback without adding it, while setting one creates it.
float Material::getFloat(std::string_view name, float fallback) const {
    auto it = floats_.find(name);
    return it == floats_.end() ? fallback : it->second;
}

void Material::setFloat(std::string_view name, float value) {
    auto it = floats_.find(name);
    // The maps compare string views directly, so a string is built only when a new property is
    // inserted.
    if (it == floats_.end()) {
        floats_.emplace(std::string(name), value);
    } else {
        it->second = value;
    }
}

std::int32_t Material::getInt(std::string_view name, std::int32_t fallback) const {
    auto it = ints_.find(name);
    return it == ints_.end() ? fallback : it->second;
}

void Material::setInt(std::string_view name, std::int32_t value) {
    auto it = ints_.find(name);
    if (it == ints_.end()) {
        ints_.emplace(std::string(name), value);
    } else {
        it->second = value;
    }
}

}  // namespace engine
