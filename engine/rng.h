#pragma once
// The match's seeded generator: a fixed algorithm (SplitMix64 seeding, xoshiro256**) with its own
// uniform and normal draws, so every platform and the room server draw the same numbers.
#include <cstdint>
#include <string>

namespace velkora {

class Rng {
public:
    explicit Rng(std::int64_t seed = 1) { seed_with(seed); }
    void seed_with(std::int64_t seed);

    std::uint64_t next_u64();
    // Uniform in [0, 1).
    double next_double();
    // Uniform in [a, b).
    double uniform(double a, double b) { return a + (b - a) * next_double(); }
    // Uniform integer in [0, n); 0 when n <= 0.
    int below(int n);
    // Normal draw (Marsaglia polar method; each call draws afresh).
    double normal(double mean, double deviation);

    bool operator==(const Rng& o) const;

private:
    std::uint64_t s_[4] = {};
};

// 16 bytes from the system's cryptographic source as 32 lower-case hexadecimal digits.
std::string random_hex_id();

} // namespace velkora
