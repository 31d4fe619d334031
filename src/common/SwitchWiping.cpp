/*
 * Blanks switch values in argv itself, each argument keeping its length: with letter P, "-Pabc"
 * becomes "-Pxxx".
 */
#include "common/SwitchWiping.h"

#include <cstring>

namespace quillet {

void WipeSwitchValues(int argc, char** argv, char letter, bool stopAtDoubleDash) {
  for (int i = 1; i < argc; ++i) {
    char* argument = argv[i];
    if (stopAtDoubleDash && std::strcmp(argument, "--") == 0) return;
    // An empty argument fails the first test, so argument[1] is not read.
    if (argument[0] != '-' || argument[1] != letter) continue;
    for (char* c = argument + 2; *c != '\0'; ++c) *c = 'x';
  }
}

}  // namespace quillet
