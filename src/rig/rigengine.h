#pragma once

// The rig engine: two rigs whose frequency, mode, split and transmit state the
// windows read and write, with change and status signals. Reads never block:
// they return what the rig last reported. Writes are handed to the rig's own
// worker and take effect a moment later; the change comes back as ParamsChange,
// a write the rig refuses as WriteRefused.

#include "rig/rigparams.h"

#include <QObject>
#include <QString>

#include <optional>

namespace vk {

// What a write asks of the rig. Morse sends a text with the rig's own keyer,
// StopMorse stops it, VoiceMem plays a voice memory, KeySpeed sets the keyer's
// speed.
enum class RigWriteKind { Freq, FreqA, StepFreq, StepFreqA, Mode, Split, Ptt, Morse, StopMorse, VoiceMem, KeySpeed };

// One write: its kind, its value (Hz, a step in Hz, a mode constant, SplitOn or
// SplitOff, Transmit or Receive, a voice memory 1-8, WPM), its text (Morse)
// and who asked for it (a window, or null), so that a refusal goes back to the
// window that made the write.
struct RigWrite {
  RigWriteKind kind = RigWriteKind::Freq;
  long long value = 0;
  const void* origin = nullptr;
  QString text = {};
  // The writes of one action of a window (a band change: frequency and mode)
  // share a number, so that the action is refused once (0: a write alone).
  unsigned batch = 0;
  // Set on a refusal: the rig has no such function at all (not just now).
  bool unsupported = false;
};

// What a rig did with a write, for those who wait for it (the keyer's test
// command).
enum class RigWriteResult { Done, Refused, Lost };

// A frequency reading and the number of the change that brought it. Numbers
// grow with every change of any rig's frequency, so a higher number is a newer
// reading.
struct RigReading {
  long long hz = 0;
  unsigned long long serial = 0;
};

// Frequencies a rig reports are Hamlib's doubles rounded to whole Hz; the
// highest frequency of a model that names none.
inline constexpr long long kDefaultMaxRigFrequency = 2147483647;

class Rig {
public:
  virtual ~Rig() = default;

  // 1 or 2.
  virtual int RigNumber() const = 0;
  virtual bool CanReadParam(int param) const = 0;
  virtual bool CanWriteParam(int param) const = 0;
  // RigOnline (4) while the rig answers.
  virtual int ConnectionStatus() const = 0;
  virtual QString StatusText() const = 0;

  virtual RigReading FrequencyReading() const = 0;
  long long Frequency() const { return FrequencyReading().hz; }
  long long FrequencyA() const { return FrequencyReading().hz; }
  // The highest frequency the rig can be set to (its model's range list).
  virtual long long MaxFrequency() const = 0;
  // One of the mode constants, or 0 for a mode without one.
  virtual int RigMode() const = 0;
  // SplitOn, SplitOff, or 0 while unknown.
  virtual int SplitState() const = 0;
  // Whether the model has a keyer for text and voice memories (while online).
  virtual bool CanSendMorse() const { return false; }
  virtual bool CanSendVoice() const { return false; }
  // The program switched the rig to transmit and the rig has not taken
  // receive since (a refused "receive" is tried again until it is taken).
  virtual bool Transmitting() const { return false; }

  // Hands a write to the rig.
  virtual void post(const RigWrite& write) = 0;
  void setFrequency(long long hz) { post({RigWriteKind::Freq, hz}); }
  void setFrequencyA(long long hz) { post({RigWriteKind::FreqA, hz}); }
  // Moves the frequency by a step from where the rig is, or from where the
  // writes before it put the rig.
  void stepFrequency(long long delta) { post({RigWriteKind::StepFreq, delta}); }
  void stepFrequencyA(long long delta) { post({RigWriteKind::StepFreqA, delta}); }
  void setRigMode(int mode) { post({RigWriteKind::Mode, mode}); }
  void setSplitState(int state) { post({RigWriteKind::Split, state}); }
  // Transmit or Receive.
  void setTransmitState(int state) { post({RigWriteKind::Ptt, state}); }
};

// A rig as one window sees it: its writes carry the window as their origin.
class RigFor final : public Rig {
public:
  RigFor(Rig& rig, const void* origin) : m_rig(rig), m_origin(origin) {}
  int RigNumber() const override { return m_rig.RigNumber(); }
  bool CanReadParam(int param) const override { return m_rig.CanReadParam(param); }
  bool CanWriteParam(int param) const override { return m_rig.CanWriteParam(param); }
  int ConnectionStatus() const override { return m_rig.ConnectionStatus(); }
  QString StatusText() const override { return m_rig.StatusText(); }
  RigReading FrequencyReading() const override { return m_rig.FrequencyReading(); }
  long long MaxFrequency() const override { return m_rig.MaxFrequency(); }
  int RigMode() const override { return m_rig.RigMode(); }
  int SplitState() const override { return m_rig.SplitState(); }
  bool CanSendMorse() const override { return m_rig.CanSendMorse(); }
  bool CanSendVoice() const override { return m_rig.CanSendVoice(); }
  bool Transmitting() const override { return m_rig.Transmitting(); }
  void post(const RigWrite& write) override {
    RigWrite w = write;
    w.origin = m_origin;
    if (w.batch == 0)
      w.batch = m_batch;
    m_rig.post(w);
  }
  // The writes posted until the next call belong to one action (0: none).
  void setBatch(unsigned batch) { m_batch = batch; }

private:
  Rig& m_rig;
  const void* m_origin;
  unsigned m_batch = 0;
};

class RigEngine : public QObject {
  Q_OBJECT
public:
  using QObject::QObject;
  ~RigEngine() override = default;

  virtual Rig* FirstRig() = 0;
  virtual Rig* SecondRig() = 0;
  Rig* rig(int number) { return number == 2 ? SecondRig() : FirstRig(); }

  // Asks for the settings dialog (the windows' configure buttons).
  void SetSettingsDialogVisible(bool visible) {
    if (visible)
      emit settingsDialogRequested();
  }

signals:
  // Some parameter of rig `RigNumber` (1 or 2) changed; `Params` holds the
  // parameter bits that changed.
  void ParamsChange(int RigNumber, int Params);
  // The connection status of rig `RigNumber` changed.
  void StatusChange(int RigNumber);
  // Rig `RigNumber` refused a write; `description` says why (German).
  void WriteRefused(int RigNumber, vk::RigWrite write, const QString& description);
  // Rig `RigNumber` carried out a write of the keyer (Morse, StopMorse,
  // VoiceMem, KeySpeed).
  void WriteDone(int RigNumber, vk::RigWrite write);
  void settingsDialogRequested();
};

// The frequency access rule: read Frequency when ParamFreq is readable, else
// FrequencyA when ParamFreqA is; nullopt when neither is.
std::optional<long long> ReadRigFrequency(const Rig& rig);
std::optional<RigReading> ReadRigReading(const Rig& rig);
// Write Frequency when ParamFreq is writeable, else FrequencyA when ParamFreqA
// is, else nothing (false).
bool WriteRigFrequency(Rig& rig, long long hz);

// A new number for the writes of one action (never 0).
unsigned NextRigBatch();

// The German description of a refused write, with the rig's reason.
QString RefusedWriteText(RigWriteKind kind, const QString& reason);

} // namespace vk

Q_DECLARE_METATYPE(vk::RigWrite)
