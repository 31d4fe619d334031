/*
 * Funnels both kinds of report into one modal box, the message passing through ReportText on the
 * way.
 */
#include "gui/ErrorReport.h"

#include "common/Error.h"

#include <QGuiApplication>
#include <QMessageBox>

namespace quillet {

QString ReportText(const QString& message) {
  // "Disk full" gains the stop, "Disk full." and "Disk full!" do not; back() needs the test for
  // empty before it.
  if (!message.isEmpty() && message.back() > QLatin1Char('.')) return message + QLatin1Char('.');
  return message;
}

void ShowErrorReport(const QString& message) {
  QMessageBox box(QMessageBox::Critical, QGuiApplication::applicationDisplayName(), ReportText(message),
                  QMessageBox::Ok);
  box.exec();
}

void ShowErrorReport(const std::exception& error) {
  if (dynamic_cast<const Abort*>(&error)) return;
  ShowErrorReport(QString::fromLocal8Bit(error.what()));
}

}  // namespace quillet
