// Transact-SQL highlighting for the script pane: keywords, type names,
// comments, strings, bracketed and quoted names, numbers and variables.
// It only colours the text; the text itself is never touched.
#pragma once

#include <Qsci/qscilexercustom.h>

#include <cstddef>
#include <functional>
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
  // comes from the style of that line's line break. Lines that end more
  // than a slice above the first line shown are passed over: only what is
  // open after them is worked out, and they are coloured when they come
  // into view (StyleShown). A script loaded while the pane follows its end
  // is thus coloured only where it is seen.
  void styleText(int start, int end) override;

  // Colours the lines passed over that lie in the bytes from to to, the
  // bytes about to be shown.
  void StyleShown(long from, long to);

 private:
  // Lines passed over: from the start of a line to the start of a later
  // one, with what is open at the start. The last byte, a line break,
  // carries what is open after them, as if they were coloured.
  struct Passed {
    long from, to;
    Style open;
  };
  // Calls each(start, text, bytes, open before) for the slices of the
  // bytes from from to to, which start with open; each returns what is
  // open after its slice. Returns what is open at to.
  Style Slices(long from, long to, Style open,
               const std::function<Style(long, const char*, std::size_t, Style)>& each);
  // Colours the bytes from from to to, which start with open, in slices;
  // returns what is open at to.
  Style Colour(long from, long to, Style open);
  // Passes over the lines from from to to, in slices; returns what is open
  // at to.
  Style PassOver(long from, long to, Style open);
  // The first lines passed over that end after position.
  std::vector<Passed>::iterator PassedAfter(long position);

  std::vector<char> styles_;
  std::vector<Passed> passed_;  // in order, apart; past Scintilla's end of styling, stale
};

// The styles of text, one per byte, when it begins in the state that open
// names (kDefault, kBlockComment, kString, kName or kQuotedName); a line
// break takes the style of what is open across it. Returns what is open at
// the end, so that text styled in parts, each from where the one before
// ended and split after a line break, gets the styles it would get whole.
// Pure, for the lexer and its tests.
SqlLexer::Style StyleSql(const char* text, std::size_t size, SqlLexer::Style open, char* styles);

// What is open at the end of text when it begins in open: what StyleSql
// returns, without the styles, which lines passed over do not need. Pure.
SqlLexer::Style OpenAfterSql(const char* text, std::size_t size, SqlLexer::Style open);

}  // namespace quillet
