// quillet-bench-gui: the desktop program as bench/gui/run times it. The
// first argument says when to quit, without a person at the window:
//   paint          right after the main window's first paint;
//   create-define  after that paint, select every table, run Create
//                  define, then quit.
// The other arguments are quillet's own. Quitting ends the message loop
// without closing the window, so Config.ini is not written.
#include "engine/Engine.h"
#include "gui/MainForm.h"
#include "gui/Startup.h"
#include "settings/Configuration.h"

#include <QApplication>
#include <QEvent>
#include <QListView>
#include <QTimer>
#include <QToolButton>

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
    if (createDefine_) {
      form_.findChild<QListView*>(QStringLiteral("ListView"))->selectAll();
      form_.findChild<QToolButton*>(QStringLiteral("NewBtn"))->click();
    }
    // exit(), unlike quit(), ends the loop without closing the window.
    QCoreApplication::exit(0);
  }

  quillet::TMainForm& form_;
  bool createDefine_;
  bool done_ = false;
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
