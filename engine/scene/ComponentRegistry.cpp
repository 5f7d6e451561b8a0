// ComponentRegistry.cpp: lookups by type and field name.
#include "engine/scene/ComponentRegistry.h"

namespace engine {

// Finds registered types, and their fields and methods, by exact name, giving null for a miss.
// Fields and methods are scanned in declaration order, so the first of two equal names wins. The
// pointers lead into the type's vectors, and declaring more members can invalidate them.
const FieldInfo* ComponentTypeInfo::findField(std::string_view fieldName) const {
    for (const FieldInfo& f : fields) {
        if (f.name == fieldName) return &f;
    }
    return nullptr;
}

const MethodInfo* ComponentTypeInfo::findMethod(std::string_view methodName) const {
    for (const MethodInfo& m : methods) {
        if (m.name == methodName) return &m;
    }
    return nullptr;
}

const ComponentTypeInfo* ComponentRegistry::find(std::string_view typeName) const {
    auto it = types_.find(typeName);
    return it == types_.end() ? nullptr : it->second.get();
}

// Names come out sorted, in the map's key order.
std::vector<std::string> ComponentRegistry::typeNames() const {
    std::vector<std::string> names;
    for (const auto& [name, info] : types_) names.push_back(name);
    return names;
}

}  // namespace engine
