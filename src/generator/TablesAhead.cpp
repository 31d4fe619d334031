#include "generator/TablesAhead.h"

#include "catalog/Catalog.h"

#include <algorithm>

namespace quillet {

TablesAhead::TablesAhead(Connection& connection, const std::vector<std::string>& entries)
    : connection_(connection),
      total_(entries.size()),
      loader_([this, &entries](std::stop_token stop) { Load(stop, entries); }) {}

TablesAhead::~TablesAhead() {
  bool loading = false;
  {
    const std::lock_guard lock(mutex_);
    loading = !ended_;
  }
  // A read may wait long for a locked database or a slow server; the run
  // no longer needs it.
  if (loading) connection_.Interrupt();
  loader_.request_stop();
  loader_.join();
  if (loading) connection_.Resume();
}

void TablesAhead::Load(std::stop_token stop, const std::vector<std::string>& entries) {
  for (const std::string& entry : entries) {
    std::optional<TableDefinitions> table;
    std::exception_ptr error;
    try {
      table = LoadTable(connection_, entry);
    } catch (...) {
      error = std::current_exception();
    }
    std::unique_lock lock(mutex_);
    if (error) {
      error_ = error;
      break;
    }
    ready_.push_back(std::move(*table));
    if (WriterMayGoOn()) changed_.notify_all();
    if (!changed_.wait(lock, stop, [this] { return ready_.size() < kAhead; })) break;
  }
  const std::lock_guard lock(mutex_);
  ended_ = true;
  changed_.notify_all();
}

bool TablesAhead::WriterMayGoOn() const { return ended_ || ready_.size() >= std::min(kBatch, total_ - given_); }

std::optional<TableDefinitions> TablesAhead::Next(std::stop_token stop) {
  if (taken_.empty()) {
    // The writer takes every table loaded so far at once, so that the two
    // threads meet once a batch, not once a table.
    std::unique_lock lock(mutex_);
    if (ready_.empty() && !changed_.wait(lock, stop, [this] { return WriterMayGoOn(); })) return std::nullopt;
    if (ready_.empty()) {
      if (error_) std::rethrow_exception(error_);
      return std::nullopt;
    }
    taken_.swap(ready_);
    given_ += taken_.size();
    changed_.notify_all();  // the loader may wait for room
  }
  std::optional<TableDefinitions> table(std::move(taken_.front()));
  taken_.pop_front();
  return table;
}

}  // namespace quillet
