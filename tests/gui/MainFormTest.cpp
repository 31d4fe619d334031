// The main window driven through its controls: the table list, Create
// define, copy, select all, save as, options, and what it remembers.
#include "GuiFixtures.h"

#include "generator/GenerationRun.h"
#include "gui/MainForm.h"
#include "gui/OptionsForm.h"
#include "gui/SaveDialog.h"
#include "gui/ScriptPane.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QAbstractItemView>
#include <QClipboard>
#include <QCompleter>
#include <QDir>
#include <QFileDialog>
#include <QGuiApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMimeData>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <csignal>
#include <map>
#include <sys/resource.h>
#include <sys/stat.h>

namespace quillet::guitest {
namespace {

// The tests here lean on what the five tables of kTablesSql are like: charlie makes a run fail,
// delta has no primary key, and every column of gamma is a key. They work the controls by object
// name, wait for the run to end, and compare the pane with the text that Expected gets straight
// from the generator, so a change in the form of the blocks does not touch most of them.
class MainFormTest : public WindowTest {
 protected:
  MainFormTest() : WindowTest("Demo", "tables.db", kTablesSql) {}

  // A window shown as the start-up shows it, with the options dialog.
  std::unique_ptr<TMainForm> Open() {
    // Each call builds a new window on the fixture's configuration, so a test can write Config.ini
    // first and see how a fresh window takes it up.
    auto form = std::make_unique<TMainForm>(project, scratch.config);
    // Owned by the window, as at start-up.
    form->SetOptionsForm(new TOptionsForm(scratch.config, form.get()));
    form->show();
    Settle();
    return form;
  }

  // The blocks of tables as the core writes them, read on a connection of
  // its own.
  std::string Expected(const std::vector<std::string>& tables, const ProcedureOptions& options = {},
                       const std::string& group = "UserGroup") {
    auto connection = engine.Connect("Demo", "", "");
    std::string text;
    // The blocks are joined as they come, so callers have to name the tables in the order of the
    // list. The table name, its definitions and its findings are dropped.
    GenerateScript(*connection, tables, options, group,
                   [&text](const std::string&, const TableDefinitions&, std::string_view block,
                           const std::vector<Finding>&) { text += block; });
    return text;
  }

  // Returns once the click has been handled. After NewBtn the run may still be going on, so tests
  // that need its result call Generate instead.
  static void Click(QWidget& form, const char* button) {
    QTest::mouseClick(&Child<QToolButton>(form, button), Qt::LeftButton);
  }

  // With Ctrl, the default, the click adds the row to the selection, and a second one on the same
  // table would take it out again. With Qt::NoModifier the row is selected alone, which is how the
  // tests drop an earlier selection.
  static void ClickTable(QWidget& form, const char* table, Qt::KeyboardModifiers modifiers = Qt::ControlModifier) {
    auto& list = Child<QListView>(form, "ListView");
    const QModelIndexList found =
        list.model()->match(list.model()->index(0, 0), Qt::DisplayRole, QString::fromLatin1(table), 1, Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1) << table;
    // visualRect is relative to the viewport, so a row scrolled out of sight would give a point
    // outside it and the click would miss.
    list.scrollTo(found.first());
    QTest::mouseClick(list.viewport(), Qt::LeftButton, modifiers, list.visualRect(found.first()).center());
  }

  static ScriptPane& Pane(QWidget& form) { return Child<ScriptPane>(form, "Memo"); }

  // Create define, and the run it starts until it has ended.
  static void Generate(TMainForm& form) {
    Click(form, "NewBtn");
    // Events are handled while waiting, so the window can finish the run. After 60 seconds the
    // expectation fails, but the test goes on.
    EXPECT_TRUE(QTest::qWaitFor([&form] { return !form.RunInProgress(); }, 60000));
  }

  // Scintilla counts both values in bytes from the start of the document, so they are equal only
  // behind the last byte. An empty pane gives 0 and 0, which is true as well.
  static bool CaretAtEnd(ScriptPane& pane) {
    return pane.SendScintilla(QsciScintilla::SCI_GETCURRENTPOS) == pane.SendScintilla(QsciScintilla::SCI_GETLENGTH);
  }

