// How large a run's whole script will be, foretold from the blocks so far,
// so that the pane can make room for it once instead of growing step by
// step: every step copies the text so far and, while it copies, holds the
// old room and the new one at once.
#pragma once

#include <cstddef>

namespace quillet {

class ScriptForecast {
 public:
  explicit ScriptForecast(std::size_t total) : total_(total) {}

  // Counts a portion of finished tables and their bytes.
  void Add(std::size_t tables, std::size_t bytes);

  // The room to make for the whole script: the bytes written, and for each
  // table left the bytes a table took on average or over the latest
  // kWindow tables, whichever is more (so that a list whose tables widen
  // is foretold by its widest stretch), with a thirty-second to spare; and at
  // least room for the text and coming bytes more, what may arrive before
  // the room is looked at again. Zero while fewer than kWindow tables are
  // known (or every table, in a shorter run), after the last table, and
  // while reserved bytes (none at first) hold the text and what may come
  // next: coming bytes, or what the tables left should take, if less.
  std::size_t Room(std::size_t reserved, std::size_t coming) const;

  static constexpr std::size_t kWindow = 64;

 private:
  std::size_t total_;
  std::size_t done_ = 0, written_ = 0;
  std::size_t windowDone_ = 0, windowWritten_ = 0;  // where the window in hand began
  double latestRate_ = 0;                           // bytes a table over the last whole window
};

}  // namespace quillet
