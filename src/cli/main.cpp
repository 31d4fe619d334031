// quillet-script: the procedure script of a database's tables, without windows.
#include "cli/ScriptCommand.h"

#include <clocale>
#include <cstdio>

int main(int argc, char** argv) {
  std::setlocale(LC_ALL, "");
  return quillet::RunScriptCommand({argv + 1, argv + argc}, stdout, stderr);
}
