#include "gui/FreedMemory.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>  // defines __GLIBC__ on glibc
#include <cstring>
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
  // Fixing that threshold fixes this one at its start too (128 KiB), too
  // low for a run's churn: a table's blocks freed at the top of a heap were
  // given back and their pages faulted in again for the next ones.
  mallopt(M_TRIM_THRESHOLD, static_cast<int>(kHeapKeptBytes));
#endif
}

namespace {

// The innermost LargeBlocksTaken of this thread, if any.
thread_local LargeBlocksTaken* recording = nullptr;

}  // namespace

LargeBlocksTaken::LargeBlocksTaken(ReadyBlocks* ready) : outer_(recording), ready_(ready) { recording = this; }

LargeBlocksTaken::~LargeBlocksTaken() { recording = outer_; }

// Called by operator new for each block it hands out.
void NoteLargeBlock(void* at, std::size_t bytes) {
  if (bytes < kHugeBlockBytes) return;  // most blocks, at the cost of a comparison
  LargeBlocksTaken* taken = recording;
  if (taken == nullptr || taken->count_ == LargeBlocksTaken::kMaxBlocks) return;
  taken->blocks_[taken->count_++] = {at, bytes};
}

// Called by operator new before it allocates: a ready block of exactly
// bytes, if the innermost LargeBlocksTaken of this thread has one to hand.
void* TakeReadyBlock(std::size_t bytes) {
  if (bytes < kHugeBlockBytes) return nullptr;
  LargeBlocksTaken* taken = recording;
  if (taken == nullptr || taken->ready_ == nullptr) return nullptr;
  ReadyBlocks& ready = *taken->ready_;
  if (bytes != ready.bytes_ || !ready.Ready() || ready.given_ == ready.blocks_.size()) return nullptr;
  return ready.blocks_[ready.given_++];
}

ReadyBlocks::~ReadyBlocks() {
  if (maker_.joinable()) {
    maker_.request_stop();
    maker_.join();
  }
  for (std::size_t i = given_; i < blocks_.size(); ++i) std::free(blocks_[i]);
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

ReadyBlocks::ReadyBlocks(std::size_t bytes, std::size_t count, std::size_t touchFrom, std::size_t touchTo)
    : bytes_(bytes) {
  // A smaller block is never handed out; it is quick to touch anyway.
  if (bytes < kHugeBlockBytes) {
    ready_.store(true, std::memory_order_release);
    return;
  }
  // Reserved here, so that the thread only fills it.
  blocks_.reserve(count);
  maker_ = std::jthread([this, count, touchFrom, to = std::min(touchTo, bytes)](std::stop_token stop) {
    Make(stop, count, touchFrom, to);
  });
}

void ReadyBlocks::Make(std::stop_token stop, std::size_t count, std::size_t touchFrom, std::size_t touchTo) {
  // glibc sizes a thread's first heap to its first request, which would
  // then take the block from that heap instead of mapping it on its own;
  // a small request first gives the thread a heap of the usual size.
  void* volatile first = std::malloc(1);
  std::free(first);
  for (std::size_t i = 0; i < count && !stop.stop_requested(); ++i) {
    auto* block = static_cast<char*>(Allocate(bytes_));
    if (block == nullptr) break;
    blocks_.push_back(block);
    // A huge page at a time, so that a stop is seen soon.
    for (std::size_t at = touchFrom; at < touchTo && !stop.stop_requested(); at += kHugePageBytes)
      std::memset(block + at, 0, std::min(kHugePageBytes, touchTo - at));
  }
  ready_.store(true, std::memory_order_release);
}

}  // namespace quillet

// The program's own global operator new; the library's others (arrays,
// nothrow) call this one, and its operator delete frees with free(), which
// takes blocks from malloc() and aligned_alloc() alike. What the standard
// asks of it: at least one byte, and the new-handler's loop on failure.
void* operator new(std::size_t bytes) {
  if (bytes == 0) bytes = 1;
  for (;;) {
    void* block = quillet::TakeReadyBlock(bytes);
    if (block == nullptr) block = quillet::Allocate(bytes);
    if (block != nullptr) {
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

ReadyBlocks::ReadyBlocks(std::size_t bytes, std::size_t, std::size_t, std::size_t) : bytes_(bytes) {
  ready_.store(true);
}

}  // namespace quillet
#endif
