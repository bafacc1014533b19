#include "floodfill.h"

#include <vector>

namespace vk {

namespace {

// Brings the image into a 32-bit format the fill can address directly.
void EnsureFillableFormat(QImage& image) {
  switch (image.format()) {
  case QImage::Format_RGB32:
  case QImage::Format_ARGB32:
  case QImage::Format_ARGB32_Premultiplied:
    return;
  default:
    image.convertTo(image.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
  }
}

// The value as stored in the image's pixel memory.
quint32 StoredValue(const QImage& image, QRgb colour) {
  switch (image.format()) {
  case QImage::Format_RGB32:
    return colour | 0xff000000u;
  case QImage::Format_ARGB32_Premultiplied:
    return qPremultiply(colour);
  default:
    return colour;
  }
}

} // namespace

int FloodFill4(QImage& image, QPoint seed, QRgb fillColour) {
  if (image.isNull() || !image.rect().contains(seed))
    return 0;
  EnsureFillableFormat(image);

  const int width = image.width();
  const int height = image.height();
  // bits() detaches a shared image once; scanLine() per row would check
  // (and on the first call copy) every time.
  uchar* const base = image.bits();
  const qsizetype stride = image.bytesPerLine();
  auto row = [base, stride](int y) { return reinterpret_cast<quint32*>(base + y * stride); };

  const quint32 target = row(seed.y())[seed.x()];
  const quint32 fill = StoredValue(image, fillColour);
  if (target == fill)
    return 0;

  // Span fill: an entry asks to search row `y` between x1 and x2, next to the
  // filled run x1..x2 of row `y - dy`. A run found there is searched back
  // towards that row only where it reaches past x1..x2, so each pixel is read
  // about once instead of three times.
  struct Span {
    int y, x1, x2, dy;
  };
  std::vector<Span> stack;
  auto push = [&](int y, int x1, int x2, int dy) {
    if (y >= 0 && y < height)
      stack.push_back({y, x1, x2, dy});
  };

  int changed = 0;
  // The seed's own run, then the rows above and below it.
  {
    quint32* line = row(seed.y());
    int left = seed.x();
    while (left > 0 && line[left - 1] == target)
      --left;
    int right = seed.x();
    while (right < width - 1 && line[right + 1] == target)
      ++right;
    for (int x = left; x <= right; ++x)
      line[x] = fill;
    changed += right - left + 1;
    push(seed.y() - 1, left, right, -1);
    push(seed.y() + 1, left, right, 1);
  }

  while (!stack.empty()) {
    const Span s = stack.back();
    stack.pop_back();
    quint32* line = row(s.y);
    int x = s.x1;
    int start = x;
    if (line[x] == target) {
      // The run through the parent's start may reach further left.
      while (start > 0 && line[start - 1] == target)
        line[--start] = fill;
      changed += x - start;
      if (start < s.x1)
        push(s.y - s.dy, start, s.x1 - 1, -s.dy);
    } else {
      while (x <= s.x2 && line[x] != target)
        ++x;
      start = x;
    }
    // Each run that starts below the parent, filled up to its right end.
    while (x <= s.x2) {
      while (x < width && line[x] == target) {
        line[x] = fill;
        ++changed;
        ++x;
      }
      push(s.y + s.dy, start, x - 1, s.dy);
      if (x - 1 > s.x2)
        push(s.y - s.dy, s.x2 + 1, x - 1, -s.dy);
      ++x;
      while (x <= s.x2 && line[x] != target)
        ++x;
      start = x;
    }
  }
  return changed;
}

} // namespace vk
