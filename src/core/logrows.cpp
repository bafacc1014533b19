/*
 * Builds the list of records behind the grid's rows. FileOrder collects the index of each record
 * not marked deleted, and RowsInOrder turns any index list into record pointers.
 */
#include "core/logrows.h"

namespace vk {

std::vector<const QsoRecord*> RowsInOrder(const LogStore& store, const std::vector<int>& order) {
  std::vector<const QsoRecord*> rows;
  rows.reserve(order.size());
  for (int i : order) {
    if (i < 0 || size_t(i) >= store.Records.size())
      continue;
    // These are pointers into store.Records, so they stay valid only until that vector is changed
    // in size or cleared.
    const QsoRecord& r = store.Records[size_t(i)];
    if (r.Status != kStatusDeleted)
      rows.push_back(&r);
  }
  return rows;
}

std::vector<int> FileOrder(const LogStore& store) {
  std::vector<int> order;
  order.reserve(store.Records.size());
  for (size_t i = 0; i < store.Records.size(); ++i)
    if (store.Records[i].Status != kStatusDeleted)
      order.push_back(int(i));
  return order;
}

std::vector<const QsoRecord*> RowsInFileOrder(const LogStore& store) { return RowsInOrder(store, FileOrder(store)); }

} // namespace vk
