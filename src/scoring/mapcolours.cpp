/*
 * Gives the five band colour keys their settings names, captions and tooltips, reads and writes
 * their values in section "Farben", and runs a band button's colour dialog. Stored values are
 * 0x00BBGGRR and the dialog uses 0xRRGGBB, so one byte swap converts both ways.
 */
#include "scoring/mapcolours.h"

#include "scoring/bandcolours.h"

namespace vk {

namespace {
const QString kSection = QStringLiteral("Farben");
}

QString BandColourSettingsKey(BandColourKey key) {
  switch (key) {
  case BandColourKey::Band40:
    return QStringLiteral("40mFarbe");
  case BandColourKey::Band80:
    return QStringLiteral("80mFarbe");
  case BandColourKey::Band4080:
    return QStringLiteral("4080mFarbe");
  case BandColourKey::Band30:
    return QStringLiteral("30mFarbe");
  case BandColourKey::Band3080:
    return QStringLiteral("3080mFarbe");
  }
  // Reached only for a number outside the enum, which gets an empty key.
  return {};
}

QString BandColourCaption(BandColourKey key) {
  switch (key) {
  case BandColourKey::Band40:
    return QStringLiteral("40m");
  case BandColourKey::Band80:
    return QStringLiteral("80m");
  case BandColourKey::Band4080:
    return QStringLiteral("40/80m");
  case BandColourKey::Band30:
    return QStringLiteral("30m");
  case BandColourKey::Band3080:
    return QStringLiteral("30/80m");
  }
  return {};
}

QString BandColourTooltip(BandColourKey key) {
  return QStringLiteral("Farbe für gearbeitete ") + BandColourCaption(key) + QStringLiteral(" Felder");
}

MapColours ReadMapColours(const SettingsFile& settings) {
  MapColours c;
  for (int k = 0; k < kBandColourKeyCount; ++k) {
    const int v = settings.ReadNumber(kSection, BandColourSettingsKey(BandColourKey(k)));
    // Numbers outside 0 to 0xFFFFFF become 0, the "not set" value, not white.
    c.values[size_t(k)] = IsColourValue(v) ? v : 0;
  }
  return c;
}

void StoreBandColour(const SettingsFile& settings, BandColourKey key, int value) {
  settings.WriteText(kSection, BandColourSettingsKey(key), QString::number(value));
}

int RgbToColourValue(int rgb) {
  const unsigned v = unsigned(rgb);
  // Example: 0x123456 becomes 0x563412, and swapping again restores 0x123456; any fourth byte is
  // dropped.
  return int(((v & 0xFF) << 16) | (v & 0xFF00) | ((v >> 16) & 0xFF));
}

int ColourValueToRgbValue(int value) { return RgbToColourValue(value); }

QString BlackColourRefusedText() { return QStringLiteral("Die Farbe schwarz ist nicht möglich!"); }

std::optional<int> ChooseBandColour(Prompter& prompter, int currentValue) {
  // An unset value (0) opens the dialog with -1 as its start colour.
  const int rgb = prompter.chooseColour(currentValue > 0 ? ColourValueToRgbValue(currentValue) : -1, false);
  if (rgb < 0)
    return std::nullopt;
  // Black would be stored as 0, which reads back as "not set", so it is refused with a message.
  if ((rgb & 0xFFFFFF) == 0) {
    prompter.message(BlackColourRefusedText(), Icon::Information, Buttons::Ok);
    return std::nullopt;
  }
  return RgbToColourValue(rgb & 0xFFFFFF);
}

} // namespace vk
