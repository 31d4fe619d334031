#include "gui/SqlLexer.h"

#include "common/Text.h"

#include <Qsci/qsciscintilla.h>

#include <QFontDatabase>

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <iterator>
#include <string_view>
#include <span>
#include <vector>

namespace quillet {
namespace {

// Reserved words of Transact-SQL, upper case, sorted.
constexpr std::string_view kKeywords[] = {
    "ADD",         "ALL",          "ALTER",       "AND",          "ANY",        "AS",           "ASC",
    "AUTHORIZATION", "BACKUP",     "BEGIN",       "BETWEEN",      "BREAK",      "BROWSE",       "BULK",
    "BY",          "CASCADE",      "CASE",        "CHECK",        "CHECKPOINT", "CLOSE",        "CLUSTERED",
    "COALESCE",    "COLLATE",      "COLUMN",      "COMMIT",       "COMPUTE",    "CONSTRAINT",   "CONTAINS",
    "CONTINUE",    "CONVERT",      "CREATE",      "CROSS",        "CURRENT",    "CURSOR",       "DATABASE",
    "DBCC",        "DEALLOCATE",   "DECLARE",     "DEFAULT",      "DELETE",     "DENY",         "DESC",
    "DISK",        "DISTINCT",     "DISTRIBUTED", "DROP",         "DUMP",       "ELSE",         "END",
    "ERRLVL",      "ESCAPE",       "EXCEPT",      "EXEC",         "EXECUTE",    "EXISTS",       "EXIT",
    "FETCH",       "FILE",         "FILLFACTOR",  "FOR",          "FOREIGN",    "FROM",         "FULL",
    "FUNCTION",    "GO",           "GOTO",        "GRANT",        "GROUP",      "HAVING",       "HOLDLOCK",
    "IDENTITY",    "IF",           "IN",          "INDEX",        "INNER",      "INSERT",       "INTERSECT",
    "INTO",        "IS",           "JOIN",        "KEY",          "KILL",       "LEFT",         "LIKE",
    "LINENO",      "LOAD",         "NOCHECK",     "NONCLUSTERED", "NOT",        "NULL",         "NULLIF",
    "OF",          "OFF",          "ON",          "OPEN",         "OPTION",     "OR",           "ORDER",
    "OUTER",       "OUTPUT",       "OVER",        "PERCENT",      "PRIMARY",    "PRINT",        "PROC",
    "PROCEDURE",   "PUBLIC",       "RAISERROR",   "READTEXT",     "RECONFIGURE", "REFERENCES",  "RETURN",
    "REVOKE",      "RIGHT",        "ROLLBACK",    "ROWCOUNT",     "RULE",       "SAVE",         "SELECT",
    "SET",         "SHUTDOWN",     "TABLE",       "THEN",         "TO",         "TRAN",         "TRANSACTION",
    "TRIGGER",     "TRUNCATE",     "UNION",       "UNIQUE",       "UPDATE",     "USE",          "USER",
    "VALUES",      "VIEW",         "WAITFOR",     "WHEN",         "WHERE",      "WHILE",        "WITH",
};

// Type names of the server, upper case, sorted.
constexpr std::string_view kTypes[] = {
    "BINARY",   "BIT",      "CHAR",      "CHARACTER", "DATETIME", "DEC",        "DECIMAL",
    "FLOAT",    "IMAGE",    "INT",       "INTEGER",   "MONEY",    "NCHAR",      "NTEXT",
    "NUMERIC",  "NVARCHAR", "REAL",      "SMALLDATETIME", "SMALLINT", "SMALLMONEY", "SYSNAME",
    "TEXT",     "TIMESTAMP", "TINYINT",  "UNIQUEIDENTIFIER", "VARBINARY", "VARCHAR", "VARYING",
};

static_assert(std::is_sorted(std::begin(kKeywords), std::end(kKeywords)));
static_assert(std::is_sorted(std::begin(kTypes), std::end(kTypes)));

// What each byte can start or continue, looked up rather than worked out:
// the lexer asks this of every byte of the script.
enum ByteClass : unsigned char {
  kOtherByte,    // a byte of its own: blanks, line breaks, most punctuation
  kLetterByte,   // A-Z, a-z
  kNameByte,     // the rest of a word: "_", "#", "$" and bytes beyond ASCII
  kDigitByte,    // 0-9
  kOpeningByte,  // - / ' [ " @, which may open a construct
};

constexpr auto kByteClasses = [] {
  std::array<ByteClass, 256> classes{};
  for (int c = 0; c < 256; ++c) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) classes[c] = kLetterByte;
    else if (c == '_' || c == '#' || c == '$' || c >= 0x80) classes[c] = kNameByte;
    else if (c >= '0' && c <= '9') classes[c] = kDigitByte;
    else if (c == '-' || c == '/' || c == '\'' || c == '[' || c == '"' || c == '@') classes[c] = kOpeningByte;
  }
  return classes;
}();

