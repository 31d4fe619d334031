// The files of --output-dir: one per table, each named after its own table
// only, so that a table's file keeps its name whatever other tables come and
// go, and marked as written by Quillet.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quillet {

// One file name per table list entry, in order. The name is "<owner>.<table>
// .sql", or "<table>.sql" where the server has no owners, with "/" and NUL
// made "_", a leading "." made "_" and an empty part "_". A name that could
// stand for another table gets "_" and eight hexadecimal digits of a hash of
// the exact entry text before ".sql": one with a character replaced, one cut
// short to leave room on every file system, one whose owner holds a ".", and
// every one of names that differ only in letter case (as a case-insensitive
// file system would see them). No name depends on the list's order.
std::vector<std::string> ScriptFileNames(const std::vector<std::string>& entries);

// The first line of each file written into an --output-dir, CR LF ended: it
// marks the file as Quillet's, for --prune, and names the file's table entry
// (with control characters shown visibly, so that it stays one line).
std::string GeneratedFileMark(std::string_view entry);

// Whether content begins with a generated file's mark.
bool HasGeneratedFileMark(std::string_view content);

}  // namespace quillet
