// Random.cpp: PCG32 and the conversions to floats and integer ranges.
#include "engine/core/Random.h"

#include <random>

namespace engine {

namespace {
constexpr std::uint64_t kMultiplier = 6364136223846793005ULL;
constexpr std::uint64_t kStream = 1442695040888963407ULL;
}  // namespace

void Random::seed(std::int32_t seedValue) {
    state_ = 0;
    increment_ = kStream | 1u;
    nextU32();
    state_ += static_cast<std::uint64_t>(static_cast<std::uint32_t>(seedValue)) * 0x9E3779B97F4A7C15ULL;
    nextU32();
}

std::uint32_t Random::nextU32() {
    const std::uint64_t old = state_;
    state_ = old * kMultiplier + increment_;
    const auto xorshifted = static_cast<std::uint32_t>(((old >> 18u) ^ old) >> 27u);
    const auto rotation = static_cast<std::uint32_t>(old >> 59u);
    return (xorshifted >> rotation) | (xorshifted << ((32u - rotation) & 31u));
}

float Random::value() {
    // Integers below 2^24 and their quotient by 2^24 - 1 are exact or correctly
    // rounded in IEEE single precision, so every platform gets the same float.
    const std::uint32_t bits = nextU32() >> 8;
    return static_cast<float>(bits) / 16777215.0f;
}

std::int32_t Random::range(std::int32_t minInclusive, std::int32_t maxExclusive) {
    if (maxExclusive <= minInclusive) return minInclusive;
    const auto span = static_cast<std::uint32_t>(static_cast<std::int64_t>(maxExclusive) - minInclusive);
    // Lemire's multiply-and-shift with rejection: unbiased, one multiply per draw.
    std::uint64_t product = static_cast<std::uint64_t>(nextU32()) * span;
    auto low = static_cast<std::uint32_t>(product);
    if (low < span) {
        const std::uint32_t threshold = (0u - span) % span;
        while (low < threshold) {
            product = static_cast<std::uint64_t>(nextU32()) * span;
            low = static_cast<std::uint32_t>(product);
        }
    }
    return static_cast<std::int32_t>(minInclusive + static_cast<std::int64_t>(product >> 32));
}

SystemEntropySource::SystemEntropySource() {
    std::random_device device;
    state_ = (static_cast<std::uint64_t>(device()) << 32) ^ device();
}

SystemEntropySource::SystemEntropySource(std::uint64_t fixedSeed) : state_(fixedSeed) {}

std::uint64_t SystemEntropySource::next64() {
    // SplitMix64: each call gives a well-mixed 64-bit value.
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

EntropySource::Id SystemEntropySource::nextId() {
    Id id;
    id.high = next64();
    id.low = next64();
    return id;
}

}  // namespace engine
