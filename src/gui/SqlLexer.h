// Transact-SQL highlighting for the script pane: keywords, type names,
// comments, strings, bracketed and quoted names, numbers and variables.
// It only colours the text; the text itself is never touched.
#pragma once

#include <Qsci/qscilexercustom.h>

#include <cstddef>
#include <vector>

namespace quillet {

class SqlLexer : public QsciLexerCustom {
 public:
  enum Style {
    kDefault, kKeyword, kType, kLineComment, kBlockComment, kString, kName, kNumber, kVariable, kQuotedName, kStyleCount
  };

  explicit SqlLexer(QObject* parent = nullptr);

  const char* language() const override { return "Transact-SQL"; }
  QString description(int style) const override;
  QColor defaultColor(int style) const override;
  QFont defaultFont(int style) const override;
  QColor defaultPaper(int style) const override;

  // Colours the bytes from the start of start's line to end, one pass over
  // the text, handing Scintilla the styles a slice of lines at a time. What
  // was open at the end of the line before (a comment, a string, a name)
  // comes from the style of that line's line break.
  void styleText(int start, int end) override;

 private:
  std::vector<char> styles_;
};

// The styles of text, one per byte, when it begins in the state that open
// names (kDefault, kBlockComment, kString, kName or kQuotedName); a line
// break takes the style of what is open across it. Returns what is open at
// the end, so that text styled in parts, each from where the one before
// ended and split after a line break, gets the styles it would get whole.
// Pure, for the lexer and its tests.
SqlLexer::Style StyleSql(const char* text, std::size_t size, SqlLexer::Style open, char* styles);

}  // namespace quillet
