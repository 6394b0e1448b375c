#pragma once
#include <cstdint>

namespace hostdb {

// SplitMix64: the same sequence for the same seed on every platform and
// standard library (std:: distributions are implementation-defined).
class RandomSource {
public:
    explicit RandomSource(std::uint64_t seed) : m_state(seed) {}

    std::uint64_t next()
    {
        std::uint64_t z = (m_state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // 0 <= result < bound
    int below(int bound) { return static_cast<int>(next() % static_cast<std::uint64_t>(bound)); }
    // true with the given chance in percent
    bool percent(int chance) { return below(100) < chance; }

private:
    std::uint64_t m_state;
};

} // namespace hostdb
