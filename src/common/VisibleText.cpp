/*
 * Finds control characters in UTF-8 text and writes them as escapes. ControlAt recognises one at a
 * given byte and Visible spells it; the three public functions walk the text with them and differ
 * in what they do with a find.
 */
#include "common/VisibleText.h"

#include <cstdint>

namespace quillet {
namespace {

// The control character that starts at text[at]: its code point and its
// length in bytes, or a length of 0 when none starts there.
struct Control {
  std::uint32_t code = 0;
  std::size_t length = 0;
};

Control ControlAt(std::string_view text, std::size_t at) {
  // Bytes past the end read as 0, so a sequence cut short matches none of the multi-byte tests.
  const auto byte = [&](std::size_t i) { return i < text.size() ? static_cast<unsigned char>(text[i]) : 0u; };
  const unsigned first = byte(at);
  if (first < 0x20 || first == 0x7F) return {first, 1};
  if (first == 0xC2 && byte(at + 1) >= 0x80 && byte(at + 1) <= 0x9F) return {byte(at + 1), 2};
  // The last byte carries the difference: 0xA8 gives 0x2000 + 0xA8 - 0x80 = 0x2028.
  if (first == 0xE2 && byte(at + 1) == 0x80 && (byte(at + 2) == 0xA8 || byte(at + 2) == 0xA9))
    return {0x2000u + byte(at + 2) - 0x80u, 3};
  return {};
}

std::string Visible(const Control& c) {
  static const char* const kHex = "0123456789abcdef";
  switch (c.code) {
    case '\n': return "\\n";
    case '\r': return "\\r";
    case '\t': return "\\t";
    default: break;
  }
  if (c.length == 1) return std::string{'\\', 'x', kHex[c.code >> 4], kHex[c.code & 0xF]};
  return std::string{'\\', 'u', kHex[(c.code >> 12) & 0xF], kHex[(c.code >> 8) & 0xF], kHex[(c.code >> 4) & 0xF],
                     kHex[c.code & 0xF]};
}

}  // namespace

bool HoldsControlCharacter(std::string_view text) {
  // Stepping by single bytes finds nothing false inside valid UTF-8, since neither ASCII values
  // nor lead bytes occur as continuation bytes.
  for (std::size_t i = 0; i < text.size(); ++i)
    if (ControlAt(text, i).length > 0) return true;
  return false;
}

std::string FirstControlCharacterInWords(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const Control c = ControlAt(text, i);
    if (c.length == 0) continue;
    if (c.code == '\n' || c.code == '\r' || c.code == 0x85 || c.code == 0x2028 || c.code == 0x2029)
      return "a line break";
    if (c.code == '\t') return "a tab";
    return "the control character " + Visible(c);
  }
  return {};
}

std::string VisibleText(std::string_view text) {
  std::string visible;
  visible.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const Control c = ControlAt(text, i);
    if (c.length == 0) {
      visible += text[i++];
    } else {
      visible += Visible(c);
      // Skips the whole sequence; a step of one would leave its remaining bytes raw behind the
      // escape.
      i += c.length;
    }
  }
  return visible;
}

}  // namespace quillet
