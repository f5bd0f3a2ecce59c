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

TEST(RandomGenerator, EmptyRangeGivesZero) {
  RandomGenerator random;
  EXPECT_EQ(random.UniformInt(0), 0);
  EXPECT_EQ(random.UniformInt(-5), 0);
  EXPECT_EQ(random.UniformInt(1), 0);
}

TEST(MillisecondsSinceMidnightUtc, IsWithinADay) { EXPECT_LT(MillisecondsSinceMidnightUtc(), 86400000u); }

}  // namespace
}  // namespace websaver
