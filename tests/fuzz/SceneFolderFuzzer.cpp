// SceneFolderFuzzer.cpp: whole scene folders through the loader; every folder it accepts is played for a while.
#include "tests/fuzz/HeadlessLevelCheck.h"
#include "tests/fuzz/SceneFolderInput.h"

#include <cstdio>
#include <cstdlib>

namespace {

// Long enough for a stage to build its queue, dock a few rafts and stand
// still if it is going to; short enough for hundreds of runs a minute.
constexpr double kPlaySeconds = 5.0;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::optional<fuzzing::SceneFolderInput> folder = fuzzing::SceneFolderInput::parse(
        {reinterpret_cast<const char*>(data), size});
    if (!folder) return -1;  // not a folder: keep it out of the corpus
    const fuzzing::HeadlessLevelCheck::Outcome outcome = fuzzing::HeadlessLevelCheck::play(folder->dataFiles(), folder->level,
                                                                                           folder->seed, kPlaySeconds);
    if (!outcome.accepted && outcome.refusal.empty()) {
        std::fprintf(stderr, "finding: the scene data was refused without a message\n");
        std::abort();
    }
    // A refusal is one line, whatever names the broken file holds.
    if (outcome.refusal.find_first_of("\n\r") != std::string::npos) {
        std::fprintf(stderr, "finding: a refusal of more than one line: %.200s\n", outcome.refusal.c_str());
        std::abort();
    }
    if (outcome.finding) {
        std::fprintf(stderr, "finding: %s\n", outcome.finding->c_str());
        std::abort();
    }
    return 0;
}
