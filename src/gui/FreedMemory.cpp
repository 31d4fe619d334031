#include "gui/FreedMemory.h"

#include <atomic>
#include <cstdlib>  // defines __GLIBC__ on glibc
#include <limits>
#include <new>

#include <sys/mman.h>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

// The replacement below would hide allocations from AddressSanitizer.
#if defined(__SANITIZE_ADDRESS__)
#define QUILLET_HUGE_BLOCKS 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QUILLET_HUGE_BLOCKS 0
#endif
#endif
#if !defined(QUILLET_HUGE_BLOCKS) && defined(MADV_HUGEPAGE)
#define QUILLET_HUGE_BLOCKS 1
#endif
#if !defined(QUILLET_HUGE_BLOCKS)
#define QUILLET_HUGE_BLOCKS 0
#endif

namespace quillet {

void ReturnLargeBlocksWhenFreed() {
#if defined(__GLIBC__)
  // glibc's own starting threshold; setting it keeps it from moving.
  mallopt(M_MMAP_THRESHOLD, 128 * 1024);
#endif
}

namespace {

// The innermost LargeBlocksTaken of this thread, if any.
thread_local LargeBlocksTaken* recording = nullptr;

}  // namespace

LargeBlocksTaken::LargeBlocksTaken() : outer_(recording) { recording = this; }

LargeBlocksTaken::~LargeBlocksTaken() { recording = outer_; }

// Called by operator new for each block it hands out.
void NoteLargeBlock(void* at, std::size_t bytes) {
  if (bytes < kHugeBlockBytes) return;  // most blocks, at the cost of a comparison
  LargeBlocksTaken* taken = recording;
  if (taken == nullptr || taken->count_ == LargeBlocksTaken::kMaxBlocks) return;
  taken->blocks_[taken->count_++] = {at, bytes};
}

#if QUILLET_HUGE_BLOCKS
namespace {

// Set once, read by every allocation on any thread.
std::atomic<bool> hugeBlocks{false};

// A block of bytes, or null. A large block is aligned to a huge page (the
// C library maps it on its own; the space around it is never touched) and
// its whole huge pages advised as such; the advice is a hint, and a block
// without it is still a block. aligned_alloc wants a whole number of
// alignments.
void* Allocate(std::size_t bytes) {
  if (bytes < kHugeBlockBytes || !hugeBlocks.load(std::memory_order_relaxed)) return std::malloc(bytes);
  if (bytes > std::numeric_limits<std::size_t>::max() - kHugePageBytes) return nullptr;
  void* block = std::aligned_alloc(kHugePageBytes, (bytes + kHugePageBytes - 1) / kHugePageBytes * kHugePageBytes);
  if (block != nullptr) ::madvise(block, bytes / kHugePageBytes * kHugePageBytes, MADV_HUGEPAGE);
  return block;
}

}  // namespace

void PutLargeBlocksOnHugePages() { hugeBlocks.store(true, std::memory_order_relaxed); }

}  // namespace quillet

// The program's own global operator new; the library's others (arrays,
// nothrow) call this one, and its operator delete frees with free(), which
// takes blocks from malloc() and aligned_alloc() alike. What the standard
// asks of it: at least one byte, and the new-handler's loop on failure.
void* operator new(std::size_t bytes) {
  if (bytes == 0) bytes = 1;
  for (;;) {
    if (void* block = quillet::Allocate(bytes)) {
      quillet::NoteLargeBlock(block, bytes);
      return block;
    }
    const std::new_handler handler = std::get_new_handler();
    if (handler == nullptr) throw std::bad_alloc();
    handler();
  }
}
#else
void PutLargeBlocksOnHugePages() {}

}  // namespace quillet
#endif
