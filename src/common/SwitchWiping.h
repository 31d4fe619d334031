// The password on the command line: /proc/<pid>/cmdline and ps show the
// process's argument bytes to every user of the machine for as long as it
// runs, so once read the value is overwritten in place, as database clients
// do with theirs.
#pragma once

namespace quillet {

// Overwrites with "x" every byte after the first two of each argument of
// argv[1] to argv[argc - 1] that begins with "-" and letter (case-sensitive).
// With stopAtDoubleDash, an argument "--" ends the search: what follows it is
// no switch. Call it after the arguments have been copied.
void WipeSwitchValues(int argc, char** argv, char letter, bool stopAtDoubleDash);

}  // namespace quillet
