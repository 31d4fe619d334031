// How the desktop program takes large blocks of memory and gives them back.
#pragma once

#include <cstddef>
#include <span>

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

// From now on, for the rest of the process, blocks of kHugeBlockBytes or
// more that C++ allocates (the script pane's text and colours, its line
// index) start on a huge-page boundary and ask the system for huge pages.
// Scintilla fills a new room with zeros when it makes it; in pages of
// 4 KiB that is a fault for each 4 KiB of some 40 MB at once, which holds
// the window for tens of milliseconds, far more on virtual machines, while
// huge pages take a fault for each 2 MiB. Only whole huge pages within a
// block are asked for, and a page is held only once something touches it;
// but it is then held whole, so room handed back inside a block comes
// again 2 MiB at a time.
// A no-op where the system has no such advice, and under AddressSanitizer,
// whose allocator stands in for the C library's.
void PutLargeBlocksOnHugePages();

// The huge page PutLargeBlocksOnHugePages() asks for, and the smallest
// block it puts on huge pages.
inline constexpr std::size_t kHugePageBytes = std::size_t{2} << 20;
inline constexpr std::size_t kHugeBlockBytes = 2 * kHugePageBytes;

// While one lives, the blocks of kHugeBlockBytes or more that C++
// allocates on the thread that made it, in the order they were taken (the
// first kMaxBlocks). Scintilla gives no pointer to the colours it keeps
// beside the text: this is how the script pane finds their block. Records
// nothing under AddressSanitizer, whose allocator stands in for the
// program's.
class LargeBlocksTaken {
 public:
  struct Block {
    void* at;
    std::size_t bytes;
  };
  static constexpr std::size_t kMaxBlocks = 4;

  LargeBlocksTaken();
  ~LargeBlocksTaken();
  LargeBlocksTaken(const LargeBlocksTaken&) = delete;
  LargeBlocksTaken& operator=(const LargeBlocksTaken&) = delete;

  std::span<const Block> Blocks() const { return {blocks_, count_}; }

 private:
  friend void NoteLargeBlock(void* at, std::size_t bytes);

  LargeBlocksTaken* outer_;
  Block blocks_[kMaxBlocks] = {};
  std::size_t count_ = 0;
};

}  // namespace quillet
