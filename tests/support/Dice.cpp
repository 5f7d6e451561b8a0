// Dice.cpp: the seed of a randomised test, given or drawn, and printed.
#include "tests/support/Dice.h"

#include <cstdio>
#include <cstdlib>

namespace testing_support {

unsigned testSeed() {
    const char* fixed = std::getenv("RAFTLINE_SEED");
    const unsigned seed = fixed ? static_cast<unsigned>(std::strtoul(fixed, nullptr, 10)) : std::random_device{}();
    std::printf("seed %u\n", seed);
    return seed;
}

}  // namespace testing_support
