/*
 * Narrows a source list to the rows that match, testing the entry at each source row's number
 * rather than asking the source model for its text.
 */
#include "gui/TableListFilter.h"

#include "catalog/TableFilter.h"

namespace quillet {

TableListFilter::TableListFilter(const std::vector<std::string>& entries, QObject* parent)
    : QSortFilterProxyModel(parent), entries_(entries) {}

void TableListFilter::SetFilter(std::string filter) {
  // An unchanged filter stops here, sparing a new pass over the rows.
  if (filter == filter_) return;
  filter_ = std::move(filter);
  invalidateFilter();
}

QVariant TableListFilter::data(const QModelIndex& index, int role) const {
  return QSortFilterProxyModel::data(index, role == Qt::ToolTipRole ? Qt::DisplayRole : role);
}

bool TableListFilter::filterAcceptsRow(int sourceRow, const QModelIndex&) const {
  // A source row beyond entries_ makes at() throw.
  return filter_.empty() || MatchesTableFilter(entries_.at(static_cast<std::size_t>(sourceRow)), filter_);
}

}  // namespace quillet
