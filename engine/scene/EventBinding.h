// EventBinding.h: a control's action bound in scene data to a public method of a component.
#pragma once

#include <string>

namespace engine {

class GameObject;
struct ComponentTypeInfo;
struct MethodInfo;

// Written in scene data as {"target": "#camera", "call": "GameManager.ReplayScene"}.
// invoke() calls the method on the first component of that type on the target.
struct EventBinding {
    GameObject* target = nullptr;
    const ComponentTypeInfo* type = nullptr;
    const MethodInfo* method = nullptr;

    bool isSet() const { return target && type && method; }
    // Returns false (and calls nothing) when the target no longer carries the component.
    bool invoke(const std::string& text = {}) const;
};

// Scene data sets a binding through its FieldCodec, declared in FieldCodec.h.

}  // namespace engine
