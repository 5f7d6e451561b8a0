// SceneFolderInput.h: a whole scene data folder as one fuzz input, with the level to play and the shuffle seed.
#pragma once

#include "engine/scene/SceneLibrary.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace fuzzing {

// {"level": N, "seed": S, "files": {"<path>": content, ...}}, where a file's
// content is either its text (a JSON string, which need not be valid JSON) or
// its JSON document itself, so that the mutator can work on the tree and
// still hand the loader broken syntax.
struct SceneFolderInput {
    std::int32_t level = 1;
    std::uint64_t seed = 0;
    nlohmann::json files = nlohmann::json::object();

    // Brackets deeper than this are refused before parsing: the JSON library
    // parses without recursing, but dumping and walking a document recurse.
    static constexpr std::size_t kMaxNesting = 600;

    static std::optional<SceneFolderInput> parse(std::string_view bytes);
    std::string serialise() const;
    // The folder as the scene library reads it, in path order.
    std::vector<engine::DataFile> dataFiles() const;
};

// How deep the brackets of JSON text nest, strings skipped.
std::size_t jsonNesting(std::string_view text);

}  // namespace fuzzing
