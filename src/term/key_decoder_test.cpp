#include "term/key_decoder.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>
#include <vector>

#include "term/terminal_keys.h"

namespace {

constexpr KeyPair kUp{0, 72};
constexpr KeyPair kF1{0, 59};

// Typed characters are read as UTF-8 whatever the locale; the tests run in
// a UTF-8 one unless they say otherwise.
class KeyDecoderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    before_ = std::setlocale(LC_CTYPE, nullptr);
    ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
  }
  void TearDown() override { std::setlocale(LC_CTYPE, before_.c_str()); }

  // Every key of `bytes`, fed at once; `pause` lets the escape delay pass at
  // the end.
  std::vector<KeyPair> Keys(const std::string& bytes, bool pause = true) {
    std::vector<KeyPair> keys;
    for (char byte : bytes) {
      if (auto key = decoder_.Feed(static_cast<std::uint8_t>(byte))) keys.push_back(*key);
    }
    if (pause && decoder_.Waiting()) {
      if (auto key = decoder_.Expire()) keys.push_back(*key);
    }
    return keys;
  }

  KeyDecoder decoder_{CommonKeyBindings()};
  std::string before_;
};

using KeyList = std::vector<KeyPair>;

TEST_F(KeyDecoderTest, KnownSequencesAreTheirKeys) {
  const struct {
    const char* Bytes;
    KeyPair Key;
  } cases[] = {
      {"\033[A", kUp},       {"\033OA", kUp},        {"\033[H", {0, 71}},  {"\033[4~", {0, 79}},
      {"\033[21~", {0, 68}}, {"\033[24~", {0, 134}}, {"\033OP", kF1},      {"\033[[A", kF1},
      {"\033[[E", {0, 63}},  {"\033OM", {13, 0}},    {"\033Oq", {'1', 0}},
  };
  for (const auto& c : cases) EXPECT_EQ(Keys(c.Bytes), (KeyList{c.Key})) << c.Bytes + 1;
}

// Modified keys, Alt and a character, and keys the PC keyboard lacks are one
// key each, of no pair: the next byte is read as itself.
TEST_F(KeyDecoderTest, UnknownSequencesAreDroppedWhole) {
  const char* cases[] = {
      "\033[1;5C",     // Ctrl-Right
      "\033[1;5D",     // Ctrl-Left
      "\033[1;2A",     // Shift-Up
      "\033[1;5H",     // Ctrl-Home
      "\033[1;5P",     // Ctrl-F1
      "\033[21;2~",    // Shift-F10
      "\033[Z",        // Shift-Tab
      "\033O5P",       // Ctrl-F1 of older terminals
      "\033[[Z",       // a Linux console function key it lacks
      "\033x",         // Alt-x
      "\033\r",        // Alt-Enter
      "\033\x7f",      // Alt-Backspace
      "\033\xc3\xa4",  // Alt-ä
      "\033[?1;2c",    // a terminal's answer
  };
  for (const char* bytes : cases) EXPECT_EQ(Keys(std::string(bytes) + "s"), (KeyList{{'s', 0}})) << bytes + 1;
  // However long: read to its end and dropped.
  EXPECT_EQ(Keys("\033[" + std::string(1000, '1') + "~s"), (KeyList{{'s', 0}}));
}

TEST_F(KeyDecoderTest, EscapeAloneAfterTheDelay) {
  EXPECT_TRUE(Keys("\033", false).empty());
  EXPECT_TRUE(decoder_.Waiting());
  EXPECT_EQ(decoder_.Expire(), kEscKey);
  EXPECT_FALSE(decoder_.Waiting());
  // Twice in a row: two ESC keys, the second after its own delay.
  EXPECT_EQ(Keys("\033\033", false), (KeyList{kEscKey}));
  EXPECT_EQ(decoder_.Expire(), kEscKey);
  // A sequence in pieces is one key as long as each piece comes in time.
  EXPECT_TRUE(Keys("\033", false).empty());
  EXPECT_TRUE(Keys("[", false).empty());
  EXPECT_EQ(Keys("A"), (KeyList{kUp}));
}

TEST_F(KeyDecoderTest, CutShortSequences) {
  // The delay ran out inside a sequence: it is dropped, not an ESC.
  EXPECT_TRUE(Keys("\033[1;").empty());
  EXPECT_TRUE(Keys("\033O").empty());
  // A byte that no sequence holds ends it and is read afresh.
  EXPECT_EQ(Keys("\033[1\r"), (KeyList{{13, 0}}));
  EXPECT_EQ(Keys("\033[1\033[A"), (KeyList{kUp}));
  EXPECT_EQ(Keys("\033O\033"), (KeyList{kEscKey}));
}

TEST_F(KeyDecoderTest, TypedCharactersAreUtf8InEveryLocale) {
  for (const char* locale : {"C.UTF-8", "C"}) {
    SCOPED_TRACE(locale);
    ASSERT_NE(std::setlocale(LC_CTYPE, locale), nullptr);
    EXPECT_EQ(Keys("a\xc3\xa4\xe2\x95\x90\xe2\x82\xac\xf0\x9f\x98\x80\r\x7f\x03"),
              ((KeyList{{'a', 0}, {U'ä', 0}, {U'═', 0}, {U'€', 0}, {U'😀', 0}, {13, 0}, {8, 0}, {3, 0}})));
    // What is no UTF-8 is dropped whole, and the byte that broke a character
    // off is read afresh: x, Latin-1 ä, b, c leaves xbc.
    const struct {
      std::string Bytes;
      KeyList Expected;
    } cases[] = {
        {"x\xe4"
         "bc",
         {{'x', 0}, {'b', 0}, {'c', 0}}},
        {"\xc3"
         "b\xc3\xc3\xbc",
         {{'b', 0}, {U'ü', 0}}},
        {"\xc3\033[A", {kUp}},
        {"\xbf\x80z", {{'z', 0}}},          // stray continuation bytes
        {"\xe0\x80\x80z", {{'z', 0}}},      // an overlong form
        {"\xed\xa0\x80z", {{'z', 0}}},      // a surrogate
        {"\xf4\x90\x80\x80z", {{'z', 0}}},  // past U+10FFFF
        {"\xf0\x9f\x98"
         "z",
         {{'z', 0}}},  // cut short
    };
    for (const auto& c : cases) EXPECT_EQ(Keys(c.Bytes), c.Expected) << c.Bytes;
  }
}

TEST_F(KeyDecoderTest, FirstBindingOfASequenceCounts) {
  KeyDecoder terminal_first({{"\033[1~", kF1}, {"\033[1~", {0, 71}}});
  for (char byte : std::string("\033[1")) EXPECT_FALSE(terminal_first.Feed(static_cast<std::uint8_t>(byte)));
  EXPECT_EQ(terminal_first.Feed('~'), kF1);
}

}  // namespace
