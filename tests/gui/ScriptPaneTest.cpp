// The script pane as an SQL editor: the exact bytes appended, saved and
// copied; highlighting; undo after Create define; find.
#include "GuiFixtures.h"

#include "gui/FreedMemory.h"
#include "gui/MainForm.h"
#include "gui/PaneColours.h"
#include "gui/ScriptPane.h"
#include "gui/SqlLexer.h"

#include <QAccessible>
#include <QClipboard>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMimeData>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <limits>
#include <random>
#include <string>
#include <string_view>
#include <thread>
#include <array>
#include <map>
#include <tuple>

namespace quillet::guitest {
namespace {

class ScriptPaneTest : public WindowTest {
 protected:
  ScriptPaneTest() : WindowTest("Demo", "tables.db", kTablesSql) {}

  // Shown and active, so that keys reach it.
  std::unique_ptr<TMainForm> Open() {
    auto form = std::make_unique<TMainForm>(project, scratch.config);
    form->show();
    form->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(form.get()));
    return form;
  }
  static void Click(QWidget& form, const char* button) {
    QTest::mouseClick(&Child<QToolButton>(form, button), Qt::LeftButton);
  }
  static void Generate(TMainForm& form, const std::vector<QString>& tables) {
    auto& list = Child<QListView>(form, "ListView");
    list.clearSelection();
    for (const QString& table : tables) {
      const QModelIndexList found = list.model()->match(list.model()->index(0, 0), Qt::DisplayRole, table, 1, Qt::MatchExactly);
      ASSERT_EQ(found.size(), 1);
      list.selectionModel()->select(found.first(), QItemSelectionModel::Select);
    }
    Click(form, "NewBtn");
    ASSERT_TRUE(QTest::qWaitFor([&form] { return !form.RunInProgress(); }, 60000));
  }
  static ScriptPane& Pane(QWidget& form) { return Child<ScriptPane>(form, "Memo"); }
  // The text the pane saves through Save as.
  std::string Saved(TMainForm& form) {
    form.SetSaveDialogRunner([this](QFileDialog&) { return QString::fromStdString(scratch.Path("saved.sql")); });
    Click(form, "SaveBtn");
    return scratch.Read("saved.sql");
  }
};

TEST_F(ScriptPaneTest, HoldsTheBytesAppendedAndSavesAndCopiesThem) {
  struct Case {
    const char* name;
    std::vector<std::string> lines;  // appended with AddLine
    std::string script;              // what the pane then holds
    int lineCount;                   // as the pane counts lines
  } cases[] = {
      {"nothing", {}, "", 1},
      {"one line", {"go"}, "go\r\n", 2},
      {"empty lines", {"", ""}, "\r\n\r\n", 3},
      {"CR LF inside a text", {"  @a int,\r\n  @b int", "as"}, "  @a int,\r\n  @b int\r\nas\r\n", 4},
      {"8-bit characters", {"-- \xC3\x84pfel", "[\xE9t\xE9]"}, "-- \xC3\x84pfel\r\n[\xE9t\xE9]\r\n", 3},
      {"percent and quotes", {"grant %s to 'x' \"y\""}, "grant %s to 'x' \"y\"\r\n", 2},
  };
  auto form = Open();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Pane(*form).clear();
    for (const std::string& line : c.lines) form->AddLine(line);
    EXPECT_EQ(Pane(*form).Script(), c.script);
    EXPECT_EQ(Pane(*form).lines(), c.lineCount);
    EXPECT_EQ(Saved(*form), c.script);
    // Select All and Copy: plain text only, the same characters.
    Click(*form, "SelAllBtn");
    QGuiApplication::clipboard()->clear();
    Click(*form, "CopyBtn");
    const QMimeData* copied = QGuiApplication::clipboard()->mimeData();
    if (c.script.empty()) continue;
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(copied->formats(), QStringList({"text/plain"}));
    EXPECT_EQ(copied->text(), QString::fromLocal8Bit(c.script));
  }
  EXPECT_TRUE(reports.Reports().empty());
}

