/*
 * Decodes and encodes UTF-8, and folds the case of whole strings on top of both. NextUtf8 reports
 * a length of at least 1 whatever the bytes are, so a loop that adds it, as FoldText does, moves
 * on and ends.
 */
#include "common/Unicode.h"

namespace quillet {

Utf8Character NextUtf8(std::string_view text, std::size_t at) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(at);
  const Utf8Character single{lead, 1, lead < 0x80};
  std::size_t length = 0;
  char32_t code = 0, least = 0;
  if (lead < 0x80) return single;
  // least is the smallest code point that needs this many bytes, kept for the overlong test below.
  // For E2 82 AC the lead gives 0x02, the second byte makes it 0x82 and the third 0x20AC.
  if (lead >= 0xC2 && lead <= 0xDF) length = 2, code = lead & 0x1F, least = 0x80;
  else if (lead >= 0xE0 && lead <= 0xEF) length = 3, code = lead & 0x0F, least = 0x800;
  else if (lead >= 0xF0 && lead <= 0xF4) length = 4, code = lead & 0x07, least = 0x10000;
  else return single;
  // A sequence cut off by the end of text yields its lead byte alone; without this test the loop
  // would read past the end.
  if (at + length > text.size()) return single;
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(at + i) & 0xC0) != 0x80) return single;
    code = (code << 6) | (byte(at + i) & 0x3F);
  }
  // Overlong forms, surrogates and values past U+10FFFF are no characters.
  if (code < least || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF) return single;
  return {code, length, true};
}

void AppendUtf8(std::string& text, char32_t code) {
  if (code < 0x80) {
    text += static_cast<char>(code);
  } else if (code < 0x800) {
    text += static_cast<char>(0xC0 | (code >> 6));
    text += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    text += static_cast<char>(0xE0 | (code >> 12));
    text += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    text += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    text += static_cast<char>(0xF0 | (code >> 18));
    text += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    text += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    text += static_cast<char>(0x80 | (code & 0x3F));
  }
}

std::string FoldText(std::string_view text) {
  std::string folded;
  folded.reserve(text.size());
  // ASCII text, the usual case, folds byte by byte.
  std::size_t i = 0;
  for (; i < text.size() && static_cast<unsigned char>(text[i]) < 0x80; ++i)
    folded += (text[i] >= 'A' && text[i] <= 'Z') ? static_cast<char>(text[i] - 'A' + 'a') : text[i];
  while (i < text.size()) {
    const Utf8Character c = NextUtf8(text, i);
    // An invalid byte is copied raw, because encoding its code would change it: 0xFF would become
    // the two bytes C3 BF.
    if (c.valid) AppendUtf8(folded, FoldCase(c.code));
    else folded += text[i];
    i += c.length;
  }
  return folded;
}

}  // namespace quillet
