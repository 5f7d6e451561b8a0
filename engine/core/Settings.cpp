// Settings.cpp: the in-memory store.
#include "engine/core/Settings.h"

namespace engine {

// Looks integers up in a map; reading an absent key returns the default without storing it, so
// hasKey stays false.
std::int32_t MemorySettingsStore::getInt(const std::string& key, std::int32_t defaultValue) const {
    auto it = values_.find(key);
    return it == values_.end() ? defaultValue : it->second;
}

void MemorySettingsStore::setInt(const std::string& key, std::int32_t value) { values_[key] = value; }

}  // namespace engine
