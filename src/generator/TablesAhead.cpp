#include "generator/TablesAhead.h"

#include "catalog/Catalog.h"

namespace quillet {

TablesAhead::TablesAhead(Connection& connection, const std::vector<std::string>& entries)
    : connection_(connection), loader_([this, &entries](std::stop_token stop) { Load(stop, entries); }) {}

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
    changed_.notify_all();
    if (!changed_.wait(lock, stop, [this] { return ready_.size() < kAhead; })) break;
  }
  const std::lock_guard lock(mutex_);
  ended_ = true;
  changed_.notify_all();
}

std::optional<TableDefinitions> TablesAhead::Next(std::stop_token stop) {
  std::unique_lock lock(mutex_);
  if (!changed_.wait(lock, stop, [this] { return !ready_.empty() || ended_; })) return std::nullopt;
  if (ready_.empty()) {
    if (error_) std::rethrow_exception(error_);
    return std::nullopt;
  }
  std::optional<TableDefinitions> table(std::move(ready_.front()));
  ready_.pop_front();
  changed_.notify_all();
  return table;
}

}  // namespace quillet
