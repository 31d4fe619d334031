#include "session/TableOrder.h"

#include <QCollator>
#include <QCollatorSortKey>
#include <QLocale>
#include <QString>

#include <algorithm>
#include <numeric>

namespace quillet {

void SortTableNames(std::vector<std::string>& entries) {
  QCollator collator{QLocale::system()};
  collator.setCaseSensitivity(Qt::CaseSensitive);
  // One sort key per entry: comparing keys is much cheaper than collating
  // the texts again at every comparison.
  std::vector<QCollatorSortKey> keys;
  keys.reserve(entries.size());
  for (const std::string& entry : entries) keys.push_back(collator.sortKey(QString::fromLocal8Bit(entry)));
  std::vector<std::size_t> order(entries.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return keys[a].compare(keys[b]) < 0; });
  std::vector<std::string> sorted;
  sorted.reserve(entries.size());
  for (std::size_t i : order) sorted.push_back(std::move(entries[i]));
  entries = std::move(sorted);
}

}  // namespace quillet
