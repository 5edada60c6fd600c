// A whole run, tagfile to message, across the two character sets: what
// reaches the message, byte for byte, for each tagfile set, message set,
// locale and Charset setting.
#include <gtest/gtest.h>

#include <string>

#include "browser/browse_tagfile.h"
#include "driver/run_program.h"
#include "support/scratch_folder.h"
#include "support/scripted_backend.h"

namespace {

// The same tagline in both sets: CP437 bytes (ü 81, ß E1, ☺ 01) and UTF-8.
const std::string kCp437Tagline =
    "Gr\x81\xE1"
    "e \x01";
// The literals are split before the "e" because a hex escape takes every hex digit that follows
// it, and "\x9Fe" would be read as a single escape.
const std::string kUtf8Tagline =
    "Gr\xC3\xBC\xC3\x9F"
    "e \xE2\x98\xBA";

// 81 can only continue a UTF-8 sequence, never start one, so these bytes settle the message's set
// whatever the locale is.
const std::string kCp437Message =
    "Gr\x81\xE1"
    "e\r\n";  // high bytes that are no UTF-8
const std::string kUtf8Message =
    "Gr\xC3\xBC\xC3\x9F"
    "e\n";  // valid UTF-8
// ASCII alone doesn't tell the set, so under AUTO the line ends do: with LF the locale decides,
// with CR LF the message counts as CP437.
const std::string kAsciiLfMessage = "Hi\n";
const std::string kAsciiCrLfMessage = "Hi\r\n";

// One run: what goes into the files, the locale and the keys, and the bytes expected after the
// message. The last three members have defaults, so most rows leave them out.
struct Case {
  const char* What;
  // Without its line end, which is added when the file is written.
  std::string Tagfile;
  std::string Message;
  Charset Locale;
  const char* Setting;  // the Charset setting
  std::string Appended;
  // Whole config lines with their line ends. They come after the standard ones, so a second
  // MarkSign here replaces the "*".
  std::string ConfigExtra = "";
  std::string Signature = "";
  std::string Typed = "";  // typed (as UTF-8 keys) after F10, and taken with Enter
};

// 100 characters, `one` and `other` in turn: one character repeated would
// be a ruler, and no tagline.
std::string Hundred(std::string_view one, std::string_view other) {
  // 50 pairs make 100 characters, but the length in bytes depends on the encoding: 200 for
  // two-byte characters, 400 for four-byte ones.
  std::string line;
  for (int i = 0; i < 50; ++i) line += std::string(one) + std::string(other);
  return line;
}

// Runs kelmo on MSG.TMP with Enter on the first tagline; what it appended.
std::string Appended(const Case& c) {
  // Created before the first file is written and kept until the message is read back, since every
  // file here goes by a bare name.
  ScratchFolder folder;
  // A fixed mark lets the expected text be spelled out as "... *tagline*".
  std::string config = "MarkSign = *\r\nCharset = " + std::string(c.Setting) + "\r\n" + c.ConfigExtra;
  if (!c.Signature.empty()) {
    config += "Signature = sig.txt\r\n";
    WriteBytes("sig.txt", c.Signature);
  }
  WriteBytes("kelmo.cfg", config);
  WriteBytes("tagfile.txt", c.Tagfile + "\r\n");
  // The upper-case .TMP extension is needed: a message under any other name would be left
  // untagged.
  WriteBytes("MSG.TMP", c.Message);
  ScriptedBackend backend;
  // The keys are queued in the order the browser reads them: F10, the text, then Enter. With
  // nothing typed, Enter alone takes the first tagline.
  if (!c.Typed.empty()) {
    backend.PressScan(Scan::F10);
    backend.Type(c.Typed);
  }
  backend.Press(KeyPair{13, 0});
  Run run(backend);
  // Set on the run itself, so the result doesn't depend on the locale the tests are started in.
  run.LocaleCharset = c.Locale;
  RunProgram(run, {"MSG.TMP"}, BrowseTagfile);
  const std::string after = ReadBytes("MSG.TMP");
  // Tagging may only add at the end; the message's own bytes have to come back unchanged.
  EXPECT_EQ(after.substr(0, c.Message.size()), c.Message);
  return after.substr(c.Message.size());
}

TEST(CharsetTagging, EachTagfileSetReachesEachMessageSet) {
  constexpr Charset kUtf8Locale = Charset::Utf8;
  // A locale that is not UTF-8 counts as CP437.
  constexpr Charset kCLocale = Charset::Cp437;
  std::string big_old_message(70 * 1024, 'x');
  // The message is 71680 + 11 = 71691 bytes long, so its last 65536 start at offset 6155, well
  // past this byte at 10. What remains is ASCII with LF, and the UTF-8 locale decides.
  big_old_message[10] = '\x81';  // outside the last 64 KiB, which decide
  big_old_message += "\nlast line\n";
  // Cuts are counted in characters: 70 two-byte ones are 140 bytes and 70 four-byte ones 280. A
  // character that CP437 lacks becomes one "?", however many bytes it had. The typed dash shows
  // when conversion happens: in a UTF-8 locale it stays a dash until the CP437 message turns it
  // into "?", while in the C locale it is already "-" when typed and stays so even in UTF-8 mail.
  // Signatures are converted as well, and take the message's line ends.
  const Case cases[] = {
      {"CP437 collection into UTF-8 mail", kCp437Tagline, kUtf8Message, kCLocale, "AUTO", "... *" + kUtf8Tagline + "*"},
      {"CP437 collection into a CR LF ASCII message: CP437 from the PC", kCp437Tagline, kAsciiCrLfMessage, kUtf8Locale,
       "AUTO", "... *" + kCp437Tagline + "*"},
      {"CP437 collection into an LF ASCII message: the UTF-8 locale", kCp437Tagline, kAsciiLfMessage, kUtf8Locale,
       "AUTO", "... *" + kUtf8Tagline + "*"},
      {"CP437 collection into an LF ASCII message: another locale", kCp437Tagline, kAsciiLfMessage, kCLocale, "AUTO",
       "... *" + kCp437Tagline + "*"},
      {"UTF-8 tagfile into a CP437 message, what CP437 lacks as ?",
       kUtf8Tagline + " \xE2\x80\x94 \xE2\x80\x9Cx\xE2\x80\x9D", kCp437Message, kUtf8Locale, "AUTO",
       "... *" + kCp437Tagline + " ? ?x?*"},
      {"UTF-8 tagfile into UTF-8 mail in the C locale", kUtf8Tagline, kUtf8Message, kCLocale, "AUTO",
       "... *" + kUtf8Tagline + "*"},
      {"UTF-8 tagfile into an LF ASCII message in the C locale", kUtf8Tagline, kAsciiLfMessage, kCLocale, "AUTO",
       "... *" + kCp437Tagline + "*"},
      {"forced CP437: bytes pass as they are", kUtf8Tagline, kUtf8Message, kUtf8Locale, "CP437",
       "... *" + kUtf8Tagline + "*"},
      {"forced UTF-8: bytes pass as they are", kCp437Tagline, kCp437Message, kCLocale, "UTF-8",
       "... *" + kCp437Tagline + "*"},
      {"any other value is AUTO", kCp437Tagline, kUtf8Message, kCLocale, "LATIN1", "... *" + kUtf8Tagline + "*"},
      {"tab stays, 127 and 255 become their characters", "\x01\t\x7F\xFF\x84", kUtf8Message, kCLocale, "AUTO",
       "... *\xE2\x98\xBA\t\xE2\x8C\x82\xC2\xA0\xC3\xA4*"},
      {"plain ASCII passes into either", "plain words", kCp437Message, kUtf8Locale, "AUTO", "... *plain words*"},
      {"a byte-order mark makes an ASCII message UTF-8", kCp437Tagline, "\xEF\xBB\xBFHi\r\n", kCLocale, "AUTO",
       "... *" + kUtf8Tagline + "*"},
      {"only the message's last 64 KiB decide", kCp437Tagline, big_old_message, kUtf8Locale, "AUTO",
       "... *" + kUtf8Tagline + "*"},
      {"CP437 collection into a CP437 message: bytes as they are", kCp437Tagline, kCp437Message, kUtf8Locale, "AUTO",
       "... *" + kCp437Tagline + "*"},
      {"a wide character, a smiley and a bidi control pass into UTF-8 mail as they are",
       "\xE4\xB8\xAD \xE2\x98\xBA \xE2\x80\xAEx", kUtf8Message, kUtf8Locale, "AUTO",
       "... *\xE4\xB8\xAD \xE2\x98\xBA \xE2\x80\xAEx*"},
      // The 70-character cut never falls inside a character.
      {"70 of 100 two-byte characters", Hundred("\xC3\xA4", "\xC3\xB6"), kUtf8Message, kUtf8Locale, "AUTO",
       "... *" + Hundred("\xC3\xA4", "\xC3\xB6").substr(0, 140) + "*"},
      {"70 of 100 three-byte characters, into CP437 as ?", Hundred("\xE2\x80\x94", "\xE2\x80\x93"), kCp437Message,
       kUtf8Locale, "AUTO", "... *" + std::string(70, '?') + "*"},
      {"70 of 100 four-byte characters", Hundred("\xF0\x9F\x98\x80", "\xF0\x9F\x98\x81"), kUtf8Message, kCLocale,
       "AUTO", "... *" + Hundred("\xF0\x9F\x98\x80", "\xF0\x9F\x98\x81").substr(0, 280) + "*"},
      // Typed text is in the tagfile's set, a plain ASCII one's the locale's.
      {"typed into a plain ASCII tagfile in a UTF-8 locale, into a CP437 message", "plain", kCp437Message, kUtf8Locale,
       "AUTO",
       "... *Gr\x81\xE1"
       "e \x01 ?*",
       "", "", "Grüße ☺ —"},
      {"typed into a plain ASCII tagfile in the C locale, into UTF-8 mail", "plain", kUtf8Message, kCLocale, "AUTO",
       "... *" + kUtf8Tagline + " -*", "", "", "Grüße ☺ —"},  // the dash typed as its look-alike
      {"typed into a UTF-8 tagfile, into UTF-8 mail", kUtf8Tagline, kUtf8Message, kCLocale, "AUTO",
       "... *" + kUtf8Tagline + " \xE2\x80\x94*", "", "", "Grüße ☺ —"},
      {"a CP437 mark into UTF-8 mail", "x", kUtf8Message, kCLocale, "AUTO", "... \xE2\x96\xA0x\xE2\x96\xA0",
       "MarkSign = \xFE\r\n"},
      {"a CP437 signature into UTF-8 mail, in the message's LF line ends", "x", kUtf8Message, kCLocale, "AUTO",
       "-- \n\xE2\x98\xBA Gr\xC3\xBC\xC3\x9F"
       "e\n... *x*",
       "",
       "-- \r\n\x01 Gr\x81\xE1"
       "e\r\n"},
      {"a UTF-8 signature into a CP437 message", "x", kCp437Message, kCLocale, "AUTO",
       "\x01 Gr\x81\xE1"
       "e \xC4?\r\n... *x*",
       "",
       "\xE2\x98\xBA Gr\xC3\xBC\xC3\x9F"
       "e \xE2\x94\x80\xE2\x82\xAC\r\n"},
  };
  for (const Case& c : cases) {
    // Names the row in a failure, since all rows share the one expectation below.
    SCOPED_TRACE(c.What);
    EXPECT_EQ(Appended(c), c.Appended);
  }
}

}  // namespace
