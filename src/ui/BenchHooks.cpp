#include "ui/BenchHooks.h"

#include "ui/MainForm.h"

#include <QCoreApplication>
#include <QEvent>
#include <QListView>
#include <QTimer>
#include <QToolButton>

#include <cstdlib>
#include <cstring>

namespace quillet {
namespace {

bool Set(const char* name) {
  const char* value = std::getenv(name);
  return value && std::strcmp(value, "1") == 0;
}

// Runs its action once, right after the first paint of the watched window
// (and of its children, which the same pass paints) has finished.
class AfterFirstPaint : public QObject {
 public:
  AfterFirstPaint(TMainForm& form, bool createDefine) : QObject(&form), form_(form), createDefine_(createDefine) {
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
    QCoreApplication::quit();
  }

  TMainForm& form_;
  bool createDefine_;
  bool done_ = false;
};

}  // namespace

void InstallBenchHooks(TMainForm& form) {
  const bool createDefine = Set("QUILLET_BENCH_CREATE_DEFINE");
  if (createDefine || Set("QUILLET_EXIT_AFTER_PAINT")) new AfterFirstPaint(form, createDefine);
}

}  // namespace quillet
