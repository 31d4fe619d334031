/*
 * Gives window tests files and databases of their own and keeps modal windows from blocking them.
 * The watchers look through the top-level widgets on a 5 ms timer, which also fires inside a modal
 * dialog's event loop, while the test's own code is waiting. Live report watchers form a stack
 * through one shared pointer, so they must be destroyed in the reverse order of their creation.
 */
#include "GuiFixtures.h"

#include <QAbstractButton>
#include <QFile>
#include <QTest>

#include <sqlite3.h>

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace quillet::guitest {

Scratch::Scratch() {
  if (!dir_.isValid()) throw std::runtime_error("no temporary directory");
}

std::string Scratch::Path(const std::string& name) const {
  return dir_.filePath(QString::fromStdString(name)).toStdString();
}

std::string Scratch::Database(const std::string& name, const std::string& sql) const {
  const std::string path = Path(name);
  sqlite3* db = nullptr;
  if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) throw std::runtime_error("cannot open " + path);
  char* message = nullptr;
  const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message);
  // Copied before sqlite3_free releases the text; the database is closed before the throw, so a
  // failing script leaves no handle open.
  const std::string error = message ? message : "";
  sqlite3_free(message);
  sqlite3_close(db);
  if (rc != SQLITE_OK) throw std::runtime_error("sqlite: " + error);
  return path;
}

std::string Scratch::Aliases(const std::map<std::string, std::string>& aliases) const {
  std::ostringstream text;
  for (const auto& [name, database] : aliases) text << "[" << name << "]\nDriver=SQLite\nDatabase=" << database << "\n\n";
  Write("Aliases.ini", text.str());
  return Path("Aliases.ini");
}

std::string Scratch::Read(const std::string& name) const {
  std::ifstream in(Path(name), std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void Scratch::Write(const std::string& name, const std::string& content) const {
  std::ofstream(Path(name), std::ios::binary) << content;
}

bool Scratch::Exists(const std::string& name) const {
  return QFile::exists(QString::fromStdString(Path(name)));
}

namespace {
ReportWatcher* newestWatcher = nullptr;
}  // namespace

ReportWatcher::ReportWatcher(QMessageBox::StandardButton answer) : answer_(answer), outer_(newestWatcher) {
  newestWatcher = this;
  timer_.setInterval(5);
  QObject::connect(&timer_, &QTimer::timeout, &timer_, [this] {
    // The timers of outer watchers keep running but do nothing until the newer watcher is gone.
    if (newestWatcher != this) return;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      auto* box = qobject_cast<QMessageBox*>(widget);
      if (!box || !box->isVisible()) continue;
      // OK is taken first, whatever the answer; a box with neither button stays open.
      QAbstractButton* button = box->button(QMessageBox::Ok);
      if (!button) button = box->button(answer_);
      if (!button) continue;
      // Recorded before the click, which closes the box.
      reports_.push_back({box->windowTitle(), box->text(), box->icon()});
      button->click();
    }
  });
  timer_.start();
}

ReportWatcher::~ReportWatcher() {
  newestWatcher = outer_;
}

WhenShownBase::WhenShownBase(std::function<bool(QWidget*)> matches, std::function<void(QWidget*)> act) {
  timer_.setInterval(5);
  QObject::connect(&timer_, &QTimer::timeout, &timer_, [this, matches, act] {
    if (ran_) return;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      if (!widget->isVisible() || !matches(widget)) continue;
      // Marked first: act may run a nested event loop that fires this again.
      ran_ = true;
      timer_.stop();
      act(widget);
      return;
    }
  });
  timer_.start();
}

void Settle() {
  QApplication::processEvents();
  // processEvents leaves deferred deletes alone, so they are sent explicitly; the second pass
  // handles what the deletions queue.
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QApplication::processEvents();
}

}  // namespace quillet::guitest