TEST_F(ScriptPaneTest, CreateDefineIsNoUndoStepAndTypingIs) {
  auto form = Open();
  form->AddLine("-- before");
  Generate(*form, {"alpha"});
  const std::string script = Pane(*form).Script();
  EXPECT_FALSE(Pane(*form).isUndoAvailable());
  QTest::keyClicks(&Pane(*form), "-- mine");
  EXPECT_EQ(Pane(*form).Script(), script + "-- mine");
  EXPECT_TRUE(Pane(*form).isUndoAvailable());
  QTest::keyClick(&Pane(*form), Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(Pane(*form).Script(), script);
  EXPECT_FALSE(Pane(*form).isUndoAvailable());  // never back to "-- before"
}

TEST_F(ScriptPaneTest, HighlightsTransactSqlWithLineNumbersInAFixedFont) {
  auto form = Open();
  form->AddLine("/* c */ create procedure [Odd Name] @Name varchar(40) -- note");
  form->AddLine("  values ('it''s', 12)");
  auto& pane = Pane(*form);
  pane.SendScintilla(QsciScintilla::SCI_COLOURISE, 0L, -1L);
  const std::string text = pane.Script();
  const auto styleOf = [&](const std::string& part) {
    return static_cast<int>(pane.SendScintilla(QsciScintilla::SCI_GETSTYLEAT, static_cast<unsigned long>(text.find(part))));
  };
  const std::pair<const char*, int> cases[] = {
      {"/* c */", SqlLexer::kBlockComment}, {"create", SqlLexer::kKeyword}, {"procedure", SqlLexer::kKeyword},
      {"[Odd Name]", SqlLexer::kName},      {"@Name", SqlLexer::kVariable}, {"varchar", SqlLexer::kType},
      {"40", SqlLexer::kNumber},            {"-- note", SqlLexer::kLineComment}, {"values", SqlLexer::kKeyword},
      {"'it''s'", SqlLexer::kString},       {"s'", SqlLexer::kString},     {"12", SqlLexer::kNumber},
  };
  for (const auto& [part, style] : cases) EXPECT_EQ(styleOf(part), style) << part;
  EXPECT_GT(pane.marginWidth(0), 0);
  // Fixed pitch: a narrow and a wide letter take the same room, in every style.
  for (int style = 0; style < SqlLexer::kStyleCount; ++style) {
    const QFontMetrics metrics(pane.lexer()->font(style));
    EXPECT_EQ(metrics.horizontalAdvance(QLatin1Char('i')), metrics.horizontalAdvance(QLatin1Char('W'))) << style;
  }
}

// Some 300 KB of lines whose comments, strings and names open across line
// breaks, with one line longer than the slices the lexer works in.
std::string LongScript() {
  std::string text;
  for (int i = 0; text.size() < 300 * 1024; ++i) {
    text += "/* block " + std::to_string(i) + "\r\n  note */ select [a\r\nb]]], " + std::to_string(i) +
            " from t where n = 'x\r\ny' -- z\r\ngo\r\n";
    if (i == 500) text += "select " + std::string(100 * 1024, 'k') + " int 'open\r\nshut' from u\r\n";
  }
  return text;
}

// The bytes from from to to whose style in the pane is not that of one
// pass over the whole text; the first of them in first.
std::size_t WronglyStyled(const ScriptPane& pane, std::size_t from, std::size_t to, std::size_t& first) {
  const std::string text = pane.Script();
  std::string expected(text.size(), '\0');
  StyleSql(text.data(), text.size(), SqlLexer::kDefault, expected.data());
  std::size_t wrong = 0;
  first = to;
  for (std::size_t i = from; i < to; ++i)
    if (pane.SendScintilla(QsciScintilla::SCI_GETSTYLEAT, static_cast<unsigned long>(i)) != expected[i]) {
      ++wrong;
      first = std::min(first, i);
    }
  return wrong;
}

// The line that holds byte.
long LineOf(const ScriptPane& pane, std::size_t byte) {
  return pane.SendScintilla(QsciScintilla::SCI_LINEFROMPOSITION, static_cast<unsigned long>(byte));
}

// The bytes the pane shows, from the start of its first line to the end of
// its last.
std::pair<std::size_t, std::size_t> Shown(const ScriptPane& pane) {
  const long first = pane.SendScintilla(QsciScintilla::SCI_GETFIRSTVISIBLELINE);
  const long last = first + pane.SendScintilla(QsciScintilla::SCI_LINESONSCREEN);
  return {static_cast<std::size_t>(pane.SendScintilla(QsciScintilla::SCI_POSITIONFROMLINE, static_cast<unsigned long>(first))),
          static_cast<std::size_t>(pane.SendScintilla(QsciScintilla::SCI_GETLINEENDPOSITION, static_cast<unsigned long>(last)))};
}

// Shows the pane from line on, once it has coloured what it shows (a
// paint colours a slice, the rest follows while the program is idle), and
// returns the bytes shown.
std::pair<std::size_t, std::size_t> ShowFrom(ScriptPane& pane, long line) {
  pane.SendScintilla(QsciScintilla::SCI_SETFIRSTVISIBLELINE, static_cast<unsigned long>(line));
  pane.repaint();
  const auto shown = Shown(pane);
  EXPECT_TRUE(QTest::qWaitFor(
      [&] { return pane.SendScintilla(QsciScintilla::SCI_GETENDSTYLED) >= static_cast<long>(shown.second); }));
  return shown;
}

// The pane colours a long text in slices of lines: comments, strings and
// names open across the slices' ends, and a line longer than a slice, are
// coloured as in one pass over the whole.
TEST_F(ScriptPaneTest, ColoursALongTextAsInOnePass) {
  auto form = Open();
  auto& pane = Pane(*form);
  pane.Append(LongScript());
  pane.SendScintilla(QsciScintilla::SCI_COLOURISE, 0L, -1L);
  std::size_t first = 0;
  EXPECT_EQ(WronglyStyled(pane, 0, pane.Length(), first), 0u) << "first at byte " << first;
}

// A pane that shows the end of a long text colours what it shows; lines
// above it are passed over and coloured as they come into view, also after
// edits among them (inside a name open across lines; a quote that turns
// the rest of the text inside out; a comment's opening taken away) and
// after a shorter text replaces the whole.
TEST_F(ScriptPaneTest, ColoursWhatComesIntoViewAsInOnePass) {
  auto form = Open();
  auto& pane = Pane(*form);
  const std::string text = LongScript();
  pane.BeginLoad();
  pane.Load(text);
  pane.EndLoad();
  const auto showAll = [&] {
    const long lines = pane.SendScintilla(QsciScintilla::SCI_GETLINECOUNT);
    for (long line = 0; line < lines; line += std::max(1L, pane.SendScintilla(QsciScintilla::SCI_LINESONSCREEN)))
      ShowFrom(pane, line);
  };
  std::size_t first = 0;
  auto [from, to] = ShowFrom(pane, LineOf(pane, text.size()));
  EXPECT_EQ(WronglyStyled(pane, from, to, first), 0u) << "at the end, first at byte " << first;
  // Asked for the lines from the start in two steps (as while it follows a
  // load), the second from inside a name open across lines, the lexer
  // passes over all above what is shown.
  const std::size_t step = text.find("\r\nb]]]", 100 * 1024) + 2;
  pane.SendScintilla(QsciScintilla::SCI_COLOURISE, 0UL, static_cast<long>(step));
  pane.SendScintilla(QsciScintilla::SCI_COLOURISE, static_cast<unsigned long>(step), -1L);
  for (const std::size_t byte : {std::size_t{0}, std::size_t{20 * 1024}}) {
    std::tie(from, to) = ShowFrom(pane, LineOf(pane, byte));
    EXPECT_EQ(WronglyStyled(pane, from, to, first), 0u) << "shown from byte " << byte << ", first at byte " << first;
  }
  const auto insert = [&](std::size_t at, const char* added) {
    pane.SendScintilla(QsciScintilla::SCI_INSERTTEXT, static_cast<unsigned long>(at), added);
  };
  pane.SendScintilla(QsciScintilla::SCI_DELETERANGE, static_cast<unsigned long>(text.find("/* block", 260 * 1024)), 2L);
  insert(text.find("\r\ngo\r\n", 240 * 1024) + 2, "'");
  insert(text.find("\r\nb]]]", 180 * 1024) + 2, "x");
  // Below them all, then from the top down.
  ShowFrom(pane, LineOf(pane, 290 * 1024));
  showAll();
  EXPECT_EQ(WronglyStyled(pane, 0, pane.Length(), first), 0u) << "after the edits, first at byte " << first;
  pane.BeginLoad();
  pane.Load(std::string_view(text).substr(0, text.find("\r\n", 40 * 1024) + 2));
  pane.EndLoad();
  showAll();
  EXPECT_EQ(WronglyStyled(pane, 0, pane.Length(), first), 0u) << "after a reload, first at byte " << first;
}

// Lines passed over are coloured as they come into view also where
// Scintilla asks for no styling: after an edit below the view among them,
// and when zooming out shows more lines than the last paint did.
TEST_F(ScriptPaneTest, PassedLinesAreColouredWhenShownAfterAnEditBelowOrAZoom) {
  for (const bool zoom : {false, true}) {
    SCOPED_TRACE(zoom ? "zoomed out" : "edited below");
    auto form = Open();
    auto& pane = Pane(*form);
    std::string text;
    for (int i = 0; text.size() < 600 * 1024; ++i)
      text += "/* c " + std::to_string(i) + "\r\n x */ select 'a\r\nb' from [t]\r\n";
    pane.BeginLoad();
    pane.Load(text);
    pane.EndLoad();
    ShowFrom(pane, LineOf(pane, text.size()));
    const std::size_t shownTo = ShowFrom(pane, LineOf(pane, 300 * 1024)).second;
    std::size_t passed = 0;  // in the lines passed over below the view
    ASSERT_GT(WronglyStyled(pane, shownTo, text.size(), passed), 0u);
    if (zoom) {
      ShowFrom(pane, LineOf(pane, passed) - pane.SendScintilla(QsciScintilla::SCI_LINESONSCREEN) - 1);
      pane.SendScintilla(QsciScintilla::SCI_SETZOOM, -8L);  // as Ctrl+- does
      pane.repaint();
    } else {
      pane.SendScintilla(QsciScintilla::SCI_DELETERANGE, static_cast<unsigned long>(passed + 3000), 1L);
      ShowFrom(pane, LineOf(pane, passed) + 1);
    }
    const auto [from, to] = Shown(pane);
    ASSERT_GT(LineOf(pane, to), LineOf(pane, passed));  // the lines passed over are in view
    std::size_t wrong = 0;
    EXPECT_EQ(WronglyStyled(pane, from, to, wrong), 0u) << "first at byte " << wrong;
  }
}

// Edits at random among lines passed over (quotes, comment marks,
// brackets, line breaks, a two-byte letter; some at a slice's end) and
// undos, each followed by a view somewhere: what is shown is coloured as
// in one pass. The sequence is fixed, so that a failure replays.
TEST_F(ScriptPaneTest, EditsAmongPassedLinesShowAsInOnePass) {
  auto form = Open();
  auto& pane = Pane(*form);
  std::string text;
  for (int i = 0; text.size() < 500 * 1024; ++i)
    text += "/* c\xC3\xA9 " + std::to_string(i) + "\r\n x */ select 'a\r\nb' from [t\r\n]\r\n";
  const char* const pieces[] = {"'", "/*", "*/", "[", "]", "\r\n", "\r", "\n", "x", "\xC3\xA9", "--"};
  std::minstd_rand random(20261218);
  const auto below = [&](long n) { return static_cast<long>(random() % static_cast<unsigned long>(n)); };
  pane.SendScintilla(QsciScintilla::SCI_SETUNDOCOLLECTION, 1L);
  for (int round = 0; round < 4; ++round) {
    pane.BeginLoad();
    pane.Load(text);
    pane.EndLoad();
    ShowFrom(pane, pane.SendScintilla(QsciScintilla::SCI_GETLINECOUNT));
    for (int step = 0; step < 12; ++step) {
      SCOPED_TRACE("round " + std::to_string(round) + ", step " + std::to_string(step));
      const long length = pane.SendScintilla(QsciScintilla::SCI_GETLENGTH);
      long at = below(length);
      if (below(3) == 0) at = std::min(length, at / 65536 * 65536 + below(3));
      switch (below(4)) {
        case 0:
          pane.SendScintilla(QsciScintilla::SCI_INSERTTEXT, static_cast<unsigned long>(at), pieces[below(11)]);
          break;
        case 1:
          pane.SendScintilla(QsciScintilla::SCI_DELETERANGE, static_cast<unsigned long>(at),
                             std::min(1 + below(3), length - at));
          break;
        case 2: pane.SendScintilla(QsciScintilla::SCI_UNDO); break;
        default: break;  // only the view moves
      }
      const auto [from, to] = ShowFrom(pane, below(pane.SendScintilla(QsciScintilla::SCI_GETLINECOUNT)));
      std::size_t first = 0;
      ASSERT_EQ(WronglyStyled(pane, from, to, first), 0u) << "first at byte " << first;
    }
  }
}

TEST(SqlStyles, OpenConstructsCarryAcrossLines) {
  struct Case {
    std::string text;
    SqlLexer::Style open;
    std::string styles;  // one digit per byte
    SqlLexer::Style ends = SqlLexer::kDefault;  // what is open at the end
  } cases[] = {
      {"go", SqlLexer::kDefault, "11"},
      {"Go\r\nx", SqlLexer::kDefault, "11000"},
      {"/* a\r\nb */ x", SqlLexer::kDefault, "444444444400"},
      {"b */ go", SqlLexer::kBlockComment, "4444011"},
      {"'a\r\nb' x", SqlLexer::kDefault, "55555500"},
      {"x' go", SqlLexer::kString, "55011"},
      {"[a]]b] int", SqlLexer::kDefault, "6666660222"},
      {"b] x", SqlLexer::kName, "6600"},
      {"\"a\r\nb\" x", SqlLexer::kDefault, "99999900"},
      {"a]\" x", SqlLexer::kQuotedName, "99900"},
      {"-- a\r\nx", SqlLexer::kDefault, "3333000"},
      {"@@identity 1.5", SqlLexer::kDefault, "88888888880777"},
      {"tablex", SqlLexer::kDefault, "000000"},
      // Names with digits, "_" or letters beyond ASCII are no keywords.
      {"int2 object_id Tab1e", SqlLexer::kDefault, "00000000000000000000"},
      {"Int INTO n\xC3\xA9", SqlLexer::kDefault, "222011110000"},
      // Only whole words, in any case; the longest is sixteen letters.
      {"DROX drop DROPS nullIF", SqlLexer::kDefault, "0000011110000000111111"},
      {"uniqueIdentifier UNIQUEIDENTIFIERS", SqlLexer::kDefault, "2222222222222222000000000000000000"},
      // Open at the end, a doubled closer too; closed by the last byte.
      {"x /* a\r\n", SqlLexer::kDefault, "00444444", SqlLexer::kBlockComment},
      {"'a''", SqlLexer::kDefault, "5555", SqlLexer::kString},
      {"[a]]", SqlLexer::kDefault, "6666", SqlLexer::kName},
      {"\"a", SqlLexer::kDefault, "99", SqlLexer::kQuotedName},
      {"", SqlLexer::kString, "", SqlLexer::kString},
      {"a]", SqlLexer::kName, "66"},
      {"'a'", SqlLexer::kDefault, "555"},
  };
  for (const Case& c : cases) {
    std::string styles(c.text.size(), '\0');
    EXPECT_EQ(StyleSql(c.text.data(), c.text.size(), c.open, styles.data()), c.ends) << c.text;
    EXPECT_EQ(OpenAfterSql(c.text.data(), c.text.size(), c.open), c.ends) << c.text;
    for (char& style : styles) style = static_cast<char>('0' + style);
    EXPECT_EQ(styles, c.styles) << c.text;
  }
}

// The lexer colours a long range a slice at a time, each from where the
// one before ended: split after any line break (between CR and LF too),
// the styles are those of the whole text.
TEST(SqlStyles, TextStyledInPartsGetsTheStylesOfTheWhole) {
  const std::string text =
      "/* a\r\n[b\r\nc]]d] 'e\r\n''f'\r\n*/ select @x, \"g\r\nh\" -- i 'j\r\n"
      "insert into [k\r\n] values ('l\r\n', 12)\r\ngo\r\n";
  std::string whole(text.size(), '\0');
  StyleSql(text.data(), text.size(), SqlLexer::kDefault, whole.data());
  for (std::size_t split = 0; split <= text.size(); ++split) {
    if (split > 0 && text[split - 1] != '\n' && text[split - 1] != '\r') continue;
    std::string parts(text.size(), '\0');
    const SqlLexer::Style open = StyleSql(text.data(), split, SqlLexer::kDefault, parts.data());
    StyleSql(text.data() + split, text.size() - split, open, parts.data() + split);
    EXPECT_EQ(parts, whole) << "split after byte " << split;
  }
}

// Lines passed over are only scanned for what is open after them: on
// texts made of the bytes that open and close things, from every open
// state, the scan ends in what colouring them would.
TEST(SqlStyles, WhatIsOpenAfterATextIsWhatColouringItLeavesOpen) {
  constexpr std::string_view kBytes = "--//**''[[]]\"\"@a1 \r\n";
  std::mt19937 random(20261218);
  std::uniform_int_distribution<std::size_t> length(0, 24), pick(0, kBytes.size() - 1);
  const SqlLexer::Style opens[] = {SqlLexer::kDefault, SqlLexer::kBlockComment, SqlLexer::kString, SqlLexer::kName,
                                   SqlLexer::kQuotedName, SqlLexer::kLineComment};
  int differing = 0;
  for (int round = 0; round < 20000; ++round) {
    std::string text(length(random), ' ');
    for (char& c : text) c = kBytes[pick(random)];
    std::string styles(text.size(), '\0');
    for (const SqlLexer::Style open : opens) {
      const SqlLexer::Style coloured = StyleSql(text.data(), text.size(), open, styles.data());
      const SqlLexer::Style scanned = OpenAfterSql(text.data(), text.size(), open);
      if (scanned != coloured && ++differing <= 5)
        ADD_FAILURE() << "from " << open << ": " << scanned << " against " << coloured << " after \"" << text << '"';
    }
  }
  EXPECT_EQ(differing, 0);
}

TEST_F(ScriptPaneTest, FindGoesToNextAndPreviousAndRoundTheEnds) {
  auto form = Open();
  Generate(*form, {"alpha", "beta", "gamma"});
  auto& pane = Pane(*form);
  const std::string script = pane.Script();
  const auto selected = [&] {
    return std::make_pair(pane.SendScintilla(QsciScintilla::SCI_GETSELECTIONSTART),
                          pane.SendScintilla(QsciScintilla::SCI_GETSELECTIONEND));
  };
  const auto at = [&](std::size_t offset) {
    return std::make_pair(static_cast<long>(offset), static_cast<long>(offset + 13));
  };
  // Every "procedures */" in the script: one per block.
  std::vector<std::size_t> comments;
  for (std::size_t p = script.find("procedures */"); p != std::string::npos; p = script.find("procedures */", p + 1))
    comments.push_back(p);
  ASSERT_EQ(comments.size(), 3u);

  pane.SendScintilla(QsciScintilla::SCI_GOTOPOS, 0L);
  QTest::keyClick(form.get(), Qt::Key_F, Qt::ControlModifier);
  auto& edit = Child<QLineEdit>(*form, "FindEdit");
  ASSERT_TRUE(edit.isVisible());
  EXPECT_EQ(form->focusWidget(), &edit);
  QTest::keyClicks(&edit, "PROCEDURES */");
  QTest::keyClick(&edit, Qt::Key_Return);
  EXPECT_EQ(selected(), at(comments[0]));
  QTest::keyClick(form.get(), Qt::Key_F3);
  EXPECT_EQ(selected(), at(comments[1]));
  QTest::keyClick(&edit, Qt::Key_Return);
  EXPECT_EQ(selected(), at(comments[2]));
  QTest::keyClick(form.get(), Qt::Key_F3);  // round past the end
  EXPECT_EQ(selected(), at(comments[0]));
  QTest::keyClick(form.get(), Qt::Key_F3, Qt::ShiftModifier);  // and back past the start
  EXPECT_EQ(selected(), at(comments[2]));
  QTest::keyClick(&edit, Qt::Key_Return, Qt::ShiftModifier);
  EXPECT_EQ(selected(), at(comments[1]));

  edit.clear();
  QTest::keyClicks(&edit, "no such text");
  QTest::keyClick(&edit, Qt::Key_Return);
  EXPECT_EQ(selected(), at(comments[1]));
  EXPECT_EQ(Child<QLabel>(*form, "FindStatus").text(), "Not found");
  QTest::keyClick(&edit, Qt::Key_Escape);
  EXPECT_FALSE(edit.isVisible());
  EXPECT_EQ(form->focusWidget(), &pane);
}

TEST_F(ScriptPaneTest, FindBringsAMatchOutOfViewToTheMiddleOfThePane) {
  auto form = Open();
  form->resize(640, 420);
  Settle();
  for (int line = 0; line < 300; ++line) form->AddLine(line == 250 ? "-- the mark" : "go");
  auto& pane = Pane(*form);
  pane.SendScintilla(QsciScintilla::SCI_GOTOPOS, 0L);
  const long shown = pane.SendScintilla(QsciScintilla::SCI_LINESONSCREEN);
  ASSERT_GT(shown, 4);
  QTest::keyClick(form.get(), Qt::Key_F, Qt::ControlModifier);
  QTest::keyClicks(&Child<QLineEdit>(*form, "FindEdit"), "the mark");
  QTest::keyClick(&Child<QLineEdit>(*form, "FindEdit"), Qt::Key_Return);
  EXPECT_EQ(pane.selectedText(), "the mark");
  const long first = pane.SendScintilla(QsciScintilla::SCI_GETFIRSTVISIBLELINE);
  EXPECT_LE(std::labs(first - (250 - shown / 2)), 1);
}

// A dark palette: the pane's paper, text, margin, selection and the
// Transact-SQL colours follow it, each colour as far from the paper as on
// white, up to the most contrast a hue keeps.
TEST(ScriptPanePalette, FollowsADarkPaletteWithTheSameContrast) {
  QPalette dark;
  dark.setColor(QPalette::Base, QColor(0x1e, 0x1e, 0x1e));
  dark.setColor(QPalette::Text, QColor(0xe0, 0xe0, 0xe0));
  dark.setColor(QPalette::Window, QColor(0x35, 0x35, 0x35));
  dark.setColor(QPalette::WindowText, QColor(0xc8, 0xc8, 0xc8));
  dark.setColor(QPalette::Highlight, QColor(0x2a, 0x82, 0xda));
  dark.setColor(QPalette::HighlightedText, QColor(0xff, 0xff, 0xff));
  QPalette light;
  light.setColor(QPalette::Base, Qt::white);
  light.setColor(QPalette::Text, Qt::black);
  light.setColor(QPalette::Window, QColor(0xef, 0xef, 0xef));
  light.setColor(QPalette::WindowText, Qt::black);
  light.setColor(QPalette::Highlight, QColor(0x30, 0x8c, 0xc6));
  light.setColor(QPalette::HighlightedText, Qt::white);

  ScriptPane pane;
  pane.resize(400, 200);
  pane.Append(std::string(40, ' ') + "\r\n" + std::string(40, ' ') + "\r\n");
  pane.show();
  const auto fore = [&pane](int style) {
    const auto bgr = pane.SendScintilla(QsciScintilla::SCI_STYLEGETFORE, static_cast<unsigned long>(style));
    return QColor(int(bgr & 0xff), int((bgr >> 8) & 0xff), int((bgr >> 16) & 0xff));
  };
  const auto back = [&pane](int style) {
    const auto bgr = pane.SendScintilla(QsciScintilla::SCI_STYLEGETBACK, static_cast<unsigned long>(style));
    return QColor(int(bgr & 0xff), int((bgr >> 8) & 0xff), int((bgr >> 16) & 0xff));
  };
  // The colours as painted: the paper right of the text, the margin, and
  // the selected first line.
  const auto painted = [&pane] {
    Settle();
    const QImage image = pane.grab().toImage();
    const int text = pane.viewport()->geometry().left() + pane.marginWidth(0);
    const int lineHeight = static_cast<int>(pane.SendScintilla(QsciScintilla::SCI_TEXTHEIGHT, 0UL));
    return std::array<QColor, 3>{image.pixelColor(text + 20, lineHeight * 5 / 2),
                                 image.pixelColor(text - 3, lineHeight / 2), image.pixelColor(text + 20, lineHeight / 2)};
  };
  std::map<int, double> lightContrast;
  for (const QPalette* palette : {&light, &dark}) {
    SCOPED_TRACE(palette == &dark ? "dark" : "light");
    pane.setPalette(*palette);
    pane.SendScintilla(QsciScintilla::SCI_SETSEL, 0UL, 40L);
    const QColor paper = palette->color(QPalette::Base);
    for (int style = 0; style < SqlLexer::kStyleCount; ++style) {
      SCOPED_TRACE(style);
      EXPECT_EQ(back(style), paper);
      const double contrast = ContrastRatio(fore(style), paper);
      // Plain text is the palette's own text colour, whatever its contrast.
      if (palette == &light) {
        lightContrast[style] = contrast;
      } else if (style != SqlLexer::kDefault) {
        EXPECT_NEAR(contrast, std::min(lightContrast[style], kMostContrast), 0.1);
      }
      EXPECT_GE(contrast, 3.0);
    }
    EXPECT_EQ(fore(SqlLexer::kDefault), palette->color(QPalette::Text));
    const auto [shownPaper, margin, selection] = painted();
    EXPECT_EQ(shownPaper, paper);
    EXPECT_EQ(margin, palette->color(QPalette::Window));
    EXPECT_EQ(selection, palette->color(QPalette::Highlight));
  }
  // Each colour keeps its hue on dark paper: keywords blue, comments green.
  SqlLexer designs;
  for (int style = 1; style < SqlLexer::kStyleCount; ++style) {
    SCOPED_TRACE(style);
    EXPECT_NEAR(fore(style).hslHue(), designs.defaultColor(style).hslHue(), 3);
    EXPECT_GT(fore(style).hslSaturation(), 100);
  }
}

// Room made ahead of a long load keeps the text where it is, with its
// settings; room the system cannot give is refused, and the pane goes on
// with what it holds.
TEST(ScriptPaneRoom, RoomAheadMovesNothingAndRoomRefusedChangesNothing) {
  const std::string first = "create procedure [\xC3\x84pfel] @x int -- a\r\nas\r\n";
  const std::string second = "go\r\n";
  struct Case {
    const char* name;
    std::size_t bytes;
    bool made;
  } cases[] = {
      {"less than the text", 4, true},
      {"a few megabytes", 8 << 20, true},
      {"more than the machine holds", std::size_t{1} << 46, false},
      {"more than any text may be", std::numeric_limits<std::size_t>::max(), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptPane pane;
    pane.resize(400, 300);
    pane.show();
    pane.BeginLoad();
    pane.Load(first);
    const long document = pane.SendScintilla(QsciScintilla::SCI_GETDOCPOINTER);
    EXPECT_EQ(pane.Reserve(c.bytes), c.made);
    EXPECT_EQ(pane.SendScintilla(QsciScintilla::SCI_GETDOCPOINTER), document);
    EXPECT_EQ(pane.Script(), first);
    EXPECT_EQ(pane.Length(), first.size());
    EXPECT_TRUE(pane.isReadOnly());
    pane.Load(second);
    pane.EndLoad();
    EXPECT_EQ(pane.Script(), first + second);
    EXPECT_EQ(pane.lines(), 4);
    EXPECT_EQ(pane.SendScintilla(QsciScintilla::SCI_GETCODEPAGE), QsciScintilla::SC_CP_UTF8);
    EXPECT_EQ(pane.SendScintilla(QsciScintilla::SCI_GETEOLMODE), QsciScintilla::SC_EOL_CRLF);
    pane.SendScintilla(QsciScintilla::SCI_COLOURISE, 0L, -1L);
    EXPECT_EQ(pane.SendScintilla(QsciScintilla::SCI_GETSTYLEAT, 0UL), SqlLexer::kKeyword);
    EXPECT_FALSE(pane.isReadOnly());
    EXPECT_FALSE(pane.isUndoAvailable());
    QTest::keyClick(&pane, Qt::Key_X);
    EXPECT_TRUE(pane.isUndoAvailable());
  }  // and each pane goes without harm
}

// The bytes the process holds in memory now.
std::size_t ResidentBytes() {
  std::ifstream statm("/proc/self/statm");
  std::size_t pages = 0, resident = 0;
  statm >> pages >> resident;
  EXPECT_TRUE(statm) << "no /proc/self/statm";
  return resident * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
}

// The page faults this thread has taken so far.
long FaultsOfThisThread() {
  struct rusage usage {};
  EXPECT_EQ(::getrusage(RUSAGE_THREAD, &usage), 0);
  return usage.ru_minflt + usage.ru_majflt;
}

// Room made ahead for the text and its colours is held by the process only
// as the text reaches it: during a long load the memory grows with the
// script instead of holding all the room from the start. Text appended
// into that room reads back exactly; the colours already set stay. Made
// from its memory made ready beforehand, the room is the same, and making
// it touches little fresh memory on the pane's thread.
TEST(ScriptPaneRoom, RoomPastTheTextIsHeldOnlyAsTheTextReachesIt) {
  constexpr std::size_t kRoom = std::size_t{64} << 20;
  const auto lines = [](std::size_t bytes) {
    std::string text;
    for (int line = 0; text.size() < bytes; ++line) text += "select " + std::to_string(line) + " from [t]\r\n";
    return text;
  };
  const std::string start = lines(64 * 1024);
  const std::string text = lines(kRoom / 2);
  [[maybe_unused]] long faults[2] = {};
  for (const bool ready : {false, true}) {
    SCOPED_TRACE(ready ? "made ready" : "made in Reserve");
    ScriptPane pane;
    pane.BeginLoad();
    pane.Load(start);
    pane.SendScintilla(QsciScintilla::SCI_COLOURISE, 0L, -1L);
    const std::size_t before = ResidentBytes();
    std::unique_ptr<ReadyBlocks> blocks;
    if (ready) {
      blocks = pane.ReadyRoom(kRoom);
      while (!blocks->Ready()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    const long faulted = FaultsOfThisThread();
    ASSERT_TRUE(pane.Reserve(kRoom, blocks.get()));
    faults[ready] = FaultsOfThisThread() - faulted;
    blocks.reset();
    const std::size_t held = ResidentBytes() - before;
    std::size_t first = 0;
    EXPECT_EQ(WronglyStyled(pane, 0, start.size(), first), 0u) << "first at byte " << first;
#if defined(__SANITIZE_ADDRESS__)
    // The sanitizer's allocator tells nothing of the colours' block, which
    // is then held whole, and the sanitizer's shadow of both rooms, an
    // eighth of each, which it checks when they are zero-filled.
    EXPECT_LT(held, kRoom + kRoom / 8 + kRoom / 4);
#else
    EXPECT_LT(held, kRoom / 8);
#endif
    const std::size_t loading = ResidentBytes();
    pane.Load(text);
    // The pages come as the text and its colours fill them; a line index
    // besides.
    EXPECT_GE(ResidentBytes() - loading, text.size());
    pane.EndLoad();
    EXPECT_EQ(pane.Script(), start + text);
  }
#if !defined(__SANITIZE_ADDRESS__)
  // A fault for each page of both blocks (huge or not) against a few for
  // the pages the text is copied into.
  EXPECT_LT(faults[true] * 4, faults[false]) << faults[true] << " against " << faults[false];
#endif
}

// The accessible description QScintilla gives the pane counts characters
// up to the caret at every update, slow at the end of a long script; it is
// not used while no assistive technology listens, and is once one does.
TEST(ScriptPaneAccessibility, APlainEditableWidgetWhileNoAssistiveTechnologyListens) {
  ASSERT_FALSE(QAccessible::isActive());
  ScriptPane pane;
  QAccessibleInterface* description = QAccessible::queryAccessibleInterface(&pane);
  ASSERT_NE(description, nullptr);
  EXPECT_EQ(description->role(), QAccessible::EditableText);
  EXPECT_EQ(description->textInterface(), nullptr);
  QsciScintilla other;  // any other editor keeps QScintilla's own
  QAccessibleInterface* its = QAccessible::queryAccessibleInterface(&other);
  ASSERT_NE(its, nullptr);
  EXPECT_NE(its->textInterface(), nullptr);

  // Assistive technology that starts listening later gets QScintilla's
  // description of the pane, with its text.
  QAccessible::setActive(true);
  description = QAccessible::queryAccessibleInterface(&pane);
  QAccessible::setActive(false);
  ASSERT_NE(description, nullptr);
  EXPECT_NE(description->textInterface(), nullptr);
}

}  // namespace
}  // namespace quillet::guitest
