#pragma once

#include "core/districts.h"
#include "scoring/mapcolours.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace vk {

// The views of the district map's selector, numbered from 0: the normal view
// (every district worked on 40 m or 80 m, by the 40/80 rule) and eight views of
// one band or band combination.
inline constexpr int kMapViewCount = 9;
inline constexpr int kNormalMapView = 0;

// "alle gültigen Bezirke", "alle 40m Bezirke", ... in selector order.
QStringList MapViewNames();
QString MapViewsTooltip();

// The colour of view 1 to 8; nullopt for any other number.
std::optional<BandColourKey> MapViewColour(int view);
// Whether view 1 to 8 fills the district; false for any other number.
bool MapViewShows(int view, const DistrictEntry& district);

// One district fill: the district's index in the table and its colour.
struct DistrictFill {
  int district = 0;
  BandColourKey colour = BandColourKey::Band40;
};

// The fills of a view in table order: in the normal view every district worked
// on 40 m or 80 m in the colour of the 40/80 rule, in views 1 to 8 the
// districts the view shows in the view's colour. Nothing for other numbers.
std::vector<DistrictFill> MapViewFills(const DistrictTable& districts, int view);

} // namespace vk
