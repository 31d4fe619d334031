// Reading the key of an index from the CREATE INDEX statement SQLite keeps
// in its schema table.
#pragma once

#include <string>
#include <string_view>

namespace quillet {

// The text of the key list of a CREATE INDEX statement, between its
// parentheses and without surrounding blanks: for
// `CREATE INDEX "x(" ON t (lower(name) DESC, id)` it is `lower(name) DESC, id`.
// Quoted names, string literals and comments are skipped over. Empty when the
// statement has no balanced key list.
std::string IndexKeyText(std::string_view createIndexSql);

}  // namespace quillet
