#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace quillet {

// Runs quillet-script with the arguments after its name, writing the script
// to out (or the --output file, or a file per table into the --output-dir
// directory) and messages to err. Returns the exit status: 0 done, 1 an
// error (the complete blocks, or files, before it written), 2 usage.
int RunScriptCommand(const std::vector<std::string>& arguments, std::FILE* out, std::FILE* err);

}  // namespace quillet
