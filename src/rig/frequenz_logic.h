#pragma once

#include "core/settingsfile.h"
#include "rig/rigengine.h"

#include <QString>

#include <array>
#include <optional>

namespace vk {

// The rules of the band and frequency window `Frequenz`: the working frequency
// of each contest band (0 = 40 m, 1 = 80 m, 2 = 30 m), kept in step with the rig.
class FrequenzLogic {
public:
  static constexpr int kBands = 3;
  int QRG40 = 7000000;
  int QRG80 = 3500000;
  int QRG30 = 10100000;
  // The editable kHz fields, as typed or filled from the rig.
  std::array<QString, kBands> khz = {QStringLiteral("000"), QStringLiteral("500"), QStringLiteral("100")};
  int selectedBand = 0;
  int rigNumber = 1;

  static QString MhzText(int band); // "7", "3", "10"
  static int DefaultQrg(int band);
  int& qrg(int band);
  int qrg(int band) const { return const_cast<FrequenzLogic*>(this)->qrg(band); }
  // The kHz digits of a frequency as the band's field shows them: characters 2
  // to 4 of the decimal text for 40 m and 80 m, 3 to 5 for 30 m.
  static QString KhzPiece(int band, int hz);
  // The contest band whose rig range holds the frequency, or -1.
  static int BandOf(int hz);

  // RigNummerF and the three band frequencies (0 or missing: the defaults);
  // fills the kHz fields from them.
  void load(const SettingsFile& settings);
  // BQRG40, BQRG80, BQRG30 from QRG40, QRG80, QRG30; each setting that can be
  // written is written.
  void save(const SettingsFile& settings) const;
  void saveRigNumber(const SettingsFile& settings) const;

  // The QSO frequency in kHz of a band: the MHz text followed by its field.
  std::optional<float> qsoKhz(int band) const;

  // What a refresh from the rig changes.
  struct Refresh {
    QString display;             // "3.512.345"
    QString modeLabel;           // "CW", "LSB", ..., "Other"
    int band = -1;               // the band option to select, or -1 (outside the bands)
    std::optional<int> mainMode; // the main window's mode: 0 = SSB, 1 = CW
  };
  // Applies a reading: display, mode label, and for a frequency in a contest
  // band that band's field, its QRG and its option.
  Refresh refresh(std::optional<int> hz, int rigMode);
  static QString ModeLabel(int rigMode);

  // The main window's band changed: writes the band's QRG to the rig, then
  // turns USB into LSB on 40 m and 80 m and LSB into USB on 30 m for SSB.
  void FreqALT(Rig& rig, int band, int mode) const;
  // The main window's mode changed: SSB is LSB (USB on 30 m), CW is CW-U.
  void SetMode(Rig& rig, int mode) const;

  // The frequency a QSO on `band` is logged with, taken at acceptance from the
  // latest reading: the reading is applied first, so a QSO never carries a
  // frequency from before the rig changed band. When the latest reading lies in
  // another contest band than the QSO's, the band's field is not the rig's any
  // more: nullopt (the band's default is logged).
  std::optional<float> acceptanceKhz(int band, std::optional<int> latestHz, int latestMode);
};

// The status blink of the band window: every 500 ms while offline, 40 times.
class StatusBlink {
public:
  static constexpr int kTicks = 40;
  // ONLINE stops the blink and resets the counter; OFFLINE starts the timer.
  void setOnline(bool online);
  // One tick of the timer; false when the timer switched itself off.
  bool tick();
  bool timerOn() const { return m_timer; }
  int counter() const { return m_counter; }
  bool red() const { return m_red; }

private:
  int m_counter = 0;
  bool m_timer = false;
  bool m_red = true;
};

} // namespace vk
