// Large blocks the desktop program frees go back to the system at once,
// whatever larger blocks were freed before them, while the room small ones
// leave at the top of a heap stays up to a limit; the largest ask for huge
// pages.
#include "gui/FreedMemory.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include <sys/mman.h>
#include <unistd.h>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace quillet {
namespace {

#if defined(__GLIBC__)
// Bytes of every arena's heap, and in blocks mapped on their own.
struct Held {
  std::size_t heap, mapped;
};
Held HeldNow() {
  const struct mallinfo2 info = mallinfo2();
  return {info.arena, info.hblkhd};
}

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

// Left to itself, glibc would take the 1 and 4 MiB blocks from the heap,
// growing it, once a 16 MiB block had been freed, and keep them after they
// are freed. A block is mapped on its own unless free room the heap
// already holds fits it (glibc looks there first, and that room varies
// with where the heap starts); either way the heap does not grow.
TEST(FreedMemory, LargeBlocksAreMappedOnTheirOwnAfterALargerOneWasFreed) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer's allocator stands in for glibc's";
#endif
  ReturnLargeBlocksWhenFreed();
  std::free(Touched(16 << 20));
  for (const std::size_t bytes : {std::size_t{128} << 10, std::size_t{1} << 20, std::size_t{4} << 20}) {
    SCOPED_TRACE(bytes);
    const Held before = HeldNow();
    void* block = Touched(bytes);
    EXPECT_LE(HeldNow().heap, before.heap);
    std::free(block);
    EXPECT_LE(HeldNow().heap, before.heap);
    EXPECT_EQ(HeldNow().mapped, before.mapped);
  }
}

// Blocks below the mapping threshold freed at the top of the heap: up to
// kHeapKeptBytes stay with the process, so that the next ones take no new
// pages; more is given back.
TEST(FreedMemory, TheHeapKeepsFreedRoomAtItsTopUpToALimit) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer's allocator stands in for glibc's";
#endif
  ReturnLargeBlocksWhenFreed();
  constexpr std::size_t kBlock = std::size_t{64} << 10;
  for (const std::size_t bytes : {kHeapKeptBytes / 2, 3 * kHeapKeptBytes}) {
    SCOPED_TRACE(bytes);
    // Reserved first, so that nothing of the test lies above the blocks.
    std::vector<void*> blocks;
    blocks.reserve(bytes / kBlock + 1);
    for (std::size_t taken = 0; taken < bytes; taken += kBlock) blocks.push_back(Touched(kBlock));
    const std::size_t held = HeldNow().heap;
    for (auto block = blocks.rbegin(); block != blocks.rend(); ++block) std::free(*block);
    if (bytes < kHeapKeptBytes)
      EXPECT_EQ(HeldNow().heap, held);
    else
      EXPECT_LT(HeldNow().heap, held - kHeapKeptBytes);
  }
}
#endif

// The kernel's flags of the mapping that holds address, as
// /proc/self/smaps lists them ("VmFlags: rd wr mr ..."); empty if none.
std::string MappingFlags(const void* address) {
  const auto at = reinterpret_cast<std::uintptr_t>(address);
  std::ifstream smaps("/proc/self/smaps");
  bool inside = false;
  for (std::string line; std::getline(smaps, line);) {
    unsigned long from = 0, to = 0;
    char dash = 0;
    // A mapping's first line: "from-to perms ...".
    if (std::sscanf(line.c_str(), "%lx%c%lx ", &from, &dash, &to) == 3 && dash == '-')
      inside = from <= at && at < to;
    else if (inside && line.rfind("VmFlags:", 0) == 0)
      return line + ' ';
  }
  return {};
}

// What C++ allocates from kHugeBlockBytes on starts on a huge page and is
// advised as huge pages ("hg"); a smaller block is left as it was.
TEST(FreedMemory, LargeBlocksAskForHugePages) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer's allocator stands in for the program's";
#endif
  if (!std::filesystem::exists("/sys/kernel/mm/transparent_hugepage")) GTEST_SKIP() << "no huge pages on this kernel";
  PutLargeBlocksOnHugePages();
  const struct {
    std::size_t bytes;
    bool huge;
  } cases[] = {
      {kHugeBlockBytes - 1, false},
      {kHugeBlockBytes, true},
      {3 * kHugeBlockBytes + 12345, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bytes);
    // Through operator new[], whose default calls operator new.
    const auto block = std::make_unique<char[]>(c.bytes);
    const std::string flags = MappingFlags(block.get());
    ASSERT_FALSE(flags.empty());
    EXPECT_EQ(flags.find(" hg ") != std::string::npos, c.huge) << flags;
    if (c.huge) {
      EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block.get()) % kHugePageBytes, 0u);
    }
  }
  // A size that rounding up to huge pages would wrap is refused, not
  // handed a small block.
  volatile std::size_t absurd = std::numeric_limits<std::size_t>::max() - 1;
  EXPECT_THROW(::operator delete(::operator new(absurd)), std::bad_alloc);
}

