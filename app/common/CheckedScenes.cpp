// CheckedScenes.cpp: reading the built-in copy or a folder through the scene library.
#include "app/common/CheckedScenes.h"

#include "Scripts/EmbeddedScenes.h"
#include "app/common/GameApp.h"
#include "engine/core/Log.h"
#include "engine/scene/CompiledScenes.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/SceneLibrary.h"

namespace raftline {

CheckedScenes::CheckedScenes()
    : registry_(std::make_unique<engine::ComponentRegistry>()), library_(std::make_unique<engine::SceneLibrary>(*registry_)) {
    registerAllComponents(*registry_);
}

CheckedScenes::~CheckedScenes() = default;

bool CheckedScenes::readBuiltIn(std::string& error) {
    // Checked when the game was built: read back as it was left, with the
    // warnings that reading gave.
    std::vector<std::string> warnings;
    if (!engine::CompiledScenes::read(kCompiledScenes, kCompiledScenesSize, *library_, warnings, error)) return false;
    for (const std::string& warning : warnings) engine::logWarning(warning);
    source_ = Source::Compiled;
    return true;
}

bool CheckedScenes::read(const std::string& folder, std::string& error) {
    if (folder.empty()) return readBuiltIn(error);
    std::vector<engine::DataFile> files;
    return engine::SceneLibrary::readFolder(folder, files, error) && read(files, error);
}

bool CheckedScenes::read(const std::vector<engine::DataFile>& files, std::string& error) {
    if (!library_->load(files, error)) return false;
    source_ = Source::Json;
    return true;
}

}  // namespace raftline
