// Which table list entries a filter shows: the one rule that the window's
// filter box and quillet-script --match share.
#pragma once

#include <string_view>

namespace quillet {

// Whether entry matches filter, comparing characters (UTF-8) without regard
// to letter case in any script that Unicode folds; a byte that is no UTF-8
// compares as itself. A filter holding "*" or "?" is a wildcard pattern over
// the whole entry: "*" stands for any run of characters (also none), "?" for
// exactly one character. Any other filter matches the entries that contain
// it; the empty filter matches every entry.
bool MatchesTableFilter(std::string_view entry, std::string_view filter);

}  // namespace quillet
