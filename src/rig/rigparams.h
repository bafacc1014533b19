#pragma once

// The parameter and mode values that the rig engine passes to and returns from
// its rigs, with the tables of the rig-control windows built on them.

#include <QString>

#include <array>
#include <optional>

namespace vk {

// Parameter bits (CanReadParam/CanWriteParam and the ParamsChange mask).
inline constexpr int ParamFreq = 0x00000002;
inline constexpr int ParamFreqA = 0x00000004;
inline constexpr int SplitOn = 0x00008000;
inline constexpr int SplitOff = 0x00010000;
inline constexpr int Receive = 0x00200000;
inline constexpr int Transmit = 0x00400000;
inline constexpr int ModeCwU = 0x00800000;
inline constexpr int ModeCwL = 0x01000000;
inline constexpr int ModeUsb = 0x02000000;
inline constexpr int ModeLsb = 0x04000000;
inline constexpr int ModeDigU = 0x08000000;
inline constexpr int ModeDigL = 0x10000000;
inline constexpr int ModeAm = 0x20000000;
inline constexpr int ModeFm = 0x40000000;

// ConnectionStatus values.
inline constexpr int RigNotConfigured = 0;
inline constexpr int RigPortBusy = 2;
inline constexpr int RigNotResponding = 3;
inline constexpr int RigOnline = 4;

// Mode buttons: index 0 to 7 with their constant; index 8 is "Other".
inline constexpr int kModeButtonCount = 9;
inline constexpr int kOtherModeIndex = 8;
inline constexpr std::array<int, 8> kModeConstants = {ModeCwU,  ModeCwL,  ModeUsb, ModeLsb,
                                                      ModeDigU, ModeDigL, ModeAm,  ModeFm};
QString ModeButtonCaption(int index);
// The button index of a rig mode; 8 for a mode without a button.
int ModeIndexOf(int rigMode);
// The constant of a button index; nullopt for "Other" and anything out of range.
std::optional<int> ModeConstantOf(int index);

// Band buttons of the rig-control window.
struct BandButton {
  const char* caption;
  int low;  // Hz, inclusive
  int high; // Hz, inclusive
};
inline constexpr std::array<BandButton, 12> kBandButtons = {{
    {"160", 1810000, 1950000},
    {"80", 3500000, 3800000},
    {"40", 7000000, 7200000},
    {"30", 10100000, 10150000},
    {"20", 14000000, 14350000},
    {"17", 18068000, 18168000},
    {"15", 21000000, 21450000},
    {"12", 24890000, 24990000},
    {"10", 28000000, 29700000},
    {"6", 50000000, 52000000},
    {"2", 144000000, 146000000},
    {"70", 430000000, 440000000},
}};
QString BandButtonCaption(int index);
QString BandButtonTooltip(int index);
// The default frequency of a band button (the lower edge of its range).
inline int BandDefaultFrequency(int index) { return kBandButtons[size_t(index)].low; }
// The band button whose range holds the frequency, or -1.
int BandButtonOf(long long hz);

// Step buttons: index i is a step of 10^i Hz.
inline constexpr int kStepCount = 9;
QString StepCaption(int index);
int StepHz(int index);

// The frequency in MHz with its digits grouped as MHz, kHz and Hz, separated by
// "." (7030500 -> "7.030.500", 145000000 -> "145.000.000").
QString FormatRigFrequency(long long hz);

// RigNummer/RigNummerF as stored: 0 = rig 1, anything else (negative or above 1)
// counts as rig 2. Returns the rig number 1 or 2.
inline int RigNumberFromSetting(int stored) { return stored == 0 ? 1 : 2; }

// A stored window position (twips) in pixels, when it lies within the screen.
std::optional<int> RigWindowPosition(int storedTwips, int screenExtentPixels);
inline constexpr int kRigTwipsPerPixel = 15;

} // namespace vk
