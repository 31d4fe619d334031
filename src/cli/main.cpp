// quillet-script: the procedure script of a database's tables, without windows.
#include "cli/ScriptCommand.h"
#include "common/SwitchWiping.h"

#include <clocale>
#include <cstdio>

int main(int argc, char** argv) {
  std::setlocale(LC_ALL, "");
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  quillet::WipeSwitchValues(argc, argv, 'P', true);
  return quillet::RunScriptCommand(arguments, stdout, stderr);
}
