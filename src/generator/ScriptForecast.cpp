#include "generator/ScriptForecast.h"

#include <algorithm>

namespace quillet {

void ScriptForecast::Add(std::size_t tables, std::size_t bytes) {
  done_ += tables;
  written_ += bytes;
  if (done_ - windowDone_ < kWindow) return;
  latestRate_ = static_cast<double>(written_ - windowWritten_) / static_cast<double>(done_ - windowDone_);
  windowDone_ = done_;
  windowWritten_ = written_;
}

std::size_t ScriptForecast::Room(std::size_t reserved, std::size_t coming) const {
  if (done_ >= total_ || done_ < std::min(total_, kWindow)) return 0;
  const double rate = std::max(static_cast<double>(written_) / static_cast<double>(done_), latestRate_);
  // The spare guards against the tables left being wider than foretold,
  // which would move the whole text to a larger room near the end. The
  // pane holds the text's room only as the text fills it, but the room for
  // the text's colours at once: that half of the spare is what it costs
  // while the room lasts.
  const double left = rate * static_cast<double>(total_ - done_) / 32 * 33;
  // Room made once is kept until the text would outgrow it: by then the
  // latest tables tell how the rest of the list goes, and a list whose
  // tables widen is moved once, not at each step of its widening. Near the
  // end less than coming bytes are left to come.
  const double next = std::min(static_cast<double>(coming), left);
  if (reserved > 0 && static_cast<double>(written_) + next <= static_cast<double>(reserved)) return 0;
  return std::max(static_cast<std::size_t>(static_cast<double>(written_) + left), written_ + coming);
}

}  // namespace quillet
