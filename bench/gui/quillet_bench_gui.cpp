// quillet-bench-gui: the desktop program as bench/gui/run times it. The
// first argument says when to quit, without a person at the window:
//   paint          right after the main window's first paint;
//   create-define  after that paint, select every table, run Create
//                  define, wait for the run to end, for the script to be
//                  coloured up to the end (the pane colours in slices while
//                  the window is idle) and for the window to repaint, then
//                  quit. Writes to standard error the run's wall time and
//                  the longest time the event loop was held meanwhile: the
//                  largest gap between the ticks of a 10 ms timer.
// The other arguments are quillet's own. Quitting ends the message loop
// without closing the window, so Config.ini is not written.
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

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// Acts once, right after the first paint of the watched window (and of its
// children, which the same pass paints) has finished.
class AfterFirstPaint : public QObject {
 public:
  AfterFirstPaint(quillet::TMainForm& form, bool createDefine)
      : QObject(&form), form_(form), createDefine_(createDefine) {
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
    if (!createDefine_) {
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
  // script is coloured, two more ticks let the window's repaint of the
  // finished script count as well.
  void Tick() {
    const qint64 now = clock_.elapsed();
    if (now - last_ > longest_) {
      longest_ = now - last_;
      longestEnded_ = now;
    }
    last_ = now;
    if (form_.RunInProgress() || !Coloured()) return;
    if (ended_ < 0) ended_ = now;
    if (++ticksAfterEnd_ < 3) return;
    ticks_.stop();
    std::fprintf(stderr, "run %lld ms, event loop held at most %lld ms (until %lld ms)\n",
                 static_cast<long long>(ended_), static_cast<long long>(longest_),
                 static_cast<long long>(longestEnded_));
    QCoreApplication::exit(0);
  }

  bool Coloured() const {
    const auto* pane = form_.findChild<quillet::ScriptPane*>();
    return pane->SendScintilla(QsciScintilla::SCI_GETENDSTYLED) >= pane->SendScintilla(QsciScintilla::SCI_GETLENGTH);
  }

  quillet::TMainForm& form_;
  bool createDefine_;
  bool done_ = false;
  QTimer ticks_;
  QElapsedTimer clock_;
  qint64 last_ = 0, longest_ = 0, longestEnded_ = 0, ended_ = -1;
  int ticksAfterEnd_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
  const bool paint = argc > 1 && std::strcmp(argv[1], "paint") == 0;
  const bool createDefine = argc > 1 && std::strcmp(argv[1], "create-define") == 0;
  if (!paint && !createDefine) {
    std::fprintf(stderr, "usage: %s paint|create-define [quillet's switches]\n", argv[0]);
    return 2;
  }
  const quillet::TConfiguration configuration;
  const std::vector<std::string> arguments(argv + 2, argv + argc);
  QApplication application(argc, argv);
  const quillet::Engine engine;
  return quillet::RunQuillet(arguments, engine, configuration,
                             [createDefine](quillet::TMainForm& form) { new AfterFirstPaint(form, createDefine); });
}
