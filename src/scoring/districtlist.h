#pragma once

#include "core/districts.h"

#include <QString>

#include <vector>

namespace vk {

// The district list page: a title and two columns, districts 1 to 53 on the
// left and 54 onwards on the right (room for 106).
inline constexpr int kDistrictListRows = 53;

QString DistrictListTitle(); // "Bezirkeliste"

// Code, " - ", name, " (OE", state, ")".
QString DistrictListEntry(const DistrictEntry& district);

struct DistrictListLine {
  QString left;  // a blank and the entry of district k
  QString right; // the entry of district k + 53, or empty
};

// The lines of the page, at most 53; fewer when the table has fewer districts.
std::vector<DistrictListLine> DistrictListLines(const DistrictTable& districts);

} // namespace vk
