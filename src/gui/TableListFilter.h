// The table list as the filter box shows it: the entries that match the
// filter, in the list's own order.
#pragma once

#include <QSortFilterProxyModel>

#include <string>
#include <vector>

namespace quillet {

class TableListFilter : public QSortFilterProxyModel {
 public:
  // entries are the source list's rows, byte for byte; they must outlive
  // this model and change only together with the source.
  TableListFilter(const std::vector<std::string>& entries, QObject* parent = nullptr);

  // Shows the rows whose entries match filter (8-bit text, the rule of
  // MatchesTableFilter); the empty filter shows every row.
  void SetFilter(std::string filter);

  // A row's tool tip is its whole text, which a narrow list cuts short.
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

 protected:
  bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

 private:
  const std::vector<std::string>& entries_;
  std::string filter_;
};

}  // namespace quillet
