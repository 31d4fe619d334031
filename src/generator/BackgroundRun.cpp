/*
 * Runs GenerateScript on a worker thread and hands its blocks to a taker through a queue guarded
 * by one mutex. The worker queues each block and then sleeps while too much text is waiting; a
 * take moves blocks off the front and wakes it. A cancel sets the flag, requests the stop and
 * interrupts the connection, and the worker resumes the connection as it ends. Each direction has
 * its own condition variable.
 */
#include "generator/BackgroundRun.h"

#include "generator/GenerationRun.h"

#include <algorithm>

namespace quillet {

BackgroundRun::BackgroundRun(Connection& connection, std::vector<std::string> entries, const ProcedureOptions& options,
                             std::string groupName)
    : connection_(connection),
      entries_(std::move(entries)),
      worker_([this, options, groupName = std::move(groupName)](std::stop_token stop) mutable {
        Work(stop, options, std::move(groupName));
      }) {}

BackgroundRun::~BackgroundRun() {
  Cancel();
  Wait();
}

void BackgroundRun::Work(std::stop_token stop, ProcedureOptions options, std::string groupName) {
  std::exception_ptr error;
  try {
    GenerateScript(
        connection_, entries_, options, groupName,
        [&](const std::string& entry, const TableDefinitions&, std::string_view block,
            const std::vector<Finding>& findings) {
          // block views text that GenerateScript clears for the next table, so it is copied, and
          // that before the lock is taken.
          Finished finished{entry, std::string(block), findings};
          std::unique_lock lock(mutex_);
          readyBytes_ += finished.text.size();
          ready_.push_back(std::move(finished));
          ++done_;
          arrived_.notify_one();
          // A cancel ends the wait too, and the run after it.
          taken_.wait(lock, stop, [this] { return readyBytes_ < kMaxWaitingBytes; });
        },
        stop, ReadAhead::No);
  } catch (...) {
    error = std::current_exception();
  }
  const std::lock_guard lock(mutex_);
  // The error of an interrupted read is the cancel's doing; the connection
  // serves later reads again.
  if (cancelled_) {
    error = nullptr;
    connection_.Resume();
  }
  error_ = error;
  ended_ = true;
  arrived_.notify_one();
}

void BackgroundRun::Cancel() {
  const std::lock_guard lock(mutex_);
  // Once the run has ended, the worker is past its Resume and nothing here would undo a new
  // interrupt.
  if (ended_ || cancelled_) return;
  cancelled_ = true;
  worker_.request_stop();
  // Under the lock: the worker resumes the connection only after this.
  connection_.Interrupt();
}

bool BackgroundRun::Cancelled() const {
  const std::lock_guard lock(mutex_);
  return cancelled_;
}

BackgroundRun::Portion BackgroundRun::Take(std::size_t maxBytes) {
  std::deque<Finished> taken;
  std::size_t bytes = 0;  // the text taken
  Portion portion;
  {
    const std::lock_guard lock(mutex_);
    // With maxBytes 100 and blocks of 60, 30 and 20 bytes, the first two go (90) and the third
    // stays, as 110 is too much; a first block of 500 goes alone.
    while (!ready_.empty() && (taken.empty() || bytes + ready_.front().text.size() <= maxBytes)) {
      bytes += ready_.front().text.size();
      taken.push_back(std::move(ready_.front()));
      ready_.pop_front();
    }
    readyBytes_ -= bytes;
    // With 10 tables finished and 3 still queued, 7 have been handed on.
    portion.done = done_ - ready_.size();
    portion.finished = ended_ && ready_.empty();
    if (portion.finished) portion.error = error_;
  }
  taken_.notify_one();
  // The copying happens outside the lock, so that the worker never waits
  // for it.
  joined_.clear();
  joined_.reserve(bytes);
  for (Finished& f : taken) {
    joined_ += f.text;
    portion.blocks.push_back({std::move(f.entry), f.text.size()});
    for (Finding& finding : f.findings) portion.findings.push_back(std::move(finding));
  }
  portion.text = joined_;
  return portion;
}

bool BackgroundRun::HasMore() const {
  const std::lock_guard lock(mutex_);
  return !ready_.empty();
}

bool BackgroundRun::WaitForMore(std::chrono::milliseconds timeout) {
  std::unique_lock lock(mutex_);
  return arrived_.wait_for(lock, timeout, [this] { return !ready_.empty() || ended_; });
}

void BackgroundRun::Wait() {
  // A second call, such as the destructor's after an earlier Wait, finds nothing to join and
  // returns at once.
  if (worker_.joinable()) worker_.join();
}

}  // namespace quillet
