#include "catalog/TableFilter.h"

#include "common/Text.h"

namespace quillet {
namespace {

bool SameLetter(char a, char b) { return UpperAscii(a) == UpperAscii(b); }

// Greedy matching that returns to the last "*" on a mismatch: each "*" only
// ever moves forward, so the work stays within entry size times pattern size.
bool MatchesWildcard(std::string_view entry, std::string_view pattern) {
  std::size_t e = 0, p = 0;
  std::size_t starAt = std::string_view::npos, resumeAt = 0;
  while (e < entry.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      starAt = p++;
      resumeAt = e;
    } else if (p < pattern.size() && (pattern[p] == '?' || SameLetter(pattern[p], entry[e]))) {
      ++p;
      ++e;
    } else if (starAt != std::string_view::npos) {
      p = starAt + 1;
      e = ++resumeAt;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

bool ContainsIgnoringAsciiCase(std::string_view entry, std::string_view part) {
  if (part.size() > entry.size()) return false;
  for (std::size_t at = 0; at + part.size() <= entry.size(); ++at)
    if (EqualIgnoringAsciiCase(entry.substr(at, part.size()), part)) return true;
  return false;
}

}  // namespace

bool MatchesTableFilter(std::string_view entry, std::string_view filter) {
  if (filter.find_first_of("*?") != std::string_view::npos) return MatchesWildcard(entry, filter);
  return ContainsIgnoringAsciiCase(entry, filter);
}

}  // namespace quillet
