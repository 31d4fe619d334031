#include "gui/FreedMemory.h"

#include <cstdlib>  // defines __GLIBC__ on glibc

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace quillet {

void ReturnLargeBlocksWhenFreed() {
#if defined(__GLIBC__)
  // glibc's own starting threshold; setting it keeps it from moving.
  mallopt(M_MMAP_THRESHOLD, 128 * 1024);
#endif
}

}  // namespace quillet
