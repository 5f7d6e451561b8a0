// CheckedScenes.cpp: reading the built-in copy or a folder through the scene library.
#include "app/common/CheckedScenes.h"

#include "app/common/GameApp.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/SceneLibrary.h"

namespace raftline {

CheckedScenes::CheckedScenes()
    : registry_(std::make_unique<engine::ComponentRegistry>()),
      library_(std::make_unique<engine::SceneLibrary>(*registry_)) {
    registerAllComponents(*registry_);
}

CheckedScenes::~CheckedScenes() = default;

bool CheckedScenes::read(const std::string& folder, std::string& error) {
    if (folder.empty()) return read(embeddedSceneFiles(), error);
    std::vector<engine::DataFile> files;
    return engine::SceneLibrary::readFolder(folder, files, error) && read(files, error);
}

bool CheckedScenes::read(const std::vector<engine::DataFile>& files, std::string& error) {
    return library_->load(files, error);
}

}  // namespace raftline
