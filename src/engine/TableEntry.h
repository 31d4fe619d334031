// How a table's owner and name become the one text that the table list shows
// and the command line takes, and back. A name may hold a full stop, so a
// part that would make the text ambiguous is written in double quotes.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quillet {

// A table's owner (absent where the server has none) and name, apart.
struct TableEntryParts {
  std::optional<std::string> owner;
  std::string table;
};

// The entry text of a table: "owner.table", or "table" where there is no
// owner. A part that is empty, holds "." or begins with a double quote is
// written in double quotes, each of its double quotes doubled, so that the
// text reads back one way only: "archive.Customer" (a table with a full stop
// in its name), "x.y".z, "" (an empty name).
std::string TableEntryText(const std::optional<std::string>& owner, std::string_view table);

// The parts an entry text names, read back by the same rules. An unquoted
// text is split at its first "." into owner and table, as entries were
// always written; a quoted part is read to its closing quote. A text that
// follows no rule (an unclosed quote, text after a quoted table) is taken
// whole as a table name.
TableEntryParts ParseTableEntry(std::string_view entry);

}  // namespace quillet
