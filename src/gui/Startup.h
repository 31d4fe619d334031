// The desktop program from logon to the end of its message loop.
#pragma once

#include "engine/Engine.h"
#include "settings/IniFile.h"

#include <functional>
#include <string>
#include <vector>

namespace quillet {

// Runs the start-up sequence inside one guard: makes large freed blocks go
// back to the system at once (ReturnLargeBlocksWhenFreed), sets the default
// application title, creates the main window and the options dialog
// (while the connection the switches -A, -U, -P in arguments ask for opens),
// logs on (with that connection, else through the logon dialog), shows the
// main window and runs the message loop until it closes. A cancelled logon ends
// silently; any other error that reaches the guard is shown in the standard
// error report. Needs a QApplication. Returns the exit status: 0 after the
// window closed or the logon was cancelled, 1 after an error report.
//
// afterShown, when given, is called once with the main window right after
// it has been shown, before the message loop runs: programs built on this
// library (a benchmark, say) drive the window from there.
class TMainForm;
using MainFormReady = std::function<void(TMainForm& mainForm)>;
int RunQuillet(const std::vector<std::string>& arguments, const Engine& engine, const IniFile& config,
               const MainFormReady& afterShown = {});

}  // namespace quillet