  // The text of the caret's line, without its line break.
  static std::string CaretLine(ScriptPane& pane) {
    int line = 0, index = 0;
    pane.getCursorPosition(&line, &index);
    // The line comes with its own line end, so both characters are cut from the back: first the
    // line feed, then the carriage return. The test for empty text ends the loop on a blank line.
    std::string text = pane.text(line).toStdString();
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    return text;
  }
};

TEST_F(MainFormTest, OpensWithTheSortedTableListAndItsControls) {
  auto form = Open();
  auto& list = Child<QListView>(*form, "ListView");
  QStringList shown;
  for (int row = 0; row < list.model()->rowCount(); ++row) shown << list.model()->index(row, 0).data().toString();
  // This order is the one the run follows too, so the calls of Expected in the other tests name
  // their tables by it.
  EXPECT_EQ(shown, QStringList({"alpha", "beta", "charlie", "delta", "gamma"}));
  EXPECT_EQ(list.selectionMode(), QAbstractItemView::ExtendedSelection);
  EXPECT_TRUE(list.isWrapping());
  EXPECT_EQ(form->focusWidget(), &list);
  EXPECT_EQ(Pane(*form).Script(), "");

  // Each tip's words, then the command's keys.
  const std::pair<const char*, const char*> tips[] = {
      {"NewBtn", "Create define ("}, {"CopyBtn", "Copy to clipboard ("}, {"SelAllBtn", "Select All ("},
      {"SaveBtn", "Save as... ("},   {"OptionsBtn", "Options ("},         {"CloseBtn", "Close ("}};
  for (const auto& [button, tip] : tips) {
    auto& tool = Child<QToolButton>(*form, button);
    // Only the words up to the opening bracket are compared. The text of the keys behind it is
    // left open.
    EXPECT_TRUE(tool.toolTip().startsWith(QLatin1String(tip))) << tool.toolTip().toStdString();
    EXPECT_FALSE(tool.icon().isNull());
    EXPECT_EQ(tool.iconSize(), QSize(16, 16));
  }
  EXPECT_TRUE(Child<QLineEdit>(*form, "GroupEdit").toolTip().startsWith("UserGroup for grant command ("));
  EXPECT_TRUE(reports.Reports().empty());
}

// The tables are clicked as gamma, alpha, beta and written as alpha, beta, gamma: the run goes by
// the rows of the list, not by the order of the clicks. The second half shows that a later run
// replaces the pane as a whole and uses the options and the group name of that moment.
TEST_F(MainFormTest, CreateDefineWritesTheSelectedTablesInListOrder) {
  auto form = Open();
  ClickTable(*form, "gamma", Qt::NoModifier);
  ClickTable(*form, "alpha");
  ClickTable(*form, "beta");
  Generate(*form);
  EXPECT_EQ(Pane(*form).Script(), Expected({"alpha", "beta", "gamma"}));
  EXPECT_EQ(form->focusWidget(), &Pane(*form));
  EXPECT_TRUE(CaretAtEnd(Pane(*form)));

  // Typed text goes with the rest until the next run replaces everything,
  // under the options and group name in force then.
  QTest::keyClicks(&Pane(*form), "-- mine");
  // The typed text ends up behind the last block because the run left the focus in the pane and
  // the caret at its end.
  EXPECT_EQ(Pane(*form).Script(), Expected({"alpha", "beta", "gamma"}) + "-- mine");
  // The values go straight into the configuration while the window is open. They match the two
  // fields set in options further down: P1 off means no returned identity, P2 on puts the key
  // among the parameters.
  scratch.config.WriteBool("Options", "P1", false);
  scratch.config.WriteBool("Options", "P2", true);
  auto& group = Child<QLineEdit>(*form, "GroupEdit");
  group.clear();
  QTest::keyClicks(&group, "Clerks");
  ClickTable(*form, "delta", Qt::NoModifier);
  {
    // The watcher answers the question about the typed text with Discard. It lives only in this
    // block, and what it catches does not count among the fixture's reports, which must be empty
    // at the end.
    ReportWatcher discard(QMessageBox::Discard);  // the typed text may go
    Generate(*form);
    EXPECT_EQ(discard.Reports().size(), 1u);
  }
  ProcedureOptions options;
  options.IncludeIdentity = false;
  options.KeyInParams = true;
  EXPECT_EQ(Pane(*form).Script(), Expected({"delta"}, options, "Clerks"));
  EXPECT_TRUE(reports.Reports().empty());
}

// Every Create define reads the select procedure and scope_identity()
// options afresh, and the findings follow the select procedure.
TEST_F(MainFormTest, CreateDefineReadsTheSelectAndScopeIdentityOptions) {
  // A null in returns means that the script has no return line at all, as with P1=0, whatever P6
  // says. Keys missing from stored take their defaults, so the first case runs on those alone.
  struct Case {
    const char* stored;
    bool select;
    const char* returns;  // the insert procedure's return line, or none
  } cases[] = {
      {"", false, "  return @@identity"},
      {"[Options]\nP5=1\n", true, "  return @@identity"},
      {"[Options]\nP6=1\n", false, "  return scope_identity()"},
      {"[Options]\nP5=1\nP6=1\n", true, "  return scope_identity()"},
      {"[Options]\nP1=0\nP5=1\nP6=1\n", true, nullptr},
  };
  auto form = Open();
  auto& attention = Child<QToolButton>(*form, "AttentionBtn");
  auto& findings = Child<QListWidget>(*form, "FindingsList");
  ClickTable(*form, "alpha", Qt::NoModifier);
  ClickTable(*form, "delta");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    // The whole file is replaced, so no key of the case before is left to change the result.
    scratch.Write("Config.ini", c.stored);
    Generate(*form);
    const std::string script = Pane(*form).Script();
    // The comparison gives a bool that must equal c.select, so the same line demands the block in
    // the cases with P5=1 and its absence in the others. The leading CR LF ties the text to the
    // start of a line.
    EXPECT_EQ(script.find("\r\ncreate procedure Selalpha\r\n  @id int\r\nas\r\n  select id, name\r\n    from alpha\r\n"
                          "   where id = @id\r\ngo\r\n") != std::string::npos,
              c.select);
    // delta has no primary key and still gets a select procedure with its grant. What is wrong
    // with it is told by the finding, not by leaving the block out.
    EXPECT_EQ(script.find("\r\ngrant execute on Seldelta to UserGroup\r\ngo\r\n") != std::string::npos, c.select);
    if (c.returns) {
      EXPECT_NE(script.find(std::string("\r\n") + c.returns + "\r\ngo\r\n"), std::string::npos);
    } else {
      // The search is for any return at this indent, so neither form of the identity may be there.
      EXPECT_EQ(script.find("  return "), std::string::npos);
    }
    ProcedureOptions options;
    options.IncludeIdentity = c.returns != nullptr;
    options.IncludeSelect = c.select;
    // Derived from the expected line: "return scope_identity()" contains scope and "return
    // @@identity" does not. The null is tested first because a std::string must not be made from
    // it. In the last case this is false although P6=1 is stored, and the scripts are still equal,
    // since without a returned identity the option changes nothing.
    options.ScopeIdentity = c.returns && std::string(c.returns).find("scope") != std::string::npos;
    EXPECT_EQ(script, Expected({"alpha", "delta"}, options));

    ASSERT_TRUE(attention.isVisible());
    QTest::mouseClick(&attention, Qt::LeftButton);
    Settle();
    // alpha has a key and gives no finding, so the only one is that of delta. Its words name the
    // select procedure just in the cases where one is written.
    ASSERT_EQ(findings.count(), 1);
    EXPECT_EQ(findings.item(0)->text(),
              QString::fromUtf8(c.select ? "delta: no primary key \u2014 the update, delete and select procedures will "
                                           "not compile"
                                         : "delta: no primary key \u2014 the update and delete procedures will not compile"));
  }
}

// Create define reads the script style, schema, nocount and concurrency
// options afresh each time, as the core writes them.
TEST_F(MainFormTest, CreateDefineReadsTheStyleSchemaNoCountAndConcurrencyOptions) {
  // P8 chooses the style: missing, procedures are dropped and created; 1 gives create or alter; 2
  // makes a stub where there is none and then alters it. P9 brings the bracketed [dbo].[name] form
  // and P10 the nocount line. drops is true only for the first style, as the other two change a
  // procedure in place.
  struct Case {
    const char* stored;
    std::vector<std::string> lines;  // lines the script holds
    bool drops;                      // whether it drops procedures
  } cases[] = {
      {"", {"create procedure Insalpha", "grant execute on Insalpha to UserGroup"}, true},
      {"[Options]\nP8=1\n", {"create or alter procedure dbo.Insalpha", "grant execute on dbo.Insalpha to UserGroup"},
       false},
      {"[Options]\nP8=2\nP9=1\n",
       {"if object_id(N'[dbo].[Insalpha]', N'P') is null exec(N'create procedure [dbo].[Insalpha] as return 0')",
        "alter procedure [dbo].[Insalpha]", "grant execute on [dbo].[Insalpha] to UserGroup"},
       false},
      {"[Options]\nP9=1\nP10=1\nP11=1\n", {"create procedure [dbo].[Updgamma]", "  set nocount on;"}, true},
  };
  auto form = Open();
  ClickTable(*form, "alpha", Qt::NoModifier);
  ClickTable(*form, "gamma");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    scratch.Write("Config.ini", c.stored);
    Generate(*form);
    const std::string script = Pane(*form).Script();
    // Each line has to stand whole between two line ends. Without them "alter procedure" could
    // also be found inside a "create or alter procedure" line.
    for (const std::string& line : c.lines)
      EXPECT_NE(script.find("\r\n" + line + "\r\n"), std::string::npos) << line << "\n" << script;
    EXPECT_EQ(script.find("drop procedure") != std::string::npos, c.drops);
    // This compares the window with the core on the same stored options. The fixed lines above are
    // needed beside it, since an option that both sides misread alike would pass here.
    EXPECT_EQ(script, Expected({"alpha", "gamma"}, ReadProcedureOptions(scratch.config)));
  }
}

