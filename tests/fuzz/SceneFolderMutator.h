// SceneFolderMutator.h: structure-aware mutation of a scene folder input: one change to one value of one file.
#pragma once

#include "tests/fuzz/SceneFolderInput.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace fuzzing {

// Most inputs a byte mutator makes of a folder are no longer JSON at all and
// stop at the first parse; this one changes the folder the way a designer's
// slip or a hostile file would (a number pushed to an extreme, a name swapped
// for another the folder uses, a key dropped, a list element doubled, a value
// of the wrong type, brackets nested deep) and still hands the loader broken
// syntax now and then, through the byte mutator, within one file's text.
//
// Besides those it makes the edits that once gave levels that could never end
// (each kind a Change): a coordinate pushed towards the float's limit, an
// object placed again from another template (a stage's raft parent from another
// stage), references swapped between objects (a result screen that is some
// other object), the build list edited, a layer or a camera setting changed.
class SceneFolderMutator {
public:
    // libFuzzer's own mutator in the fuzzer (LLVMFuzzerMutate), any other in tests.
    using ByteMutator = std::function<std::size_t(std::uint8_t* data, std::size_t size, std::size_t maxSize)>;

    enum class Change { FarCoordinate, PlacedFromAnotherTemplate, SwappedReferences, BuildList, LayerOrCamera };

    explicit SceneFolderMutator(ByteMutator bytes) : bytes_(std::move(bytes)) {}

    // A mutant of `input` of at most `maxSize` bytes; the same seed makes the same mutant.
    std::string mutate(std::string_view input, std::size_t maxSize, unsigned seed);
    // One change of a kind to the folder; false when the folder has nothing it
    // applies to (no build list, no reference in the file picked).
    bool change(SceneFolderInput& folder, Change kind, unsigned seed);

private:
    bool changeFile(SceneFolderInput& folder, const std::string& path, Change kind);
    std::string pickPath(const SceneFolderInput& folder);
    std::string mutateBytes(std::string_view text, std::size_t maxSize);
    void mutateFile(SceneFolderInput& folder, nlohmann::json& content, std::size_t maxSize);
    void mutateNode(nlohmann::json& node, const std::vector<std::string>& names);
    void mutateNumber(nlohmann::json& node);

    template <class T>
    T pick(T count) {
        return std::uniform_int_distribution<T>(0, count - 1)(random_);
    }
    bool oneIn(int n) { return pick(n) == 0; }

    ByteMutator bytes_;
    std::mt19937 random_;
};

}  // namespace fuzzing
