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
  static int BandOf(long long hz);

  // RigNummerF and the three band frequencies (0, missing or outside their
  // band: the defaults); fills the kHz fields from them.
  void load(const SettingsFile& settings);
  // BQRG40, BQRG80, BQRG30 from QRG40, QRG80, QRG30; each setting that can be
  // written is written.
  void save(const SettingsFile& settings) const;
  void saveRigNumber(const SettingsFile& settings) const;

  // The QSO frequency in kHz of a band: the MHz text followed by its field;
  // nullopt (the band's default is logged) while the field does not hold its
  // three digits.
  std::optional<float> qsoKhz(int band) const;

  // Readings and typing. A reading from the rig takes the band fields only
  // when it is newer than both the last reading shown and the operator's last
  // typing, so that neither a repeated nor an older reading undoes what the
  // operator typed.
  unsigned long long shownSerial = 0;
  unsigned long long typedSerial = 0;
  // The operator typed into a band's field; `latestSerial` is the number of the
  // rig's latest reading at that moment (0 without a rig).
  void typed(int band, const QString& text, unsigned long long latestSerial);
  bool isNewReading(unsigned long long serial) const { return serial > shownSerial && serial > typedSerial; }
  // Another rig: its readings start afresh.
  void forgetReadings() { shownSerial = typedSerial = 0; }

  // What a refresh from the rig changes.
  struct Refresh {
    QString display;             // "3.512.345"
    QString modeLabel;           // "CW", "LSB", ..., "Other"
    int band = -1;               // the band option to select, or -1 (outside the bands)
    std::optional<int> mainMode; // the main window's mode: 0 = SSB, 1 = CW
  };
  // Applies a reading: display and mode label, and for a new reading of a
  // frequency in a contest band that band's field, its QRG and its option.
  Refresh refresh(std::optional<RigReading> reading, int rigMode);
  static QString ModeLabel(int rigMode);

  // The main window's band changed: writes the band's QRG to the rig, then
  // turns USB into LSB on 40 m and 80 m and LSB into USB on 30 m for SSB.
  void FreqALT(Rig& rig, int band, int mode) const;
  // The main window's mode changed: SSB is LSB (USB on 30 m), CW is CW-U.
  void SetMode(Rig& rig, int mode) const;

  // The frequency a QSO on `band` is logged with, taken at acceptance: the
  // band's field. A reading newer than the last one shown and the last typing
  // is taken into the field first, so a QSO never carries a frequency from
  // before the rig changed; when that reading lies in another contest band
  // than the QSO's, the band's field is not the rig's any more: nullopt (the
  // band's default is logged).
  std::optional<float> acceptanceKhz(int band, std::optional<RigReading> latest);
};

// A band change from the main window made while the rig was still being
// connected, kept for the start-up race only: it is made when the window's
// rig comes online for the first time within the window's first seconds.
// Afterwards a band change without a rig connection does nothing and is never
// made later.
class StartupFollow {
public:
  static constexpr int kDefaultMs = 5000;
  explicit StartupFollow(int windowMs = kDefaultMs) : m_windowMs(windowMs) {}
  // A band change while the rig is not online, `ms` after the window opened.
  void offer(int band, int mode, long long ms);
  // The rig came online `ms` after the window opened: the change to make now.
  std::optional<std::pair<int, int>> online(long long ms);
  // A later band change was made: nothing is left to make.
  void drop() { m_pending.reset(); }
  void setWindowMs(int ms) { m_windowMs = ms; }

private:
  int m_windowMs;
  bool m_wasOnline = false;
  std::optional<std::pair<int, int>> m_pending;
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
