// Large blocks the desktop program frees go back to the system at once,
// whatever larger blocks were freed before them.
#include "gui/FreedMemory.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace quillet {
namespace {

#if defined(__GLIBC__)
// Bytes in blocks mapped on their own.
std::size_t Mapped() { return mallinfo2().hblkhd; }

// The last block allocated: stored where the compiler must assume it is
// read, so that it keeps the allocation.
void* volatile lastBlock = nullptr;

void* Touched(std::size_t bytes) {
  void* block = std::malloc(bytes);
  EXPECT_NE(block, nullptr);
  std::memset(block, 1, bytes);
  lastBlock = block;
  return block;
}

// Left to itself, glibc would take the 1 and 4 MiB blocks from the heap
// once a 16 MiB block had been freed, and keep them after they are freed.
TEST(FreedMemory, LargeBlocksAreMappedOnTheirOwnAfterALargerOneWasFreed) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer's allocator stands in for glibc's";
#endif
  ReturnLargeBlocksWhenFreed();
  std::free(Touched(16 << 20));
  for (const std::size_t bytes : {std::size_t{128} << 10, std::size_t{1} << 20, std::size_t{4} << 20}) {
    SCOPED_TRACE(bytes);
    const std::size_t before = Mapped();
    void* block = Touched(bytes);
    EXPECT_GE(Mapped(), before + bytes);
    std::free(block);
    EXPECT_EQ(Mapped(), before);
  }
}
#endif

}  // namespace
}  // namespace quillet
