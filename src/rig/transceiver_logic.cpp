/*
 * Holds the state of the rig-control window: one frequency and mode index per band button, the
 * step index and the rig number. It loads and saves that state in the settings and turns button
 * presses into rig writes. refresh reads the rig and stores the frequency and mode in the memory
 * of the band whose range holds it, so pressing that band button later returns there. The write
 * helpers check what the rig can write before sending anything.
 */
#include "rig/transceiver_logic.h"

#include "core/errorbox.h"

namespace vk {

namespace {
const QString kSection = QStringLiteral("Transceiver");
}

TransceiverLogic::TransceiverLogic() {
  // Until load runs, each band starts at its lower edge with mode index 0 (CW-U).
  for (size_t i = 0; i < memories.size(); ++i)
    memories[i] = {BandDefaultFrequency(int(i)), 0};
}

void TransceiverLogic::load(const SettingsFile& settings) {
  step = settings.ReadNumber(kSection, QStringLiteral("Step"));
  if (step < 0 || step >= kStepCount)
    step = 0;
  // A stored 0 means rig 1 and any other value means rig 2; saveRigNumber writes the number minus
  // one to match this.
  rigNumber = RigNumberFromSetting(settings.ReadNumber(QStringLiteral("EINSTELLUNGEN"), QStringLiteral("RigNummer")));
  for (size_t i = 0; i < memories.size(); ++i) {
    const QString caption = BandButtonCaption(int(i));
    // Keys are the caption plus a suffix, e.g. "40BQRG" and "40BMode".
    int f = settings.ReadNumber(kSection, caption + QStringLiteral("BQRG"));
    if (f < kBandButtons[i].low || f > kBandButtons[i].high)
      f = BandDefaultFrequency(int(i));
    int mode = settings.ReadNumber(kSection, caption + QStringLiteral("BMode"));
    if (mode < 0 || mode >= kModeButtonCount)
      mode = 0;
    memories[i] = {f, mode};
  }
}

void TransceiverLogic::saveMemories(const SettingsFile& settings) const {
  for (size_t i = 0; i < memories.size(); ++i) {
    const QString caption = BandButtonCaption(int(i));
    settings.WriteText(kSection, caption + QStringLiteral("BQRG"), QString::number(memories[i].frequency));
    settings.WriteText(kSection, caption + QStringLiteral("BMode"), QString::number(memories[i].modeIndex));
  }
}

void TransceiverLogic::saveStep(const SettingsFile& settings) const {
  settings.WriteText(kSection, QStringLiteral("Step"), QString::number(step));
}

void TransceiverLogic::saveRigNumber(const SettingsFile& settings) const {
  settings.WriteText(QStringLiteral("EINSTELLUNGEN"), QStringLiteral("RigNummer"), QString::number(rigNumber - 1));
}

TransceiverLogic::View TransceiverLogic::refresh(const Rig& rig) {
  View v;
  const std::optional<long long> f = ReadRigFrequency(rig);
  v.modeIndex = ModeIndexOf(rig.RigMode());
  // Without a readable frequency the display stays empty and no memory changes, but the mode index
  // is still reported.
  if (f) {
    v.display = FormatRigFrequency(*f);
    if (const int band = BandButtonOf(*f); band >= 0)
      memories[size_t(band)] = {int(*f), v.modeIndex}; // within a band
  }
  const int split = rig.SplitState();
  // Any state other than exactly SplitOn or SplitOff leaves split unset, so the check box keeps
  // its state.
  if (split == SplitOn)
    v.split = true;
  else if (split == SplitOff)
    v.split = false;
  return v;
}

TransceiverLogic::Writeable TransceiverLogic::writeable(const Rig& rig) {
  Writeable w;
  for (size_t i = 0; i < kModeConstants.size(); ++i)
    w.modes[i] = rig.CanWriteParam(kModeConstants[i]);
  w.ptt = rig.CanWriteParam(Transmit);
  // Split needs both constants to be writable, because the one control writes either of them.
  w.split = rig.CanWriteParam(SplitOn) && rig.CanWriteParam(SplitOff);
  return w;
}

void TransceiverLogic::bandButton(Rig& rig, int index) const {
  if (index < 0 || index >= int(memories.size()))
    return;
  const BandMemory& m = memories[size_t(index)];
  // A rig that takes no frequency now (offline) gets no mode either.
  if (!WriteRigFrequency(rig, m.frequency))
    return;
  if (const std::optional<int> mode = ModeConstantOf(m.modeIndex))
    rig.setRigMode(*mode);
}

bool TransceiverLogic::stepFrequency(Rig& rig, bool up) const {
  const long long delta = up ? StepHz(step) : -(long long)StepHz(step);
  // a selects stepping through VFO A. It is used when ParamFreq cannot be both read and written,
  // and the step is refused when ParamFreqA cannot be either.
  const bool a = !(rig.CanReadParam(ParamFreq) && rig.CanWriteParam(ParamFreq));
  if (a && !(rig.CanReadParam(ParamFreqA) && rig.CanWriteParam(ParamFreqA)))
    return false;
  const long long to = (a ? rig.FrequencyA() : rig.Frequency()) + delta;
  // With step index 3 (1 kHz), down from 500 Hz gives -500 and is refused, while up from 7030500
  // gives 7031500.
  if (to < 0 || to > rig.MaxFrequency())
    return false;
  // The step goes to the rig as a step, so that clicks quicker than the rig's
  // answer each count.
  if (a)
    rig.stepFrequencyA(delta);
  else
    rig.stepFrequency(delta);
  return true;
}

void TransceiverLogic::selectMode(Rig& rig, int index) {
  const std::optional<int> mode = ModeConstantOf(index);
  // Nothing is written for index 8, or when the rig already reports that mode.
  if (mode && rig.RigMode() != *mode)
    rig.setRigMode(*mode);
}

void TransceiverLogic::setSplit(Rig& rig, bool on) { rig.setSplitState(on ? SplitOn : SplitOff); }

void TransceiverLogic::setPtt(Rig& rig, bool on) { rig.setTransmitState(on ? Transmit : Receive); }

bool TransceiverLogic::directEntry(Rig& rig, const QString& text, Prompter& prompter) {
  // Valid text is 1 to 9 characters, all digits, so the value stays below 1000000000.
  bool numeric = !text.isEmpty() && text.size() <= kDirectEntryLength;
  for (QChar c : text)
    numeric = numeric && AcceptsCharacter(c);
  if (!numeric) {
    prompter.message(InvalidFrequencyText(), Icon::Critical, Buttons::Ok);
    return false;
  }
  WriteRigFrequency(rig, text.toLongLong());
  return true;
}

bool RetryRefusedWrite(Prompter& prompter, Rig& rig, const RigWrite& write, const QString& description) {
  if (!ShowErrorBox(prompter, description))
    return false;
  rig.post(write);
  return true;
}

QString RigMissingText() {
  return QStringLiteral("Für diesen Transceiver ist in Hamlib nichts eingerichtet oder er antwortet nicht.\n"
                        "Du brauchst Hamlib um deinen Transceiver über die CAT-Schnittstelle steuern zu können.\n"
                        "\n"
                        "Möchtest du den Transceiver jetzt einrichten?");
}

} // namespace vk
