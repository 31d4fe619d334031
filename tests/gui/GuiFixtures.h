// Shared pieces of the window tests: a scratch directory with SQLite
// databases and an alias file, and watchers that act on modal windows
// (message boxes, dialogs) while they are shown.
#pragma once

#include "engine/Engine.h"
#include "gui/MainForm.h"
#include "session/ProjectData.h"
#include "settings/Configuration.h"

#include <QApplication>
#include <QMessageBox>
#include <QString>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace quillet::guitest {

// A fresh directory removed afterwards, with a Config.ini path in it.
class Scratch {
 public:
  Scratch();
  std::string Path(const std::string& name) const;
  // Creates (or extends) the SQLite database name by running sql.
  std::string Database(const std::string& name, const std::string& sql) const;
  // Writes Aliases.ini with one SQLite alias per entry (alias -> database
  // path) and returns its path.
  std::string Aliases(const std::map<std::string, std::string>& aliases) const;
  // The whole content of a file; empty when missing.
  std::string Read(const std::string& name) const;
  void Write(const std::string& name, const std::string& content) const;
  bool Exists(const std::string& name) const;

 private:
  QTemporaryDir dir_;

 public:
  TConfiguration config{Path("Config.ini")};
};

// One shown standard error report.
struct Report {
  QString caption;
  QString text;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
};

// Records and closes every message box that appears while it lives, so
// that no test waits on one: a report with OK, a question with answer
// (Cancel unless told). Of several watchers alive at once the newest takes
// the boxes.
class ReportWatcher {
 public:
  explicit ReportWatcher(QMessageBox::StandardButton answer = QMessageBox::Cancel);
  ~ReportWatcher();
  ReportWatcher(const ReportWatcher&) = delete;
  ReportWatcher& operator=(const ReportWatcher&) = delete;
  const std::vector<Report>& Reports() const { return reports_; }

 private:
  QTimer timer_;
  std::vector<Report> reports_;
  QMessageBox::StandardButton answer_;
  ReportWatcher* outer_;
};

// Runs act once on the first visible top-level widget of type W that
// appears, from inside whatever event loop is running then (a modal
// dialog's, for instance). Returns whether it ran.
class WhenShownBase {
 public:
  WhenShownBase(std::function<bool(QWidget*)> matches, std::function<void(QWidget*)> act);
  bool Ran() const { return ran_; }

 private:
  QTimer timer_;
  bool ran_ = false;
};

template <typename W>
class WhenShown : public WhenShownBase {
 public:
  explicit WhenShown(std::function<void(W&)> act)
      : WhenShownBase([](QWidget* widget) { return dynamic_cast<W*>(widget) != nullptr; },
                      [act](QWidget* widget) { act(*dynamic_cast<W*>(widget)); }) {}
};

// A child of parent by object name; fails the test when missing.
template <typename T>
T& Child(QObject& parent, const char* name) {
  T* child = parent.findChild<T*>(QLatin1String(name));
  if (!child) throw std::runtime_error(std::string("no child ") + name);
  return *child;
}

// Lets pending events (layout, paint, deferred deletes) run.
void Settle();

// A window test's world: a scratch folder with one SQLite database made by
// sql under the alias name, a session logged on to it, and a watcher that
// records the error reports shown.
class WindowTest : public ::testing::Test {
 protected:
  WindowTest(const std::string& alias, const std::string& file, const std::string& sql)
      : alias_(alias), database(scratch.Database(file, sql)), aliases(scratch.Aliases({{alias, database}})) {}

  void SetUp() override { ConnectDatabase(project, alias_, "", "", [](const std::string&) {}); }

  // A main window over the session, shown, with its first events run.
  std::unique_ptr<TMainForm> Open() {
    auto form = std::make_unique<TMainForm>(project, scratch.config);
    form->show();
    Settle();
    return form;
  }

 private:
  std::string alias_;

 protected:
  Scratch scratch;
  std::string database;
  std::string aliases;  // the alias file's path
  Engine engine{aliases};
  TProjectData project{engine};
  ReportWatcher reports;
};

}  // namespace quillet::guitest

namespace quillet::guitest {

// The tables most window tests list: alpha, beta, charlie, delta, gamma.
// charlie cannot be loaded (a varchar longer than any field may be).
inline const char* kTablesSql =
    "CREATE TABLE alpha (id INTEGER PRIMARY KEY, name VARCHAR(20));"
    "CREATE TABLE gamma (a INTEGER, b INTEGER, PRIMARY KEY (a, b));"
    "CREATE TABLE beta (code CHAR(4) NOT NULL PRIMARY KEY, amount MONEY, note TEXT);"
    "CREATE TABLE charlie (id INTEGER PRIMARY KEY, body VARCHAR(9000));"
    "CREATE TABLE delta (id INTEGER, seen DATETIME);";

}  // namespace quillet::guitest
