/*
 * Decides how a catalog name is written so that it stays one piece of the script. IsPlainName is
 * the gate for identifiers: names that pass stand as they are, others go through BracketedName.
 * Parameters are not bracketed; ParameterName replaces what it cannot keep. ProcedureNameLiteral
 * and CommentText work on text bound for a string literal or a block comment, and a name's
 * brackets are put on before its quotes are doubled.
 */
#include "generator/Names.h"

#include "common/Unicode.h"
#include "common/VisibleText.h"
#include "generator/ReservedWords.h"

namespace quillet {
namespace {

// Longest name an identifier or parameter may have without brackets.
constexpr std::size_t kMaxPlainLength = 128;

bool IsAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// The characters that may follow the first one of a plain name; they are also
// the ones a parameter name keeps.
bool IsNameCharacter(char c) {
  return IsAsciiLetter(c) || (c >= '0' && c <= '9') || c == '_' || c == '@' || c == '#' || c == '$';
}

}  // namespace

bool IsPlainName(std::string_view name) {
  if (name.empty() || name.size() > kMaxPlainLength) return false;
  if (!IsAsciiLetter(name[0]) && name[0] != '_') return false;
  for (char c : name)
    if (!IsNameCharacter(c)) return false;
  return !IsReservedWord(name);
}

std::string SqlIdentifier(std::string_view name) {
  // The empty name is not plain, so without its own test it would come out as "[]".
  if (name.empty() || IsPlainName(name)) return std::string(name);
  return BracketedName(name);
}

// Different columns can end up with one parameter, so callers needing distinct ones must settle
// that themselves. "Unit Price%" gives "@Unit_Price_".
std::string ParameterName(std::string_view column) {
  std::string text = "@";
  text.reserve(column.size() + 1);
  for (std::size_t i = 0; i < column.size();) {
    if (static_cast<unsigned char>(column[i]) < 0x80) {  // ASCII: no decoding
      text += IsNameCharacter(column[i]) ? column[i] : '_';
      ++i;
      continue;
    }
    const Utf8Character c = NextUtf8(column, i);
    if (c.valid && IsNameLetterOrDigit(c.code)) text.append(column.substr(i, c.length));
    else text += '_';
    // Steps over the whole character, so a symbol of several bytes leaves a single "_".
    i += c.length;
  }
  return text;
}

std::string Grantee(std::string_view group) { return SqlIdentifier(group); }

std::string GroupNameProblem(std::string_view group) {
  if (group.empty()) return "The group name is empty";
  if (HoldsControlCharacter(group)) return "The group name holds " + FirstControlCharacterInWords(group);
  return {};
}

std::string ProcedureIdentifier(std::string_view prefix, std::string_view shortTableName) {
  std::string name;
  name.reserve(prefix.size() + shortTableName.size());
  name += prefix;
  name += shortTableName;
  // The joined name is tested, not its parts: "Ins" and the reserved word "Order" make the plain
  // "InsOrder", while "Order Details" gives "[InsOrder Details]".
  if (name.empty() || IsPlainName(name)) return name;
  return BracketedName(name);
}

std::string BracketedName(std::string_view name) {
  std::string text = "[";
  for (char c : name) {
    text += c;
    // A lone "]" would end the identifier early; "A]B" becomes "[A]]B]".
    if (c == ']') text += ']';
  }
  text += ']';
  return text;
}

std::string_view ProcedureSchema(std::string_view owner) { return owner.empty() ? "dbo" : owner; }

std::string QualifiedProcedureName(std::string_view prefix, std::string_view shortTableName, std::string_view owner,
                                   bool inOwnSchema) {
  if (!inOwnSchema) return ProcedureIdentifier(prefix, shortTableName).insert(0, "dbo.");
  return BracketedName(ProcedureSchema(owner)) + "." +
         BracketedName(std::string(prefix) + std::string(shortTableName));
}

std::string ProcedureNameLiteral(std::string_view procedureIdentifier) {
  std::string text;
  for (char c : procedureIdentifier) {
    text += c;
    if (c == '\'') text += '\'';
  }
  return text;
}

std::string CommentText(std::string_view shortTableName) {
  std::string text;
  for (std::size_t i = 0; i < shortTableName.size(); ++i) {
    text += shortTableName[i];
    // Neither "*/" nor "/*" may stand inside the comment: the server nests
    // block comments, so an opening one would swallow the rest of the batch.
    const char next = i + 1 < shortTableName.size() ? shortTableName[i + 1] : '\0';
    if ((shortTableName[i] == '*' && next == '/') || (shortTableName[i] == '/' && next == '*')) text += ' ';
  }
  return text;
}

}  // namespace quillet
