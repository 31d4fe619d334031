// The main window from the keyboard and what it tells: Tab through the
// controls, every command's keys from the list, the filter and the pane,
// the status line's word on each command, the question before hand edits
// go, and names too long for their lists.
#include "GuiFixtures.h"

#include "gui/MainForm.h"
#include "gui/OptionsForm.h"
#include "gui/ScriptPane.h"

#include <QClipboard>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace quillet::guitest {
namespace {

// Drives a real window over the session of WindowTest. Its Open hides the base class's one, which
// neither sets an options dialog nor activates the window. The inherited report watcher closes
// unexpected boxes, and tests check at their end that it recorded none.
class MainFormKeysTest : public WindowTest {
 protected:
  MainFormKeysTest() : WindowTest("Demo", "tables.db", kTablesSql) {}

  // Shown as the start-up shows it, with the options dialog, and active,
  // so that keys reach it.
  std::unique_ptr<TMainForm> Open() {
    auto form = std::make_unique<TMainForm>(project, scratch.config);
    form->SetOptionsForm(new TOptionsForm(scratch.config, form.get()));
    form->show();
    form->activateWindow();
    // EXPECT, because ASSERT returns without a value and cannot stand in a function that returns
    // the window.
    EXPECT_TRUE(QTest::qWaitForWindowActive(form.get()));
    return form;
  }
  static ScriptPane& Pane(QWidget& form) { return Child<ScriptPane>(form, "Memo"); }
  static QListView& List(QWidget& form) { return Child<QListView>(form, "ListView"); }
  // Replaces the selection with exactly these tables. A failing ASSERT leaves only this helper,
  // not the test that called it, so the test then goes on with fewer tables selected.
  static void Select(TMainForm& form, const QStringList& tables) {
    auto& list = List(form);
    list.clearSelection();
    for (const QString& table : tables) {
      const QModelIndexList found = list.model()->match(list.model()->index(0, 0), Qt::DisplayRole, table, 1, Qt::MatchExactly);
      ASSERT_EQ(found.size(), 1);
      list.selectionModel()->select(found.first(), QItemSelectionModel::Select);
    }
  }
  // Runs the event loop until the form reports no run in progress, for at most 60 seconds; returns
  // at once when there is none.
  static void Wait(TMainForm& form) {
    ASSERT_TRUE(QTest::qWaitFor([&form] { return !form.RunInProgress(); }, 60000));
  }
  // Waits after the click, so that callers can read the finished script on their next line.
  static void Click(TMainForm& form, const char* button) {
    QTest::mouseClick(&Child<QToolButton>(form, button), Qt::LeftButton);
    Wait(form);
  }
  // What the status line tells of the last command, if it shows a word.
  static QString Told(TMainForm& form) {
    auto& told = Child<QLabel>(form, "StatusTold");
    return told.isVisible() ? told.text() : QString();
  }
};

TEST_F(MainFormKeysTest, TabMovesThroughTheControlsAndNeverIntoTheScript) {
  auto form = Open();
  Select(*form, {"alpha"});
  Click(*form, "NewBtn");
  auto& pane = Pane(*form);
  const std::string script = pane.Script();
  Click(*form, "SelAllBtn");  // Tab must not indent every line
  List(*form).setFocus();
  // From the list once round the ring and one step further, which leaves the focus in the pane for
  // the backward round. That one ends in the pane too, where Ctrl+Tab is then typed.
  const char* forward[] = {"Memo", "GroupEdit", "FilterEdit", "ListView", "Memo"};
  for (const char* next : forward) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget()->objectName().toStdString(), next);
  }
  const char* backward[] = {"ListView", "FilterEdit", "GroupEdit", "Memo"};
  for (const char* next : backward) {
    // Qt delivers Shift+Tab as Key_Backtab with the Shift modifier, not as Key_Tab.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget()->objectName().toStdString(), next);
  }
  EXPECT_EQ(pane.Script(), script);
  // Ctrl+Tab types a tab in the pane.
  pane.SendScintilla(QsciScintilla::SCI_DOCUMENTEND);
  QTest::keyClick(&pane, Qt::Key_Tab, Qt::ControlModifier);
  EXPECT_EQ(pane.Script(), script + "\t");
  EXPECT_EQ(QApplication::focusWidget(), &pane);
}

