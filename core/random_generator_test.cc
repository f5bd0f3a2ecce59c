#include "core/random_generator.h"

#include <gtest/gtest.h>

#include <vector>

namespace websaver {
namespace {

TEST(RandomGenerator, SameSeedSameSequence) {
  RandomGenerator a;
  RandomGenerator b;
  a.Seed(1234);
  b.Seed(1234);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(a.UniformInt(1000), b.UniformInt(1000));
}

TEST(RandomGenerator, StaysInRangeAndReachesEveryValue) {
  RandomGenerator random;
  random.Seed(42);
  std::vector<int> counts(7, 0);
  for (int i = 0; i < 70000; ++i) {
    std::int32_t value = random.UniformInt(7);
    ASSERT_GE(value, 0);
    ASSERT_LT(value, 7);
    ++counts[static_cast<std::size_t>(value)];
  }
  // Each value near 10000; a biased or broken draw lands far off.
  for (int count : counts) EXPECT_NEAR(count, 10000, 600);
}

TEST(RandomGenerator, LargeRangesAreNotBiasedTowardsTheirStart) {
  // A range of 1.5 * 2^30: a plain remainder of 32 random bits would land in
  // the first 2^30 values three times in four; a uniform draw two in three.
  constexpr std::int32_t kRange = 3 << 29;
  RandomGenerator random;
  random.Seed(7);
  int low = 0;
  constexpr int kDraws = 30000;
  for (int i = 0; i < kDraws; ++i) low += random.UniformInt(kRange) < (1 << 30);
  EXPECT_NEAR(static_cast<double>(low) / kDraws, 2.0 / 3.0, 0.02);
}

TEST(RandomGenerator, EmptyRangeGivesZero) {
  RandomGenerator random;
  EXPECT_EQ(random.UniformInt(0), 0);
  EXPECT_EQ(random.UniformInt(-5), 0);
  EXPECT_EQ(random.UniformInt(1), 0);
}

TEST(MillisecondsSinceMidnightUtc, IsWithinADay) { EXPECT_LT(MillisecondsSinceMidnightUtc(), 86400000u); }

}  // namespace
}  // namespace websaver
