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
  long long frequency = 0;       // Hz
  unsigned long long serial = 0; // the number of the change that brought the frequency
  int mode = 0;                  // mode constant, 0 for none
  int split = 0;                 // SplitOn, SplitOff or 0
  int readable = 0;              // parameter bits
  int writable = 0;
  long long maxFrequency = kDefaultMaxRigFrequency;
  bool morse = false; // the model has a keyer for text
  bool voice = false; // and voice memories
  // The program switched the rig to transmit and it has not taken receive yet.
  bool transmitting = false;
};

// A rig whose frequency could not be read for this long counts as lost.
inline constexpr int kFrequencyStaleMs = 2000;

// The thread that owns one Hamlib rig: opens it, polls it, runs the queued
// writes and opens it again when it was lost. The UI thread only reads the
// snapshot and posts writes; neither ever waits for the rig.
class RigWorker : public QThread {
  Q_OBJECT
public:
  RigWorker(int rigNumber, RigConfig config, RigTiming timing);
  ~RigWorker() override;

  RigSnapshot snapshot() const;
  // Queues a write. StopMorse goes ahead of everything queued and takes the
  // Morse texts still waiting with it.
  void post(const RigWrite& write);
  // Asks the thread to end; returns at once. A rig left transmitting is told
  // to receive before the thread closes it.
  void requestStop();

signals:
  // Something in the snapshot changed: the parameter bits that did, and whether
  // the connection status or its text did.
  void changed(int params, bool status);
  // The rig refused a write (a soft error); `reason` is Hamlib's text.
  void writeRefused(vk::RigWrite write, const QString& reason);
  // A keyer write was carried out.
  void writeDone(vk::RigWrite write);

protected:
  void run() override;

private:
  struct Command {
    RigWrite write;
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
  RigReading FrequencyReading() const override;
  long long MaxFrequency() const override;
  int RigMode() const override;
  int SplitState() const override;
  bool CanSendMorse() const override;
  bool CanSendVoice() const override;
  bool Transmitting() const override;
  void post(const RigWrite& write) override;

signals:
  void paramsChanged(int params);
  void statusChanged();
  void writeRefused(vk::RigWrite write, const QString& description);
  void writeDone(vk::RigWrite write);

private:
  void stopWorker();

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

// Waits at most `msTotal` in all for rig threads that were left to finish on
// their own (a call to a hung rig may hold one for its whole time-out); true
// when none is left. Runs by itself when the application object ends.
bool WaitForRigThreads(int msTotal = 3000);

// The end of the program: gives the rig threads still in a call to their rig
// `msTotal` to end, then ends the process with `exitCode` without waiting for
// the rest. A hung rig call is abandoned, not awaited; every file the program
// writes is complete on disk before this point. Returns only when no rig thread
// was left running.
void EndRigThreads(int exitCode, int msTotal = 300);

} // namespace vk
