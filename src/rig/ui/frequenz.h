#pragma once

#include "rig/frequenz_logic.h"
#include "rig/rigengine.h"
#include "rig/transceiver_logic.h"
#include "session/session.h"

#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

#include <array>
#include <optional>
#include <vector>

class QFrame;
class QLabel;
class QLineEdit;
class QRadioButton;

namespace vk {

// The band and frequency window "Frequenzen/Bänder": the working frequency of
// 40 m, 80 m and 30 m, kept in step with the rig; the source of the frequency a
// QSO is logged with. Without a rig set up it is a plain editor of the three
// frequencies and its rig panel is hidden. Registered as WindowId::FrequenzForm
// while it is loaded.
class Frequenz : public QWidget {
  Q_OBJECT
public:
  Frequenz(Session& session, RigEngine& engine, QWidget* parent = nullptr);
  ~Frequenz() override;

  const FrequenzLogic& logic() const { return m_logic; }
  int QRG40() const { return m_logic.QRG40; }
  int QRG80() const { return m_logic.QRG80; }
  int QRG30() const { return m_logic.QRG30; }
  bool rigPanelVisible() const;
  bool blinkActive() const { return m_blinkTimer.isActive(); }
  const StatusBlink& blink() const { return m_blink; }

  // The main window's band changed: select the band option without echoing it
  // back, then write the band's frequency and mode to the rig.
  void followMainBand(int band, int mode);
  void FreqALT(int band, int mode);
  void SetMode(int mode);
  // The kHz a QSO on `band` is logged with, from the rig's latest reading.
  std::optional<float> qsoKhz(int band);
  // The main window's shutdown closes the window: no question.
  void markClosingWithMain() { m_closingWithMain = true; }
  // One tick of the blink timer (the timer calls it every 500 ms).
  void blinkTick();
  // How long after opening a band change made while the rig connects is kept
  // for it (tests shorten it).
  void setStartupFollowMs(int ms) { m_startupFollow.setWindowMs(ms); }

signals:
  // The rig's reading selected a band option: the main window follows.
  void bandSelected(int band);
  // The operator chose a band option here (clicked it or entered its field).
  void bandChosen(int band);
  // The rig's mode asks for the main window's mode (0 = SSB, 1 = CW).
  void mainModeFromRig(int mode);
  void closed();

protected:
  void closeEvent(QCloseEvent* event) override;

private:
  void connectRig();
  void refresh();
  void applyRefresh(const FrequenzLogic::Refresh& r);
  void showStatus();
  void selectBand(int band);
  void chooseRig(int number);
  void setPanelVisible(bool visible);
  void paintStatus();
  void unload();
  // A write the rig refused: the error box once per band change; Cancel shows
  // the rig's own band, frequency and mode again in every window.
  void writeRefused(const RigWrite& write, const QString& description);
  void showRigAgain();

  Session& m_s;
  RigEngine& m_engine;
  FrequenzLogic m_logic;
  Rig* m_rig = nullptr; // m_tagged while a rig is connected
  std::optional<RigFor> m_tagged;
  StatusBlink m_blink;
  QTimer m_blinkTimer;
  bool m_echo = false;
  bool m_closingWithMain = false;
  bool m_unloaded = false;
  bool m_online = false;
  bool m_transmitting = false;
  // The band change whose refusal the error box asks about, the refusals of
  // it that came meanwhile, and the last one answered (with the number its
  // writes were posted again under after Retry, 0 after Cancel).
  unsigned m_askingBatch = 0;
  std::vector<RigWrite> m_held;
  unsigned m_answeredBatch = 0;
  unsigned m_retryBatch = 0;
  // A band change from the main window while the rig was still connecting.
  StartupFollow m_startupFollow;
  QElapsedTimer m_opened;

  std::array<QRadioButton*, FrequenzLogic::kBands> m_options{};
  std::array<QLineEdit*, FrequenzLogic::kBands> m_khz{};
  QFrame* m_panel = nullptr;
  QLabel* m_display = nullptr;
  QLabel* m_mode = nullptr;
  QLabel* m_status = nullptr;
  std::array<QRadioButton*, 2> m_rigOptions{};
};

} // namespace vk
