#include "core/random_generator.h"

#include <chrono>

namespace websaver {

std::int32_t RandomGenerator::UniformInt(std::int32_t range) {
  if (range <= 0) return 0;
  const auto bound = static_cast<std::uint32_t>(range);
  // The largest multiple of `bound` that fits 2^32; draws at or above it are
  // thrown away so every remainder is equally likely.
  const std::uint64_t limit = (std::uint64_t{1} << 32) - ((std::uint64_t{1} << 32) % bound);
  std::uint64_t draw;
  do {
    draw = engine_();
  } while (draw >= limit);
  return static_cast<std::int32_t>(draw % bound);
}

std::uint32_t MillisecondsSinceMidnightUtc() {
  using namespace std::chrono;
  auto since_epoch = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
  return static_cast<std::uint32_t>(since_epoch % (24LL * 60 * 60 * 1000));
}

}  // namespace websaver
