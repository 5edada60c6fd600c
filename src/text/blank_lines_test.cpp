#include "text/blank_lines.h"

#include <gtest/gtest.h>

TEST(BlankLines, WhiteSpaceAndRulersSayNothingAndEverythingElseIsText) {
  struct Case {
    const char* Line;
    bool Nothing;
  };
  const Case cases[] = {
      {"", true},
      {"   ", true},
      {"\t \t", true},
      {"\xC2\xA0\xE2\x80\x83\xE3\x80\x80\xE1\x9A\x80\xE2\x80\xAF\xE2\x81\x9F", true},  // UTF-8 spaces
      {"\xFF\xFF ", true},                                                             // CP437 no-break spaces
      {"*", true},
      {"--", true},
      {"  =====  ", true},
      {"%", true},
      {"%%", true},
      {"...", true},
      {"\xE2\x94\x80\xE2\x94\x80\xE2\x94\x80", true},  // UTF-8 box drawing, one character repeated
      {"\xCD\xCD\xCD\xCD", true},                      // CP437 double lines
      {":-)", false},
      {"- - -", false},  // white space around the ruler only, not within it
      {"-=-=-", false},  // two characters
      {"aaa", false},
      {"111", false},
      {"\xC3\xA9\xC3\xA9", false},  // UTF-8 letters
      {"\x82\x82", false},          // CP437 letters (é)
      {"x", false},
      {"\xE2\x80\x8B", false},  // a zero-width space is no white space of the list
      {"...[more.tag]", false},
      {"\x01\x01", false},
  };
  for (const Case& c : cases) EXPECT_EQ(SaysNothing(c.Line), c.Nothing) << "[" << c.Line << "]";
}

TEST(BlankLines, WhiteSpaceIsNoRulerAndARulerIsNoWhiteSpace) {
  EXPECT_TRUE(IsWhiteSpaceLine("  "));
  EXPECT_FALSE(IsRuler("  "));
  EXPECT_TRUE(IsRuler(" * "));
  EXPECT_FALSE(IsWhiteSpaceLine(" * "));
}
