// CompiledBuiltInScenesTest.cpp: the scenes the game starts from are the library its JSON files make.
#include "Scripts/EmbeddedScenes.h"
#include "app/common/CheckedScenes.h"
#include "app/common/GameApp.h"
#include "engine/scene/CompiledScenes.h"
#include "engine/scene/SceneLibrary.h"

#include <gtest/gtest.h>

// The build step and the game's reader of the JSON agree to the byte: the
// shipped form is what reading Scenes/ gives now, warnings and all.
TEST(CompiledBuiltInScenes, AreWhatReadingTheJsonFilesGives) {
    engine::ComponentRegistry registry;
    raftline::registerAllComponents(registry);
    engine::SceneLibrary library(registry);
    std::vector<std::string> warnings;
    std::string error;
    ASSERT_TRUE(library.load(raftline::embeddedSceneFiles(), error, &warnings)) << error;
    const std::vector<std::uint8_t> bytes = engine::CompiledScenes::write(library, warnings);
    ASSERT_EQ(bytes.size(), raftline::kCompiledScenesSize);
    EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), raftline::kCompiledScenes));

    raftline::CheckedScenes shipped;
    ASSERT_TRUE(shipped.read("", error)) << error;
    EXPECT_EQ(shipped.library().buildOrder(), library.buildOrder());
}
