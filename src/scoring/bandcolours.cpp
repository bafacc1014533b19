/*
 * Loads the three result-window band colours from the settings and splits a stored 0x00BBGGRR
 * value into red, green and blue.
 */
#include "scoring/bandcolours.h"

namespace vk {

BandColours FarbenLaden(const SettingsFile& settings) {
  auto read = [&](const char* key) {
    const int v = settings.ReadNumber(QStringLiteral("Farben"), QString::fromLatin1(key));
    return v == 0 || !IsColourValue(v) ? kWhiteColourValue : v;
  };
  BandColours c;
  c.band40 = read("40mFarbe");
  c.band80 = read("80mFarbe");
  c.band30 = read("30mFarbe");
  return c;
}

Rgb ColourValueToRgb(int value) {
  // Example: 0x00FF8040 gives r 0x40, g 0x80 and b 0xFF.
  const unsigned v = unsigned(value);
  return {int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF)};
}

} // namespace vk
