// Random.h: the game's seeded generator, identical on every platform and compiler.
#pragma once

#include <compare>
#include <cstdint>

namespace engine {

// PCG32 (O'Neill, XSH-RR variant) with our own conversions, so a seed gives the
// same numbers everywhere: the standard library's distributions differ between
// implementations and are not used.
class Random {
public:
    Random() { seed(0); }
    explicit Random(std::int32_t seedValue) { seed(seedValue); }

    void seed(std::int32_t seedValue);
    std::uint32_t nextU32();

    // A float in [0, 1], both ends included: a 24-bit draw divided by 2^24 - 1.
    float value();
    // An integer in [minInclusive, maxExclusive); when max <= min, min itself
    // (no draw is consumed).
    std::int32_t range(std::int32_t minInclusive, std::int32_t maxExclusive);

private:
    std::uint64_t state_ = 0;
    std::uint64_t increment_ = 0;
};

// A source of 128-bit identifiers seeded from the operating system, for the
// queue shuffle, which must differ from run to run and draw nothing from the
// game's seeded generator. Injectable: tests and --seed give it a fixed seed.
class EntropySource {
public:
    virtual ~EntropySource() = default;
    struct Id {
        std::uint64_t high = 0;
        std::uint64_t low = 0;
        friend auto operator<=>(const Id&, const Id&) = default;
    };
    virtual Id nextId() = 0;
};

// Seeded from std::random_device unless a seed is given.
class SystemEntropySource final : public EntropySource {
public:
    SystemEntropySource();
    explicit SystemEntropySource(std::uint64_t fixedSeed);
    Id nextId() override;

private:
    std::uint64_t next64();
    std::uint64_t state_ = 0;
};

}  // namespace engine