inline ByteClass ClassOf(char c) { return kByteClasses[static_cast<unsigned char>(c)]; }

inline bool WordByte(char c) {
  const ByteClass kind = ClassOf(c);
  return kind == kLetterByte || kind == kNameByte || kind == kDigitByte;
}

bool LineBreak(char c) { return c == '\n' || c == '\r'; }

// Every reserved word and type name is ASCII letters alone, so a word with
// a digit or "_" in it (most names of a generated script) is none of them.
constexpr bool kLettersAlone = [] {
  for (const auto& words : {std::span<const std::string_view>(kKeywords), std::span<const std::string_view>(kTypes)})
    for (std::string_view word : words)
      for (char c : word)
        if (c < 'A' || c > 'Z') return false;
  return true;
}();
static_assert(kLettersAlone);

constexpr std::size_t kLongestWord = 16;  // UNIQUEIDENTIFIER

// The reserved words and type names by length and first letter: a word is
// compared with the few of its own length and initial, without hashing it.
struct StyledWord {
  std::string_view word;
  SqlLexer::Style style;
};
using WordTable = std::array<std::vector<StyledWord>, (kLongestWord + 1) * 26>;

std::size_t WordSlot(std::size_t length, char initial) { return length * 26 + static_cast<std::size_t>(initial - 'A'); }

const WordTable& StyledWords() {
  static const auto* table = [] {
    auto* words = new WordTable;
    for (std::string_view word : kKeywords) (*words)[WordSlot(word.size(), word[0])].push_back({word, SqlLexer::kKeyword});
    for (std::string_view word : kTypes) (*words)[WordSlot(word.size(), word[0])].push_back({word, SqlLexer::kType});
    return words;
  }();
  return *table;
}

// The style of a word of ASCII letters alone. Most words of a script are
// none of the reserved ones: their length and initial mostly rule them out.
// The rest are compared letter by letter: clearing a letter's lower-case
// bit makes it upper case.
SqlLexer::Style LetterWordStyle(std::string_view word) {
  if (word.size() > kLongestWord) return SqlLexer::kDefault;
  for (const StyledWord& candidate : StyledWords()[WordSlot(word.size(), UpperAscii(word[0]))]) {
    std::size_t i = 1;
    while (i < word.size() && static_cast<char>(word[i] & ~0x20) == candidate.word[i]) ++i;
    if (i == word.size()) return candidate.style;
  }
  return SqlLexer::kDefault;
}

}  // namespace