TEST_F(MainFormTest, FilterShowsTheMatchingTablesInListOrder) {
  // Without a wildcard the text may stand anywhere in the name, in either case: ha finds alpha and
  // charlie, LT finds delta. With * or ? the pattern has to cover the whole name: a* finds alpha
  // but not gamma, and ?e* wants an e as the second letter, which beta and delta have.
  struct Case {
    QString filter;
    QStringList shown;
  } cases[] = {
      {"", {"alpha", "beta", "charlie", "delta", "gamma"}},
      {"ha", {"alpha", "charlie"}},
      {"LT", {"delta"}},
      {"Gam", {"gamma"}},
      {"?e*", {"beta", "delta"}},
      {"*A", {"alpha", "beta", "delta", "gamma"}},
      {"a*", {"alpha"}},
      {"x", {}},
  };
  auto form = Open();
  auto& list = Child<QListView>(*form, "ListView");
  auto& filter = Child<QLineEdit>(*form, "FilterEdit");
  EXPECT_EQ(filter.placeholderText(), "Filter tables");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.filter.toStdString());
    // keyClicks adds to what is in the box, so the filter of the case before has to go first.
    filter.clear();
    QTest::keyClicks(&filter, c.filter);
    Settle();
    QStringList shown;
    for (int row = 0; row < list.model()->rowCount(); ++row) {
      const QModelIndex index = list.model()->index(row, 0);
      shown << index.data().toString();
      // Every name shows whole, whichever rows are left.
      EXPECT_GE(list.visualRect(index).width(), list.fontMetrics().horizontalAdvance(index.data().toString()))
          << index.data().toString().toStdString();
    }
    EXPECT_EQ(shown, c.shown);
    // The total stays at five whatever the filter leaves: ha gives "2 of 5 tables", and the last
    // case gives "0 of 5 tables".
    EXPECT_EQ(Child<QLabel>(*form, "FilterCount").text(), QStringLiteral("%1 of 5 tables").arg(c.shown.size()));
  }
}

TEST_F(MainFormTest, CreateDefineWritesOnlyTheSelectedTablesTheFilterShows) {
  auto form = Open();
  ClickTable(*form, "gamma", Qt::NoModifier);
  ClickTable(*form, "alpha");
  ClickTable(*form, "beta");
  auto& filter = Child<QLineEdit>(*form, "FilterEdit");
  QTest::keyClicks(&filter, "a*A");  // alpha alone
  Generate(*form);
  // beta and gamma were clicked as well, but the filter hides them at the moment of the run, so
  // they get no block.
  EXPECT_EQ(Pane(*form).Script(), Expected({"alpha"}));
  // Picked under a filter, in any order: list order.
  filter.clear();
  QTest::keyClicks(&filter, "*a");
  // The click without Ctrl drops alpha, which the new filter shows again, so only the three tables
  // clicked here are written.
  ClickTable(*form, "gamma", Qt::NoModifier);
  ClickTable(*form, "delta");
  ClickTable(*form, "beta");
  Generate(*form);
  EXPECT_EQ(Pane(*form).Script(), Expected({"beta", "delta", "gamma"}));
  EXPECT_TRUE(reports.Reports().empty());
}

TEST_F(MainFormTest, CreateDefineWithNoTableLeavesThePaneEmptyAndFocused) {
  auto form = Open();
  QTest::keyClicks(&Pane(*form), "old text");
  // The focus is moved to the list first. Otherwise the pane would still have it from the typing,
  // and the last check would hold without the run doing anything.
  form->findChild<QListView*>("ListView")->setFocus();
  ReportWatcher discard(QMessageBox::Discard);  // the typed text may go
  // No table has been clicked, and a new window starts without a selection. The run still takes
  // place and empties the pane.
  Generate(*form);
  EXPECT_EQ(Pane(*form).Script(), "");
  EXPECT_EQ(form->focusWidget(), &Pane(*form));
}

TEST_F(MainFormTest, FailingTableKeepsTheCompleteBlocksBeforeIt) {
  auto form = Open();
  ClickTable(*form, "alpha", Qt::NoModifier);
  ClickTable(*form, "delta");
  ClickTable(*form, "charlie");
  ClickTable(*form, "beta");
  Generate(*form);
  // In list order charlie is third, so alpha and beta are complete when it fails. delta comes
  // after it and gets no block, although it was clicked second.
  EXPECT_EQ(Pane(*form).Script(), Expected({"alpha", "beta"}));
  ASSERT_EQ(reports.Reports().size(), 1u);
  EXPECT_TRUE(reports.Reports()[0].text.contains("Invalid field size")) << reports.Reports()[0].text.toStdString();
  // The focus stays where it was.
  EXPECT_EQ(form->focusWidget(), form->findChild<QListView*>("ListView"));
}

TEST_F(MainFormTest, FindingsShowAsACountWhoseListLeadsToTheTablesBlock) {
  auto form = Open();
  auto& attention = Child<QToolButton>(*form, "AttentionBtn");
  auto& findings = Child<QListWidget>(*form, "FindingsList");
  EXPECT_FALSE(attention.isVisible());
  // Every click here is made with Ctrl, which works because the new window has nothing selected
  // yet.
  for (const char* table : {"alpha", "beta", "delta", "gamma"}) ClickTable(*form, table);
  Generate(*form);
  const std::string script = Pane(*form).Script();
  EXPECT_EQ(script, Expected({"alpha", "beta", "delta", "gamma"}));  // the script is untouched
  ASSERT_TRUE(attention.isVisible());
  EXPECT_EQ(attention.text(), "2 tables need attention");
  // Findings do not open the list by themselves; it appears only after the click on the count.
  EXPECT_FALSE(findings.isVisible());

  QTest::mouseClick(&attention, Qt::LeftButton);
  Settle();
  ASSERT_TRUE(findings.isVisible());
  ASSERT_EQ(findings.count(), 2);
  EXPECT_EQ(findings.item(0)->text(),
            QString::fromUtf8("delta: no primary key \u2014 the update and delete procedures will not compile"));
  EXPECT_EQ(findings.item(1)->text(),
            QString::fromUtf8("gamma: every column is a key \u2014 the insert and update procedures will not compile"));
  // The geometry of a widget is relative to its own parent, so both rectangles are mapped into the
  // window before they are compared.
  const auto inWindow = [&form](QWidget& widget) { return QRect(widget.mapTo(form.get(), QPoint()), widget.size()); };
  EXPECT_FALSE(inWindow(findings).intersects(inWindow(Pane(*form))));

  // Each finding leads to its own table's block, the blocks before and
  // between them having none.
  for (const auto& [row, comment] : {std::pair{1, "/* gamma procedures */"}, std::pair{0, "/* delta procedures */"}}) {
    SCOPED_TRACE(comment);
    // The round before leaves the focus in the pane. It goes back to the list so that the check
    // below shows a move made by the double-click.
    findings.setFocus();
    // A double-click as the platform delivers it: press, release, then the double-click.
    const QPoint at = findings.visualItemRect(findings.item(row)).center();
    QTest::mouseClick(findings.viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(findings.viewport(), Qt::LeftButton, {}, at);
    // gamma is visited before delta, so the caret first moves back from the end of the script and
    // then further up to an earlier block. A jump that only searched forward would miss both.
    EXPECT_EQ(CaretLine(Pane(*form)), comment);
    EXPECT_EQ(form->focusWidget(), &Pane(*form));
  }

  // A run without findings takes the count and the list away.
  ClickTable(*form, "alpha", Qt::NoModifier);
  Generate(*form);
  EXPECT_FALSE(attention.isVisible());
  EXPECT_FALSE(findings.isVisible());
  // The items must be gone, not merely hidden with the list, or old findings could show again
  // beside a later script.
  EXPECT_EQ(findings.count(), 0);
  EXPECT_TRUE(reports.Reports().empty());
}

TEST_F(MainFormTest, ScriptOperationsAppendLinesEndedByCrLf) {
  auto form = Open();
  form->AddLine("first");
  form->AddBlankLine();
  // The arguments are filled in once. The %s inside the first one has to come out as it is and
  // must not take up the G meant for the second place.
  form->AddFormattedLine("grant %s to %s", {"x%s", "G"});
  // A CR LF inside the text stays as it is, so this one call adds two lines.
  form->AddLine("two\r\nlines");
  // The block is appended behind the lines already there, unlike a run started by the button,
  // which replaces the pane. It is read right after the call, without waiting.
  form->GenerateProcedures("alpha");
  const std::string block = Expected({"alpha"});
  EXPECT_EQ(Pane(*form).Script(), "first\r\n\r\ngrant x%s to G\r\ntwo\r\nlines\r\n" + block);
  // Every CR LF starts a line of its own, and an empty one follows the last.
  EXPECT_EQ(Pane(*form).lines(), 6 + std::count(block.begin(), block.end(), '\n'));
}

TEST_F(MainFormTest, SelectAllAndCopyPutTheWholeScriptOnTheClipboardAsPlainText) {
  auto form = Open();
  QGuiApplication::clipboard()->setText("kept");
  Click(*form, "CopyBtn");  // nothing selected: the clipboard keeps its text
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "kept");

  ClickTable(*form, "alpha", Qt::NoModifier);
  ClickTable(*form, "gamma");
  Generate(*form);
  // The run has left the focus in the pane, so it is moved away here. The next check can then show
  // that Select All does not draw it back.
  form->findChild<QListView*>("ListView")->setFocus();
  Click(*form, "SelAllBtn");
  EXPECT_EQ(form->focusWidget(), form->findChild<QListView*>("ListView"));
  EXPECT_EQ(Pane(*form).SendScintilla(QsciScintilla::SCI_GETSELECTIONSTART), 0);
  EXPECT_EQ(Pane(*form).SendScintilla(QsciScintilla::SCI_GETSELECTIONEND),
            Pane(*form).SendScintilla(QsciScintilla::SCI_GETLENGTH));
  Click(*form, "CopyBtn");
  const QMimeData* copied = QGuiApplication::clipboard()->mimeData();
  ASSERT_NE(copied, nullptr);
  // Plain text has to be the only format offered, so that no program can paste a styled version in
  // place of the script.
  EXPECT_EQ(copied->formats(), QStringList({"text/plain"}));
  EXPECT_EQ(copied->text().toStdString(), Expected({"alpha", "gamma"}));
}

