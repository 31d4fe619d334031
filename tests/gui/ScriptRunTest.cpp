// Create define over a few hundred tables: the run goes on a worker while
// the window keeps answering, the pane fills in portions of whole blocks,
// and a cancel, a failing table or a close ends it with whole blocks only.
#include "GuiFixtures.h"

#include "generator/GenerationRun.h"
#include "gui/MainForm.h"
#include "gui/ScriptPane.h"

#include <QLabel>
#include <QFileDialog>
#include <QLineEdit>
#include <QListView>
#include <QProgressBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdio>
#include <set>

namespace quillet::guitest {
namespace {

constexpr int kTables = 400;
constexpr int kBroken = 300;  // this table cannot be loaded

std::string TableName(int i) {
  char name[16];
  std::snprintf(name, sizeof name, "t%03d", i);
  return name;
}

std::string ManyTablesSql() {
  std::string sql = "BEGIN;";
  for (int i = 1; i <= kTables; ++i)
  {
    sql += "CREATE TABLE " + TableName(i) + " (id INTEGER PRIMARY KEY";
    for (int c = 1; c <= 80; ++c) sql += ", customer_note_" + std::to_string(c) + " VARCHAR(40)";
    sql += std::string(i == kBroken ? ", big VARCHAR(9000)" : "") + ");";
  }
  return sql + "COMMIT;";
}

// Another program's connection that holds the database locked.
class Locker {
 public:
  explicit Locker(const std::string& path) { sqlite3_open(path.c_str(), &db_); }
  ~Locker() { sqlite3_close(db_); }
  void Execute(const char* sql) { ASSERT_EQ(sqlite3_exec(db_, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sql; }

 private:
  sqlite3* db_ = nullptr;
};

class ScriptRunTest : public WindowTest {
 protected:
  ScriptRunTest() : WindowTest("Many", "many.db", ManyTablesSql()) {}

  // The blocks of the first count tables, read on a connection of its own.
  std::string Expected(int count) {
    auto connection = engine.Connect("Many", "", "");
    std::vector<std::string> tables;
    for (int i = 1; i <= count; ++i) tables.push_back(TableName(i));
    std::string text;
    GenerateScript(*connection, tables, {}, "UserGroup",
                   [&text](const std::string&, const TableDefinitions&, std::string_view block,
                           const std::vector<Finding>&) { text += block; });
    return text;
  }

  static void SelectAll(TMainForm& form) { Child<QListView>(form, "ListView").selectAll(); }
  static void Click(QWidget& form, const char* button) {
    QTest::mouseClick(&Child<QToolButton>(form, button), Qt::LeftButton);
  }
  static bool WaitForRun(TMainForm& form) {
    return QTest::qWaitFor([&form] { return !form.RunInProgress(); }, 60000);
  }
  static ScriptPane& Pane(QWidget& form) { return Child<ScriptPane>(form, "Memo"); }
};

// Whether text is the start of script up to the end of one of its blocks.
bool IsWholeBlocksOf(const std::string& text, const std::string& script) {
  return script.compare(0, text.size(), text) == 0 &&
         (text.size() == script.size() || script.compare(text.size(), 5, "\r\n/* ") == 0);
}

TEST_F(ScriptRunTest, ThePaneFillsInPortionsOfWholeBlocksUpToAFailingTable) {
  auto form = Open();
  SelectAll(*form);
  const std::string expected = Expected(kBroken - 1);
  ASSERT_GT(expected.size(), 2'500'000u);  // more than two turns of the event loop take in

  // Watch the pane between the window's own turns of the event loop.
  std::set<std::size_t> seen;
  bool wholeBlocks = true;
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, [&] {
    const std::string text = Pane(*form).Script();
    wholeBlocks = wholeBlocks && IsWholeBlocksOf(text, expected);
    if (form->RunInProgress()) seen.insert(text.size());
  });
  watch.start(0);
  Click(*form, "NewBtn");
  EXPECT_TRUE(form->RunInProgress());  // the click returns while the run goes on
  EXPECT_TRUE(WaitForRun(*form));
  watch.stop();

  EXPECT_TRUE(wholeBlocks);
  seen.erase(0);
  EXPECT_GE(seen.size(), 2u);  // partial scripts were shown before the end
  EXPECT_EQ(Pane(*form).Script(), expected);
  ASSERT_EQ(reports.Reports().size(), 1u);
  EXPECT_EQ(reports.Reports()[0].text, "Invalid field size.");
  EXPECT_NE(form->focusWidget(), &Pane(*form));
}

TEST_F(ScriptRunTest, TheWindowAnswersWhileARunWaitsAndCancelLeavesWholeBlocks) {
  auto form = Open();
  SelectAll(*form);
  Locker locker(database);
  locker.Execute("CREATE TABLE other (a int)");  // a schema change the worker must reread
  locker.Execute("BEGIN EXCLUSIVE");
  // A word told just before: the run's progress takes its place.
  Click(*form, "CopyBtn");
  ASSERT_TRUE(Child<QLabel>(*form, "StatusTold").isVisible());
  Click(*form, "NewBtn");
  // The worker waits for the lock; the window goes on.
  ASSERT_TRUE(form->RunInProgress());
  QTest::qWait(50);
  EXPECT_TRUE(Child<QProgressBar>(*form, "RunProgress").isVisible());
  EXPECT_FALSE(Child<QLabel>(*form, "StatusTold").isVisible());
  EXPECT_EQ(Child<QProgressBar>(*form, "RunProgress").maximum(), kTables);
  EXPECT_EQ(Child<QLabel>(*form, "RunText").text(), QString::fromUtf8("0 of 400 tables \u2014 t001"));
  EXPECT_FALSE(Child<QLineEdit>(*form, "GroupEdit").isEnabled());
  EXPECT_FALSE(Child<QToolButton>(*form, "OptionsBtn").isEnabled());
  EXPECT_FALSE(Child<QToolButton>(*form, "NewBtn").isEnabled());
  EXPECT_TRUE(Pane(*form).isReadOnly());
  QTest::keyClicks(&Child<QLineEdit>(*form, "FilterEdit"), "t00");
  EXPECT_EQ(Child<QLabel>(*form, "FilterCount").text(), "9 of 400 tables");

  QTest::keyClick(form.get(), Qt::Key_Escape);
  locker.Execute("COMMIT");
  ASSERT_TRUE(WaitForRun(*form));
  // At most the table in hand was finished, whole; nothing after it.
  const std::string text = Pane(*form).Script();
  EXPECT_TRUE(text.empty() || text == Expected(1)) << text.size();
  EXPECT_TRUE(reports.Reports().empty());
  EXPECT_FALSE(Child<QProgressBar>(*form, "RunProgress").isVisible());
  EXPECT_TRUE(Child<QLineEdit>(*form, "GroupEdit").isEnabled());
  EXPECT_TRUE(Child<QToolButton>(*form, "OptionsBtn").isEnabled());
  EXPECT_FALSE(Pane(*form).isReadOnly());
}

// While a run goes on, the commands that act on the pane's text are off, and
// Esc belongs to the find bar while it has the focus; a run that stops
// early says so until the next Create define.
TEST_F(ScriptRunTest, CommandsDuringARunAndTheStateItEndsIn) {
  auto form = Open();
  form->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
  SelectAll(*form);
  Locker locker(database);
  locker.Execute("CREATE TABLE other (a int)");  // a schema change the worker must reread
  locker.Execute("BEGIN EXCLUSIVE");
  bool asked = false;
  form->SetSaveDialogRunner([&](QFileDialog&) {
    asked = true;
    return QString::fromStdString(scratch.Path("partial.sql"));
  });
  Click(*form, "NewBtn");
  ASSERT_TRUE(form->RunInProgress());
  for (const char* button : {"SaveBtn", "CopyBtn", "SelAllBtn"})
    EXPECT_FALSE(Child<QToolButton>(*form, button).isEnabled()) << button;
  Click(*form, "SaveBtn");
  EXPECT_FALSE(asked);
  EXPECT_FALSE(scratch.Exists("partial.sql"));

  QTest::keyClick(form.get(), Qt::Key_F, Qt::ControlModifier);
  auto& find = Child<QLineEdit>(*form, "FindEdit");
  ASSERT_EQ(form->focusWidget(), &find);
  QTest::keyClick(&find, Qt::Key_Escape);
  EXPECT_FALSE(find.isVisible());
  EXPECT_TRUE(form->RunInProgress());
  EXPECT_FALSE(Child<QLabel>(*form, "RunText").text().contains("stopping"));

  auto& list = Child<QListView>(*form, "ListView");
  list.setFocus(Qt::OtherFocusReason);
  QTest::keyClick(&list, Qt::Key_Escape);
  ASSERT_TRUE(WaitForRun(*form));  // the database still locked
  auto& status = Child<QLabel>(*form, "StatusText");
  const QString stopped = "Stopped after 0 of 400 tables: the script is incomplete";
  EXPECT_TRUE(status.isVisible());
  EXPECT_EQ(status.text(), stopped);
  QTest::qWait(50);
  EXPECT_EQ(status.text(), stopped);
  for (const char* button : {"SaveBtn", "CopyBtn", "SelAllBtn"})
    EXPECT_TRUE(Child<QToolButton>(*form, button).isEnabled()) << button;
  EXPECT_TRUE(reports.Reports().empty());
  locker.Execute("COMMIT");

  // A failing table stops the run too; the count of findings stands apart.
  Click(*form, "NewBtn");
  ASSERT_TRUE(WaitForRun(*form));
  EXPECT_EQ(status.text(), "Stopped after 299 of 400 tables: the script is incomplete");
  ASSERT_EQ(reports.Reports().size(), 1u);
  EXPECT_EQ(reports.Reports()[0].text, "Invalid field size.");
  // A run that ends whole says nothing of the kind.
  list.clearSelection();
  list.selectionModel()->select(list.model()->index(0, 0), QItemSelectionModel::Select);
  Click(*form, "NewBtn");
  ASSERT_TRUE(WaitForRun(*form));
  EXPECT_FALSE(status.text().contains("Stopped"));
  EXPECT_EQ(Pane(*form).Script(), Expected(1));
}

// Closing while the worker waits for another program's lock does not wait
// for the lock: the window goes at once, and the worker, its read
// interrupted, ends without the lock being let go.
TEST_F(ScriptRunTest, ClosingWhileTheDatabaseIsLockedGoesAtOnce) {
  auto form = Open();
  SelectAll(*form);
  Locker locker(database);
  locker.Execute("CREATE TABLE other (a int)");
  locker.Execute("BEGIN EXCLUSIVE");
  Click(*form, "NewBtn");
  ASSERT_TRUE(form->RunInProgress());
  QTest::qWait(100);  // the worker is waiting for the lock by now
  form->close();
  EXPECT_FALSE(form->isVisible());
  EXPECT_FALSE(form->RunInProgress());
  EXPECT_TRUE(reports.Reports().empty());  // no "database is locked" after the busy time-out
  EXPECT_EQ(scratch.config.ReadString("Settings", "GroupName", "<none>"), "UserGroup");
  form.reset();  // waits for the worker
  locker.Execute("COMMIT");
}

TEST_F(ScriptRunTest, ClosingDuringARunCancelsItAndClosesAsUsual) {
  auto form = Open();
  SelectAll(*form);
  Click(*form, "NewBtn");
  ASSERT_TRUE(form->RunInProgress());
  form->close();
  EXPECT_FALSE(form->isVisible());
  EXPECT_FALSE(form->RunInProgress());
  EXPECT_TRUE(IsWholeBlocksOf(Pane(*form).Script(), Expected(kBroken - 1)));
  EXPECT_EQ(scratch.config.ReadString("Settings", "GroupName", "<none>"), "UserGroup");
}

}  // namespace
}  // namespace quillet::guitest
