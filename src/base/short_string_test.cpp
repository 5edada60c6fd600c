/*
 * Checks that ShortString cuts text at its capacity on construction, append and insert, stores NUL
 * and byte 26 like other bytes, and counts past 255.
 */
#include "base/short_string.h"

#include <gtest/gtest.h>

TEST(ShortString, KeepsTheFirstNBytes) {
  ShortString<5> s("abcdefgh");
  EXPECT_EQ(s.View(), "abcde");
  s.Append("xyz");
  EXPECT_EQ(s.View(), "abcde");
  ShortString<3> t(s);
  EXPECT_EQ(t.View(), "abc");
}

TEST(ShortString, InsertAndEraseStayWithinCapacity) {
  ShortString<4> s("abcd");
  s.Insert(1, 'X');  // full: the last byte falls off
  EXPECT_EQ(s.View(), "aXbc");
  s.Erase(0);
  EXPECT_EQ(s.View(), "Xbc");
  s.Insert(3, 'd');
  EXPECT_EQ(s.View(), "Xbcd");
  s.Erase(9);  // past the end: nothing
  EXPECT_EQ(s.View(), "Xbcd");
}

TEST(ShortString, HoldsEveryByteIncludingNul) {
  ShortString<8> s(std::string_view("a\0b\x1a", 4));
  EXPECT_EQ(s.size(), 4u);
  EXPECT_EQ(s.Byte(1), 0);
  EXPECT_EQ(s.Byte(3), 26);
  // One length byte plus 70; a capacity of 280 needs a two-byte length, so 2 + 280.
  static_assert(sizeof(ShortString<70>) == 71);
  static_assert(sizeof(ShortString<280>) == 282);
}

TEST(ShortString, HoldsMoreThan255BytesWithATwoByteLength) {
  ShortString<1020> s(std::string(2000, 'x'));
  EXPECT_EQ(s.size(), 1020u);
  s.Truncate(300);
  s.Append("yz");
  EXPECT_EQ(s.size(), 302u);
  // Bytes 298 and 299 are the last two x's that Truncate(300) kept.
  EXPECT_EQ(s.View().substr(298), "xxyz");
  s.Erase(0);
  EXPECT_EQ(s.size(), 301u);
}
