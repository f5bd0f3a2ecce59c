// The process's one pseudo-random generator, from which page rotation and the
// random track choice draw. Deterministic for a given seed, so tests can seed
// it; the program seeds it from the time of day.
#pragma once

#include <cstdint>
#include <random>

namespace websaver {

class RandomGenerator {
 public:
  void Seed(std::uint32_t seed) { engine_.seed(seed); }

  // A uniform whole number in [0, range); 0 when range is 0 or less. Uses
  // rejection, not a modulo, so no value is favoured.
  std::int32_t UniformInt(std::int32_t range);

 private:
  std::mt19937 engine_{0};
};

// Milliseconds since midnight UTC, the seed the program uses.
std::uint32_t MillisecondsSinceMidnightUtc();

}  // namespace websaver
