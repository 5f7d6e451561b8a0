// SceneFolderMutatorTest.cpp: the scene fuzzer's folder form and mutator: folders survive the trip, mutants stay folders and repeat.
#include "app/common/GameApp.h"
#include "tests/fuzz/SceneFolderInput.h"
#include "tests/fuzz/SceneFolderMutator.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>

namespace {

// Holds each file as text. Level 4 and seed 7 differ from the defaults of 1 and 0, so a field lost
// on the way would show.
fuzzing::SceneFolderInput shippedFolder() {
    fuzzing::SceneFolderInput folder;
    folder.level = 4;
    folder.seed = 7;
    for (const engine::DataFile& f : raftline::embeddedSceneFiles()) folder.files[f.path] = f.text;
    return folder;
}

// Builds a new registry and library for each call, so one load cannot affect the next.
bool loads(const std::vector<engine::DataFile>& files, std::string& error) {
    engine::ComponentRegistry registry;
    raftline::registerAllComponents(registry);
    engine::SceneLibrary library(registry);
    return library.load(files, error);
}

// A stand-in for libFuzzer's byte mutator: flips one byte, so mutants differ.
std::size_t flipOneByte(std::uint8_t* data, std::size_t size, std::size_t) {
    // Flipping this bit turns 'a' into 'A'. The length stays the same and equal input gives equal
    // output, which the repeat check relies on.
    if (size > 0) data[size / 2] ^= 0x20;
    return size;
}

}  // namespace

TEST(SceneFolderInput, AFolderSurvivesTheTripAsTextOrAsDocuments) {
    const fuzzing::SceneFolderInput asText = shippedFolder();
    fuzzing::SceneFolderInput asDocuments = asText;
    // This parse throws on bad syntax, so a shipped file that is not JSON fails the test here.
    for (auto& [path, content] : asDocuments.files.items()) content = nlohmann::json::parse(content.get<std::string>());
    // The cast gives both pointers one type, without which the braced list would have no single
    // element type.
    for (const fuzzing::SceneFolderInput* folder : {&asText, static_cast<const fuzzing::SceneFolderInput*>(&asDocuments)}) {
        const auto back = fuzzing::SceneFolderInput::parse(folder->serialise());
        ASSERT_TRUE(back);
        EXPECT_EQ(back->level, 4);
        EXPECT_EQ(back->seed, 7u);
        std::string error;
        EXPECT_TRUE(loads(back->dataFiles(), error)) << error;
        EXPECT_EQ(back->dataFiles().size(), raftline::embeddedSceneFiles().size());
    }
}

TEST(SceneFolderInput, RefusesWhatIsNoFolder) {
    // In order: no text, an array, no "files" key, "files" of the wrong type, broken syntax, and
    // balanced brackets 700 deep, past the limit of 600.
    const std::string refused[] = {"", "[]", "{}", R"({"files": []})", R"({"files": {)", std::string(700, '[') + std::string(700, ']')};
    for (const std::string& text : refused) {
        SCOPED_TRACE(text.substr(0, 20));
        EXPECT_FALSE(fuzzing::SceneFolderInput::parse(text));
    }
}

TEST(SceneFolderMutator, MutantsAreMostlyStillFoldersWithinTheSizeAndRepeatBySeed) {
    // The shipped folder but its big level scene: the same kinds of value, a tenth of the text.
    fuzzing::SceneFolderInput folder = shippedFolder();
    folder.files.erase("Level.scene.json");
    const std::string input = folder.serialise();
    // The spare room lets mutants grow, so that few fall back to the byte mutator for being too
    // long.
    const std::size_t maxSize = input.size() + 100000;
    fuzzing::SceneFolderMutator mutator(flipOneByte);
    int folders = 0, changed = 0;
    std::set<std::size_t> sizes;
    constexpr int kMutants = 50;
    for (unsigned seed = 0; seed < kMutants; ++seed) {
        const std::string mutant = mutator.mutate(input, maxSize, seed);
        ASSERT_LE(mutant.size(), maxSize) << "seed " << seed;
        // The generator has moved on since the first call, so equality here shows that the seed
        // alone sets its state.
        EXPECT_EQ(mutator.mutate(input, maxSize, seed), mutant) << "seed " << seed;
        folders += fuzzing::SceneFolderInput::parse(mutant).has_value();
        changed += mutant != input;
        sizes.insert(mutant.size());
    }
    // At least 41 of the 50 must still parse as folders; byte mutations of the whole input may
    // break the rest.
    EXPECT_GT(folders, kMutants * 8 / 10);
    // At least 46 must differ. A few may not, as when a value is replaced by an equal one.
    EXPECT_GT(changed, kMutants * 9 / 10);
    // The byte flip keeps the length, so a spread of sizes has to come from the structural
    // changes.
    EXPECT_GT(sizes.size(), 5u);
}
