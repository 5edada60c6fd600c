// Free stack room, measured against a budget of 32 KiB counted from the point
// where the run recorded its base.
#pragma once

#include <cstdint>

inline constexpr long kStackBudget = 32768;

struct StackMark {
  std::uintptr_t Origin = 0;  // frame address where the budget starts
};

// Records the current frame as the start of the budget.
StackMark MarkStack();
// Bytes of the budget left at the caller's frame (negative when overdrawn).
long FreeStackRoom(const StackMark& mark);
