// quillet-bench-gui: the desktop program as bench/gui/run times it. The
// first argument says when to quit, without a person at the window:
//   paint          right after the main window's first paint;
//   create-define  after that paint, select every table, run Create
//                  define, wait for the run to end, for the pane to have
//                  styled the script to its end (it colours in slices while
//                  the window is idle, and only what it shows: lines above
//                  are coloured as they come into view) and for the window
//                  to repaint, then quit. Writes to standard error the
//                  run's wall time and the longest time the event loop was
//                  held meanwhile: the largest gap between the ticks of a
//                  10 ms timer;
//   close-locked   after that paint, take an exclusive lock on the SQLite
//                  file that QUILLET_BENCH_LOCK names (as another program
//                  would), select every table, run Create define, and
//                  300 ms later close the window. Writes to standard
//                  error how long the close took until the window was
//                  gone, and until the process was about to end (the
//                  worker stopped, everything freed); the lock is let go
//                  only then.
// The other arguments are quillet's own. Quitting, but for close-locked,
// ends the message loop without closing the window, so Config.ini is not
// written.
#include "engine/Engine.h"
#include "gui/MainForm.h"
#include "gui/ScriptPane.h"
#include "gui/Startup.h"
#include "settings/Configuration.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QListView>
#include <QTimer>
#include <QToolButton>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

enum class Mode { Paint, CreateDefine, CloseLocked };

// From the close to the end of the process, for close-locked.
QElapsedTimer closing;

// Acts once, right after the first paint of the watched window (and of its
// children, which the same pass paints) has finished.
class AfterFirstPaint : public QObject {
 public:
  AfterFirstPaint(quillet::TMainForm& form, Mode mode) : QObject(&form), form_(form), mode_(mode) {
    form.installEventFilter(this);
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == &form_ && event->type() == QEvent::Paint && !done_) {
      done_ = true;
      QTimer::singleShot(0, this, &AfterFirstPaint::Act);
    }
    return false;
  }

 private:
  void Act() {
    if (mode_ == Mode::CloseLocked) {
      CloseLocked();
      return;
    }
    if (mode_ == Mode::Paint) {
      // exit(), unlike quit(), ends the loop without closing the window.
      QCoreApplication::exit(0);
      return;
    }
    form_.findChild<QListView*>(QStringLiteral("ListView"))->selectAll();
    connect(&ticks_, &QTimer::timeout, this, &AfterFirstPaint::Tick);
    ticks_.start(10);
    clock_.start();
    form_.findChild<QToolButton*>(QStringLiteral("NewBtn"))->click();
    last_ = clock_.elapsed();
    longest_ = longestEnded_ = last_;  // the click itself holds the loop too
  }

  // Records the gap since the last tick. Once the run has ended and the
  // script is coloured, the repaint of the finished script is among the
  // events already posted: a zero timer runs after it, and the gap until
  // then counts as well.
  void Tick() {
    Record();
    if (form_.RunInProgress() || !Coloured()) return;
    ticks_.stop();
    ended_ = last_;
    QTimer::singleShot(0, this, &AfterFirstPaint::Finish);
  }

  void Finish() {
    Record();
    std::fprintf(stderr, "run %lld ms, event loop held at most %lld ms (until %lld ms)\n",
                 static_cast<long long>(ended_), static_cast<long long>(longest_),
                 static_cast<long long>(longestEnded_));
    QCoreApplication::exit(0);
  }

  void Record() {
    const qint64 now = clock_.elapsed();
    if (now - last_ > longest_) {
      longest_ = now - last_;
      longestEnded_ = now;
    }
    last_ = now;
  }

  void CloseLocked() {
    const char* file = std::getenv("QUILLET_BENCH_LOCK");
    if (!file || sqlite3_open(file, &locker_) != SQLITE_OK ||
        sqlite3_exec(locker_, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr) != SQLITE_OK) {
      std::fprintf(stderr, "cannot lock QUILLET_BENCH_LOCK\n");
      std::exit(1);
    }
    form_.findChild<QListView*>(QStringLiteral("ListView"))->selectAll();
    form_.findChild<QToolButton*>(QStringLiteral("NewBtn"))->click();
    QTimer::singleShot(300, &form_, [this] {
      closing.start();
      form_.close();
      std::fprintf(stderr, "window gone %lld ms after the close (run %s)\n",
                   static_cast<long long>(closing.elapsed()), form_.RunInProgress() ? "going on" : "ended");
    });
  }

  bool Coloured() const {
    const auto* pane = form_.findChild<quillet::ScriptPane*>();
    return pane->SendScintilla(QsciScintilla::SCI_GETENDSTYLED) >= pane->SendScintilla(QsciScintilla::SCI_GETLENGTH);
  }

  quillet::TMainForm& form_;
  Mode mode_;
  sqlite3* locker_ = nullptr;  // left open until the process ends
  bool done_ = false;
  QTimer ticks_;
  QElapsedTimer clock_;
  qint64 last_ = 0, longest_ = 0, longestEnded_ = 0, ended_ = -1;
};

}  // namespace

int main(int argc, char** argv) {
  const char* modes[] = {"paint", "create-define", "close-locked"};
  const auto found = std::find_if(std::begin(modes), std::end(modes),
                                  [&](const char* mode) { return argc > 1 && std::strcmp(argv[1], mode) == 0; });
  if (found == std::end(modes)) {
    std::fprintf(stderr, "usage: %s paint|create-define|close-locked [quillet's switches]\n", argv[0]);
    return 2;
  }
  const auto mode = static_cast<Mode>(found - std::begin(modes));
  const quillet::TConfiguration configuration;
  const std::vector<std::string> arguments(argv + 2, argv + argc);
  QApplication application(argc, argv);
  const quillet::Engine engine;
  const int status = quillet::RunQuillet(arguments, engine, configuration,
                                        [mode](quillet::TMainForm& form) { new AfterFirstPaint(form, mode); });
  if (closing.isValid())
    std::fprintf(stderr, "process done %lld ms after the close\n", static_cast<long long>(closing.elapsed()));
  return status;
}
