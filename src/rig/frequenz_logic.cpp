/*
 * Keeps each contest band's working frequency and kHz field in step with the rig and the operator,
 * and runs two small state machines for the band window. FrequenzLogic loads and saves the band
 * frequencies. refresh() and acceptanceKhz() take a rig reading only when isNewReading() allows
 * it, and typed() records the operator's edits, so serial numbers decide which source wins.
 * StartupFollow holds one band change made before the rig first comes online, and StatusBlink
 * counts the offline blink ticks.
 */
#include "rig/frequenz_logic.h"

#include <algorithm>

namespace vk {

namespace {
const QString kSection = QStringLiteral("Frequenz");
const char* const kKeys[FrequenzLogic::kBands] = {"BQRG40", "BQRG80", "BQRG30"};
struct Range {
  int low;
  int high;
};
// Indexed by band like kKeys: 0 = 40 m, 1 = 80 m, 2 = 30 m; limits in Hz, both inclusive.
constexpr Range kRanges[FrequenzLogic::kBands] = {{7000000, 7200000}, {3500000, 3800000}, {10100000, 10150000}};
} // namespace

// Any band other than 1 or 2, even an invalid one, gives "7".
QString FrequenzLogic::MhzText(int band) {
  switch (band) {
  case 1:
    return QStringLiteral("3");
  case 2:
    return QStringLiteral("10");
  default:
    return QStringLiteral("7");
  }
}

int FrequenzLogic::DefaultQrg(int band) { return band == 1 ? 3500000 : band == 2 ? 10100000 : 7000000; }

int& FrequenzLogic::qrg(int band) { return band == 1 ? QRG80 : band == 2 ? QRG30 : QRG40; }

// Skips the MHz digits: 7012345 gives "7012345".mid(1, 3) = "012"; 10120000 gives mid(2, 3) =
// "120".
QString FrequenzLogic::KhzPiece(int band, int hz) { return QString::number(hz).mid(band == 2 ? 2 : 1, 3); }

// The ranges do not overlap, so at most one band matches.
int FrequenzLogic::BandOf(long long hz) {
  for (int b = 0; b < kBands; ++b)
    if (hz >= kRanges[b].low && hz <= kRanges[b].high)
      return b;
  return -1;
}

// A stored value outside its band, e.g. 0 for a missing key, falls back to the default: BQRG80 =
// 7050000 becomes 3500000 with the field "500".
void FrequenzLogic::load(const SettingsFile& settings) {
  rigNumber = RigNumberFromSetting(settings.ReadNumber(QStringLiteral("EINSTELLUNGEN"), QStringLiteral("RigNummerF")));
  for (int b = 0; b < kBands; ++b) {
    int f = settings.ReadNumber(kSection, QLatin1String(kKeys[b]));
    if (f < kRanges[b].low || f > kRanges[b].high)
      f = DefaultQrg(b);
    qrg(b) = f;
    khz[size_t(b)] = KhzPiece(b, f);
  }
}

void FrequenzLogic::save(const SettingsFile& settings) const {
  for (int b = 0; b < kBands; ++b)
    settings.WriteText(kSection, QLatin1String(kKeys[b]), QString::number(qrg(b)));
}

void FrequenzLogic::saveRigNumber(const SettingsFile& settings) const {
  // The stored number is one lower than rigNumber.
  settings.WriteText(QStringLiteral("EINSTELLUNGEN"), QStringLiteral("RigNummerF"), QString::number(rigNumber - 1));
}

// Only exactly three ASCII digits pass: band 0 with "012" gives "7012", i.e. 7012.0; "12" or "0a2"
// give nullopt.
std::optional<float> FrequenzLogic::qsoKhz(int band) const {
  if (band < 0 || band >= kBands)
    return std::nullopt;
  const QString& field = khz[size_t(band)];
  if (field.size() != 3)
    return std::nullopt;
  for (QChar c : field)
    if (c < QLatin1Char('0') || c > QLatin1Char('9'))
      return std::nullopt;
  return (MhzText(band) + field).toFloat();
}

void FrequenzLogic::typed(int band, const QString& text, unsigned long long latestSerial) {
  if (band < 0 || band >= kBands)
    return;
  khz[size_t(band)] = text;
  // Raising typedSerial to the rig's current serial makes only a later reading new, so no reading
  // up to now overwrites the typed text.
  typedSerial = std::max({typedSerial, shownSerial, latestSerial});
}

QString FrequenzLogic::ModeLabel(int rigMode) {
  switch (rigMode) {
  case ModeCwU:
  case ModeCwL:
    return QStringLiteral("CW");
  case ModeLsb:
    return QStringLiteral("LSB");
  case ModeUsb:
    return QStringLiteral("USB");
  case ModeAm:
    return QStringLiteral("AM");
  case ModeFm:
    return QStringLiteral("FM");
  case ModeDigL:
    return QStringLiteral("Digital_L");
  case ModeDigU:
    return QStringLiteral("Digital_U");
  default:
    return QStringLiteral("Other");
  }
}

// The display follows every reading, but the band fields only a new one inside a band. shownSerial
// rises for every reading, so no reading is applied twice. For modes other than CW and SSB,
// mainMode stays empty.
FrequenzLogic::Refresh FrequenzLogic::refresh(std::optional<RigReading> reading, int rigMode) {
  Refresh r;
  if (reading) {
    r.display = FormatRigFrequency(reading->hz);
    if (isNewReading(reading->serial)) {
      r.band = BandOf(reading->hz);
      if (r.band >= 0) {
        const int hz = int(reading->hz); // within a contest band
        khz[size_t(r.band)] = KhzPiece(r.band, hz);
        qrg(r.band) = hz;
        selectedBand = r.band;
      }
    }
    shownSerial = std::max(shownSerial, reading->serial);
  }
  r.modeLabel = ModeLabel(rigMode);
  if (rigMode == ModeCwU || rigMode == ModeCwL)
    r.mainMode = 1;
  else if (rigMode == ModeLsb || rigMode == ModeUsb)
    r.mainMode = 0;
  return r;
}

// Mode 0 is SSB; only a sideband wrong for the band is flipped, and other modes stay untouched.
void FrequenzLogic::FreqALT(Rig& rig, int band, int mode) const {
  if (band < 0 || band >= kBands)
    return;
  WriteRigFrequency(rig, qrg(band));
  const int rigMode = rig.RigMode();
  if (mode == 0 && band != 2 && rigMode == ModeUsb)
    rig.setRigMode(ModeLsb);
  else if (mode == 0 && band == 2 && rigMode == ModeLsb)
    rig.setRigMode(ModeUsb);
}

// The sideband comes from selectedBand, not from an argument; modes other than 0 and 1 do nothing.
void FrequenzLogic::SetMode(Rig& rig, int mode) const {
  if (mode == 0)
    rig.setRigMode(selectedBand == 2 ? ModeUsb : ModeLsb);
  else if (mode == 1)
    rig.setRigMode(ModeCwU);
}

// shownSerial is left as it is, so the next refresh still sees this reading as new. Example: band
// 0, reading 7025000 with serial 9 over shown 5 gives the field "025" and 7025.0. A new reading
// outside every band leaves the field alone.
std::optional<float> FrequenzLogic::acceptanceKhz(int band, std::optional<RigReading> latest) {
  if (latest && isNewReading(latest->serial)) {
    const int rigBand = BandOf(latest->hz);
    if (rigBand >= 0 && rigBand != band)
      return std::nullopt;
    if (rigBand == band) {
      // Taken into the field now; the window's next refresh shows the reading
      // (and selects its band) as usual.
      khz[size_t(band)] = KhzPiece(band, int(latest->hz));
      qrg(band) = int(latest->hz);
    }
  }
  return qsoKhz(band);
}

// A change is kept only before the first online and inside the window; any other offer clears the
// pending one, so an old change is never made later.
void StartupFollow::offer(int band, int mode, long long ms) {
  if (!m_wasOnline && ms < m_windowMs)
    m_pending = std::make_pair(band, mode);
  else
    m_pending.reset();
}

// Only the first online inside the window returns the pending change; later calls return nothing.
std::optional<std::pair<int, int>> StartupFollow::online(long long ms) {
  std::optional<std::pair<int, int>> change;
  if (!m_wasOnline && ms < m_windowMs)
    change = m_pending;
  m_wasOnline = true;
  m_pending.reset();
  return change;
}

// Going offline does not reset m_counter; only going online does.
void StatusBlink::setOnline(bool online) {
  if (online) {
    m_counter = 0;
    m_timer = false;
    m_red = false;
  } else {
    m_timer = true;
    m_red = true;
  }
}

// 40 ticks of 500 ms blink for 20 s; the colour then stays red and the timer off.
bool StatusBlink::tick() {
  if (!m_timer)
    return false;
  if (m_counter < kTicks) {
    ++m_counter;
    m_red = !m_red;
    return true;
  }
  m_timer = false;
  m_red = true;
  return false;
}

} // namespace vk
