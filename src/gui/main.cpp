// quillet: the desktop program.
#include "engine/Engine.h"
#include "gui/Startup.h"
#include "settings/Configuration.h"

#include <QApplication>

int main(int argc, char** argv) {
  // The settings store exists before anything else and outlives everything.
  const quillet::TConfiguration configuration;
  // The switches as given, before Qt takes its own options out of argv.
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  QApplication application(argc, argv);
  const quillet::Engine engine;
  return quillet::RunQuillet(arguments, engine, configuration);
}
