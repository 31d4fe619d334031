// Fuzz target: NameInList, IsKeyField and KeyCondition on arbitrary names and
// lists. The input's first byte gives the name's length, the name follows,
// and the rest is the list.
//
// NameInList must agree with a reading of its rule (pieces cut at ";",
// compared whole and untrimmed with ASCII letter case ignored, an empty piece
// after a final ";" not compared, an empty list being one empty piece); it
// must hold for a name in its own one-piece list and at either end of a
// longer one, and not depend on the ASCII letter case of either argument.
// IsKeyField must follow NameInList for primary indexes only. KeyCondition
// must give one "name = @param" term per piece, joined by " and ".
#include "FuzzSupport.h"

#include "generator/Lists.h"
#include "generator/Names.h"

#include <vector>

using namespace quillet;
using namespace quillet::fuzz;

namespace {

char UpperAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

std::string Upper(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) c = UpperAscii(c);
  return upper;
}

std::string FlipCase(std::string_view text) {
  std::string flipped(text);
  for (char& c : flipped) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    else if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return flipped;
}

std::vector<std::string> Pieces(std::string_view list) {
  std::vector<std::string> pieces;
  std::size_t start = 0;
  for (;;) {
    const std::size_t semicolon = list.find(';', start);
    pieces.emplace_back(list.substr(start, semicolon - start));
    if (semicolon == std::string_view::npos) return pieces;
    start = semicolon + 1;
  }
}

bool ReferenceNameInList(std::string_view name, std::string_view list) {
  std::vector<std::string> pieces = Pieces(list);
  if (pieces.size() > 1 && pieces.back().empty()) pieces.pop_back();  // after a final ";"
  for (const std::string& piece : pieces)
    if (Upper(piece) == Upper(name)) return true;
  return false;
}

std::size_t Count(std::string_view text, std::string_view part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string_view::npos; at = text.find(part, at + part.size())) ++count;
  return count;
}

void CheckNameInList(const std::string& name, const std::string& list) {
  const bool found = NameInList(name, list);
  if (found != ReferenceNameInList(name, list)) Fail("NameInList disagrees with its rule", name + " | " + list);
  if (NameInList(FlipCase(name), list) != found || NameInList(name, FlipCase(list)) != found ||
      NameInList(Upper(name), Upper(list)) != found)
    Fail("NameInList depends on letter case", name + " | " + list);
  if (name.find(';') == std::string::npos) {
    Check(NameInList(name, name), "a name is not in its own list", name);
    // An empty name after a final ";" is no piece.
    if (!name.empty())
      Check(NameInList(name, list + ";" + name), "a name is not found at the end of a list", name + " | " + list);
    Check(NameInList(name, name + ";" + list), "a name is not found at the start of a list", name + " | " + list);
    Check(NameInList(FlipCase(name), name + ";"), "a name is not found before a final ';'", name);
  }
}

void CheckIsKeyField(const std::string& name, const std::string& list) {
  TableDefinitions table;
  table.FieldDefs.push_back({name, TFieldType::ftInteger, 0, 0, 1, false});
  table.IndexDefs.push_back({"ByList", list, "", ixUnique});
  Check(!IsKeyField(table, name), "a field of a unique, non-primary index is a key field", name + " | " + list);
  table.IndexDefs.push_back({"Primary", list, "", ixPrimary});
  Check(IsKeyField(table, name) == NameInList(name, list), "IsKeyField differs from NameInList", name + " | " + list);
  table.IndexDefs.push_back({"Other", "", "", ixPrimary});
  Check(WhereCondition(table) == KeyCondition(""), "the last primary index does not give the where condition", list);
}

void CheckKeyCondition(const std::string& list) {
  const std::string condition = KeyCondition(list);
  std::string expected;
  const std::vector<std::string> pieces = Pieces(list);
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    if (i > 0) expected += " and ";
    expected += SqlIdentifier(pieces[i]) + " = " + ParameterName(pieces[i]);
  }
  if (condition != expected) Fail("KeyCondition is not one term per piece", list + " gave " + condition);
  // Names without blanks cannot hide a separator: the counts alone tell.
  if (list.find(' ') == std::string::npos) {
    Check(Count(condition, " = ") == pieces.size(), "KeyCondition has the wrong number of terms", list);
    Check(Count(condition, " and ") == pieces.size() - 1, "KeyCondition has the wrong number of joins", list);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Input input(data, size);
  const std::string name = input.String(255);
  const std::string list = input.Rest();
  CheckNameInList(name, list);
  CheckIsKeyField(name, list);
  CheckKeyCondition(list);
  CheckKeyCondition(name);
  return 0;
}
