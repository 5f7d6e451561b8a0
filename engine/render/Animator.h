// Animator.h: an animation controller's named bool and integer parameters.
#pragma once

#include "engine/core/Component.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class ComponentRegistry;
void registerRenderComponents(ComponentRegistry& registry);

// Parameters are declared by scene data ("bools": names, all false at first;
// "ints": name to first value) or by addBool/addInteger. As in mainstream
// engines, setting or reading a parameter the controller does not declare, or
// of the other kind, changes nothing, reads false or 0, and logs a warning.
// The renderer (or a small animation system) turns the values into motion.
class Animator final : public Component {
public:
    void addBool(std::string name, bool value = false);
    void addInteger(std::string name, std::int32_t value = 0);
    bool hasBool(std::string_view name) const;
    bool hasInteger(std::string_view name) const;

    bool getBool(std::string_view name) const;
    void setBool(std::string_view name, bool value);
    std::int32_t getInteger(std::string_view name) const;
    void setInteger(std::string_view name, std::int32_t value);

    // Changes of any parameter so far, for tests and traces.
    int changeCount() const { return changes_; }

private:
    friend void registerRenderComponents(ComponentRegistry& registry);

    void declareFromData() const;
    void warnUnknown(std::string_view kind, std::string_view name) const;

    mutable std::vector<std::string> boolNames_;  // the data's, until the parameters are declared from them
    mutable std::map<std::string, std::int32_t> intData_;
    mutable std::map<std::string, bool, std::less<>> bools_;
    mutable std::map<std::string, std::int32_t, std::less<>> ints_;
    mutable bool declared_ = false;
    int changes_ = 0;
};

}  // namespace engine