SqlLexer::Style StyleSql(const char* text, std::size_t size, SqlLexer::Style open, char* styles) {
  std::size_t i = 0;
  // What is still open when the text ends.
  SqlLexer::Style openAtEnd = SqlLexer::kDefault;
  // Finishes a construct that closes with closer (doubled, it stands for
  // itself), or notes that it is open at the end.
  const auto closeQuoted = [&](char closer, SqlLexer::Style style) {
    while (i < size) {
      styles[i] = static_cast<char>(style);
      if (text[i++] != closer) continue;
      if (i < size && text[i] == closer) {
        styles[i++] = static_cast<char>(style);
        continue;
      }
      return;
    }
    openAtEnd = style;
  };
  const auto closeComment = [&] {
    while (i < size) {
      styles[i] = SqlLexer::kBlockComment;
      if (text[i] == '*' && i + 1 < size && text[i + 1] == '/') {
        styles[i + 1] = SqlLexer::kBlockComment;
        i += 2;
        return;
      }
      ++i;
    }
    openAtEnd = SqlLexer::kBlockComment;
  };
  if (open == SqlLexer::kBlockComment) closeComment();
  else if (open == SqlLexer::kString) closeQuoted('\'', SqlLexer::kString);
  else if (open == SqlLexer::kName) closeQuoted(']', SqlLexer::kName);
  else if (open == SqlLexer::kQuotedName) closeQuoted('"', SqlLexer::kQuotedName);

  while (i < size) {
    const std::size_t from = i;
    switch (ClassOf(text[i])) {
      case kOtherByte:
        // Blanks, line breaks and punctuation, in short runs.
        do styles[i] = SqlLexer::kDefault;
        while (++i < size && ClassOf(text[i]) == kOtherByte);
        break;
      case kLetterByte:
      case kNameByte: {
        bool letters = true;
        for (; i < size; ++i) {
          const ByteClass kind = ClassOf(text[i]);
          if (kind == kLetterByte) continue;
          if (kind != kNameByte && kind != kDigitByte) break;
          letters = false;
        }
        const SqlLexer::Style style = letters ? LetterWordStyle({text + from, i - from}) : SqlLexer::kDefault;
        std::memset(styles + from, style, i - from);
        break;
      }
      case kDigitByte:
        while (++i < size && (WordByte(text[i]) || text[i] == '.')) {
        }
        std::memset(styles + from, SqlLexer::kNumber, i - from);
        break;
      case kOpeningByte: {
        const char c = text[i];
        const char next = i + 1 < size ? text[i + 1] : '\0';
        if (c == '-' && next == '-') {
          while (i < size && !LineBreak(text[i])) styles[i++] = SqlLexer::kLineComment;
        } else if (c == '/' && next == '*') {
          styles[i] = styles[i + 1] = SqlLexer::kBlockComment;
          i += 2;
          closeComment();
        } else if (c == '\'') {
          styles[i++] = SqlLexer::kString;
          closeQuoted('\'', SqlLexer::kString);
        } else if (c == '[') {
          styles[i++] = SqlLexer::kName;
          closeQuoted(']', SqlLexer::kName);
        } else if (c == '"') {
          styles[i++] = SqlLexer::kQuotedName;
          closeQuoted('"', SqlLexer::kQuotedName);
        } else if (c == '@') {
          while (i < size && (text[i] == '@' || WordByte(text[i]))) styles[i++] = SqlLexer::kVariable;
        } else {
          styles[i++] = SqlLexer::kDefault;  // a "-" or "/" alone
        }
        break;
      }
    }
  }
  return openAtEnd;
}

namespace {

// The bytes that may open a comment, a string or a name: the opening
// bytes but "@", whose variable leaves nothing open.
constexpr auto kMayOpen = [] {
  std::array<bool, 256> opens{};
  for (int c = 0; c < 256; ++c) opens[c] = kByteClasses[c] == kOpeningByte && c != '@';
  return opens;
}();

}  // namespace

SqlLexer::Style OpenAfterSql(const char* text, std::size_t size, SqlLexer::Style open) {
  const char* at = text;
  const char* const end = text + size;
  // As StyleSql, past a construct that closes with closer (doubled, it
  // stands for itself), or past a block comment; false when the text ends
  // first. A word, a number or a variable never holds a byte that may
  // open anything, so that only those bytes need be looked at.
  const auto closeQuoted = [&](char closer) {
    for (;;) {
      const void* found = std::memchr(at, closer, static_cast<std::size_t>(end - at));
      if (!found) return false;
      at = static_cast<const char*>(found) + 1;
      if (at == end || *at != closer) return true;
      ++at;
    }
  };
  const auto closeComment = [&] {
    for (;;) {
      const void* found = std::memchr(at, '*', static_cast<std::size_t>(end - at));
      if (!found) return false;
      at = static_cast<const char*>(found) + 1;
      if (at < end && *at == '/') {
        ++at;
        return true;
      }
    }
  };
  const auto close = [&](SqlLexer::Style style) {
    switch (style) {
      case SqlLexer::kBlockComment: return closeComment();
      case SqlLexer::kString: return closeQuoted('\'');
      case SqlLexer::kName: return closeQuoted(']');
      case SqlLexer::kQuotedName: return closeQuoted('"');
      default: return true;
    }
  };
  if (!close(open)) return open;
  for (;;) {
    at = std::find_if(at, end, [](char c) { return kMayOpen[static_cast<unsigned char>(c)]; });
    if (at == end) return SqlLexer::kDefault;
    const char c = *at++;
    const char next = at < end ? *at : '\0';
    SqlLexer::Style opened = SqlLexer::kDefault;
    if (c == '-' && next == '-') {
      while (at < end && !LineBreak(*at)) ++at;
      continue;
    }
    if (c == '/' && next == '*') {
      ++at;
      opened = SqlLexer::kBlockComment;
    } else if (c == '\'') {
      opened = SqlLexer::kString;
    } else if (c == '[') {
      opened = SqlLexer::kName;
    } else if (c == '"') {
      opened = SqlLexer::kQuotedName;
    } else {
      continue;  // a "-" or "/" alone
    }
    if (!close(opened)) return opened;
  }
}

