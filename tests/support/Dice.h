// Dice.h: repeatable random numbers for randomised tests, and the seed they print.
#pragma once

#include <random>

namespace testing_support {

// Randomised tests print their seed; set RAFTLINE_SEED to replay one.
unsigned testSeed();

struct Dice {
    std::mt19937 rng;
    explicit Dice(unsigned seed) : rng(seed) {}
    float uniform(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); }
    int below(int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); }
};

}  // namespace testing_support
