#pragma once

#include "rig/ui/frequenz.h"
#include "rig/ui/transceiver.h"
#include "session/ui/mainwindowhost.h"

#include <QObject>
#include <QPointer>

#include <memory>

class QLabel;

namespace vk {

class HamlibEngine;
struct RigTiming;

// Rig control in the main window: "T&ransceiver Steuerung" and "&Frequenz
// Einstellung", both on one engine (a rig's port is opened once). The band
// window follows the main window's band and mode (FreqALT, SetMode), the main
// window follows the rig, and acceptance takes the QSO frequency from it.
class RigExtension : public QObject, public MainWindowExtension {
  Q_OBJECT
public:
  RigExtension();
  ~RigExtension() override;
  void attach(MainWindowHost& host) override;

  // The engine, opened on the rigs of the settings when first needed.
  HamlibEngine& engine();
  Frequenz* frequenz() const { return m_frequenz; }
  Transceiver* transceiver() const { return m_transceiver; }
  // Shorter polling for tests.
  void setTiming(const RigTiming& timing);

private:
  int mainBand() const;
  int mainMode() const;
  void followRigBand(int band);
  void followRigMode(int mode);
  void showTransmitting();

  MainWindowHost* m_host = nullptr;
  std::unique_ptr<HamlibEngine> m_engine;
  std::unique_ptr<RigTiming> m_timing;
  QPointer<Frequenz> m_frequenz;
  QPointer<Transceiver> m_transceiver;
  // "sendet" in the main window's status row while a rig transmits.
  QPointer<QLabel> m_transmitting;
  bool m_bandEcho = false;
  bool m_modeEcho = false;
};

} // namespace vk
