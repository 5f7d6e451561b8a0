// SceneFolderMutatorTest.cpp: the scene fuzzer's folder form and mutator: folders survive the trip, mutants stay folders and repeat.
#include "app/common/GameApp.h"
#include "tests/fuzz/SceneFolderInput.h"
#include "tests/fuzz/SceneFolderMutator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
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
    const std::string refused[] = {
        "", "[]", "{}", R"({"files": []})", R"({"files": {)", std::string(700, '[') + std::string(700, ']')};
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

// Each kind of change behind the levels that once could never end: it changes
// the folder (nearly always: a file may hold nothing it applies to), repeats by
// seed and leaves a folder; and of the kinds that need not break the data, some
// mutants still load, so that the fuzzer plays them rather than seeing them refused.
TEST(SceneFolderMutator, EachChangeBehindALevelThatCouldNeverEndIsMade) {
    using Change = fuzzing::SceneFolderMutator::Change;
    using nlohmann::json;
    const fuzzing::SceneFolderInput shipped = shippedFolder();
    const auto documents = [](fuzzing::SceneFolderInput folder) {
        for (auto& [path, content] : folder.files.items()) {
            if (content.is_string()) content = json::parse(content.get<std::string>());
        }
        return folder.files;
    };
    // Files as documents from the start: reading the level scene again for
    // every mutant would cost most of the test.
    fuzzing::SceneFolderInput base = shipped;
    base.files = documents(shipped);
    const json& original = base.files;
    fuzzing::SceneFolderMutator mutator(flipOneByte);
    struct Kind {
        const char* what;
        Change change;
        std::function<bool(const json& files)> shows;  // the change is there
        bool someLoad;
    };
    const auto farAway = [](const json& files) {
        std::function<bool(const json&, bool)> walk = [&](const json& node, bool placement) {
            if (node.is_number()) return placement && std::abs(node.get<double>()) >= 1e6;
            if (node.is_object()) {
                for (auto it = node.begin(); it != node.end(); ++it) {
                    if (walk(it.value(), it.key() == "position" || it.key() == "scale" || it.key() == "rotation")) return true;
                }
            } else if (node.is_array()) {
                for (const auto& child : node) {
                    if (walk(child, placement)) return true;
                }
            }
            return false;
        };
        return walk(files, false);
    };
    const Kind kinds[] = {
        {"a coordinate towards the float's limit", Change::FarCoordinate, farAway, true},
        {"an object placed from another template", Change::PlacedFromAnotherTemplate, nullptr, false},
        {"references swapped between objects", Change::SwappedReferences, nullptr, true},
        {"the build list edited", Change::BuildList,
         [&](const json& files) { return files["build.json"] != original["build.json"]; }, true},
        {"a layer or a camera setting", Change::LayerOrCamera, nullptr, true},
    };
    constexpr unsigned kSeeds = 30;
    constexpr int kLoaded = 4;  // a whole folder takes a tenth of a second to read here
    for (const Kind& k : kinds) {
        SCOPED_TRACE(k.what);
        int made = 0, changed = 0, shown = 0, tried = 0, loaded = 0;
        for (unsigned seed = 0; seed < kSeeds; ++seed) {
            fuzzing::SceneFolderInput folder = base;
            fuzzing::SceneFolderInput again = base;
            const bool madeOne = mutator.change(folder, k.change, seed);
            mutator.change(again, k.change, seed);
            EXPECT_EQ(folder.files, again.files) << "seed " << seed;
            if (seed < 3) {
                ASSERT_TRUE(fuzzing::SceneFolderInput::parse(folder.serialise())) << "seed " << seed;
            }
            if (!madeOne) continue;
            ++made;
            if (folder.files == original) continue;
            ++changed;
            shown += k.shows && k.shows(folder.files);
            if (tried++ < kLoaded) {
                std::string error;
                loaded += loads(folder.dataFiles(), error);
            }
        }
        // Made wherever the file picked holds what the kind changes (a stage holds no reference, say).
        EXPECT_GT(made, static_cast<int>(kSeeds) / 4);
        EXPECT_GE(changed * 10, made * 9);
        if (k.shows) {
            EXPECT_GT(shown, 0);
        }
        if (k.someLoad) {
            EXPECT_GT(loaded, 0) << "some of its mutants reach the game";
        }
    }
}

// A file that earlier changes left odd (a component's type or a camera's
// setting of another kind) is changed again without a throw: the long fuzzing
// run stopped on a type that was a number.
TEST(SceneFolderMutator, ChangesMadeOverOddValuesDoNotThrow) {
    using nlohmann::json;
    fuzzing::SceneFolderInput folder;
    folder.files["build.json"] = json{{"scenes", json::array({7, "Level"})}};
    folder.files["Level.scene.json"] = json{
        {"scene", "Level"},
        {"objects", json::array({{{"name", "Eye"},
                                  {"layer", "high"},
                                  {"position", "here"},
                                  {"components", json::array({{{"type", 7}}, {{"type", "Camera"}, {"orthographic", "yes"}}, 3})}},
                                 {{"instance", 9}, {"components", "none"}}})}};
    fuzzing::SceneFolderMutator mutator(flipOneByte);
    using Change = fuzzing::SceneFolderMutator::Change;
    for (Change kind : {Change::FarCoordinate, Change::PlacedFromAnotherTemplate, Change::SwappedReferences, Change::BuildList,
                        Change::LayerOrCamera}) {
        for (unsigned seed = 0; seed < 40; ++seed) {
            fuzzing::SceneFolderInput changed = folder;
            EXPECT_NO_THROW(mutator.change(changed, kind, seed)) << "seed " << seed;
            EXPECT_NO_THROW(mutator.mutate(changed.serialise(), 1u << 20, seed)) << "seed " << seed;
        }
    }
}
