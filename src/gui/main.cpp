// quillet: the desktop program.
#include "common/SwitchWiping.h"
#include "common/Version.h"
#include "engine/Engine.h"
#include "gui/Startup.h"
#include "session/CommandLine.h"
#include "settings/Configuration.h"

#include <QApplication>

#include <cstdio>

int main(int argc, char** argv) {
  // The switches as given, before Qt takes its own options out of argv.
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  // Answered before Qt starts, so that it needs no display.
  if (quillet::AsksForVersion(arguments)) {
    std::fputs(quillet::VersionText("quillet").c_str(), stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
  }
  // The settings store exists before anything else and outlives everything.
  const quillet::TConfiguration configuration;
  // Every argument is read for switches, so every -P value goes.
  quillet::WipeSwitchValues(argc, argv, 'P', false);
  QApplication application(argc, argv);
  // The desktop entry's name, by which a Wayland desktop finds the icon.
  QGuiApplication::setDesktopFileName(QStringLiteral(QUILLET_APP_ID));
  const quillet::Engine engine;
  return quillet::RunQuillet(arguments, engine, configuration);
}
