// The tables of a run, loaded in order on a thread of their own ahead
// of the table whose block is being written, so that the catalog's reads
// and the writing overlap: with two cores a run takes about as long as its
// reads alone.
#pragma once

#include "catalog/Definitions.h"
#include "engine/Engine.h"

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

namespace quillet {

class TablesAhead {
 public:
  // Starts loading each of entries (which must outlive this) through
  // connection, which nothing else may read from until this is destroyed;
  // Interrupt and TakeNote may still be called.
  TablesAhead(Connection& connection, const std::vector<std::string>& entries);
  // Ends the loading, interrupting a read in hand so that an ended run
  // never waits for a busy database; the connection serves reads again
  // when this returns.
  ~TablesAhead();
  TablesAhead(const TablesAhead&) = delete;
  TablesAhead& operator=(const TablesAhead&) = delete;

  // The records of the next entry, in entries' order, once loaded; throws
  // the error its load ended with (LoadTable's). Empty when stop was
  // requested first, or after the last entry.
  std::optional<TableDefinitions> Next(std::stop_token stop);

  // How many loaded tables may wait for the writer to take them: more than
  // a driver reads in one go (SQLite a hundred tables under one lock), so
  // that the next lot is read while the writer works through the last.
  // With those the writer has taken, a run holds at most twice this many
  // tables ahead of the block in hand.
  static constexpr std::size_t kAhead = 128;
  // How many tables a waiting thread lets pass before it is woken: a
  // wake-up switches threads, which costs more than writing a small table.
  static constexpr std::size_t kBatch = 8;

 private:
  void Load(std::stop_token stop, const std::vector<std::string>& entries);
  // Whether a writer waiting for tables should go on: a batch is ready, or
  // every table left, or the loading has ended. Under mutex_.
  bool WriterMayGoOn() const;

  Connection& connection_;
  std::mutex mutex_;
  std::condition_variable_any changed_;
  std::deque<TableDefinitions> ready_;  // loaded, not yet taken
  std::deque<TableDefinitions> taken_;  // by the writer, all at once; its own
  std::exception_ptr error_;  // the load that ended the loading, after ready_
  bool ended_ = false;
  const std::size_t total_;  // entries
  std::size_t given_ = 0;    // tables moved to taken_
  std::jthread loader_;  // last, so that it starts with the rest in place
};

}  // namespace quillet
