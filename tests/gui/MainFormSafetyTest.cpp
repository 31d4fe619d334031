// What the window must never do: save over a file the program reads or
// needs, put a block for a table whose name would break the script into
// the pane, show such a name raw, or keep the password readable on the
// desktop program's command line.
#include "GuiFixtures.h"

#include "common/ExecutablePath.h"
#include "gui/MainForm.h"
#include "gui/ScriptPane.h"
#include "support/Process.h"

#include <QFileDialog>
#include <QListView>
#include <QListWidget>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

namespace quillet::guitest {
namespace {

namespace fs = std::filesystem;

// The database of this fixture holds names and types that are hard to script: a table name with
// line breaks and go lines, a column name with a tab, two table names that differ only in the case
// of a non-ASCII letter, and a VARCHAR(9000) column that ends a run with an error. The tests pick
// tables by the text the list shows and compare the pane, the findings and the reports with fixed
// text.
class MainFormSafety : public WindowTest {
 protected:
  MainFormSafety()
      : WindowTest("Demo", "names.db",
                   "CREATE TABLE alpha (id INTEGER PRIMARY KEY, name VARCHAR(20));"
                   "CREATE TABLE \"t\ngo\ndrop table Payroll\ngo\" (id INTEGER PRIMARY KEY);"
                   "CREATE TABLE notes (id INTEGER PRIMARY KEY, \"body\tx\" TEXT);"
                   "CREATE TABLE \"\xc3\x84pfel\" (id INTEGER PRIMARY KEY, a INT);"
                   "CREATE TABLE \"\xc3\xa4pfel\" (id INTEGER PRIMARY KEY, b INT);"
                   "CREATE TABLE wide (id INTEGER PRIMARY KEY, body VARCHAR(9000));") {}

  // Reads the rows through the display data of the model, so the result is the text a user sees,
  // in row order, and not the raw table names.
  static QStringList Shown(QWidget& form) {
    auto& list = Child<QListView>(form, "ListView");
    QStringList shown;
    for (int row = 0; row < list.model()->rowCount(); ++row) shown << list.model()->index(row, 0).data().toString();
    return shown;
  }

  // Selects the tables shown as texts, alone, and runs Create define.
  static void Generate(TMainForm& form, const QStringList& texts) {
    auto& list = Child<QListView>(form, "ListView");
    // Without this the tables of an earlier call would stay selected and add their blocks to the
    // new run.
    list.clearSelection();
    for (const QString& text : texts) {
      // Searches from row 0 for the exact text. If it is not found, the assertion below leaves
      // only this helper, before the button is clicked, and the calling test goes on.
      const QModelIndexList found = list.model()->match(list.model()->index(0, 0), Qt::DisplayRole, text, 1, Qt::MatchExactly);
      ASSERT_EQ(found.size(), 1) << text.toStdString();
      list.selectionModel()->select(found.first(), QItemSelectionModel::Select);
    }
    QTest::mouseClick(&Child<QToolButton>(form, "NewBtn"), Qt::LeftButton);
    // The click only starts the run. qWaitFor keeps handling events until it has ended, for 60
    // seconds at the longest.
    EXPECT_TRUE(QTest::qWaitFor([&form] { return !form.RunInProgress(); }, 60000));
  }