// Works on a dialog of its own, without window or database, since ConfigureSaveDialog needs no
// more than a QFileDialog and the path to offer.
TEST(SaveDialogTest, IsSetUpAsSaveAsShowsIt) {
  QFileDialog dialog;
  ConfigureSaveDialog(dialog, "/tmp/last.sql");
  EXPECT_EQ(dialog.windowTitle(), "Save SQL scripts as");
  EXPECT_EQ(dialog.acceptMode(), QFileDialog::AcceptSave);
  EXPECT_EQ(dialog.nameFilters(), QStringList({"SQL Scripts (*.sql)"}));
  EXPECT_EQ(dialog.defaultSuffix(), "sql");
  // The dialog does not ask before a file is replaced, so accepting the name of an existing file
  // goes straight on to the save.
  EXPECT_TRUE(dialog.testOption(QFileDialog::DontConfirmOverwrite));
  EXPECT_EQ(dialog.selectedFiles(), QStringList({"/tmp/last.sql"}));
}

TEST_F(MainFormTest, SaveAsWritesThePaneByteForByte) {
  // typed and file differ only where the dialog adds the extension: plain becomes plain.sql. The
  // existing file of 100000 characters is there to show whether any of its old content is left
  // behind the new script.
  struct Case {
    const char* name;
    std::string typed;     // the name typed into the dialog, in the scratch directory
    std::string existing;  // content of the file before, if any
    std::string file;      // the file that gets the script
  };
  const Case cases[] = {
      {"new file", "out.sql", "", "out.sql"},
      {"replaced without asking", "old.sql", std::string(100000, 'x'), "old.sql"},
      {"extension added", "plain", "", "plain.sql"},
  };
  auto form = Open();
  ClickTable(*form, "alpha", Qt::NoModifier);
  ClickTable(*form, "beta");
  Generate(*form);
  QTest::keyClicks(&Pane(*form), "-- edited");
  const std::string script = Expected({"alpha", "beta"}) + "-- edited";
  QString previous;  // the dialog opens with the name chosen last
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (!c.existing.empty()) scratch.Write(c.typed, c.existing);
    QString opened;
    // The window calls this during the click on SaveBtn, with the dialog already set up. It acts
    // as the user would and hands back the path chosen.
    form->SetSaveDialogRunner([&](QFileDialog& dialog) {
      // value(0) gives an empty string when nothing is selected, where indexing an empty list
      // would be an error.
      opened = dialog.selectedFiles().value(0);
      // The dialog of the platform has no Qt widgets to work with. Only the one drawn by Qt has
      // the fileNameEdit that the test presses Return in.
      dialog.setOption(QFileDialog::DontUseNativeDialog);
      dialog.setDirectory(QString::fromStdString(scratch.Path("")));
      dialog.show();
      // The name typed over the one offered, then OK.
      dialog.selectFile(QString::fromStdString(c.typed));
      QTest::keyClick(&Child<QLineEdit>(dialog, "fileNameEdit"), Qt::Key_Return);
      EXPECT_EQ(dialog.result(), QDialog::Accepted);
      return dialog.selectedFiles().value(0);
    });
    Click(*form, "SaveBtn");
    EXPECT_EQ(scratch.Read(c.file), script);
    // The script begins with a blank line, so the file has to begin with that CR LF: nothing may
    // be trimmed or converted on the way to the disk.
    EXPECT_EQ(script.substr(0, 2), "\r\n");
    // The first case has no earlier name to compare with. In the second the dialog must open with
    // the full path of out.sql, in the third with that of old.sql.
    if (!previous.isEmpty()) {
      EXPECT_EQ(opened, previous);
    }
    previous = QString::fromStdString(scratch.Path(c.file));
  }
  EXPECT_TRUE(reports.Reports().empty());
}

TEST_F(MainFormTest, SaveAsFailuresLeaveFilesAsTheyWere) {
  auto form = Open();
  std::string chosen;
  form->SetSaveDialogRunner([&](QFileDialog&) { return QString::fromStdString(chosen); });

  // An empty pane makes an empty file.
  chosen = scratch.Path("empty.sql");
  Click(*form, "SaveBtn");
  EXPECT_TRUE(scratch.Exists("empty.sql"));
  EXPECT_EQ(scratch.Read("empty.sql"), "");

  // A place where no file can be created.
  for (const std::string& place : {scratch.Path("no/such/dir/x.sql"), scratch.Path("")}) {
    // The first place lies in directories that do not exist, the second is the scratch directory
    // itself. Each has to give one report of its own, naming the path as chosen.
    ReportWatcher watcher;
    chosen = place;
    Click(*form, "SaveBtn");
    ASSERT_EQ(watcher.Reports().size(), 1u);
    EXPECT_EQ(watcher.Reports()[0].text.toStdString(), "Cannot create file " + place + ".");
  }
  // Saving must not create the missing directories on its way to the failure.
  EXPECT_FALSE(scratch.Exists("no"));

  // A write that fails half-way keeps the earlier file whole.
  ClickTable(*form, "alpha", Qt::NoModifier);
  ClickTable(*form, "beta");
  ClickTable(*form, "gamma");
  Generate(*form);
  scratch.Write("kept.sql", "earlier script");
  chosen = scratch.Path("kept.sql");
  rlimit before {};
  getrlimit(RLIMIT_FSIZE, &before);
  rlimit small = before;
  // Files written by this process may now grow to 200 bytes, which is less than the three blocks
  // need, so the write breaks off part-way. Only the soft limit is lowered, since a lowered hard
  // limit could not be raised again without privileges.
  small.rlim_cur = 200;
  // A write beyond the limit raises SIGXFSZ, which by default ends the process. With the signal
  // ignored the write fails with an error instead, and that is what the window has to handle.
  auto* previous = std::signal(SIGXFSZ, SIG_IGN);
  ReportWatcher watcher;
  setrlimit(RLIMIT_FSIZE, &small);
  Click(*form, "SaveBtn");
  // The limit and the signal are put back before the checks, because a failing ASSERT returns at
  // once and would leave them in force for the tests that follow in this process.
  setrlimit(RLIMIT_FSIZE, &before);
  std::signal(SIGXFSZ, previous);
  ASSERT_EQ(watcher.Reports().size(), 1u);
  EXPECT_EQ(watcher.Reports()[0].text, "Stream write error.");
  EXPECT_EQ(scratch.Read("kept.sql"), "earlier script");
}

