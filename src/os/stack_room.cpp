#include "os/stack_room.h"

// The frame address, not a local's: under a sanitizer a local can live on a
// fake stack elsewhere in memory. Both functions stay out of line so that
// each measures a frame of its own caller's depth.

[[gnu::noinline]] StackMark MarkStack() {
  return StackMark{reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0))};
}

[[gnu::noinline]] long FreeStackRoom(const StackMark& mark) {
  const auto here = reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
  // The stack grows downwards: what lies between the mark and here is used.
  return kStackBudget - static_cast<long>(mark.Origin - here);
}
