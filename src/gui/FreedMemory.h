// How the desktop program takes large blocks of memory and gives them back.
#pragma once

#include <atomic>
#include <cstddef>
#include <span>
#include <stop_token>
#include <thread>
#include <vector>

namespace quillet {

// Makes every block of 128 KiB or more a mapping of its own, given back to
// the system as soon as it is freed, for the rest of the process. Left to
// itself, glibc raises that threshold to the size of each large block freed
// (up to 32 MiB): after the script pane has moved its text to a larger
// room, the next blocks below that size (the pane's line index as it
// grows, the portions of a run) come from the heap, whose freed parts stay
// with the process. Smaller blocks come and go by the thousand in a run
// (each table's text and description); the free room at the top of a heap
// stays with the process up to kHeapKeptBytes, instead of being given back
// and taken again page by page at every turn. Call it before the window is
// built; a no-op on a C library without the settings.
void ReturnLargeBlocksWhenFreed();

// The most free room at the top of a heap that stays with the process.
inline constexpr std::size_t kHeapKeptBytes = std::size_t{8} << 20;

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

// Blocks of one size, of kHugeBlockBytes or more (none when smaller), made
// ready on a thread of their own: taken as C++ takes such a block, and the
// pages of each between the byte offsets touchFrom and touchTo touched.
// Memory the system hands out is slow to touch the first time (a fault
// for each page; on a virtual machine whose host has not backed it yet,
// tens of milliseconds for the 50 MB of a large script's room); touched
// here, it holds up no other thread. A LargeBlocksTaken given them hands
// them out, in order, to the allocations of exactly their size that C++
// makes on its thread while it lives, once all are ready; those not
// handed out are freed with this. Under AddressSanitizer, whose allocator
// stands in for the program's, none are made and they are ready at once.
class ReadyBlocks {
 public:
  ReadyBlocks(std::size_t bytes, std::size_t count, std::size_t touchFrom, std::size_t touchTo);
  // Stops the touching (within a huge page) and waits for its thread.
  ~ReadyBlocks();
  ReadyBlocks(const ReadyBlocks&) = delete;
  ReadyBlocks& operator=(const ReadyBlocks&) = delete;

  std::size_t Bytes() const { return bytes_; }
  // Whether every block is made and touched, or as many as the system gave.
  bool Ready() const { return ready_.load(std::memory_order_acquire); }
  // The blocks ready and not yet handed out; none until Ready().
  std::size_t Left() const { return Ready() ? blocks_.size() - given_ : 0; }

 private:
  friend void* TakeReadyBlock(std::size_t bytes);
  void Make(std::stop_token stop, std::size_t count, std::size_t touchFrom, std::size_t touchTo);

  const std::size_t bytes_;
  std::vector<void*> blocks_;  // the thread's until ready_
  std::size_t given_ = 0;      // handed out, from the first
  std::atomic<bool> ready_{false};
  std::jthread maker_;  // last: started once the rest is in place
};

// While one lives, the blocks of kHugeBlockBytes or more that C++
// allocates on the thread that made it, in the order they were taken (the
// first kMaxBlocks). Scintilla gives no pointer to the colours it keeps
// beside the text: this is how the script pane finds their block. Given
// ready blocks, it hands them out to those allocations as they fit.
// Records nothing under AddressSanitizer, whose allocator stands in for the
// program's.
class LargeBlocksTaken {
 public:
  struct Block {
    void* at;
    std::size_t bytes;
  };
  static constexpr std::size_t kMaxBlocks = 4;

  explicit LargeBlocksTaken(ReadyBlocks* ready = nullptr);
  ~LargeBlocksTaken();
  LargeBlocksTaken(const LargeBlocksTaken&) = delete;
  LargeBlocksTaken& operator=(const LargeBlocksTaken&) = delete;

  std::span<const Block> Blocks() const { return {blocks_, count_}; }

 private:
  friend void NoteLargeBlock(void* at, std::size_t bytes);
  friend void* TakeReadyBlock(std::size_t bytes);

  LargeBlocksTaken* outer_;
  ReadyBlocks* ready_;
  Block blocks_[kMaxBlocks] = {};
  std::size_t count_ = 0;
};

}  // namespace quillet
