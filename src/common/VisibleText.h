// Names with control characters in them: a catalog may hold a table or
// column whose name carries a line break, which the script cannot hold and
// a list or a message must not show raw.
#pragma once

#include <string>
#include <string_view>

namespace quillet {

// Whether text holds a control character: an ASCII one (below 0x20, or
// 0x7F), a UTF-8 encoded C1 control (U+0080 to U+009F), or the line or
// paragraph separator (U+2028, U+2029).
bool HoldsControlCharacter(std::string_view text);

// What the first control character of text is, in words: "a line break"
// (CR, LF, U+0085, U+2028, U+2029), "a tab", or "the control character \x01"
// with its visible form. Empty when text holds none.
std::string FirstControlCharacterInWords(std::string_view text);

// text with each control character written visibly: "\n", "\r", "\t",
// "\x01" (two lower-case hex digits) for ASCII ones, "\u0085" (four hex
// digits) for the others. Every other byte stays as it is.
std::string VisibleText(std::string_view text);

}  // namespace quillet
