#pragma once

#include "rig/rigengine.h"
#include "rig/rigsettings.h"

#include <QString>
#include <QThread>

#include <array>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>

namespace vk {

// How often a rig is polled and how long one call to it may take.
struct RigTiming {
  int pollMs = 200;       // between two polls
  int timeoutMs = 300;    // one call to the rig (Hamlib's "timeout")
  int reconnectMs = 1000; // between two attempts to open a lost rig
};

// What a rig reported last.
struct RigSnapshot {
  int status = RigNotConfigured;
  QString text;
  int frequency = 0; // Hz
  int mode = 0;      // mode constant, 0 for none
  int split = 0;     // SplitOn, SplitOff or 0
  int readable = 0;  // parameter bits
  int writable = 0;
};

// The thread that owns one Hamlib rig: opens it, polls it, runs the queued
// writes and opens it again when it was lost. The UI thread only reads the
// snapshot and posts writes; neither ever waits for the rig.
class RigWorker : public QThread {
  Q_OBJECT
public:
  RigWorker(int rigNumber, RigConfig config, RigTiming timing);
  ~RigWorker() override;

  RigSnapshot snapshot() const;
  enum class Write { Freq, FreqA, Mode, Split, Ptt };
  void post(Write what, int value);
  // Asks the thread to end; returns at once.
  void requestStop();

signals:
  // Something in the snapshot changed: the parameter bits that did, and whether
  // the connection status or its text did.
  void changed(int params, bool status);

protected:
  void run() override;

private:
  struct Command {
    Write what;
    int value;
    std::chrono::steady_clock::time_point posted;
  };
  void publish(const RigSnapshot& next);

  const int m_number;
  const RigConfig m_config;
  const RigTiming m_timing;
  mutable std::mutex m_mutex;
  std::condition_variable m_wake;
  std::deque<Command> m_queue;
  bool m_stop = false;
  RigSnapshot m_snapshot;
};

// One of the engine's two rigs. Its settings may change while windows hold it:
// the worker is then replaced, the object stays.
class HamlibRig : public QObject, public Rig {
  Q_OBJECT
public:
  HamlibRig(int number, RigTiming timing, QObject* parent = nullptr);
  ~HamlibRig() override;

  void configure(const RigConfig& config);
  const RigConfig& config() const { return m_config; }
  RigSnapshot snapshot() const;

  int RigNumber() const override { return m_number; }
  bool CanReadParam(int param) const override;
  bool CanWriteParam(int param) const override;
  int ConnectionStatus() const override;
  QString StatusText() const override;
  int Frequency() const override;
  void setFrequency(int hz) override;
  int FrequencyA() const override;
  void setFrequencyA(int hz) override;
  int RigMode() const override;
  void setRigMode(int mode) override;
  int SplitState() const override;
  void setSplitState(int state) override;
  void setTransmitState(int state) override;

signals:
  void paramsChanged(int params);
  void statusChanged();

private:
  void stopWorker();
  void post(RigWorker::Write what, int value);

  const int m_number;
  const RigTiming m_timing;
  RigConfig m_config;
  RigWorker* m_worker = nullptr;
};

// The engine on Hamlib: rig 1 and rig 2 from the settings section "HAMLIB".
class HamlibEngine : public RigEngine {
  Q_OBJECT
public:
  explicit HamlibEngine(const RigConfig& rig1, const RigConfig& rig2, RigTiming timing = {}, QObject* parent = nullptr);
  ~HamlibEngine() override;

  Rig* FirstRig() override { return m_rigs[0].get(); }
  Rig* SecondRig() override { return m_rigs[1].get(); }
  HamlibRig& hamlibRig(int number) { return *m_rigs[number == 2 ? 1 : 0]; }

  // New settings for a rig; a rig whose settings changed is opened anew.
  void configure(int rigNumber, const RigConfig& config);

private:
  std::array<std::unique_ptr<HamlibRig>, 2> m_rigs;
};

// Waits (bounded) for rig threads that were left to finish on their own; runs
// by itself when the application ends.
void WaitForRigThreads(int msEach = 3000);

} // namespace vk