SqlLexer::SqlLexer(QObject* parent) : QsciLexerCustom(parent) {}

QString SqlLexer::description(int style) const {
  switch (style) {
    case kDefault: return QStringLiteral("Default");
    case kKeyword: return QStringLiteral("Keyword");
    case kType: return QStringLiteral("Type");
    case kLineComment: return QStringLiteral("Line comment");
    case kBlockComment: return QStringLiteral("Comment");
    case kString: return QStringLiteral("String");
    case kName: return QStringLiteral("Bracketed name");
    case kQuotedName: return QStringLiteral("Quoted name");
    case kNumber: return QStringLiteral("Number");
    case kVariable: return QStringLiteral("Variable");
    default: return {};
  }
}

QColor SqlLexer::defaultColor(int style) const {
  switch (style) {
    case kKeyword: return QColor(0x00, 0x00, 0xc0);
    case kType: return QColor(0x80, 0x00, 0x80);
    case kLineComment:
    case kBlockComment: return QColor(0x00, 0x80, 0x00);
    case kString: return QColor(0xa3, 0x15, 0x15);
    case kName:
    case kQuotedName: return QColor(0x80, 0x50, 0x00);
    case kNumber: return QColor(0x09, 0x86, 0x58);
    case kVariable: return QColor(0x1f, 0x6f, 0x8b);
    default: return QColor(0x00, 0x00, 0x00);
  }
}

QFont SqlLexer::defaultFont(int) const {
  // Every style the same fixed-pitch font, so that columns line up.
  return QFontDatabase::systemFont(QFontDatabase::FixedFont);
}

QColor SqlLexer::defaultPaper(int) const { return QColor(0xff, 0xff, 0xff); }

namespace {

// A slice's bytes: about this many, ending after a line break, where only
// what is open carries on; a line longer than a slice is taken whole.
constexpr std::size_t kSliceBytes = 64 * 1024;

// Calls each(offset, bytes) for the slices of text, in order.
void InSlices(const char* text, std::size_t size, const std::function<void(std::size_t, std::size_t)>& each) {
  for (std::size_t from = 0; from < size;) {
    std::size_t to = std::min(size, from + kSliceBytes);
    if (to < size) {
      std::size_t cut = to;
      while (cut > from && !LineBreak(text[cut - 1])) --cut;
      if (cut == from)
        for (cut = to; cut < size && !LineBreak(text[cut - 1]);) ++cut;
      to = cut;
    }
    each(from, to - from);
    from = to;
  }
}

long LineStart(QsciScintilla& pane, long position) {
  return pane.SendScintilla(QsciScintilla::SCI_POSITIONFROMLINE,
                            pane.SendScintilla(QsciScintilla::SCI_LINEFROMPOSITION, static_cast<unsigned long>(position)));
}

const char* TextOf(QsciScintilla& pane, long from, long to) {
  return reinterpret_cast<const char*>(pane.SendScintilla(QsciScintilla::SCI_GETRANGEPOINTER,
                                                          static_cast<unsigned long>(from), to - from));
}

}  // namespace

SqlLexer::Style SqlLexer::Slices(long from, long to, Style open,
                                 const std::function<Style(long, const char*, std::size_t, Style)>& each) {
  const char* text = TextOf(*editor(), from, to);
  if (!text) return open;
  InSlices(text, static_cast<std::size_t>(to - from), [&](std::size_t offset, std::size_t bytes) {
    open = each(from + static_cast<long>(offset), text + offset, bytes, open);
  });
  return open;
}

