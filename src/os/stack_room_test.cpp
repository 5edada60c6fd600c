#include "os/stack_room.h"

#include <gtest/gtest.h>

namespace {

// Each level keeps a frame of its own: the work after the call stops the
// compiler from turning the recursion into a loop.
[[gnu::noinline]] long RoomAtDepth(const StackMark& mark, int depth) {
  volatile char frame[64];
  frame[0] = static_cast<char>(depth);
  if (depth == 0) return FreeStackRoom(mark);
  long room = RoomAtDepth(mark, depth - 1);
  return room + (frame[0] == static_cast<char>(depth) ? 0 : 1);
}

}  // namespace

TEST(StackRoom, FullBudgetAtTheMarkShrinkingWithDepth) {
  const StackMark mark = MarkStack();
  const long at_mark = FreeStackRoom(mark);
  // Measured from the same caller, the two frames sit at about the same depth.
  EXPECT_NEAR(at_mark, kStackBudget, 256);
  const long deeper = RoomAtDepth(mark, 10);
  const long deeper_still = RoomAtDepth(mark, 100);
  EXPECT_LT(deeper, at_mark);
  EXPECT_LT(deeper_still, deeper);
  // Every frame takes at least its return address and the 64-byte array.
  EXPECT_LE(deeper_still, at_mark - 100 * 8);
}

TEST(StackRoom, OverdrawnBudgetIsNegative) {
  const StackMark mark = MarkStack();
  EXPECT_LT(RoomAtDepth(mark, 2000), 0);
}
