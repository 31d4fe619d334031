/*
 * Feeds each text to three functions that must agree: whether it holds a control character, how it
 * reads with such characters escaped, and what the first of them is called. Where there is none,
 * the text comes back unchanged and the words are empty. The cases cover one-byte controls as well
 * as those that take two or three bytes in UTF-8.
 */
#include "common/VisibleText.h"

#include <gtest/gtest.h>

namespace quillet {
namespace {

TEST(VisibleText, ControlCharactersAreShownAndNamed) {
  const struct {
    std::string text;
    bool holds;
    std::string visible;
    std::string words;
  } cases[] = {
      {"Customer", false, "Customer", ""},
      {"", false, "", ""},
      {"t\ngo\ndrop table Payroll\ngo", true, "t\\ngo\\ndrop table Payroll\\ngo", "a line break"},
      {"cr\r\n", true, "cr\\r\\n", "a line break"},
      {"a\tb", true, "a\\tb", "a tab"},
      {std::string("nul\0x", 5), true, "nul\\x00x", "the control character \\x00"},
      {"\x01\x1f", true, "\\x01\\x1f", "the control character \\x01"},
      {"del\x7f", true, "del\\x7f", "the control character \\x7f"},
      {"esc\x1b[31m", true, "esc\\x1b[31m", "the control character \\x1b"},
      {"n\xc2\x85l", true, "n\\u0085l", "a line break"},
      {"c1\xc2\x9f", true, "c1\\u009f", "the control character \\u009f"},
      {"ls\xe2\x80\xa8 ps\xe2\x80\xa9", true, "ls\\u2028 ps\\u2029", "a line break"},
      // Letters outside ASCII, a backslash and a lone continuation byte stay.
      {"Stra\xc3\x9f" "e \\n \xc2\xa0 \xe2\x80\xa7 \x85", false, "Stra\xc3\x9f" "e \\n \xc2\xa0 \xe2\x80\xa7 \x85", ""},
      {"end\xc2", false, "end\xc2", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.visible);
    EXPECT_EQ(HoldsControlCharacter(c.text), c.holds);
    EXPECT_EQ(VisibleText(c.text), c.visible);
    // Just the first one is named: the text of \x01 and \x1f gives words for \x01 alone.
    EXPECT_EQ(FirstControlCharacterInWords(c.text), c.words);
  }
}

}  // namespace
}  // namespace quillet
