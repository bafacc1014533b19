#pragma once

#include "core/logstore.h"
#include "core/qsorecord.h"

#include <vector>

namespace vk {

// The records behind the log grid's rows, in the order the grid shows them.
// `order` holds record indices; indices out of range and records marked for
// deletion are left out.
std::vector<const QsoRecord*> RowsInOrder(const LogStore& store, const std::vector<int>& order);
// All records of the log in file order (without those marked for deletion).
std::vector<const QsoRecord*> RowsInFileOrder(const LogStore& store);
std::vector<int> FileOrder(const LogStore& store);

} // namespace vk