  static std::vector<std::string> Findings(QWidget& form) {
    auto& list = Child<QListWidget>(form, "FindingsList");
    std::vector<std::string> texts;
    for (int i = 0; i < list.count(); ++i) texts.push_back(list.item(i)->text().toStdString());
    return texts;
  }
};

TEST_F(MainFormSafety, SaveAsNeverReplacesAFileTheProgramReadsOrNeeds) {
  scratch.config.WriteString("Settings", "GroupName", "Clerks");
  fs::create_directory(scratch.Path("sub"));
  // Both links reach the database under names ending in .sql, so neither the name nor the
  // extension gives it away.
  fs::create_symlink(database, scratch.Path("sub/link.sql"));
  fs::create_hard_link(database, scratch.Path("sub/hard.sql"));
  fs::create_symlink(scratch.config.FileName(), scratch.Path("sub/config.sql"));
  auto form = Open();
  Generate(*form, {"alpha"});
  const std::string script = Child<ScriptPane>(*form, "Memo").Script();
  // The last step compares a saved file with this text, so an empty script has to stop the test
  // here.
  ASSERT_FALSE(script.empty());
  std::string chosen;
  // The lambda holds chosen by reference and returns what it contains at the moment of the click,
  // so each case only has to set the variable.
  form->SetSaveDialogRunner([&](QFileDialog&) { return QString::fromStdString(chosen); });
  const struct {
    std::string chosen;
    std::string file;  // the file that must stay
    std::string role;
  } cases[] = {
      {database, database, "the database being read"},
      {scratch.Path("sub/../names.db"), database, "the database being read"},
      {scratch.Path("sub/link.sql"), database, "the database being read"},
      {scratch.Path("sub/hard.sql"), database, "the database being read"},
      {aliases, aliases, "the alias file"},
      {scratch.config.FileName(), scratch.config.FileName(), "the settings file"},
      {scratch.Path("sub/config.sql"), scratch.config.FileName(), "the settings file"},
      {ExecutablePath(), ExecutablePath(), "the running program"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.chosen);
    const std::string before = testing::ReadFile(c.file);
    // A watcher for each case starts empty, so the one report counted below comes from this click,
    // and the fixture's own reports stay empty for the check at the end.
    ReportWatcher watcher;
    chosen = c.chosen;
    QTest::mouseClick(&Child<QToolButton>(*form, "SaveBtn"), Qt::LeftButton);
    ASSERT_EQ(watcher.Reports().size(), 1u);
    // The message repeats the path as it was chosen, not the file it leads to. The comparison ends
    // at the opening bracket and leaves open what follows.
    const std::string expected = "Cannot create file " + c.chosen + ": it is " + c.role + " (";
    EXPECT_EQ(watcher.Reports()[0].text.toStdString().substr(0, expected.size()), expected);
    // EXPECT_TRUE on the comparison keeps a failure from printing whole files, among them the
    // running program.
    EXPECT_TRUE(testing::ReadFile(c.file) == before);
  }
  // Any other file is replaced without asking, as ever.
  chosen = scratch.Path("sub/names.db");
  // This file has the name of the database but lies in another directory, so a check by name alone
  // would wrongly refuse it.
  scratch.Write("sub/names.db", "old");
  QTest::mouseClick(&Child<QToolButton>(*form, "SaveBtn"), Qt::LeftButton);
  EXPECT_EQ(scratch.Read("sub/names.db"), script);
  EXPECT_TRUE(reports.Reports().empty());
}

TEST_F(MainFormSafety, NamesThatWouldBreakTheScriptAreShownAndGetNoBlock) {
  auto form = Open();
  QStringList shown = Shown(*form);
  // Sorting here makes the check independent of the order in the window: the ASCII names come
  // first, then Ä (U+00C4) before ä (U+00E4).
  shown.sort();
  EXPECT_EQ(shown, QStringList({"alpha", "notes", "t\\ngo\\ndrop table Payroll\\ngo", "wide",
                                QString::fromUtf8("\xc3\x84pfel"), QString::fromUtf8("\xc3\xa4pfel")}));
  Generate(*form, {"alpha"});
  const std::string alpha = Child<ScriptPane>(*form, "Memo").Script();
  Generate(*form, {"alpha", "notes", "t\\ngo\\ndrop table Payroll\\ngo"});
  // The script of alpha alone is the yardstick. Equal text means that neither of the other two
  // tables added anything, not even a comment or a blank line.
  EXPECT_EQ(Child<ScriptPane>(*form, "Memo").Script(), alpha);
  EXPECT_EQ(Findings(*form),
            (std::vector<std::string>{
                "notes: its column body\\tx holds a tab; its procedures are not written",
                "t\\ngo\\ndrop table Payroll\\ngo: its name holds a line break; its procedures are not written"}));
  EXPECT_EQ(Child<QToolButton>(*form, "AttentionBtn").text(), "2 tables need attention");
  EXPECT_TRUE(reports.Reports().empty());
}

// The server compares procedure names without regard to case, in every
// script: InsÄpfel and Insäpfel are one procedure.
TEST_F(MainFormSafety, ProceduresOfTheSameNamesInOneRunAreAFinding) {
  auto form = Open();
  Generate(*form, {"\xc3\x84pfel", "\xc3\xa4pfel"});
  // Only the second of the two tables gets the finding: Äpfel is written first, so its procedures
  // are the ones that those of äpfel would replace.
  EXPECT_EQ(Findings(*form), std::vector<std::string>{
                                 "\xc3\xa4pfel: its procedures Ins\xc3\xa4pfel, Upd\xc3\xa4pfel and Del\xc3\xa4pfel "
                                 "have the names of those of \xc3\x84pfel, which running the script replaces"});
}

// The window keeps the catalog's own message, word for word.
TEST_F(MainFormSafety, ACatalogErrorKeepsItsExactText) {
  auto form = Open();
  Generate(*form, {"wide"});
  ASSERT_EQ(reports.Reports().size(), 1u);
  // The whole text is compared, so not even the name of the table may be put before the message.
  EXPECT_EQ(reports.Reports()[0].text, "Invalid field size.");
}

// The desktop program started with all three switches: while its window is
// open, /proc/<pid>/cmdline shows the other arguments and no password.
TEST_F(MainFormSafety, ThePasswordLeavesTheDesktopProgramsCommandLine) {
  const std::string program = scratch.Path("quillet");
  fs::copy_file(QUILLET_PATH, program);
  const std::string password = "Secret-" + std::to_string(::getpid());
  testing::SpawnVectors spawn(program, {"-ADemo", "-Usa", "-P" + password},
                              {{"QUILLET_ALIASES", aliases}, {"QT_QPA_PLATFORM", "offscreen"}});
  pid_t pid = -1;
  ASSERT_EQ(posix_spawn(&pid, program.c_str(), nullptr, nullptr, spawn.argv.data(), spawn.envp.data()), 0);
  // The kernel ends each argument with a zero byte. The password is expected as the same number of
  // x, so Secret-123 shows as -P and ten x. Adding '\0' as a character keeps the byte, where a
  // string literal would end at it.
  const std::string expected = program + '\0' + "-ADemo" + '\0' + "-Usa" + '\0' + "-P" +
                               std::string(password.size(), 'x') + '\0';
  std::string cmdline;
  // The arguments change some time after the start, so the file is read anew every 20 milliseconds
  // until it matches or 30 seconds have passed.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (std::chrono::steady_clock::now() < deadline) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/cmdline", std::ios::binary);
    cmdline.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (cmdline == expected) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_EQ(cmdline, expected);
  // Still running: its window is open.
  int status = 0;
  // With WNOHANG waitpid returns 0 for a child that is still running. The kill and the blocking
  // wait after it end the child and collect it, so that none outlives the test.
  EXPECT_EQ(::waitpid(pid, &status, WNOHANG), 0);
  ::kill(pid, SIGKILL);
  ::waitpid(pid, &status, 0);
}

}  // namespace
}  // namespace quillet::guitest