TEST_F(MainFormTest, OptionsDialogShowsStoredValuesAndWritesOnlyOnOk) {
  auto form = Open();
  // Gives one character for each box, in the order of P1 to P6. The defaults read 100100: IdentChk
  // and OnlyChk ticked, the others not.
  const auto states = [](TOptionsForm& dialog) {
    std::string ticks;
    for (const char* box : {"IdentChk", "PKeyChk", "OutChk", "OnlyChk", "SelChk", "ScopeChk"})
      ticks += Child<QCheckBox>(dialog, box).isChecked() ? '1' : '0';
    return ticks;
  };
  std::string seen;
  // First opening without a file: the defaults. Cancel writes nothing.
  {
    // The handler has to be in place before the click on OptionsBtn. It closes the dialog itself,
    // and what it noted in seen is checked once that click has returned.
    WhenShown<TOptionsForm> dialog([&](TOptionsForm& options) {
      seen = states(options);
      EXPECT_EQ(options.focusWidget(), &Child<QCheckBox>(options, "IdentChk"));
      QTest::mouseClick(&Child<QCheckBox>(options, "OutChk"), Qt::LeftButton);
      QTest::mouseClick(&Child<QCheckBox>(options, "SelChk"), Qt::LeftButton);
      QTest::mouseClick(&Child<QPushButton>(options, "CancelBtn"), Qt::LeftButton);
    });
    Click(*form, "OptionsBtn");
    // Shows that the handler was really called; without it a dialog that did not open would leave
    // no file either.
    EXPECT_TRUE(dialog.Ran());
    EXPECT_EQ(seen, "100100");
    EXPECT_FALSE(scratch.Exists("Config.ini"));
  }
  // OUTPUT ticked without the key in the list, stored as it is.
  {
    WhenShown<TOptionsForm> dialog([&](TOptionsForm& options) {
      seen = states(options);
      QTest::mouseClick(&Child<QCheckBox>(options, "OutChk"), Qt::LeftButton);
      // scope_identity() ticked, then the identity not returned: stored as it is.
      QTest::mouseClick(&Child<QCheckBox>(options, "ScopeChk"), Qt::LeftButton);
      // This comes after the click on ScopeChk for a reason: once the identity is not returned
      // that box is disabled, and a click on it would do nothing.
      QTest::mouseClick(&Child<QCheckBox>(options, "IdentChk"), Qt::LeftButton);
      QTest::mouseClick(&Child<QCheckBox>(options, "SelChk"), Qt::LeftButton);
      QTest::mouseClick(&Child<QPushButton>(options, "OKBtn"), Qt::LeftButton);
    });
    Click(*form, "OptionsBtn");
    EXPECT_EQ(seen, "100100");
    // From the defaults 100100 the four clicks turn P1 off and P3, P5 and P6 on. The other five
    // keys are written too, with their defaults, although nobody touched them.
    EXPECT_EQ(scratch.Read("Config.ini"),
              "[Options]\nP1=0\nP2=0\nP3=1\nP4=1\nP5=1\nP6=1\nP7=0\nP8=0\nP9=0\nP10=0\nP11=0\n");
    EXPECT_EQ(ReadProcedureOptions(scratch.config).IncludeIdentity, false);
    EXPECT_EQ(ReadProcedureOptions(scratch.config).KeyInParams, false);
    EXPECT_EQ(ReadProcedureOptions(scratch.config).KeyAsOutput, true);
    EXPECT_EQ(ReadProcedureOptions(scratch.config).DeleteByKeyOnly, true);
    EXPECT_EQ(ReadProcedureOptions(scratch.config).IncludeSelect, true);
    // The reader returns the value as stored, although P1=0 leaves it without effect. So the tick
    // is still there when the identity is turned on again.
    EXPECT_EQ(ReadProcedureOptions(scratch.config).ScopeIdentity, true);
  }
  // Values edited in the file show at the next opening.
  scratch.config.WriteString("Options", "P4", "0");
  scratch.config.WriteString("Options", "P5", "yes");  // no integer: the default
  {
    WhenShown<TOptionsForm> dialog([&](TOptionsForm& options) {
      seen = states(options);
      options.reject();
    });
    Click(*form, "OptionsBtn");
    // P1 and P2 are 0 and P3 is 1 from the last OK, P4 is now 0, P5 cannot be read as an integer
    // and falls back to 0, and P6 is still 1, which gives 001001.
    EXPECT_EQ(seen, "001001");
  }
  EXPECT_TRUE(reports.Reports().empty());
}

TEST_F(MainFormTest, OptionsAreWrittenAllOrNoneAndARefusedWriteKeepsTheDialogOpen) {
  auto form = Open();
  bool openAfterOk = false;
  {
    WhenShown<TOptionsForm> dialog([&](TOptionsForm& options) {
      QTest::mouseClick(&Child<QCheckBox>(options, "IdentChk"), Qt::LeftButton);
      // Room in the file for the first three options, not for all six.
      rlimit before {};
      getrlimit(RLIMIT_FSIZE, &before);
      rlimit small = before;
      // The section line takes 10 bytes with its line end and each of the first options 5, so
      // three options end at byte 25 and the fourth would end at 30, beyond the limit.
      small.rlim_cur = 27;
      auto* previous = std::signal(SIGXFSZ, SIG_IGN);
      setrlimit(RLIMIT_FSIZE, &small);
      QTest::mouseClick(&Child<QPushButton>(options, "OKBtn"), Qt::LeftButton);
      setrlimit(RLIMIT_FSIZE, &before);
      std::signal(SIGXFSZ, previous);
      // If the dialog is still open after OK, Cancel closes it, so that the click on OptionsBtn
      // below can come to its end.
      openAfterOk = options.isVisible();
      if (openAfterOk) QTest::mouseClick(&Child<QPushButton>(options, "CancelBtn"), Qt::LeftButton);
    });
    Click(*form, "OptionsBtn");
    ASSERT_TRUE(dialog.Ran());
  }
  EXPECT_TRUE(openAfterOk);
  // The options that would have fitted must not be left in a file cut short.
  EXPECT_FALSE(scratch.Exists("Config.ini"));
  ASSERT_EQ(reports.Reports().size(), 1u);
  // The end of the message is the system's text for EFBIG, the error of a write beyond
  // RLIMIT_FSIZE.
  EXPECT_EQ(reports.Reports()[0].text, QString::fromStdString("Unable to write to " + scratch.Path("Config.ini") + ": File too large."));
}