TEST_F(MainFormKeysTest, EveryCommandHasKeysThatWorkFromTheListTheFilterAndThePane) {
  const std::pair<const char*, const char*> tips[] = {
      {"NewBtn", "Create define (F5, Ctrl+Return)"}, {"CopyBtn", "Copy to clipboard (Ctrl+C)"},
      {"SelAllBtn", "Select All (Ctrl+A)"},          {"SaveBtn", "Save as... (Ctrl+S, Ctrl+Shift+S)"},
      {"OptionsBtn", "Options (Alt+O)"},             {"CloseBtn", "Close (Ctrl+Q)"}};
  struct Case {
    const char* focus;
    bool textKeys;  // whether Ctrl+C and Ctrl+A are the commands' here (a text box keeps its own)
  } cases[] = {{"ListView", true}, {"Memo", true}, {"FilterEdit", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.focus);
    auto form = Open();
    for (const auto& [button, tip] : tips) EXPECT_EQ(Child<QToolButton>(*form, button).toolTip(), tip);
    EXPECT_EQ(Child<QLineEdit>(*form, "GroupEdit").toolTip(), "UserGroup for grant command (Alt+G)");
    auto& pane = Pane(*form);
    QWidget& focus = Child<QWidget>(*form, c.focus);
    // Sets the focus anew before every key, since commands such as Alt+G move it away, and then
    // waits for any run the key started.
    const auto press = [&](Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
      focus.setFocus();
      QTest::keyClick(&focus, key, modifiers);
      Wait(*form);
    };
    Select(*form, {"alpha"});
    press(Qt::Key_F5);
    const std::string alpha = pane.Script();
    EXPECT_NE(alpha.find("procedures */"), std::string::npos);
    Select(*form, {"beta"});
    press(Qt::Key_Return, Qt::ControlModifier);
    // The second table shows that Ctrl+Return wrote a new script, not that the one from F5 was
    // still there.
    EXPECT_NE(pane.Script(), alpha);
    EXPECT_NE(pane.Script().find("Insbeta"), std::string::npos);

    // A known clipboard text and an empty selection in the pane make both keys' effects visible.
    // From the filter, which is empty, Ctrl+A selects nothing in the pane and Ctrl+C leaves "kept"
    // in place.
    QGuiApplication::clipboard()->setText("kept");
    pane.SendScintilla(QsciScintilla::SCI_SETEMPTYSELECTION, 0L);
    press(Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(pane.hasSelectedText(), c.textKeys);
    press(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), c.textKeys ? pane.Script() : "kept");

    int saves = 0;
    // Takes the place of the file dialog: it counts the requests and returns no path.
    form->SetSaveDialogRunner([&](QFileDialog&) {
      ++saves;
      return QString();
    });
    press(Qt::Key_S, Qt::ControlModifier);
    press(Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(saves, 2);

    press(Qt::Key_G, Qt::AltModifier);
    EXPECT_EQ(QApplication::focusWidget(), &Child<QLineEdit>(*form, "GroupEdit"));
    EXPECT_EQ(Child<QLineEdit>(*form, "GroupEdit").selectedText(), "UserGroup");
    press(Qt::Key_F, Qt::ControlModifier);
    EXPECT_EQ(QApplication::focusWidget(), &Child<QLineEdit>(*form, "FindEdit"));
    // Sent straight to the find box, because press would first move the focus back to the starting
    // widget.
    QTest::keyClick(&Child<QLineEdit>(*form, "FindEdit"), Qt::Key_Escape);

    press(Qt::Key_Q, Qt::ControlModifier);
    EXPECT_FALSE(form->isVisible());

    // Ctrl+Q only hid the window, which the test still owns, so it can be shown again. It must be
    // active once more for Alt+O to work.
    form->show();
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    // Set up before the key is pressed: a modal dialog keeps press from returning until something
    // closes it.
    WhenShown<TOptionsForm> options([](TOptionsForm& dialog) { dialog.reject(); });
    press(Qt::Key_O, Qt::AltModifier);
    EXPECT_TRUE(options.Ran());
  }
  EXPECT_TRUE(reports.Reports().empty());
}

TEST_F(MainFormKeysTest, TheStatusLineTellsWhatEachCommandDid) {
  auto form = Open();
  QLabel& status = Child<QLabel>(*form, "StatusText");
  EXPECT_EQ(status.text(), "Quillet for Brantor with Microsoft SQL Server 6.x");
  form->SetSaveDialogRunner([&](QFileDialog&) { return QString::fromStdString(scratch.Path("demo.sql")); });
  struct Step {
    const char* name;
    std::function<void()> act;
    QString told;
  };
  // The steps share one window and depend on their order: the first two need an empty selection
  // and an empty pane, and each later one works on the script the steps before it left.
  const Step steps[] = {
      {"create define with nothing selected", [&] { Click(*form, "NewBtn"); }, "Select tables in the list first"},
      {"copy with nothing selected", [&] { Click(*form, "CopyBtn"); }, "Nothing selected to copy: Select All first"},
      {"create define",
       [&] {
         // All the tables but charlie, which cannot be loaded. One of the two that need attention
         // is delta, which has no primary key.
         Select(*form, {"alpha", "beta", "delta", "gamma"});
         Click(*form, "NewBtn");
       },
       "Wrote 4 tables, 2 need attention"},
      {"one table without findings",
       [&] {
         Select(*form, {"alpha"});
         Click(*form, "NewBtn");
       },
       "Wrote 1 table"},
      // alpha's block: 48 lines, each ended by CR LF.
      {"select all",
       [&] {
         // Counted here so that a change in the generated block fails on this line and not just on
         // the number in the status text.
         const std::string script = Pane(*form).Script();
         EXPECT_EQ(std::count(script.begin(), script.end(), '\n'), 48);
         Click(*form, "SelAllBtn");
       },
       "Selected all 48 lines"},
      {"copy", [&] { Click(*form, "CopyBtn"); }, "Copied 48 lines"},
      {"copy of part of a line",
       [&] {
         // Four characters from inside the first line: a part of a line counts as one line.
         Pane(*form).SendScintilla(QsciScintilla::SCI_SETSEL, 2UL, 6L);
         Click(*form, "CopyBtn");
       },
       "Copied 1 line"},
      {"save",
       [&] {
         // Fills the script up to 1499 characters, and the line's CR LF makes the 1501 bytes read
         // back at the end. The script must be shorter than 1499 here, as the unsigned subtraction
         // would wrap.
         form->AddLine(std::string(1499 - Pane(*form).Script().size(), 'x'));
         Click(*form, "SaveBtn");
       },
       "Saved demo.sql, 1.5 kB"},
      {"options cancelled",
       [&] {
         // Must stay alive until Click returns, as its timer is what closes the dialog.
         WhenShown<TOptionsForm> options([](TOptionsForm& dialog) { dialog.reject(); });
         Click(*form, "OptionsBtn");
       },
       "Options unchanged"},
      {"options confirmed",
       [&] {
         WhenShown<TOptionsForm> options([](TOptionsForm& dialog) { Child<QPushButton>(dialog, "OKBtn").click(); });
         Click(*form, "OptionsBtn");
       },
       "Options saved: the next Create define uses them"},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    step.act();
    // The word shows in the status text's place, never over it, also once
    // the window has been resized and has handled what was queued.
    for (int turn = 0; turn < 2; ++turn) {
      EXPECT_EQ(Told(*form), step.told);
      EXPECT_FALSE(status.isVisible());
      form->resize(form->width() + 8, form->height());
      // Lets the resize and queued events run before the second turn checks again, so the word has
      // to outlast this wait.
      QTest::qWait(50);
    }
    // The specified text stays, for when the word has gone.
    EXPECT_EQ(status.text(), "Quillet for Brantor with Microsoft SQL Server 6.x");
  }
  EXPECT_EQ(scratch.Read("demo.sql").size(), 1501u);
  EXPECT_TRUE(reports.Reports().empty());
}

TEST_F(MainFormKeysTest, HandEditsAreDiscardedOnlyWhenTheUserAgrees) {
  // The answer matters only where asked is true: a script that is fresh or saved is discarded
  // without a question, even in rows whose answer is Cancel.
  struct Case {
    const char* name;
    bool edit;                         // typed into the pane after Create define
    bool save;                         // saved after that
    const char* command;               // what would discard the text
    QMessageBox::StandardButton answer;
    bool asked;
    bool discarded;
  } cases[] = {
      {"fresh script, close", false, false, "CloseBtn", QMessageBox::Cancel, false, true},
      {"edited, close, cancel", true, false, "CloseBtn", QMessageBox::Cancel, true, false},
      {"edited, close, discard", true, false, "CloseBtn", QMessageBox::Discard, true, true},
      {"edited and saved, close", true, true, "CloseBtn", QMessageBox::Cancel, false, true},
      {"edited, create define, cancel", true, false, "NewBtn", QMessageBox::Cancel, true, false},
      {"edited, create define, discard", true, false, "NewBtn", QMessageBox::Discard, true, true},
      {"fresh script, create define", false, false, "NewBtn", QMessageBox::Cancel, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto form = Open();
    form->SetSaveDialogRunner([&](QFileDialog&) { return QString::fromStdString(scratch.Path("kept.sql")); });
    Select(*form, {"alpha"});
    Click(*form, "NewBtn");
    if (c.edit) QTest::keyClicks(&Pane(*form), "-- mine");
    if (c.save) Click(*form, "SaveBtn");
    // Taken after the edit and the save, so an unchanged pane means that the typed text is still
    // there too.
    const std::string before = Pane(*form).Script();
    // Another table than the one written, so that a new script is sure to differ from the old one.
    Select(*form, {"beta"});
    // Being newer than the fixture's watcher, it takes the question and gives this row's answer;
    // the fixture's records stay empty for the check at the end.
    ReportWatcher questions(c.answer);
    Click(*form, c.command);
    // ASSERT, because the text of the first report is read next.
    ASSERT_EQ(questions.Reports().size(), c.asked ? 1u : 0u);
    if (c.asked) {
      EXPECT_EQ(questions.Reports()[0].text,
                "The script has been edited by hand since it was last written or saved. Discard the edits?");
    }
    // Discarding shows in two ways: a closed window is no longer visible, while Create define
    // leaves it open with another script.
    if (std::string(c.command) == "CloseBtn") {
      EXPECT_EQ(form->isVisible(), !c.discarded);
    } else {
      EXPECT_EQ(Pane(*form).Script() == before, !c.discarded);
    }
  }
  EXPECT_TRUE(reports.Reports().empty());
}

TEST_F(MainFormKeysTest, FindingsShowTheirWholeMessageInATooltip) {
  auto form = Open();
  Select(*form, {"delta"});
  Click(*form, "NewBtn");
  auto& findings = Child<QListWidget>(*form, "FindingsList");
  // ASSERT, because item(0) is null in an empty list.
  ASSERT_EQ(findings.count(), 1);
  EXPECT_EQ(findings.item(0)->toolTip(),
            QString::fromUtf8("delta: no primary key \u2014 the update and delete procedures will not compile"));
}

// A list of one name far longer than the list is wide, and a short one.
class LongNameTest : public WindowTest {
 protected:
  // 128 characters: 4 + 120 + 4. Static, because the constructor needs it for the base class,
  // before any member of the object exists.
  static inline const std::string kLong = "dbo_" + std::string(120, 'w') + "_end";
  LongNameTest() : WindowTest("Demo", "long.db", "CREATE TABLE " + kLong + " (id INTEGER); CREATE TABLE s (id INTEGER);") {}
};

TEST_F(LongNameTest, ANameTooLongForTheListIsCutWithAnEllipsisAndWholeInItsTooltip) {
  auto form = Open();
  auto& list = Child<QListView>(*form, "ListView");
  Settle();
  EXPECT_EQ(list.textElideMode(), Qt::ElideRight);
  // The short name goes through the same checks: its tooltip is the whole name as well, though
  // nothing of it is cut.
  for (const QString& name : {QString::fromStdString(kLong), QStringLiteral("s")}) {
    SCOPED_TRACE(name.toStdString());
    const QModelIndexList found = list.model()->match(list.model()->index(0, 0), Qt::DisplayRole, name, 1, Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1);
    // The item ends inside the list, where its text can show an ellipsis.
    EXPECT_LE(list.visualRect(found.first()).width(), list.viewport()->width());
    EXPECT_EQ(found.first().data(Qt::ToolTipRole).toString(), name);
  }
}

}  // namespace
}  // namespace quillet::guitest
