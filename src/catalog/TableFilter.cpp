#include "catalog/TableFilter.h"

#include "common/Unicode.h"

#include <string>

namespace quillet {
namespace {

// The characters of text, case-folded. A byte that is no UTF-8 stands for
// itself, apart from every character (a lone surrogate value is no character).
std::u32string Characters(std::string_view text) {
  std::u32string characters;
  characters.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const Utf8Character c = NextUtf8(text, i);
    characters.push_back(c.valid ? FoldCase(c.code) : 0xDC00 + static_cast<unsigned char>(text[i]));
    i += c.length;
  }
  return characters;
}

// Greedy matching that returns to the last "*" on a mismatch: each "*" only
// ever moves forward, so the work stays within entry size times pattern size.
bool MatchesWildcard(std::u32string_view entry, std::u32string_view pattern) {
  std::size_t e = 0, p = 0;
  std::size_t starAt = std::u32string_view::npos, resumeAt = 0;
  while (e < entry.size()) {
    if (p < pattern.size() && pattern[p] == U'*') {
      starAt = p++;
      resumeAt = e;
    } else if (p < pattern.size() && (pattern[p] == U'?' || pattern[p] == entry[e])) {
      ++p;
      ++e;
    } else if (starAt != std::u32string_view::npos) {
      p = starAt + 1;
      e = ++resumeAt;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == U'*') ++p;
  return p == pattern.size();
}

}  // namespace

bool MatchesTableFilter(std::string_view entry, std::string_view filter) {
  const std::u32string characters = Characters(entry), wanted = Characters(filter);
  if (filter.find_first_of("*?") != std::string_view::npos) return MatchesWildcard(characters, wanted);
  return characters.find(wanted) != std::u32string::npos;
}

}  // namespace quillet