TEST_F(MainFormTest, OptionsDialogControls) {
  TOptionsForm options(scratch.config);
  options.show();
  Settle();
  EXPECT_EQ(options.windowTitle(), "Options");
  // The letter after the & is the accelerator, and the titles carry it as well as the boxes. The
  // key presses further down depend on these captions.
  EXPECT_EQ(Child<QGroupBox>(options, "InsGrp").title(), " &Insert procedure ");
  EXPECT_EQ(Child<QGroupBox>(options, "UpdGrp").title(), " &Update procedure ");
  EXPECT_EQ(Child<QGroupBox>(options, "DelGrp").title(), " &Delete procedure ");
  EXPECT_EQ(Child<QCheckBox>(options, "IdentChk").text(), "Include \"return @@identity\"");
  EXPECT_EQ(Child<QCheckBox>(options, "PKeyChk").text(), "Include primary key in param list");
  EXPECT_EQ(Child<QCheckBox>(options, "OutChk").text(), "Use OUTPUT for primary key");
  EXPECT_EQ(Child<QCheckBox>(options, "OnlyChk").text(), "Include only key fields");
  EXPECT_EQ(Child<QGroupBox>(options, "ExtraGrp").title(), " &Extras ");
  EXPECT_EQ(Child<QCheckBox>(options, "SelChk").text(), "Include &select procedure");
  EXPECT_EQ(Child<QCheckBox>(options, "ScopeChk").text(), "&Return SCOPE_IDENTITY() instead of @@identity");
  // The two later boxes stand under the four, the select box first.
  EXPECT_GE(Child<QGroupBox>(options, "ExtraGrp").geometry().top(),
            Child<QGroupBox>(options, "DelGrp").geometry().bottom());
  EXPECT_LT(Child<QCheckBox>(options, "SelChk").geometry().top(), Child<QCheckBox>(options, "ScopeChk").geometry().top());
  EXPECT_EQ(Child<QCheckBox>(options, "SelChk").geometry().left(), Child<QCheckBox>(options, "OnlyChk").geometry().left());
  EXPECT_EQ(Child<QPushButton>(options, "CancelBtn").text(), "&Cancel");
  EXPECT_TRUE(Child<QPushButton>(options, "OKBtn").isDefault());
  // Accelerators: Alt+D reaches the delete group's box, Alt+I the insert
  // group's first one.
  options.activateWindow();
  // Shortcuts work only in the active window, so the keys below would go nowhere if this wait did
  // not succeed.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&options));
  QTest::keyClick(&options, Qt::Key_D, Qt::AltModifier);
  EXPECT_EQ(options.focusWidget(), &Child<QCheckBox>(options, "OnlyChk"));
  // Alt+E belongs to the title of the Extras group, which passes the focus on to its first box.
  // The Tab loop below starts from there.
  QTest::keyClick(&options, Qt::Key_E, Qt::AltModifier);
  EXPECT_EQ(options.focusWidget(), &Child<QCheckBox>(options, "SelChk"));
  // Tab goes through the boxes in key order (the style by its chosen
  // button), then to OK.
  for (const char* next : {"ScopeChk", "DecChk", "ClassicRad", "SchemaChk", "NoCountChk", "ConcurrencyChk", "OKBtn"}) {
    // Of the three style buttons only the chosen one is a stop, here ClassicRad by default. The
    // next Tab therefore leaves the group and reaches SchemaChk.
    QTest::keyClick(&options, Qt::Key_Tab);
    EXPECT_EQ(options.focusWidget()->objectName().toStdString(), next);
  }
  QTest::keyClick(&options, Qt::Key_I, Qt::AltModifier);
  EXPECT_EQ(options.focusWidget(), &Child<QCheckBox>(options, "IdentChk"));
  // OK without a change still writes all eleven, in key order.
  QTest::keyClick(&options, Qt::Key_Return);
  EXPECT_EQ(scratch.Read("Config.ini"),
            "[Options]\nP1=1\nP2=0\nP3=0\nP4=1\nP5=0\nP6=0\nP7=0\nP8=0\nP9=0\nP10=0\nP11=0\n");
}

// The newer options stand beside the classic ones, in two groups of their
// own: the script style as three choices, then schema, nocount and the
// concurrency check. Each shows what is stored, takes its accelerator, says
// in its tool tip which server it needs, and is written on OK.
TEST_F(MainFormTest, OptionsDialogNewerOptions) {
  TOptionsForm options(scratch.config);
  // The file is written after the dialog has been built, so the ticks checked below can only come
  // from a reading made when it is shown.
  scratch.Write("Config.ini", "[Options]\nP8=2\nP9=1\nP11=1\n");
  options.show();
  options.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&options));
  // The first three characters are the style buttons, of which one is 1 at a time; the last three
  // are independent boxes. P8=2 is the third style, and with P9=1 and P11=1 the text is 001101.
  const auto ticks = [&options] {
    std::string text;
    for (const char* box : {"ClassicRad", "AlterRad", "StubRad", "SchemaChk", "NoCountChk", "ConcurrencyChk"})
      text += Child<QAbstractButton>(options, box).isChecked() ? '1' : '0';
    return text;
  };
  EXPECT_EQ(ticks(), "001101");
  EXPECT_EQ(Child<QGroupBox>(options, "StyleGrp").title(), " Script st&yle ");
  EXPECT_EQ(Child<QGroupBox>(options, "ServerGrp").title(), " Procedures' &body and schema ");
  // Beside the classic groups, which keep the left column.
  EXPECT_GE(Child<QGroupBox>(options, "StyleGrp").geometry().left(), Child<QGroupBox>(options, "InsGrp").geometry().right());
  EXPECT_EQ(Child<QGroupBox>(options, "StyleGrp").geometry().top(), Child<QGroupBox>(options, "InsGrp").geometry().top());
  EXPECT_GE(Child<QGroupBox>(options, "ServerGrp").geometry().top(),
            Child<QGroupBox>(options, "StyleGrp").geometry().bottom());
  EXPECT_NE(Child<QCheckBox>(options, "ConcurrencyChk").toolTip().indexOf("THROW needs SQL Server 2012 or later"), -1);
  EXPECT_NE(Child<QCheckBox>(options, "ConcurrencyChk").toolTip().indexOf("create or alter needs 2016 SP1"), -1);
  EXPECT_NE(Child<QAbstractButton>(options, "AlterRad").toolTip().indexOf("SQL Server 2016 SP1"), -1);

  // The steps build on each other, starting from 001101. Alt+A moves the choice to the second
  // button, 010101, while Alt+T takes the schema tick away from 001101 and gives 001001. A step
  // added or moved changes every text after it.
  struct Case {
    Qt::Key key;
    const char* control;
    const char* after;  // the ticks once the accelerator is pressed
  } cases[] = {
      {Qt::Key_A, "AlterRad", "010101"},   {Qt::Key_L, "ClassicRad", "100101"}, {Qt::Key_M, "StubRad", "001101"},
      {Qt::Key_T, "SchemaChk", "001001"}, {Qt::Key_N, "NoCountChk", "001011"}, {Qt::Key_W, "ConcurrencyChk", "001010"},
      {Qt::Key_A, "AlterRad", "010010"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.control);
    QTest::keyClick(&options, c.key, Qt::AltModifier);
    EXPECT_EQ(options.focusWidget(), &Child<QAbstractButton>(options, c.control));
    // An accelerator presses the button and releases it a moment later, and only the release
    // changes the tick, so the state has to be waited for.
    EXPECT_TRUE(QTest::qWaitFor([&] { return ticks() == c.after; }, 2000)) << ticks();
  }
  QTest::mouseClick(&Child<QPushButton>(options, "OKBtn"), Qt::LeftButton);
  // The three keys already in the file keep their places and take the new values. The missing ones
  // are added behind them in the order of their numbers, hence P10 at the end.
  EXPECT_EQ(scratch.Read("Config.ini"),
            "[Options]\nP8=1\nP9=0\nP11=0\nP1=1\nP2=0\nP3=0\nP4=1\nP5=0\nP6=0\nP7=0\nP10=1\n");
  const ProcedureOptions read = ReadProcedureOptions(scratch.config);
  EXPECT_EQ(read.Style, ScriptStyle::CreateOrAlter);
  EXPECT_TRUE(!read.SchemaProcedures && read.NoCount && !read.Concurrency);
  // Cancel after changes writes nothing; the next showing has the stored ones.
  options.show();
  Settle();
  EXPECT_EQ(ticks(), "010010");
  Child<QAbstractButton>(options, "StubRad").click();
  Child<QAbstractButton>(options, "SchemaChk").click();
  QTest::mouseClick(&Child<QPushButton>(options, "CancelBtn"), Qt::LeftButton);
  EXPECT_EQ(ReadProcedureOptions(scratch.config).Style, ScriptStyle::CreateOrAlter);
  // The same dialog object is shown again, and its buttons were changed before the Cancel. The
  // stored values must be read once more, or the discarded choice would come back.
  options.show();
  Settle();
  EXPECT_EQ(ticks(), "010010");
  options.reject();
}