SqlLexer::Style SqlLexer::Colour(long from, long to, Style open) {
  QsciScintilla& pane = *editor();
  // Through a buffer kept from call to call: a load asks for a megabyte at
  // a time, and fresh memory for each would be slow to touch.
  open = Slices(from, to, open, [&](long start, const char* text, std::size_t bytes, Style before) {
    if (styles_.size() < bytes) styles_.resize(bytes);
    const Style after = StyleSql(text, bytes, before, styles_.data());
    pane.SendScintilla(QsciScintilla::SCI_STARTSTYLING, static_cast<unsigned long>(start), 0L);
    pane.SendScintilla(QsciScintilla::SCI_SETSTYLINGEX, static_cast<unsigned long>(bytes), styles_.data());
    return after;
  });
  if (styles_.size() > kSliceBytes) std::vector<char>(kSliceBytes).swap(styles_);
  return open;
}

SqlLexer::Style SqlLexer::PassOver(long from, long to, Style open) {
  QsciScintilla& pane = *editor();
  return Slices(from, to, open, [&](long start, const char* text, std::size_t bytes, Style before) {
    const Style after = OpenAfterSql(text, bytes, before);
    const long end = start + static_cast<long>(bytes);
    passed_.push_back({start, end, before});
    pane.SendScintilla(QsciScintilla::SCI_STARTSTYLING, static_cast<unsigned long>(end - 1), 0L);
    pane.SendScintilla(QsciScintilla::SCI_SETSTYLING, 1UL, static_cast<long>(after));
    return after;
  });
}

std::vector<SqlLexer::Passed>::iterator SqlLexer::PassedAfter(long position) {
  return std::find_if(passed_.begin(), passed_.end(), [position](const Passed& lines) { return lines.to > position; });
}

void SqlLexer::styleText(int start, int end) {
  QsciScintilla* pane = editor();
  if (!pane || end <= start) return;
  long from = LineStart(*pane, start);
  // Lines passed over from here on are gone with an edit, or about to be
  // coloured. Those holding from are coloured again from their own start,
  // as the line break before from carries nothing.
  const auto gone = PassedAfter(from);
  Style open = kDefault;
  if (gone != passed_.end() && gone->from < from) {
    from = gone->from;
    open = gone->open;
  } else if (from > 0) {
    const auto before = static_cast<Style>(pane->SendScintilla(QsciScintilla::SCI_GETSTYLEAT, from - 1));
    if (before == kBlockComment || before == kString || before == kName || before == kQuotedName) open = before;
  }
  passed_.erase(gone, passed_.end());
  // A slice above what is shown stays coloured, so that scrolling up a
  // little shows coloured lines at once.
  constexpr long kSlice = static_cast<long>(kSliceBytes);
  const long shown = pane->SendScintilla(QsciScintilla::SCI_POSITIONFROMLINE,
                                         pane->SendScintilla(QsciScintilla::SCI_GETFIRSTVISIBLELINE));
  const long passTo = shown > kSlice ? LineStart(*pane, std::min<long>(shown - kSlice, end)) : 0;
  if (passTo - from > kSlice) {
    open = PassOver(from, passTo, open);
    from = passTo;
  }
  pane->SendScintilla(QsciScintilla::SCI_STARTSTYLING, static_cast<unsigned long>(from), 0L);
  if (end > from) Colour(from, end, open);
}

void SqlLexer::StyleShown(long from, long to) {
  QsciScintilla* pane = editor();
  if (!pane || passed_.empty()) return;
  // Only the text before the end of styling is as it was passed over (an
  // edit moves that end back to the edit); the next styleText drops what
  // lies past it. A view above that end asks for no styling, so lines
  // passed over that hold it are coloured up to the start of its line, and
  // the rest stays passed over from there.
  const long styledTo = pane->SendScintilla(QsciScintilla::SCI_GETENDSTYLED);
  auto lines = PassedAfter(from);
  bool coloured = false;
  while (lines != passed_.end() && lines->from < to && lines->from < styledTo) {
    const long cut = lines->to <= styledTo ? lines->to : LineStart(*pane, styledTo);
    if (cut <= lines->from) break;
    const Style open = Colour(lines->from, cut, lines->open);
    coloured = true;
    if (cut < lines->to) {
      *lines = {cut, lines->to, open};
      break;
    }
    lines = passed_.erase(lines);
  }
  if (coloured) pane->SendScintilla(QsciScintilla::SCI_STARTSTYLING, static_cast<unsigned long>(styledTo), 0L);
}

}  // namespace quillet
