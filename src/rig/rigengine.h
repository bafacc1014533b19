#pragma once

// The rig engine: two rigs whose frequency, mode, split and transmit state the
// windows read and write, with change and status signals. Reads never block:
// they return what the rig last reported. Writes are handed to the rig's own
// worker and take effect a moment later; the change comes back as ParamsChange.

#include "rig/rigparams.h"

#include <QObject>
#include <QString>

namespace vk {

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

  virtual int Frequency() const = 0;
  virtual void setFrequency(int hz) = 0;
  virtual int FrequencyA() const = 0;
  virtual void setFrequencyA(int hz) = 0;
  // One of the mode constants, or 0 for a mode without one.
  virtual int RigMode() const = 0;
  virtual void setRigMode(int mode) = 0;
  // SplitOn, SplitOff, or 0 while unknown.
  virtual int SplitState() const = 0;
  virtual void setSplitState(int state) = 0;
  // Transmit or Receive.
  virtual void setTransmitState(int state) = 0;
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
  void settingsDialogRequested();
};

// The frequency access rule: read Frequency when ParamFreq is readable, else
// FrequencyA when ParamFreqA is; nullopt when neither is.
std::optional<int> ReadRigFrequency(const Rig& rig);
// Write Frequency when ParamFreq is writeable, else FrequencyA when ParamFreqA
// is, else nothing (false).
bool WriteRigFrequency(Rig& rig, int hz);

} // namespace vk