TEST_F(MainFormTest, OptionsDialogAcceleratorsAreDistinctAndScopeIdentityNeedsTheIdentity) {
  TOptionsForm options(scratch.config);
  options.show();
  options.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&options));
  // No two controls share an accelerator letter.
  std::map<QChar, QString> letters;
  // Records the letter after the first & of a caption; one without it, or with it as the last
  // character, has none. Lower case makes &S and &s the same key. emplace leaves an earlier entry
  // in place and returns it, so a failure can name both owners.
  const auto accelerator = [&](const QString& caption, const QString& owner) {
    const qsizetype at = caption.indexOf(QLatin1Char('&'));
    if (at < 0 || at + 1 >= caption.size()) return;
    const auto [place, fresh] = letters.emplace(caption[at + 1].toLower(), owner);
    EXPECT_TRUE(fresh) << owner.toStdString() << " and " << place->second.toStdString();
  };
  // Groups and buttons share the one map, because an Alt key works across the whole dialog: a
  // group title and a button with the same letter would clash as two buttons do.
  for (const QGroupBox* group : options.findChildren<QGroupBox*>()) accelerator(group->title(), group->objectName());
  for (const QAbstractButton* button : options.findChildren<QAbstractButton*>())
    accelerator(button->text(), button->objectName());
  // The two newer boxes have theirs: Alt+S and Alt+R tick them.
  struct Case {
    Qt::Key key;
    const char* box;
  } cases[] = {{Qt::Key_S, "SelChk"}, {Qt::Key_R, "ScopeChk"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.box);
    auto& box = Child<QCheckBox>(options, c.box);
    // The tick is noted first and then only has to differ, so the check does not depend on the
    // default of either box.
    const bool before = box.isChecked();
    QTest::keyClick(&options, c.key, Qt::AltModifier);
    EXPECT_EQ(options.focusWidget(), &box);
    EXPECT_TRUE(QTest::qWaitFor([&] { return box.isChecked() != before; }, 2000));
  }
  // scope_identity() counts only while the identity is returned; its tick
  // is kept while it is disabled.
  auto& identity = Child<QCheckBox>(options, "IdentChk");
  auto& scope = Child<QCheckBox>(options, "ScopeChk");
  EXPECT_TRUE(scope.isEnabled());
  identity.click();
  EXPECT_FALSE(scope.isEnabled());
  // The tick was set by Alt+R above. It has to survive while the box is disabled, so that turning
  // the identity back on restores the earlier choice.
  EXPECT_TRUE(scope.isChecked());
  identity.click();
  EXPECT_TRUE(scope.isEnabled());
  options.reject();
  // Opened with the identity off, the box is disabled from the start.
  scratch.config.WriteBool("Options", "P1", false);
  options.show();
  Settle();
  EXPECT_FALSE(scope.isEnabled());
  options.reject();
}

// One start of the window and what it must show. For a window in the normal state all of normal is
// compared, on the screen and as stored at the close; for a maximised one only the size is.
struct PlacementCase {
  const char* name;
  std::string stored;  // Config.ini before the start
  bool maximised;      // expected state at the start
  QRect normal;        // expected normal bounds (position and size)
  int listWidth;
  QString group;
};

TEST_F(MainFormTest, PlacementListWidthAndGroupAreRestoredAndStored) {
  // Top=0x1A is read as hexadecimal, 16 + 10 = 26. In the maximised case the stored 1, 2, 300 and
  // 200 do not shape the window, whose normal size is the default 646 by 434, but the list width
  // and the group are still taken from the file.
  const PlacementCase cases[] = {
      {"no file", "", false, QRect(122, 107, 646, 434), 297, "UserGroup"},
      {"stored normal",
       "[MainForm]\nWindowState=0\nLeft=40\nTop=0x1A\nWidth=700\nHeight=500\n[Splitter]\nWidth=150\n"
       "[Settings]\nGroupName=\n",  // no group a grant can name: the default
       false, QRect(40, 26, 700, 500), 150, "UserGroup"},
      {"stored maximised",
       "[MainForm]\nWindowState=2\nLeft=1\nTop=2\nWidth=300\nHeight=200\n[Splitter]\nWidth=180\n"
       "[Settings]\nGroupName=Clerks\n",
       true, QRect(122, 107, 646, 434), 180, "Clerks"},
  };
  for (const PlacementCase& c : cases) {
    SCOPED_TRACE(c.name);
    scratch.Write("Config.ini", c.stored);
    auto form = Open();
    EXPECT_EQ(form->isMaximized(), c.maximised);
    if (!c.maximised) {
      EXPECT_EQ(form->pos(), c.normal.topLeft());  // the frame's corner
    }
    // normalGeometry is the size the window goes back to, so it can be checked while the window is
    // maximised.
    EXPECT_EQ(form->normalGeometry().size(), c.normal.size());
    EXPECT_EQ(Child<QSplitter>(*form, "Splitter").sizes().value(0), c.listWidth);
    EXPECT_EQ(Child<QLineEdit>(*form, "GroupEdit").text(), c.group);

    Click(*form, "CloseBtn");
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(scratch.config.ReadInteger("Splitter", "Width", -1), c.listWidth);
    EXPECT_EQ(scratch.config.ReadInteger("MainForm", "WindowState", -1), c.maximised ? 2 : 0);
    // In the second case the close replaces the empty group name of the file with UserGroup, the
    // name the box was showing.
    EXPECT_EQ(scratch.config.ReadString("Settings", "GroupName", "<none>"), c.group.toStdString());
    const QRect stored(scratch.config.ReadInteger("MainForm", "Left", -1), scratch.config.ReadInteger("MainForm", "Top", -1),
                       scratch.config.ReadInteger("MainForm", "Width", -1),
                       scratch.config.ReadInteger("MainForm", "Height", -1));
    // Maximised, the bounds stored before stay as they were.
    EXPECT_EQ(stored, c.maximised ? QRect(1, 2, 300, 200) : c.normal);
  }
  EXPECT_TRUE(reports.Reports().empty());
}

