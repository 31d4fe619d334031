// The order in which tables are shown and generated: the system locale's
// case-sensitive collation of the whole entry texts.
#pragma once

#include <string>
#include <vector>

namespace quillet {

// Sorts entries (8-bit text in the locale's encoding) by the collation of the
// locale that LC_ALL, LC_COLLATE or LANG select. Stable for equal entries.
void SortTableNames(std::vector<std::string>& entries);

}  // namespace quillet
