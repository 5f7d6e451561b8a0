// SceneFolderInput.cpp: reading and writing the scene fuzzer's folder form.
#include "tests/fuzz/SceneFolderInput.h"

#include "engine/scene/JsonNesting.h"

#include <algorithm>
#include <cstdint>

namespace fuzzing {

using nlohmann::json;

std::size_t jsonNesting(std::string_view text) {
    std::size_t where = 0;
    return engine::jsonNestingDepth(text, SIZE_MAX, where);
}

std::optional<SceneFolderInput> SceneFolderInput::parse(std::string_view bytes) {
    if (jsonNesting(bytes) > kMaxNesting) return std::nullopt;
    json doc = json::parse(bytes.begin(), bytes.end(), nullptr, /*allow_exceptions=*/false);
    if (!doc.is_object() || !doc.contains("files") || !doc["files"].is_object()) return std::nullopt;
    SceneFolderInput input;
    // Out-of-range levels are worth playing too: the game clamps them itself.
    if (doc.contains("level") && doc["level"].is_number_integer()) {
        const std::int64_t level = doc["level"].get<std::int64_t>();
        input.level = static_cast<std::int32_t>(std::clamp<std::int64_t>(level, INT32_MIN, INT32_MAX));
    }
    if (doc.contains("seed") && doc["seed"].is_number_unsigned()) input.seed = doc["seed"].get<std::uint64_t>();
    input.files = std::move(doc["files"]);
    return input;
}

std::string SceneFolderInput::serialise() const {
    json doc = json::object();
    doc["level"] = level;
    doc["seed"] = seed;
    doc["files"] = files;
    // Invalid UTF-8 in a mutated string is replaced rather than thrown at.
    return doc.dump(-1, ' ', false, json::error_handler_t::replace);
}

std::vector<engine::DataFile> SceneFolderInput::dataFiles() const {
    std::vector<engine::DataFile> out;
    for (auto it = files.begin(); it != files.end(); ++it) {
        const json& content = it.value();
        out.push_back({it.key(), content.is_string() ? content.get<std::string>()
                                                     : content.dump(-1, ' ', false, json::error_handler_t::replace)});
    }
    // The folder reader hands files over in path order; so does this.
    std::sort(out.begin(), out.end(), [](const engine::DataFile& a, const engine::DataFile& b) { return a.path < b.path; });
    return out;
}

}  // namespace fuzzing
