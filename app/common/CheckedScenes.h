// CheckedScenes.h: the game's scene data read and checked, ready for games to build from.
#pragma once

#include "engine/scene/DataFile.h"

#include <memory>
#include <string>
#include <vector>

namespace engine {
class ComponentRegistry;
class SceneLibrary;
}  // namespace engine

namespace raftline {

// Reading touches nothing but the files (no platform, no world), so a front
// end may read on a thread of its own while it opens its window, and only then
// choose where the game it starts keeps its progress.
class CheckedScenes {
public:
    CheckedScenes();
    CheckedScenes(const CheckedScenes&) = delete;
    CheckedScenes& operator=(const CheckedScenes&) = delete;
    ~CheckedScenes();

    // Where the scenes read came from.
    enum class Source { Nothing, Compiled, Json };

    // The built-in scenes, read and checked when the game was built
    // (engine/scene/CompiledScenes.h): read back with no JSON parsed.
    bool readBuiltIn(std::string& error);
    // The built-in scenes when `folder` is empty, else the folder's JSON files.
    // On failure `error` says why, in one message.
    bool read(const std::string& folder, std::string& error);
    // Files handed over whole (a fuzzer's folder, say).
    bool read(const std::vector<engine::DataFile>& files, std::string& error);

    Source source() const { return source_; }

    // Valid once a read has succeeded; games that build from it must not outlive it.
    const engine::SceneLibrary& library() const { return *library_; }

private:
    std::unique_ptr<engine::ComponentRegistry> registry_;
    std::unique_ptr<engine::SceneLibrary> library_;
    Source source_ = Source::Nothing;
};

}  // namespace raftline
