/*
 * Tells whether a word is a reserved keyword, in any ASCII letter case. The table is checked for
 * order while compiling, and an index of where each first letter begins is worked out from it then
 * too. A lookup upper-cases the word, takes the range of its first letter and runs a binary search
 * there, so a keyword added out of place stops the build instead of being missed.
 */
#include "generator/ReservedWords.h"

#include "common/Text.h"

#include <algorithm>
#include <array>

namespace quillet {
namespace {

// The reserved keywords of Transact-SQL, upper case, in byte order so that a
// binary search finds them.
constexpr auto kReservedWords = std::to_array<std::string_view>({
    "ADD", "ALL", "ALTER", "AND", "ANY", "AS", "ASC", "AUTHORIZATION", "BACKUP", "BEGIN", "BETWEEN", "BREAK",
    "BROWSE", "BULK", "BY", "CASCADE", "CASE", "CHECK", "CHECKPOINT", "CLOSE", "CLUSTERED", "COALESCE",
    "COLLATE", "COLUMN", "COMMIT", "COMPUTE", "CONSTRAINT", "CONTAINS", "CONTAINSTABLE", "CONTINUE", "CONVERT",
    "CREATE", "CROSS", "CURRENT", "CURRENT_DATE", "CURRENT_TIME", "CURRENT_TIMESTAMP", "CURRENT_USER", "CURSOR",
    "DATABASE", "DBCC", "DEALLOCATE", "DECLARE", "DEFAULT", "DELETE", "DENY", "DESC", "DISK", "DISTINCT",
    "DISTRIBUTED", "DOUBLE", "DROP", "DUMP", "ELSE", "END", "ERRLVL", "ESCAPE", "EXCEPT", "EXEC", "EXECUTE",
    "EXISTS", "EXIT", "EXTERNAL", "FETCH", "FILE", "FILLFACTOR", "FOR", "FOREIGN", "FREETEXT", "FREETEXTTABLE",
    "FROM", "FULL", "FUNCTION", "GOTO", "GRANT", "GROUP", "HAVING", "HOLDLOCK", "IDENTITY", "IDENTITYCOL",
    "IDENTITY_INSERT", "IF", "IN", "INDEX", "INNER", "INSERT", "INTERSECT", "INTO", "IS", "JOIN", "KEY", "KILL",
    "LEFT", "LIKE", "LINENO", "LOAD", "MERGE", "NATIONAL", "NOCHECK", "NONCLUSTERED", "NOT", "NULL", "NULLIF",
    "OF", "OFF", "OFFSETS", "ON", "OPEN", "OPENDATASOURCE", "OPENQUERY", "OPENROWSET", "OPENXML", "OPTION",
    "OR", "ORDER", "OUTER", "OVER", "PERCENT", "PIVOT", "PLAN", "PRECISION", "PRIMARY", "PRINT", "PROC",
    "PROCEDURE", "PUBLIC", "RAISERROR", "READ", "READTEXT", "RECONFIGURE", "REFERENCES", "REPLICATION",
    "RESTORE", "RESTRICT", "RETURN", "REVERT", "REVOKE", "RIGHT", "ROLLBACK", "ROWCOUNT", "ROWGUIDCOL", "RULE",
    "SAVE", "SCHEMA", "SECURITYAUDIT", "SELECT", "SEMANTICKEYPHRASETABLE", "SEMANTICSIMILARITYDETAILSTABLE",
    "SEMANTICSIMILARITYTABLE", "SESSION_USER", "SET", "SETUSER", "SHUTDOWN", "SOME", "STATISTICS",
    "SYSTEM_USER", "TABLE", "TABLESAMPLE", "TEXTSIZE", "THEN", "TO", "TOP", "TRAN", "TRANSACTION", "TRIGGER",
    "TRUNCATE", "TRY_CONVERT", "TSEQUAL", "UNION", "UNIQUE", "UNPIVOT", "UPDATE", "UPDATETEXT", "USE", "USER",
    "VALUES", "VARYING", "VIEW", "WAITFOR", "WHEN", "WHERE", "WHILE", "WITH", "WRITETEXT",
});

// Looks for a neighbour pair whose left word is equal to or above the right, so duplicates fail as
// well. In byte order "_" comes after the capitals, which puts "IDENTITYCOL" before
// "IDENTITY_INSERT".
static_assert(std::ranges::adjacent_find(kReservedWords, std::ranges::greater_equal{}) == kReservedWords.end(),
              "the reserved word table must be strictly ascending");
// The index below subtracts 'A' from the first character; a smaller one would wrap round to a huge
// number.
static_assert(std::ranges::all_of(kReservedWords, [](std::string_view w) { return w[0] >= 'A' && w[0] <= 'Z'; }),
              "every reserved word begins with an upper-case letter");

// Where the words of each first letter begin in kReservedWords: those of
// letter c are [kFirstOf[c - 'A'], kFirstOf[c - 'A' + 1]).
constexpr std::array<std::size_t, 27> kFirstOf = [] {
  // One entry more than there are letters, so that 'Z' too has an end to its range.
  std::array<std::size_t, 27> first{};
  for (std::size_t letter = 0, i = 0; letter < first.size(); ++letter) {
    while (i < kReservedWords.size() && static_cast<std::size_t>(kReservedWords[i][0] - 'A') < letter) ++i;
    // The eight words in A make the entry for B 8. A letter without words, such as Q, gets the
    // same start as the next one and so an empty range.
    first[letter] = i;
  }
  return first;
}();

}  // namespace

bool IsReservedWord(std::string_view word) {
  // Every name of every column is looked up: no word longer than the
  // longest keyword can be one, and the others are upper-cased on the stack.
  constexpr std::size_t kLongest = std::ranges::max(kReservedWords, {}, &std::string_view::size).size();
  // Must come before the copy into upper, which has room for kLongest characters only, and before
  // word[0] is read.
  if (word.empty() || word.size() > kLongest) return false;
  const char first = UpperAscii(word[0]);
  // Any other first character, such as "_", would index outside kFirstOf.
  if (first < 'A' || first > 'Z') return false;
  std::array<char, kLongest> upper;
  for (std::size_t i = 0; i < word.size(); ++i) upper[i] = UpperAscii(word[i]);
  const auto letter = static_cast<std::size_t>(first - 'A');
  // For "order" the letter is 14, so only the words in O are searched and "ORDER" is found;
  // "orders" falls in the same range and matches none.
  return std::binary_search(kReservedWords.begin() + kFirstOf[letter], kReservedWords.begin() + kFirstOf[letter + 1],
                            std::string_view(upper.data(), word.size()));
}

}  // namespace quillet