// Where the compiler must assume it is read, so that the allocation stays.
void* volatile otherThreadsBlock = nullptr;

// A LargeBlocksTaken records the large blocks C++ allocates on its own
// thread while it lives, in order: not smaller ones, not those of other
// threads, not those taken before it or after it.
TEST(FreedMemory, LargeBlocksTakenAreThoseOfItsThreadInOrder) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer's allocator stands in for the program's";
#endif
  const auto before = std::make_unique<char[]>(kHugeBlockBytes);
  std::unique_ptr<char[]> first, second;
  {
    const LargeBlocksTaken taken;
    const auto small = std::make_unique<char[]>(kHugeBlockBytes - 1);
    first = std::make_unique<char[]>(kHugeBlockBytes);
    std::thread([] { otherThreadsBlock = std::make_unique<char[]>(2 * kHugeBlockBytes).get(); }).join();
    second = std::make_unique<char[]>(3 * kHugeBlockBytes);
    const auto blocks = taken.Blocks();
    ASSERT_EQ(blocks.size(), 2u);
    EXPECT_EQ(blocks[0].at, first.get());
    EXPECT_EQ(blocks[0].bytes, kHugeBlockBytes);
    EXPECT_EQ(blocks[1].at, second.get());
    EXPECT_EQ(blocks[1].bytes, 3 * kHugeBlockBytes);
  }
  const LargeBlocksTaken later;
  EXPECT_TRUE(later.Blocks().empty());
}

// Whether the page holding at is in memory.
bool Resident(const void* at) {
  const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
  unsigned char in = 0;
  EXPECT_EQ(::mincore(reinterpret_cast<void*>(reinterpret_cast<std::uintptr_t>(at) / page * page), page, &in), 0);
  return (in & 1) != 0;
}

// Ready blocks come touched between the offsets asked for and are handed
// out, one each, only to allocations of their size on the thread of a
// LargeBlocksTaken given them; those not handed out are given back with
// them.
TEST(FreedMemory, ReadyBlocksGoToAllocationsOfTheirSizeOnTheirThread) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer's allocator stands in for the program's";
#endif
  // Offsets a huge page apart from the ends of the touched part, which a
  // huge page may hold whole.
  constexpr std::size_t kBytes = 4 * kHugeBlockBytes, kFrom = kHugeBlockBytes, kTo = 3 * kHugeBlockBytes;
  // Whether the block was made ready: touched inside the range, not
  // outside it. A fresh block is touched nowhere.
  const auto madeReady = [](const char* block) {
    EXPECT_EQ(Resident(block + kFrom - kHugePageBytes), Resident(block + kTo + kHugePageBytes));
    return Resident(block + kFrom + kHugePageBytes) && !Resident(block + kFrom - kHugePageBytes);
  };
  // Not value-initialised: nothing of a fresh block is touched.
  const auto untouched = [](std::size_t bytes) { return std::unique_ptr<char[]>(new char[bytes]); };
  ReturnLargeBlocksWhenFreed();
  std::unique_ptr<char[]> first, second, third, smaller, elsewhere, outside;
  {
    ReadyBlocks ready(kBytes, 2, kFrom, kTo);
    while (!ready.Ready()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    outside = untouched(kBytes);
    const LargeBlocksTaken taken(&ready);
    smaller = untouched(kBytes - 1);
    first = untouched(kBytes);
    std::thread([&] { elsewhere = untouched(kBytes); }).join();
    second = untouched(kBytes);
    third = untouched(kBytes);
    // Recorded as any other.
    ASSERT_EQ(taken.Blocks().size(), 4u);
    EXPECT_EQ(taken.Blocks()[1].at, first.get());
  }
  EXPECT_FALSE(madeReady(outside.get()));
  EXPECT_FALSE(madeReady(smaller.get()));
  EXPECT_TRUE(madeReady(first.get()));
  EXPECT_FALSE(madeReady(elsewhere.get()));
  EXPECT_TRUE(madeReady(second.get()));
  EXPECT_FALSE(madeReady(third.get()));
  EXPECT_NE(first.get(), second.get());

#if defined(__GLIBC__)
  // Blocks handed out go back to the system when they are freed, and those
  // never handed out with their ReadyBlocks.
  const std::size_t handedOut = HeldNow().mapped;
  first.reset();
  second.reset();
  const std::size_t mapped = HeldNow().mapped;
  EXPECT_LE(mapped + 2 * kBytes, handedOut);
  {
    ReadyBlocks unused(kBytes, 2, 0, kBytes);
    while (!unused.Ready()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_GE(HeldNow().mapped, mapped + 2 * kBytes);
  }
  EXPECT_EQ(HeldNow().mapped, mapped);
#endif
}

}  // namespace
}  // namespace quillet
