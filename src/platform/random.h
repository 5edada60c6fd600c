// The run's pseudo-random generator: a fixed state until the first seeding,
// unbiased draws.
#pragma once

#include <cstdint>
#include <random>

struct RandomGenerator {
  std::mt19937 State{20261222u};
};

// Seeds from the time of day in hundredths of a second.
void SeedRandom(RandomGenerator& generator);
// A number in 0..n-1, each equally likely; 0 when n <= 0.
int Random(RandomGenerator& generator, int n);
