// The standard error report: how an error that ends a command or the
// start-up is shown to the user.
#pragma once

#include <QString>

#include <exception>
#include <string>

namespace quillet {

// The report's text for message: the message itself, with a full stop
// appended when its last character sorts after ".".
QString ReportText(const QString& message);

// Shows message in a modal critical message box with one OK button, under
// the application title (QGuiApplication::applicationDisplayName).
void ShowErrorReport(const QString& message);

// Shows error's message as above; the silent abort (Abort) shows nothing.
void ShowErrorReport(const std::exception& error);

// Runs handler. An error that leaves it is shown in the report and goes no
// further, so that the program continues with its next event. Returns false
// when handler ended with an error.
template <typename Handler>
bool Reported(Handler&& handler) {
  try {
    handler();
    return true;
  } catch (const std::exception& error) {
    ShowErrorReport(error);
    return false;
  }
}

}  // namespace quillet
