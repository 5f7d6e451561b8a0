// Dice.h: repeatable random numbers for randomised tests, and the seed they print.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <random>

namespace testing_support {

// Randomised tests print their seed; set RAFTLINE_SEED to replay one.
inline unsigned testSeed() {
    const char* fixed = std::getenv("RAFTLINE_SEED");
    const unsigned seed = fixed ? static_cast<unsigned>(std::strtoul(fixed, nullptr, 10)) : std::random_device{}();
    std::printf("seed %u\n", seed);
    return seed;
}

struct Dice {
    std::mt19937 rng;
    explicit Dice(unsigned seed) : rng(seed) {}
    float uniform(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); }
    int below(int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); }
};

}  // namespace testing_support
