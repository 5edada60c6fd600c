#include "browser/adopt_tagline.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/browser_test.h"
#include "support/screen_picture.h"

namespace {

class AdoptTaglineTest : public BrowserTest {
 protected:
  // Presses a `presses` times, each but the last followed by Esc in the
  // dialog, then `ending` in it; the level's tagline.
  std::string Adopt(int presses, std::string_view ending = "\r") {
    for (int i = 1; i <= presses; ++i) {
      backend_.Type("a");
      if (i < presses) backend_.Type("\x1B");
    }
    if (ending == "F10")
      backend_.PressScan(Scan::F10);
    else
      backend_.Type(ending);
    return TagLevel("t.txt");
  }

  // Whether any frame shown held `text` on some row.
  bool EverShown(std::string_view text) const {
    for (const Screen& frame : backend_.Frames())
      for (int row = 1; row <= frame.Rows; ++row)
        if (RowPicture(frame, row).find(text) != std::string::npos) return true;
    return false;
  }
};

constexpr std::string_view kReply =
    "Ann wrote:\r\n"
    "> ... *First*\r\n"
    ">> ... +Second, two deep+\r\n"
    "> > ... Third, with blanks and no mark\r\n"
    "| ... *Fourth, after a bar*\r\n"
    "> ...and then the fifth only looks like one\r\n"
    "\r\n"
    "Regards\r\n";

TEST_F(AdoptTaglineTest, OffersTheLastQuotedOneThenEachBeforeItRoundAgain) {
  WriteTagfile("t.txt", {"Own"});
  const std::vector<std::string> offered = {"Fourth, after a bar", "Third, with blanks and no mark", "Second, two deep",
                                            "First", "Fourth, after a bar"};
  for (std::size_t presses = 1; presses <= offered.size(); ++presses) {
    SCOPED_TRACE(presses);
    WriteBytes("MSG.TMP", kReply);
    tagging_ = {};
    run_.DoneFlag = false;
    // Enter takes it once: the tagfile stays as it was, and so does the message.
    EXPECT_EQ(Adopt(static_cast<int>(presses)), offered[presses - 1]);
    EXPECT_EQ(ReadBytes("t.txt"), TagfileBytes({"Own"}));
    EXPECT_EQ(ReadBytes("MSG.TMP"), kReply);
  }
}

TEST_F(AdoptTaglineTest, WhatTheTagfileHoldsAlreadyIsPassedOver) {
  // Compared as the list's taglines are, without the blanks around them.
  WriteTagfile("t.txt", {"  Fourth, after a bar ", "Second, two deep"});
  WriteBytes("MSG.TMP", kReply);
  EXPECT_EQ(Adopt(2), "First");
}

TEST_F(AdoptTaglineTest, WhatAOffersOfEachKindOfLine) {
  const struct {
    std::string Message;
    std::vector<std::string> Tagfile;  // in CP437 when the message is
    std::string Offered;               // "" for "No tagline to adopt"
  } cases[] = {
      {"> ... *Star*\r\n", {"Own"}, "Star"},
      {">>>> ... +Plus, four deep+\n", {"Own"}, "Plus, four deep"},
      {"> | > ... None\n", {"Own"}, "None"},
      {"> ... ✱Grüße✱\n", {"Own ä"}, "Grüße"},
      // A plain ASCII tagfile takes what is typed in the locale's set, CP437 here.
      {"> ... ✱Grüße✱\n",
       {"Own"},
       "Gr\x81\xE1"
       "e"},
      {"> ... \xFEGr\x81\xE1"
       "e\xFE\r\n",
       {"Own"},
       "Gr\x81\xE1"
       "e"},
      // A CP437 message into a UTF-8 tagfile: the text as if typed there.
      {"> ... *Gr\x81\xE1"
       "e*\r\n",
       {"Own \xC3\xA4"},
       "Grüße"},
      // A UTF-8 message into a CP437 tagfile: look-alikes where CP437 lacks one.
      {"> ... *“Grüße” – bye*\n",
       {"Own \x84"},
       "\"Gr\x81\xE1"
       "e\" - bye"},
      // Already there once in the tagfile's set, as F10 would find it: nothing to adopt.
      {"> ... *“Grüße” – bye*\n",
       {"Own \x84",
        "\"Gr\x81\xE1"
        "e\" - bye"},
       ""},
      // A line the list shows cut is another tagline than its first 70 characters.
      {"> ... *" + std::string(70, 'x') + "*\n", {std::string(70, 'x') + "yz"}, std::string(70, 'x')},
      {"> ...and then\r\n", {"Own"}, ""},
      {"Hello, no quotes here\r\n... *Mine*", {"Own"}, ""},
      {"", {"Own"}, ""},
      {"> ... *Own*\r\n", {"Own"}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.Message));
    WriteBytes("MSG.TMP", c.Message);
    WriteTagfile("t.txt", c.Tagfile);
    tagging_ = {};
    run_.DoneFlag = false;
    backend_ = ScriptedBackend();
    backend_.Type("a");
    // With nothing to adopt, the message line takes a key, then Esc ends the list.
    backend_.Type(c.Offered.empty() ? "x\x1B" : "\r");
    EXPECT_EQ(TagLevel("t.txt"), c.Offered);
    EXPECT_EQ(EverShown("No tagline to adopt"), c.Offered.empty());
    EXPECT_EQ(ReadBytes("MSG.TMP"), c.Message);
  }
}

TEST_F(AdoptTaglineTest, F10StoresItByteForByteAndTakesIt) {
  const struct {
    std::string_view Quoted;
    std::string Own;
    std::string Stored;
  } cases[] = {
      {"> ... *Never trust a computer you can't lift*\r\n", "Own", "Never trust a computer you can't lift"},
      {"> ... ✱Grüße aus Köln – ½ €✱\n", "Own ä", "Grüße aus Köln – ½ €"},
      {"> ... \xFEGr\x81\xE1"
       "e \xAB\xFE\r\n",
       "Own \x84",
       "Gr\x81\xE1"
       "e \xAB"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Stored);
    WriteBytes("MSG.TMP", c.Quoted);
    WriteTagfile("t.txt", {c.Own});
    tagging_ = {};
    run_.DoneFlag = false;
    EXPECT_EQ(Adopt(1, "F10"), c.Stored);
    EXPECT_EQ(ReadBytes("t.txt"), TagfileBytes({c.Own, c.Stored}));
  }
}

TEST_F(AdoptTaglineTest, TheDialogKeepsItsTypedTextUntilAIsPressed) {
  WriteTagfile("t.txt", {"Own"});
  WriteBytes("MSG.TMP", "> ... *Quoted*\r\n");
  // Typed, left with Esc; a puts the quoted one in its place, Esc; F10 shows that one again.
  backend_.PressScan(Scan::F10);
  backend_.Type(
      "typed\x1B"
      "a\x1B");
  backend_.PressScan(Scan::F10);
  backend_.Type("\r");
  EXPECT_EQ(TagLevel("t.txt"), "Quoted");
}

}  // namespace
