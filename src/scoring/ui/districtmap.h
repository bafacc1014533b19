#pragma once

#include "core/datafolder.h"
#include "core/districts.h"
#include "scoring/mapcolours.h"

#include <QDateTime>
#include <QImage>
#include <QRgb>
#include <QString>

#include <array>

namespace vk {

// The map picture "BZ_Karte.gif" of the data folder.
QString MapFilePath(const DataFolder& folders);

// The five band colours as pixels; a colour that is not set becomes `unset`
// (the button-face colour in the windows).
struct MapPalette {
  std::array<QRgb, kBandColourKeyCount> rgb{};
  QRgb colour(BandColourKey key) const { return rgb[size_t(key)]; }
};
MapPalette ResolveMapPalette(const MapColours& colours, QRgb unset);
// A stored colour value as a pixel (alpha opaque).
QRgb ColourValuePixel(int value);

// The district map: the picture read from its file and the fills made on it.
// The decoded picture is kept, so reloading an unchanged file is one copy.
class DistrictMap {
public:
  // Reads the picture afresh (all earlier fills disappear). False when the file
  // is missing or unreadable (a GIF cut short included); the map is then empty.
  bool reload(const QString& path);
  const QImage& image() const { return m_image; }
  bool isNull() const { return m_image.isNull(); }

  // Fills the district's area from its map point and from every further point
  // of a district in several parts. Each point's own colour is replaced, so a
  // district filled in one band colour takes another one over it.
  void fillDistrict(const DistrictEntry& district, QRgb colour);

  // Reloads and fills every district of the view (the normal view 0 or 1 to 8).
  bool paintView(const QString& path, const DistrictTable& districts, int view, const MapPalette& palette);

private:
  QString m_path;
  QDateTime m_modified;
  qint64 m_size = -1;
  QImage m_original; // as read, in a format the fill works on
  QImage m_image;
};

} // namespace vk
