#pragma once

#include "core/prompter.h"
#include "core/settingsfile.h"

#include <QString>

#include <array>
#include <optional>

namespace vk {

// The band colours of the map and the multiplier table, section "Farben".
enum class BandColourKey { Band40 = 0, Band80, Band4080, Band30, Band3080 };
inline constexpr int kBandColourKeyCount = 5;

// "40mFarbe", "80mFarbe", "4080mFarbe", "30mFarbe", "3080mFarbe".
QString BandColourSettingsKey(BandColourKey key);
// The button caption ("40m", "40/80m", ...) and its tooltip.
QString BandColourCaption(BandColourKey key);
QString BandColourTooltip(BandColourKey key);

// The five colours as the settings store them: a decimal number with red in
// the lowest byte (255 is red). 0 means "not set": the button keeps the
// system's button-face colour; a number that is no colour value (negative,
// above 0xFFFFFF) is read as 0.
struct MapColours {
  std::array<int, kBandColourKeyCount> values{};
  int value(BandColourKey key) const { return values[size_t(key)]; }
  void set(BandColourKey key, int value) { values[size_t(key)] = value; }
};
MapColours ReadMapColours(const SettingsFile& settings);
void StoreBandColour(const SettingsFile& settings, BandColourKey key, int value);

// 0xRRGGBB (as the colour dialog answers) to the stored 0x00BBGGRR, and back.
int RgbToColourValue(int rgb);
int ColourValueToRgbValue(int value);

QString BlackColourRefusedText();

// The colour dialog of a band button: the chosen colour as a stored value, or
// nullopt when the dialog was cancelled or black was chosen (which is refused
// with its message).
std::optional<int> ChooseBandColour(Prompter& prompter, int currentValue);

} // namespace vk
