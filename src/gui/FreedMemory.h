// How the desktop program's freed memory goes back to the system.
#pragma once

namespace quillet {

// Makes every block of 128 KiB or more a mapping of its own, given back to
// the system as soon as it is freed, for the rest of the process. Left to
// itself, glibc raises that threshold to the size of each large block freed
// (up to 32 MiB): after the script pane has moved its text to a larger
// room, the next blocks below that size (the pane's line index as it
// grows, the portions of a run) come from the heap, whose freed parts stay
// with the process. Call it before the window is built; a no-op on a C
// library without the setting.
void ReturnLargeBlocksWhenFreed();

}  // namespace quillet
