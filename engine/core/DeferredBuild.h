// DeferredBuild.h: what an object still has to build of itself the first time anything needs it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace engine {

class GameObject;

// A subtree that starts inactive is left by the scene builder as its root alone
// (name, layer, placement, inactive), holding one of these. The object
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

    // Adds what the data gives `root` below and on it, its tag included;
    // lifecycle calls are suspended by the caller. False with a message when it cannot.
    virtual bool build(GameObject& root, std::string& error) = 0;
    // At most how many times the build sets a tag. The tag index keeps objects
    // in the order they took their tags; the subtree's place in that order is
    // held for it from the moment it would have been built.
    virtual std::size_t tagAssignments() const = 0;

private:
    friend class GameObject;
    std::uint64_t firstTagOrder_ = 0;
};

}  // namespace engine
