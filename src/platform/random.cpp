#include "platform/random.h"

#include "platform/clock.h"

void SeedRandom(RandomGenerator& generator) {
  generator.State.seed(static_cast<std::mt19937::result_type>(TimeOfDayHundredths()));
}

int Random(RandomGenerator& generator, int n) {
  if (n <= 0) return 0;
  // The distribution rejects the generator's surplus values, so no number is favoured.
  return std::uniform_int_distribution<int>(0, n - 1)(generator.State);
}
