// The little of Unicode that names need: reading UTF-8 a character at a
// time, which characters are letters or digits, and letter case folding.
// Names come from catalogs as UTF-8; a byte that starts no valid sequence
// counts as one character of its own, so no input is ever refused.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace quillet {

// One character of UTF-8 text: its code point (the byte itself where the
// bytes are no valid sequence) and how many bytes it takes.
struct Utf8Character {
  char32_t code;
  std::size_t length;
  bool valid;
};

// The character that begins at byte at of text (at < text.size()).
Utf8Character NextUtf8(std::string_view text, std::size_t at);

// Appends the UTF-8 form of code to text.
void AppendUtf8(std::string& text, char32_t code);

// Whether c is a letter, a mark or a decimal digit of any script.
bool IsNameLetterOrDigit(char32_t c);

// c's simple case folding (one character to one), or c itself.
char32_t FoldCase(char32_t c);

// text with every character case-folded; invalid bytes kept as they are.
std::string FoldText(std::string_view text);

}  // namespace quillet
