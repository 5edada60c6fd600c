#include "os/random.h"

#include <unistd.h>

#include "os/clock.h"

void SeedRandomFrom(RandomGenerator& generator, std::uint64_t nanoseconds, std::uint32_t process_id) {
  // The seed sequence spreads every bit of all three words over the whole
  // state, so a nanosecond or a process id apart gives unrelated draws.
  std::seed_seq seed{static_cast<std::uint32_t>(nanoseconds), static_cast<std::uint32_t>(nanoseconds >> 32),
                     process_id};
  generator.State.seed(seed);
}

void SeedRandom(RandomGenerator& generator) {
  SeedRandomFrom(generator, ClockNanoseconds(), static_cast<std::uint32_t>(getpid()));
}

int Random(RandomGenerator& generator, int n) {
  if (n <= 0) return 0;
  // The distribution rejects the generator's surplus values, so no number is favoured.
  return std::uniform_int_distribution<int>(0, n - 1)(generator.State);
}

std::int64_t RandomIndex(RandomGenerator& generator, std::int64_t n) {
  if (n <= 0) return 0;
  return std::uniform_int_distribution<std::int64_t>(0, n - 1)(generator.State);
}
