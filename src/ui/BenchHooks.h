// Hooks for timing the whole program from outside (bench/gui). Each is
// switched on by an environment variable that a user never sets:
//   QUILLET_EXIT_AFTER_PAINT=1   quit once the main window has been painted;
//   QUILLET_BENCH_CREATE_DEFINE=1  after that paint, select every table, run
//                                  Create define, then quit.
// Quitting this way ends the message loop without closing the window, so
// the configuration file is not written.
#pragma once

namespace quillet {

class TMainForm;

// Installs the hooks the environment asks for on form; none otherwise.
void InstallBenchHooks(TMainForm& form);

}  // namespace quillet