TEST_F(MainFormTest, ClosingMaximisedKeepsTheStoredBoundsAndReopensMaximised) {
  {
    // The blocks make sure that each window is closed and destroyed before the next one opens, so
    // all of them work on what the last one stored. This one puts 50 and 60 into the file for the
    // checks below.
    auto form = Open();
    form->move(50, 60);
    form->close();
  }
  {
    auto form = Open();
    form->showMaximized();
    Settle();
    form->close();
  }
  // The second window changed the state to 2 but left the position of the first one alone; the
  // place of a maximised window is not worth keeping.
  EXPECT_EQ(scratch.config.ReadInteger("MainForm", "WindowState", -1), 2);
  EXPECT_EQ(scratch.config.ReadInteger("MainForm", "Left", -1), 50);
  EXPECT_EQ(scratch.config.ReadInteger("MainForm", "Top", -1), 60);
  auto form = Open();
  EXPECT_TRUE(form->isMaximized());
  form->showNormal();
  Settle();
  // After a maximised start the normal place is the default one, although 50 and 60 are still in
  // the file.
  EXPECT_EQ(form->pos(), QPoint(122, 107));
  EXPECT_EQ(form->size(), QSize(646, 434));
}

TEST_F(MainFormTest, StoredBoundsNoScreenCanShowAreMended) {
  // The expected bounds are worked out from the screen the test runs on and not fixed for one
  // size.
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  struct Case {
    const char* name;
    std::string stored;
    QRect expected;  // position of the frame, size of the window
  };
  // A size beyond the screen is cut to it, and the window is moved so that it fits: with a width
  // of 20000 the left edge becomes that of the screen, while the top of 20 stays. right() is the
  // last column inside, hence the + 1: on a screen from 0 to 1919 a window 500 wide starts at 1920
  // - 500 = 1420. Bounds wholly off the screen are given up for the default ones.
  const Case cases[] = {
      {"largest integers", "[MainForm]\nLeft=0\nTop=0\nWidth=2147483647\nHeight=2147483647\n",
       QRect(0, 0, screen.width(), screen.height())},
      {"far too wide", "[MainForm]\nLeft=10\nTop=20\nWidth=20000\nHeight=300\n",
       QRect(screen.left(), 20, screen.width(), 300)},
      // Remembered on a screen twice as large (or at half the scale): moved in.
      {"mostly off the screen", "[MainForm]\nLeft=" + std::to_string(screen.right() - 100) + "\nTop=" +
                                    std::to_string(screen.bottom() - 100) + "\nWidth=500\nHeight=300\n",
       QRect(screen.right() + 1 - 500, screen.bottom() + 1 - 300, 500, 300)},
      {"far to the left", "[MainForm]\nLeft=-99999\nTop=10\nWidth=500\nHeight=300\n", QRect(122, 107, 646, 434)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    scratch.Write("Config.ini", c.stored);
    auto form = Open();
    EXPECT_EQ(form->pos(), c.expected.topLeft());
    EXPECT_EQ(form->size(), c.expected.size());
    // What the close stores is what the window showed.
    form->close();
    // The mended values take the place of the stored ones, so the next start has nothing left to
    // mend.
    EXPECT_EQ(scratch.config.ReadInteger("MainForm", "Left", -1), c.expected.x());
    EXPECT_EQ(scratch.config.ReadInteger("MainForm", "Width", -1), c.expected.width());
  }
  EXPECT_TRUE(reports.Reports().empty());
}

TEST_F(MainFormTest, AnUnwritableConfigurationIsReportedAndTheWindowClosesAllTheSame) {
  struct Case {
    const char* name;
    // A function and not a path, so that each place is made just before the case that uses it.
    std::function<std::string()> make;  // makes the place, returns the path
  };
  const Case cases[] = {
      {"missing folder", [&] { return scratch.Path("no/such/dir/Config.ini"); }},
      {"read-only file",
       [&] {
         scratch.Write("readonly.ini", "[Settings]\nGroupName=Kept\n");
         ::chmod(scratch.Path("readonly.ini").c_str(), 0444);
         return scratch.Path("readonly.ini");
       }},
      {"a folder of that name",
       [&] {
         // The path exists but is a directory, so it cannot be opened for writing as a file.
         QDir().mkpath(QString::fromStdString(scratch.Path("folder.ini")));
         return scratch.Path("folder.ini");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ReportWatcher watcher;
    // Declared before the form and therefore destroyed after it, as the form uses the
    // configuration until it closes.
    TConfiguration unwritable(c.make());
    TMainForm form(project, unwritable);
    form.show();
    Settle();
    Click(form, "CloseBtn");
    EXPECT_FALSE(form.isVisible());
    // Closing stores several values, yet the user is to be told once and not for each of them.
    ASSERT_EQ(watcher.Reports().size(), 1u);
    // Only the start is compared, because the reason that follows differs from case to case.
    EXPECT_TRUE(watcher.Reports()[0].text.startsWith("Unable to write to ")) << watcher.Reports()[0].text.toStdString();
  }
  EXPECT_EQ(scratch.Read("readonly.ini"), "[Settings]\nGroupName=Kept\n");
}

}  // namespace
}  // namespace quillet::guitest

namespace quillet::guitest {
namespace {

// The group box takes no control character, typed or pasted; Create define
// with an empty box writes nothing and says why in the status line.
TEST_F(MainFormTest, GroupBoxRefusesWhatNoGrantLineCanHold) {
  auto form = Open();
  auto& group = Child<QLineEdit>(*form, "GroupEdit");
  // The box opens with a group name already in it; selected, it is replaced by the first key
  // typed.
  group.selectAll();
  QTest::keyClicks(&group, "CORP\\Clerks");
  EXPECT_EQ(group.text(), "CORP\\Clerks");
  // Drops any selection and puts the cursor at the end, so that the insert below would add to the
  // name and not replace it.
  group.end(false);
  group.insert(QStringLiteral("\ngo\ndrop table Customer"));  // as a paste inserts it
  // The insert is refused as a whole. Not even the printable part behind the line break gets into
  // the box.
  EXPECT_EQ(group.text(), "CORP\\Clerks");
  ClickTable(*form, "alpha");
  Generate(*form);
  // With a backslash in it the name is written in brackets, while a plain one such as UserGroup or
  // Clerks stands bare in the grant lines.
  EXPECT_NE(Pane(*form).Script().find("grant execute on Insalpha to [CORP\\Clerks]\r\n"), std::string::npos);

  group.clear();
  Generate(*form);
  // The refusal is told in the window itself and not in a message box, which is why the fixture's
  // reports are still empty at the end.
  EXPECT_TRUE(Child<QLabel>(*form, "StatusTold").isVisible());
  EXPECT_EQ(Child<QLabel>(*form, "StatusTold").text(),
            "The group name is empty: type the user group of the grant lines first");
  // The script of the run before is left as it was.
  EXPECT_NE(Pane(*form).Script().find("grant execute on Insalpha to [CORP\\Clerks]\r\n"), std::string::npos);
  EXPECT_TRUE(reports.Reports().empty());
}

}  // namespace
}  // namespace quillet::guitest
