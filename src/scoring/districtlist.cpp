/*
 * Builds the district list page from the 1-based table: line k pairs district k on the left with
 * district k + 53 on the right.
 */
#include "scoring/districtlist.h"

#include <algorithm>

namespace vk {

QString DistrictListTitle() { return QStringLiteral("Bezirkeliste"); }

QString DistrictListEntry(const DistrictEntry& d) {
  return d.Code + QStringLiteral(" - ") + d.Name + QStringLiteral(" (OE") + QString::number(d.State) + QLatin1Char(')');
}

std::vector<DistrictListLine> DistrictListLines(const DistrictTable& districts) {
  std::vector<DistrictListLine> lines;
  const int n = std::min(districts.count(), kDistrictListRows);
  for (int k = 1; k <= n; ++k) {
    DistrictListLine line;
    line.left = QLatin1Char(' ') + DistrictListEntry(districts[k]);
    if (k + kDistrictListRows <= districts.count())
      line.right = DistrictListEntry(districts[k + kDistrictListRows]);
    lines.push_back(line);
  }
  return lines;
}

} // namespace vk
