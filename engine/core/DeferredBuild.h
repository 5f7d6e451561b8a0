// DeferredBuild.h: what an object still has to build of itself the first time anything needs it.
#pragma once

#include <string>

namespace engine {

class GameObject;

// A subtree that starts inactive is left by the scene builder as its root alone
// (name, tag, layer, placement, inactive), holding one of these. The object
// builds the rest (its components and children, exactly as an eager build
// would have made them) the first time anything looks inside it, adds to it or
// activates it. Until then nothing in it could run or be found by the lookups
// that skip inactive objects, so nobody can tell it was not built.
class DeferredBuild {
public:
    DeferredBuild() = default;
    DeferredBuild(const DeferredBuild&) = delete;
    DeferredBuild& operator=(const DeferredBuild&) = delete;
    virtual ~DeferredBuild() = default;

    // Adds what the data gives `root` below and on it; lifecycle calls are
    // suspended by the caller. False with a message when it cannot.
    virtual bool build(GameObject& root, std::string& error) = 0;
};

}  // namespace engine
