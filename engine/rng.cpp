/*
 * Expands one seed into four state words and derives the integer, uniform and normal draws from
 * next_u64, so each draw moves the same state and the order of calls decides the results.
 * random_hex_id stands apart and uses the system's source.
 */
#include "engine/rng.h"

#include <cmath>
#include <random>

namespace velkora {

namespace {
std::uint64_t splitmix(std::uint64_t& x) {
    std::uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}
// k must lie between 1 and 63: with 0 the right shift would be by 64, which is undefined.
std::uint64_t rotl(std::uint64_t x, int k) {
    return (x << k) | (x >> (64 - k));
}
} // namespace

void Rng::seed_with(std::int64_t seed) {
    std::uint64_t x = static_cast<std::uint64_t>(seed);
    // splitmix advances x at each call, so the four words differ and cannot all be zero, a state
    // the generator would never leave.
    for (auto& s : s_)
        s = splitmix(x);
}

std::uint64_t Rng::next_u64() {
    const std::uint64_t result = rotl(s_[1] * 5, 7) * 9;
    const std::uint64_t t = s_[1] << 17;
    s_[2] ^= s_[0];
    s_[3] ^= s_[1];
    s_[1] ^= s_[2];
    s_[0] ^= s_[3];
    s_[2] ^= t;
    s_[3] = rotl(s_[3], 45);
    return result;
}

double Rng::next_double() {
    // Keeps the top 53 bits, as many as a double holds exactly, so the result stays below 1.
    return static_cast<double>(next_u64() >> 11) * 0x1.0p-53;
}

int Rng::below(int n) {
    if (n <= 0) return 0;
    const int k = static_cast<int>(next_double() * n);
    return k >= n ? n - 1 : k;
}

double Rng::normal(double mean, double deviation) {
    double u, v, s;
    do {
        u = 2.0 * next_double() - 1.0;
        v = 2.0 * next_double() - 1.0;
        s = u * u + v * v;
    } while (s >= 1.0 || s == 0.0);
    // The loop leaves s strictly between 0 and 1, so the logarithm is negative, the root is real
    // and nothing is divided by zero.
    return mean + deviation * u * std::sqrt(-2.0 * std::log(s) / s);
}

bool Rng::operator==(const Rng& o) const {
    for (int i = 0; i < 4; ++i)
        if (s_[i] != o.s_[i]) return false;
    return true;
}

std::string random_hex_id() {
    static const char* digits = "0123456789abcdef";
    std::random_device device;
    std::string out;
    out.reserve(32);
    for (int i = 0; i < 4; ++i) {
        const std::uint32_t word = device();
        for (int b = 0; b < 4; ++b) {
            const unsigned byte = (word >> (8 * b)) & 0xFF;
            out.push_back(digits[byte >> 4]);
            out.push_back(digits[byte & 15]);
        }
    }
    return out;
}

} // namespace velkora
