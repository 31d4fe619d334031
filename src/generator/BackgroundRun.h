// A generation run on a thread of its own: the window stays free to paint
// and answer while the blocks are written, and takes them in portions.
#pragma once

#include "engine/Engine.h"
#include "generator/Findings.h"
#include "generator/ProcedureOptions.h"

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace quillet {

class BackgroundRun {
 public:
  // One table's part of a portion.
  struct Block {
    std::string entry;
    std::size_t size = 0;  // bytes of the portion's text, after the blocks before it
  };

  // What the worker has finished since the last Take.
  struct Portion {
    std::string_view text;          // whole blocks, in list order; valid until the next Take
    std::vector<Block> blocks;      // the tables of text, in order
    std::vector<Finding> findings;  // theirs, in order
    std::size_t done = 0;           // tables finished from the start of the run
    bool finished = false;          // the run has ended and this is its last portion
    std::exception_ptr error;       // with finished: the error that ended the run early
  };

  // Starts writing the blocks of entries, in this order, through the same
  // generation function as the command. The connection is the worker's
  // alone until the run has finished; connection must outlive this object.
  BackgroundRun(Connection& connection, std::vector<std::string> entries, const ProcedureOptions& options,
                std::string groupName);
  // Cancels the run and waits for the worker.
  ~BackgroundRun();
  BackgroundRun(const BackgroundRun&) = delete;
  BackgroundRun& operator=(const BackgroundRun&) = delete;

  std::size_t Total() const { return entries_.size(); }
  // The entries of the run, in order; the worker reads them too, never
  // changing them.
  const std::vector<std::string>& Entries() const { return entries_; }

  // Ends the run soon, from any thread: the connection's read in hand is
  // interrupted (a wait for a lock too), the blocks finished before it are
  // still handed on, and none after them. A cancelled run ends without error.
  void Cancel();
  bool Cancelled() const;

  // Moves out the finished blocks not yet taken, whole, in order: at least
  // one when there are any, and no more than fit in maxBytes beyond the
  // first. Never waits for the worker. The worker waits while the blocks
  // not yet taken hold kMaxWaitingBytes or more, so that a slow taker never
  // has the whole script twice in memory. The worker's allocator keeps
  // that much after the blocks are gone, through the end of the run, so
  // the limit is about what the worker writes while the taker spends a
  // tick elsewhere (some 20 ms), not more. The portion's text lies in a
  // buffer the run keeps for the next Take: a fresh one for each portion
  // would be fresh memory, slow to touch the first time, on the taker's
  // thread. Call it from one thread at a time.
  static constexpr std::size_t kMaxWaitingBytes = 1024 * 1024;
  Portion Take(std::size_t maxBytes);

  // Whether the last Take left finished blocks behind.
  bool HasMore() const;

  // Waits up to timeout until there are finished blocks not yet taken, or
  // the run has ended; returns whether either is so. A taker that goes on
  // taking while the worker writes, instead of ending its turn whenever it
  // has caught up, hands on the same text in fewer, larger turns.
  bool WaitForMore(std::chrono::milliseconds timeout);

  // Waits until the worker has ended: after Cancel, or with the blocks
  // taken as they come.
  void Wait();


 private:
  struct Finished {
    std::string entry;
    std::string text;
    std::vector<Finding> findings;
  };
  void Work(std::stop_token stop, ProcedureOptions options, std::string groupName);

  Connection& connection_;
  const std::vector<std::string> entries_;
  mutable std::mutex mutex_;
  std::condition_variable_any taken_;  // the taker took blocks
  std::condition_variable arrived_;    // the worker finished a block, or ended
  std::deque<Finished> ready_;  // guarded by mutex_
  std::size_t readyBytes_ = 0;  // guarded by mutex_: the text in ready_
  std::size_t done_ = 0;        // guarded by mutex_
  bool ended_ = false;          // guarded by mutex_
  std::exception_ptr error_;    // guarded by mutex_
  bool cancelled_ = false;      // guarded by mutex_
  std::string joined_;          // the taker's alone: the text of the last Take
  std::jthread worker_;         // last: started once everything above is set
};

}  // namespace quillet
