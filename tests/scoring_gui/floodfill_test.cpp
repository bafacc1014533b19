#include "scoring/ui/floodfill.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>

#include <deque>

using namespace vk;

namespace {

// The plain 4-neighbour fill, pixel by pixel: slow and obviously right.
int ReferenceFill(QImage& image, QPoint seed, QRgb colour) {
  const QRgb target = image.pixel(seed);
  if (target == colour)
    return 0;
  int changed = 0;
  std::deque<QPoint> todo{seed};
  while (!todo.empty()) {
    const QPoint p = todo.front();
    todo.pop_front();
    if (!image.rect().contains(p) || image.pixel(p) != target)
      continue;
    image.setPixel(p, colour);
    ++changed;
    for (const QPoint d : {QPoint(1, 0), QPoint(-1, 0), QPoint(0, 1), QPoint(0, -1)})
      todo.push_back(p + d);
  }
  return changed;
}

} // namespace

// Random pictures of two or three colours make areas with holes, spirals,
// runs that reach past the run they came from on either side, and areas that
// touch every edge: the fill must change exactly the pixels the plain fill
// changes.
TEST(FloodFill, ChangesExactlyTheConnectedAreaOfTheSeedColour) {
  QRandomGenerator random(20261212);
  const QRgb colours[3] = {qRgb(255, 255, 255), qRgb(0, 0, 0), qRgb(200, 10, 10)};
  for (int round = 0; round < 400; ++round) {
    const int width = 1 + random.bounded(40);
    const int height = 1 + random.bounded(30);
    const int kinds = 2 + random.bounded(2);
    QImage image(width, height, QImage::Format_RGB32);
    // Runs of a colour along the rows give wide and narrow areas alike.
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
        image.setPixel(x, y, x > 0 && random.bounded(4) != 0 ? image.pixel(x - 1, y) : colours[random.bounded(kinds)]);
    const QPoint seed(random.bounded(width), random.bounded(height));
    const QRgb fill = qRgb(10, 200, 30);

    QImage expected = image.copy();
    const int expectedCount = ReferenceFill(expected, seed, fill);
    const int count = FloodFill4(image, seed, fill);
    ASSERT_EQ(count, expectedCount) << "round " << round;
    ASSERT_EQ(image, expected) << "round " << round;
  }
}

TEST(FloodFill, SeedOutsideOrAlreadyFilledChangesNothing) {
  QImage image(4, 3, QImage::Format_RGB32);
  image.fill(qRgb(1, 2, 3));
  const QImage before = image.copy();
  EXPECT_EQ(FloodFill4(image, QPoint(4, 0), qRgb(9, 9, 9)), 0);
  EXPECT_EQ(FloodFill4(image, QPoint(0, -1), qRgb(9, 9, 9)), 0);
  EXPECT_EQ(FloodFill4(image, QPoint(1, 1), qRgb(1, 2, 3)), 0);
  EXPECT_EQ(image, before);
  EXPECT_EQ(FloodFill4(image, QPoint(3, 2), qRgb(9, 9, 9)), 12);
}
