/*
 * Reads the district map picture and fills districts on it. The decoded picture is cached under
 * its path, modification time and size, and each reload hands out a fresh copy, so fills always
 * start on the clean picture. paintView reloads and then flood-fills every district of one view in
 * its palette colour.
 */
#include "scoring/ui/districtmap.h"

#include "scoring/bandcolours.h"
#include "scoring/mapviews.h"
#include "scoring/ui/floodfill.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>

namespace vk {

QString MapFilePath(const DataFolder& folders) { return folders.dataFolder + QStringLiteral("BZ_Karte.gif"); }

QRgb ColourValuePixel(int value) {
  const Rgb c = ColourValueToRgb(value);
  return qRgb(c.r, c.g, c.b);
}

MapPalette ResolveMapPalette(const MapColours& colours, QRgb unset) {
  MapPalette p;
  for (int k = 0; k < kBandColourKeyCount; ++k) {
    const int v = colours.values[size_t(k)];
    // A stored 0 means "not set" and becomes the caller's unset pixel.
    p.rgb[size_t(k)] = v == 0 ? unset : ColourValuePixel(v);
  }
  return p;
}

bool DistrictMap::reload(const QString& path) {
  const QFileInfo info(path);
  // The cache is used only when the path, the file's time and size all match and a decoded picture
  // exists; a file that failed to decode is read again on each call.
  const bool cached = !m_original.isNull() && path == m_path && info.exists() && info.lastModified() == m_modified &&
                      info.size() == m_size;
  if (!cached) {
    m_original = QImage();
    m_path = path;
    m_modified = info.lastModified();
    m_size = info.size();
    QFile file(path);
    // A file that cannot be opened gives no bytes; the reader then returns a null image and reload
    // returns false.
    const QByteArray bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    // A GIF cut short reads as the part before the cut, and a fill would run
    // into the rest: without its trailer it counts as unreadable.
    const bool cutGif = bytes.startsWith("GIF8") && !bytes.endsWith(';');
    QBuffer buffer;
    buffer.setData(bytes);
    QImageReader reader(&buffer);
    const QImage read = cutGif ? QImage() : reader.read();
    if (!read.isNull())
      m_original = read.convertToFormat(read.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
  }
  // The fills work on this copy and never touch m_original.
  m_image = m_original.copy();
  return !m_image.isNull();
}

void DistrictMap::fillDistrict(const DistrictEntry& d, QRgb colour) {
  if (m_image.isNull())
    return;
  FloodFill4(m_image, QPoint(d.MapX, d.MapY), colour);
  for (const QPoint& p : d.ExtraPoints)
    FloodFill4(m_image, p, colour);
}

bool DistrictMap::paintView(const QString& path, const DistrictTable& districts, int view, const MapPalette& palette) {
  if (!reload(path))
    return false;
  for (const DistrictFill& f : MapViewFills(districts, view))
    fillDistrict(districts[f.district], palette.colour(f.colour));
  return true;
}

} // namespace vk
