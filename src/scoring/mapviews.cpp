/*
 * Describes the district map's nine views: their selector names, the band colour of each, and
 * which districts each fills. MapViewFills walks the 1-based district table; view 0 uses
 * ColourRule on the 40 m and 80 m counts, and views 1 to 8 use MapViewColour and MapViewShows.
 */
#include "scoring/mapviews.h"

#include "scoring/multipliertable.h"

namespace vk {

QStringList MapViewNames() {
  return {QStringLiteral("alle gültigen Bezirke"), QStringLiteral("alle 40m Bezirke"),
          QStringLiteral("alle 80m Bezirke"),      QStringLiteral("alle 40/80m Bezirke"),
          QStringLiteral("alle 30m Bezirke"),      QStringLiteral("alle 30/80m Bezirke"),
          QStringLiteral("nur 40m Bezirke"),       QStringLiteral("nur 80m Bezirke"),
          QStringLiteral("nur 30m Bezirke")};
}

QString MapViewsTooltip() { return QStringLiteral("Bezirke einfärben"); }

std::optional<BandColourKey> MapViewColour(int view) {
  switch (view) {
  // The "alle" views share their band colour with the matching "nur" view; for example, views 1
  // and 6 both use the 40 m colour.
  case 1:
  case 6:
    return BandColourKey::Band40;
  case 2:
  case 7:
    return BandColourKey::Band80;
  case 3:
    return BandColourKey::Band4080;
  case 4:
  case 8:
    return BandColourKey::Band30;
  case 5:
    return BandColourKey::Band3080;
  default:
    return std::nullopt;
  }
}

bool MapViewShows(int view, const DistrictEntry& d) {
  // A band counts as worked only when its count is above zero.
  const bool w40 = d.Count40 > 0, w80 = d.Count80 > 0, w30 = d.Count30 > 0;
  switch (view) {
  case 1:
    return w40;
  case 2:
    return w80;
  case 3:
    return w40 && w80;
  case 4:
    return w30;
  case 5:
    return w30 && w80;
  case 6:
    // The "nur" views exclude districts worked on either other band, so a district worked on 40 m
    // and 30 m appears in neither view 6 nor view 8.
    return w40 && !w80 && !w30;
  case 7:
    return w80 && !w40 && !w30;
  case 8:
    return w30 && !w80 && !w40;
  default:
    return false;
  }
}

std::vector<DistrictFill> MapViewFills(const DistrictTable& districts, int view) {
  std::vector<DistrictFill> fills;
  for (int i = 1; i <= districts.count(); ++i) {
    const DistrictEntry& d = districts[i];
    if (view == kNormalMapView) {
      if (const auto c = ColourRule(d.Count40, d.Count80))
        fills.push_back({i, *c});
    } else if (const auto c = MapViewColour(view); c && MapViewShows(view, d)) {
      fills.push_back({i, *c});
    }
  }
  return fills;
}

} // namespace vk
