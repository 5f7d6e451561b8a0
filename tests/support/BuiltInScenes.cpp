// BuiltInScenes.cpp: the built-in scene data, read once per test process.
#include "tests/support/BuiltInScenes.h"

#include "app/common/GameApp.h"

#include <gtest/gtest.h>

#include <string_view>

namespace testing_support {

namespace {

// The registry must be declared before the library: members are built in declaration order, and
// the library is constructed with a reference to it.
struct CheckedLibrary {
    engine::ComponentRegistry registry;
    engine::SceneLibrary library{registry};

    CheckedLibrary() {
        raftline::registerAllComponents(registry);
        std::string error;
        // A failed load marks the running test as failed but doesn't throw, so the static still
        // counts as built and later callers get the same library with no second report.
        if (!library.load(raftline::embeddedSceneFiles(), error)) ADD_FAILURE() << error;
    }
};

}  // namespace

const engine::SceneLibrary& builtInScenes() {
    static const CheckedLibrary checked;
    return checked.library;
}

std::vector<engine::DataFile> builtInPieceTemplates() {
    std::vector<engine::DataFile> pieces;
    for (engine::DataFile& f : raftline::embeddedSceneFiles()) {
        // Searching backwards from position 0 can only match at the very start, so "Templates/a"
        // passes and "Old/Templates/a" doesn't.
        if (std::string_view(f.path).rfind("Templates/", 0) == 0) pieces.push_back(std::move(f));
    }
    return pieces;
}

}  // namespace testing_support
