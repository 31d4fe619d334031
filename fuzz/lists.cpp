// Fuzz target: NameInList, IsKeyField and the key condition on arbitrary
// names and lists. The input's first byte gives the name's length, the name
// follows, and the rest is the list, its names parted by NUL bytes (so that
// a name may hold ";" or anything else).
//
// NameInList must agree with a reading of its rule (whole names compared
// untrimmed, ASCII letter case ignored), hold for a name in any list that
// has it, never find a name that holds ";" by its pieces, and not depend on
// the ASCII letter case of either argument. IsKeyField must follow
// NameInList for primary indexes only. The key condition must give one
// "column = @parameter" term per key name, each naming its field's column
// and parameter.
#include "FuzzSupport.h"

#include "generator/Lists.h"
#include "generator/Names.h"

#include <vector>

using namespace quillet;
using namespace quillet::fuzz;

namespace {

char UpperAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

std::string Upper(std::string_view text) {  // ASCII letters only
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

// The names of a list text, parted by NUL bytes.
std::vector<std::string> Names(std::string_view text) {
  std::vector<std::string> names;
  std::size_t start = 0;
  for (;;) {
    const std::size_t nul = text.find('\0', start);
    names.emplace_back(text.substr(start, nul - start));
    if (nul == std::string_view::npos) return names;
    start = nul + 1;
  }
}

std::vector<std::string> Flipped(const std::vector<std::string>& list) {
  std::vector<std::string> flipped;
  for (const std::string& name : list) flipped.push_back(FlipCase(name));
  return flipped;
}

void CheckNameInList(const std::string& name, const std::vector<std::string>& list) {
  bool expected = false;
  for (const std::string& piece : list) expected = expected || Upper(piece) == Upper(name);
  const bool found = NameInList(name, list);
  if (found != expected) Fail("NameInList disagrees with its rule", name);
  if (NameInList(FlipCase(name), list) != found || NameInList(name, Flipped(list)) != found)
    Fail("NameInList depends on letter case", name);
  std::vector<std::string> with = list;
  with.push_back(name);
  Check(NameInList(name, with), "a name is not found in a list that has it", name);
  // A name holding ";" is one name: none of its pieces finds it.
  if (const std::size_t semicolon = name.find(';'); semicolon != std::string::npos) {
    const std::vector<std::string> halves = {name.substr(0, semicolon), name.substr(semicolon + 1)};
    Check(!NameInList(name, halves), "a name is found by its pieces", name);
  }
}

void CheckIsKeyField(const std::string& name, const std::vector<std::string>& list) {
  TableDefinitions table;
  TFieldDef field;
  field.Name = field.Column = name;
  field.DataType = TFieldType::ftInteger;
  table.FieldDefs.push_back(field);
  table.IndexDefs.push_back({"ByList", list, "", ixUnique});
  Check(!IsKeyField(table, name), "a field of a unique, non-primary index is a key field", name);
  table.IndexDefs.push_back({"Primary", list, "", ixPrimary});
  Check(IsKeyField(table, name) == NameInList(name, list), "IsKeyField differs from NameInList", name);
  // The last primary index gives the where condition: the field's column
  // and its own parameter.
  table.IndexDefs.push_back({"Other", {name}, "", ixPrimary});
  const std::string expected = SqlIdentifier(name) + " = " + ParameterNames(table)[0];
  if (WhereCondition(table) != expected) Fail("the where condition does not name the key's column", name);
}

void CheckKeyCondition(const std::vector<std::string>& list) {
  TableDefinitions table;  // no fields: each name stands for its column and parameter
  const std::string condition = KeyCondition(table, list);
  std::string expected;
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (i > 0) expected += " and ";
    expected += SqlIdentifier(list[i]) + " = " + ParameterName(list[i]);
  }
  if (condition != expected) Fail("the key condition is not one term per name", condition);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Input input(data, size);
  const std::string name = input.String(255);
  const std::vector<std::string> list = Names(input.Rest());
  CheckNameInList(name, list);
  CheckIsKeyField(name, list);
  CheckKeyCondition(list);
  CheckKeyCondition({name});
  return 0;
}
