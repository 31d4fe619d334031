// Which table list entries a filter shows: the one rule that the window's
// filter box and quillet-script --match share.
#pragma once

#include <string_view>

namespace quillet {

// Whether entry matches filter, comparing ASCII letters without regard to
// case and every other byte exactly. A filter holding "*" or "?" is a
// wildcard pattern over the whole entry: "*" stands for any run of bytes
// (also none), "?" for exactly one byte. Any other filter matches the
// entries that contain it; the empty filter matches every entry.
bool MatchesTableFilter(std::string_view entry, std::string_view filter);

}  // namespace quillet
