// SceneFolderMutatorHook.cpp: the scene fuzzer's mutator, handed to libFuzzer (fuzz builds only: it calls libFuzzer).
#include "tests/fuzz/SceneFolderMutator.h"

#include <cstring>

extern "C" std::size_t LLVMFuzzerMutate(std::uint8_t* data, std::size_t size, std::size_t maxSize);

extern "C" std::size_t LLVMFuzzerCustomMutator(std::uint8_t* data, std::size_t size, std::size_t maxSize, unsigned seed) {
    static fuzzing::SceneFolderMutator mutator(LLVMFuzzerMutate);
    const std::string mutant = mutator.mutate({reinterpret_cast<const char*>(data), size}, maxSize, seed);
    std::memcpy(data, mutant.data(), mutant.size());
    return mutant.size();
}
