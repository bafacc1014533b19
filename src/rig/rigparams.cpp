/*
 * Turns the rig engine's parameter constants into what the rig-control windows show and write: the
 * captions of the mode, band and step buttons, the grouped frequency display, window positions
 * from twips, and the German text for a refused write. The read and write helpers take a Rig and
 * use whichever of the two frequency parameters it supports, preferring ParamFreq when writing.
 */
#include "rig/rigparams.h"
#include "rig/rigengine.h"

namespace vk {

QString ModeButtonCaption(int index) {
  static const char* const captions[kModeButtonCount] = {"CW-U",  "CW-L", "USB", "LSB",  "DIG-U",
                                                         "DIG-L", "AM",   "FM",  "Other"};
  // Any index outside 0 to 8 gives an empty string instead of reading past the table.
  return index >= 0 && index < kModeButtonCount ? QLatin1String(captions[index]) : QString();
}

// The whole value is compared, so a value that equals none of the eight constants, one with
// several bits set included, lands on index 8, "Other".
int ModeIndexOf(int rigMode) {
  for (size_t i = 0; i < kModeConstants.size(); ++i)
    if (kModeConstants[i] == rigMode)
      return int(i);
  return kOtherModeIndex;
}

std::optional<int> ModeConstantOf(int index) {
  if (index < 0 || index >= int(kModeConstants.size()))
    return std::nullopt;
  return kModeConstants[size_t(index)];
}

QString BandButtonCaption(int index) { return QLatin1String(kBandButtons[size_t(index)].caption); }

QString BandButtonTooltip(int index) {
  // The last caption, "70", is in centimetres and gets its own tooltip; every other one reads as
  // metres, e.g. "160 m".
  if (index == int(kBandButtons.size()) - 1)
    return QStringLiteral("70 cm");
  return BandButtonCaption(index) + QStringLiteral(" m");
}

// Ranges are inclusive and do not overlap, so the first match is the only one: 7030500 Hz gives
// index 2, and 7500000 Hz gives -1.
int BandButtonOf(long long hz) {
  for (size_t i = 0; i < kBandButtons.size(); ++i)
    if (hz >= kBandButtons[i].low && hz <= kBandButtons[i].high)
      return int(i);
  return -1;
}

QString StepCaption(int index) {
  static const char* const captions[kStepCount] = {"1 Hz",    "10 Hz", "100 Hz", "1 kHz",  "10 kHz",
                                                   "100 kHz", "1 MHz", "10 MHz", "100 MHz"};
  return index >= 0 && index < kStepCount ? QLatin1String(captions[index]) : QString();
}

int StepHz(int index) {
  int step = 1;
  // Multiplies by ten once per index, capped at the last step: index 3 gives 1000, index 20 gives
  // 100000000, and a negative index gives 1.
  for (int i = 0; i < index && i < kStepCount - 1; ++i)
    step *= 10;
  return step;
}

QString FormatRigFrequency(long long hz) {
  const bool negative = hz < 0;
  QString digits = QString::number(negative ? -hz : hz);
  // Padding to seven digits keeps at least one MHz digit, so 500 Hz shows as "0.000.500".
  if (digits.size() < 7)
    digits = digits.rightJustified(7, QLatin1Char('0'));
  // Groups of three from the right, the MHz part takes what is left.
  QString out;
  const int n = int(digits.size());
  for (int i = 0; i < n; ++i) {
    // Dots go only before the last six and the last three digits, so ten digits stay together in
    // front: 1296000000 becomes "1296.000.000".
    if (i > 0 && (n - i) % 3 == 0 && n - i <= 6)
      out += QLatin1Char('.');
    out += digits[i];
  }
  return negative ? QStringLiteral("-") + out : out;
}

std::optional<int> RigWindowPosition(int storedTwips, int screenExtentPixels) {
  // The converted value must fall on the screen: with a height of 1080 pixels, 3000 twips (under
  // 16200) gives 200 pixels, while negative or larger values give nullopt.
  if (storedTwips < 0 || storedTwips >= screenExtentPixels * kRigTwipsPerPixel)
    return std::nullopt;
  return storedTwips / kRigTwipsPerPixel;
}

std::optional<RigReading> ReadRigReading(const Rig& rig) {
  if (rig.CanReadParam(ParamFreq) || rig.CanReadParam(ParamFreqA))
    return rig.FrequencyReading();
  return std::nullopt;
}

std::optional<long long> ReadRigFrequency(const Rig& rig) {
  if (const std::optional<RigReading> r = ReadRigReading(rig))
    return r->hz;
  return std::nullopt;
}

bool WriteRigFrequency(Rig& rig, long long hz) {
  // ParamFreqA is used only when ParamFreq is not writable; false means neither could be written.
  if (rig.CanWriteParam(ParamFreq)) {
    rig.setFrequency(hz);
    return true;
  }
  if (rig.CanWriteParam(ParamFreqA)) {
    rig.setFrequencyA(hz);
    return true;
  }
  return false;
}

QString RefusedWriteText(RigWriteKind kind, const QString& reason) {
  QString what;
  switch (kind) {
  case RigWriteKind::Freq:
  case RigWriteKind::FreqA:
  case RigWriteKind::StepFreq:
  case RigWriteKind::StepFreqA:
    what = QStringLiteral("Der Transceiver hat die Frequenz nicht angenommen");
    break;
  case RigWriteKind::Mode:
    what = QStringLiteral("Der Transceiver hat die Betriebsart nicht angenommen");
    break;
  case RigWriteKind::Split:
    what = QStringLiteral("Der Transceiver hat Split nicht angenommen");
    break;
  case RigWriteKind::Ptt:
    what = QStringLiteral("Der Transceiver hat PTT nicht angenommen");
    break;
  case RigWriteKind::Morse:
    what = QStringLiteral("Der Transceiver hat den CW-Text nicht angenommen");
    break;
  case RigWriteKind::StopMorse:
    what = QStringLiteral("Der Transceiver kann das Senden nicht abbrechen");
    break;
  case RigWriteKind::VoiceMem:
    what = QStringLiteral("Der Transceiver hat den Sprachspeicher nicht abgespielt");
    break;
  case RigWriteKind::KeySpeed:
    what = QStringLiteral("Der Transceiver hat die CW-Geschwindigkeit nicht angenommen");
    break;
  }
  return reason.isEmpty() ? what + QLatin1Char('!') : what + QStringLiteral(": ") + reason;
}

} // namespace vk
