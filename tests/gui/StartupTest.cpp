// The start-up sequence as a user meets it: switches, the logon dialog,
// cancel, refused logons, and the exit status of each.
#include "GuiFixtures.h"

#include "common/ExecutablePath.h"
#include "gui/LogonForm.h"
#include "gui/MainForm.h"
#include "gui/Startup.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace quillet::guitest {
namespace {

// Members are built in the order they are declared: database and engine both draw on scratch, so
// it must stay first. GoogleTest makes a fresh fixture for each test, so no settings or reports
// carry over from one test to the next.
class StartupTest : public ::testing::Test {
 protected:
  Scratch scratch;
  std::string database = scratch.Database("tables.db", kTablesSql);
  // "Demo" leads to the database just built, while "Gone" is an alias the engine knows whose file
  // is never created here, which sets a failed open apart from an unknown name.
  Engine engine{scratch.Aliases({{"Demo", database}, {"Gone", scratch.Path("missing.db")}})};
  ReportWatcher reports;

  // Runs share the fixture's engine and scratch.config, so a test can seed a setting before the
  // call and read what was stored after it. The result is the exit status.
  int Run(const std::vector<std::string>& arguments) { return RunQuillet(arguments, engine, scratch.config); }
};

// The title before logon comes from the executable's name.
const QString kDefaultTitle = QStringLiteral("gui_tests");

// A window's title as a desktop shows it: Qt's desktop platforms add the
// application's display name after the window's own title, unless the title
// already ends with it.
QString ShownTitle(const QWidget& window) {
  // With the display name "sa - Quillet", a window titled "Tables" gives "Tables — sa - Quillet",
  // while one titled "sa - Quillet" comes back unchanged.
  const QString name = QGuiApplication::applicationDisplayName();
  return window.windowTitle().endsWith(name) ? window.windowTitle() : window.windowTitle() + " \u2014 " + name;
}

TEST_F(StartupTest, AllThreeSwitchesOpenTheMainWindowAtOnce) {
  bool dialogShown = false;
  // No dialog is expected, yet one that did open would be rejected here, and the flag would fail
  // the test.
  WhenShown<TLogonForm> dialog([&](TLogonForm& form) {
    dialogShown = true;
    form.reject();
  });
  // No row count is negative, so -1 shows that the window's callback never ran, where 0 would look
  // like an empty list.
  int listed = -1;
  QString title;
  std::string shown;
  // The values are copied out while the window is up and checked after Run returns; closing the
  // form is what lets the run end.
  WhenShown<TMainForm> window([&](TMainForm& form) {
    listed = Child<QListView>(form, "ListView").model()->rowCount();
    title = QGuiApplication::applicationDisplayName();
    shown = ShownTitle(form).toStdString();
    form.close();
  });
  EXPECT_EQ(Run({"-ADemo", "-Usa", "-Psecret"}), 0);
  EXPECT_TRUE(window.Ran());
  EXPECT_FALSE(dialogShown);
  EXPECT_EQ(listed, 5);
  EXPECT_EQ(title, "sa - Quillet");
  EXPECT_EQ(shown, "sa - Quillet");  // the application's name once
  EXPECT_TRUE(reports.Reports().empty());
  // Only the window's own entries were written, at its close.
  EXPECT_EQ(scratch.config.ReadString("Settings", "AliasName", "<none>"), "<none>");
  EXPECT_EQ(scratch.config.ReadString("Settings", "UserName", "<none>"), "<none>");
}

TEST_F(StartupTest, MissingSwitchOpensTheDialogPrefilledAndRemembersTheLogon) {
  // Stored in lower case on purpose: the dialog has to match it to the engine's "Demo" without
  // regard to case.
  scratch.config.WriteString("Settings", "AliasName", "demo");
  WhenShown<TLogonForm> dialog([&](TLogonForm& form) {
    auto& alias = Child<QComboBox>(form, "DBCbx");
    auto& user = Child<QLineEdit>(form, "UserEdit");
    auto& password = Child<QLineEdit>(form, "Password");
    EXPECT_EQ(alias.currentText(), "Demo");
    EXPECT_TRUE(alias.isEnabled());
    EXPECT_EQ(user.text(), "");
    EXPECT_EQ(password.text(), "pw");
    // The alias came from the settings and the password from -P, so the user name is the one thing
    // left to type and its field has the focus.
    EXPECT_EQ(form.focusWidget(), &user);
    QTest::keyClicks(&user, "ann");
    QTest::mouseClick(&Child<QPushButton>(form, "OkBtn"), Qt::LeftButton);
  });
  QString title;
  WhenShown<TMainForm> window([&](TMainForm& form) {
    title = QGuiApplication::applicationDisplayName();
    form.close();
  });
  EXPECT_EQ(Run({"-Ppw"}), 0);
  EXPECT_TRUE(dialog.Ran());
  EXPECT_TRUE(window.Ran());
  EXPECT_EQ(title, "ann - Quillet");
  EXPECT_TRUE(reports.Reports().empty());
  // The alias as the engine's list writes it.
  EXPECT_EQ(scratch.config.ReadString("Settings", "AliasName", ""), "Demo");
  EXPECT_EQ(scratch.config.ReadString("Settings", "UserName", ""), "ann");
}

TEST_F(StartupTest, CancelledLogonEndsSilentlyWritingNothing) {
  for (const char* way : {"button", "escape"}) {
    SCOPED_TRACE(way);
    WhenShown<TLogonForm> dialog([&](TLogonForm& form) {
      // Escape goes to whichever field has the focus, as from a keyboard, so that field must let
      // it through to the form.
      if (std::string(way) == "button")
        QTest::mouseClick(&Child<QPushButton>(form, "CancelBtn"), Qt::LeftButton);
      else
        QTest::keyClick(form.focusWidget(), Qt::Key_Escape);
    });
    bool windowShown = false;
    WhenShown<TMainForm> window([&](TMainForm& form) {
      windowShown = true;
      form.close();
    });
    // Without -U and -P the dialog opens. Cancelling counts as a normal end, hence 0 and not the 1
    // of a refused logon.
    EXPECT_EQ(Run({"-ADemo"}), 0);
    EXPECT_TRUE(dialog.Ran());
    EXPECT_FALSE(windowShown);
  }
  EXPECT_TRUE(reports.Reports().empty());
  EXPECT_FALSE(scratch.Exists("Config.ini"));
}

TEST_F(StartupTest, RefusedLogonIsReportedUnderTheDefaultTitleAndExitsWithOne) {
  struct Case {
    const char* name;
    std::vector<std::string> arguments;
    const char* aliasToPick;  // picked in the dialog; nullptr: no dialog
    const char* message;      // start of the report's text
  };
  // The first two cases give all three switches, so the logon is tried without a dialog. The third
  // gives only the user, so the dialog opens and "Gone" is picked there.
  const Case cases[] = {
      {"unknown alias", {"-ANope", "-Usa", "-Ppw"}, nullptr, "Unknown database alias: Nope."},
      {"missing database", {"-AGone", "-Usa", "-Ppw"}, nullptr, ""},
      {"through the dialog", {"-Usa"}, "Gone", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case has its own watcher, so the single report expected below belongs to this run and
    // is not a running total.
    ReportWatcher watcher;
    bool dialogShown = false;
    WhenShown<TLogonForm> dialog([&](TLogonForm& form) {
      dialogShown = true;
      auto& alias = Child<QComboBox>(form, "DBCbx");
      // aliasToPick is null in the cases that expect no dialog; the fallback keeps the callback
      // from using it should a dialog open after all.
      alias.setCurrentIndex(alias.findText(QString::fromLatin1(c.aliasToPick ? c.aliasToPick : "")));
      QTest::keyClick(&form, Qt::Key_Return);
    });
    bool windowShown = false;
    WhenShown<TMainForm> window([&](TMainForm& form) {
      windowShown = true;
      form.close();
    });
    EXPECT_EQ(Run(c.arguments), 1);
    EXPECT_EQ(dialogShown, c.aliasToPick != nullptr);
    EXPECT_FALSE(windowShown);
    // This must be an ASSERT: front() on an empty list is undefined, so the test may not go on
    // without a report.
    ASSERT_EQ(watcher.Reports().size(), 1u);
    const Report& report = watcher.Reports().front();
    EXPECT_EQ(report.caption, kDefaultTitle);
    EXPECT_EQ(report.icon, QMessageBox::Critical);
    EXPECT_TRUE(report.text.startsWith(QString::fromLatin1(c.message))) << report.text.toStdString();
    EXPECT_TRUE(report.text.endsWith('.')) << report.text.toStdString();
    EXPECT_FALSE(report.text.contains("pw"));
    // A refused logon leaves no settings file, so the next start is not prefilled with an alias
    // that failed.
    EXPECT_FALSE(scratch.Exists("Config.ini"));
  }
}

TEST_F(StartupTest, CommandLineAliasTheEngineDoesNotKnowIsNamedAndAnotherCanBePicked) {
  WhenShown<TLogonForm> dialog([&](TLogonForm& form) {
    // Named before the dialog opens.
    ASSERT_EQ(reports.Reports().size(), 1u);
    EXPECT_EQ(reports.Reports()[0].text, "Unknown database alias: Nope.");
    EXPECT_EQ(reports.Reports()[0].caption, kDefaultTitle);
    auto& alias = Child<QComboBox>(form, "DBCbx");
    EXPECT_TRUE(alias.isEnabled());
    // Nothing is preselected in place of the unknown alias, so the user has to choose, and the
    // focus waits on the list.
    EXPECT_EQ(alias.currentIndex(), -1);
    EXPECT_EQ(form.focusWidget(), &alias);
    alias.setCurrentIndex(alias.findText("Demo"));
    QTest::mouseClick(&Child<QPushButton>(form, "OkBtn"), Qt::LeftButton);
  });
  bool windowShown = false;
  WhenShown<TMainForm> window([&](TMainForm& form) {
    windowShown = true;
    form.close();
  });
  // The missing password makes the difference: with -Ppw added, the same unknown alias ends the
  // run with 1 in the test above.
  EXPECT_EQ(Run({"-ANope", "-Usa"}), 0);
  EXPECT_TRUE(dialog.Ran());
  EXPECT_TRUE(windowShown);
  // Still the one report from before the dialog; the logon that followed added none.
  EXPECT_EQ(reports.Reports().size(), 1u);
  EXPECT_EQ(scratch.config.ReadString("Settings", "AliasName", ""), "Demo");
}

}  // namespace
}  // namespace quillet::guitest
