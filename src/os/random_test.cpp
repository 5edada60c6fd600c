/*
 * Checks the generator through its drawn numbers alone: their range, their spread, the fixed start
 * and the effect of seeding. Sequences are compared as whole vectors, so one differing draw makes
 * two of them unequal. Each RandomGenerator carries its own state, so the cases that compare
 * sequences give every sequence a generator of its own.
 */
#include "os/random.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace {

std::vector<int> Draws(RandomGenerator& generator, int n, int count) {
  std::vector<int> draws;
  // Each draw advances the caller's generator, so a second call on the same one goes on with the
  // sequence instead of repeating it.
  for (int i = 0; i < count; ++i) draws.push_back(Random(generator, n));
  return draws;
}

}  // namespace

TEST(Random, NoRangeGivesZero) {
  RandomGenerator generator;
  EXPECT_EQ(Random(generator, 0), 0);
  EXPECT_EQ(Random(generator, -5), 0);
  EXPECT_EQ(Random(generator, 1), 0);
}

TEST(Random, DrawsAreEvenlySpreadOverTheRange) {
  RandomGenerator generator;
  std::array<int, 3> counts{};
  // Three values share 30,000 draws, 10,000 each; the tolerance of 300 is about 3.7 standard
  // deviations (sqrt(30000 * 1/3 * 2/3) is about 82).
  constexpr int kDraws = 30000;
  for (int i = 0; i < kDraws; ++i) {
    int value = Random(generator, 3);
    // ASSERT leaves the test at once, so a value out of range never becomes an index into counts.
    ASSERT_GE(value, 0);
    ASSERT_LT(value, 3);
    ++counts[static_cast<std::size_t>(value)];
  }
  // The initial state is fixed, so this is the same sequence in every run.
  for (int count : counts) EXPECT_NEAR(count, kDraws / 3, 300);
  for (int value : Draws(generator, 920, 2000)) ASSERT_TRUE(value >= 0 && value < 920);
}

TEST(Random, FixedUntilSeededThenFromTheClock) {
  RandomGenerator first, second;
  EXPECT_EQ(Draws(first, 1000, 20), Draws(second, 1000, 20));
  RandomGenerator fresh, seeded;
  SeedRandom(seeded);
  EXPECT_NE(Draws(fresh, 1000000, 20), Draws(seeded, 1000000, 20));
}

TEST(Random, SeedsOneNanosecondOrOneProcessApartDrawDifferently) {
  const std::uint64_t now = 1'797'897'600'123'456'789u;
  auto draws_for = [](std::uint64_t nanoseconds, std::uint32_t process_id) {
    RandomGenerator generator;
    SeedRandomFrom(generator, nanoseconds, process_id);
    return Draws(generator, 1000000, 20);
  };
  EXPECT_EQ(draws_for(now, 4242), draws_for(now, 4242));
  EXPECT_NE(draws_for(now, 4242), draws_for(now + 1, 4242));
  EXPECT_NE(draws_for(now, 4242), draws_for(now, 4243));
  // Seeding twice in a row, within the same hundredth of a second, differs.
  RandomGenerator first, second;
  SeedRandom(first);
  SeedRandom(second);
  EXPECT_NE(Draws(first, 1000000, 20), Draws(second, 1000000, 20));
}
