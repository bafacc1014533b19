#pragma once

#include "core/prompter.h"
#include "core/settingsfile.h"
#include "rig/rigengine.h"

#include <QString>

#include <array>
#include <optional>

namespace vk {

// The rules of the rig-control window `Transceiver`: band memories, step,
// display, the writes of its buttons and the direct entry.
class TransceiverLogic {
public:
  struct BandMemory {
    int frequency = 0; // Hz
    int modeIndex = 0; // mode button index
  };
  std::array<BandMemory, 12> memories{};
  int step = 0;      // step button index
  int rigNumber = 1; // 1 or 2

  TransceiverLogic();

  // Step, rig number and band memories from the settings; a stored frequency
  // outside its band's range is replaced by the band's default.
  void load(const SettingsFile& settings);
  // The twelve band memories (frequency and mode index).
  void saveMemories(const SettingsFile& settings) const;
  void saveStep(const SettingsFile& settings) const;
  void saveRigNumber(const SettingsFile& settings) const;

  // What a refresh shows. Stores the band memory when the frequency lies in a
  // band's range.
  struct View {
    QString display; // "7.030.500"; empty when no frequency is readable
    int modeIndex = kOtherModeIndex;
    std::optional<bool> split; // checked / unchecked / left as it is
  };
  View refresh(const Rig& rig);

  // Which controls can act on the rig.
  struct Writeable {
    std::array<bool, kModeButtonCount> modes{}; // "Other" is never enabled
    bool ptt = false;
    bool split = false;
  };
  static Writeable writeable(const Rig& rig);

  // Band button: the memory's frequency, then its mode (index 8: no mode).
  void bandButton(Rig& rig, int index) const;
  // Up or down by the selected step, from where the rig is (or where the steps
  // still on their way put it). A step whose result would be below 0 Hz or
  // above the rig's highest frequency is refused: false.
  bool stepFrequency(Rig& rig, bool up) const;
  // A mode button selected: writes its constant unless the rig is in that mode.
  static void selectMode(Rig& rig, int index);
  static void setSplit(Rig& rig, bool on);
  static void setPtt(Rig& rig, bool on);

  // Direct entry: the text typed into the field (digits only, at most 9). A
  // numeric text is written as Hz; anything else shows the error box and writes
  // nothing. Returns whether it wrote.
  static bool directEntry(Rig& rig, const QString& text, Prompter& prompter);
  static QString InvalidFrequencyText() { return QStringLiteral("Ungültige Ferquenz eingegeben!"); }
  // Whether a character may be typed into the direct-entry field.
  static bool AcceptsCharacter(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }
  static constexpr int kDirectEntryLength = 9;
};

// A write the rig refused, shown in the common error box: Retry hands it to the
// rig again (true), Cancel drops it (false).
bool RetryRefusedWrite(Prompter& prompter, Rig& rig, const RigWrite& write, const QString& description);

// The information box shown when no rig is set up for the selected number (the
// answer Yes opens the settings dialog).
QString RigMissingText();

} // namespace vk
