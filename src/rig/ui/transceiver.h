#pragma once

#include "rig/rigengine.h"
#include "rig/transceiver_logic.h"
#include "session/session.h"

#include <QPointer>
#include <QWidget>

#include <array>
#include <optional>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace vk {

class ClickLabel;

// The rig-control window "Transceiver Steuerung": frequency display with direct
// entry, twelve band buttons with their memories, steps, up/down, mode buttons,
// split, PTT and the choice of rig 1 or 2. Registered as
// WindowId::TransceiverForm while it is loaded.
class Transceiver : public QWidget {
  Q_OBJECT
public:
  Transceiver(Session& session, RigEngine& engine, QWidget* parent = nullptr);
  ~Transceiver() override;

  const TransceiverLogic& logic() const { return m_logic; }
  Rig* rig() const { return m_rig; }
  // Connects to the selected rig (done once when the window is first shown).
  void connectRig();

signals:
  void closed();

protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void refresh();
  void showStatus();
  void applyWriteable();
  void paintModes(int selected);
  void paintSteps();
  void paintToggle(QPushButton* b, bool on, const char* onColour);
  void showPtt(bool on);
  void writeRefused(const RigWrite& write, const QString& description);
  void chooseRig(int number);
  void openDirectEntry();
  void closeDirectEntry(bool write);
  void unload();

  Session& m_s;
  RigEngine& m_engine;
  TransceiverLogic m_logic;
  Rig* m_rig = nullptr; // m_tagged while a rig is connected
  std::optional<RigFor> m_tagged;
  unsigned m_cancelledBatch = 0; // the band change whose refusal was cancelled
  bool m_connected = false;
  // Whether the rig transmitted at the last status: the PTT button follows
  // the rig when that changes (a refused "receive" keeps it transmitting).
  bool m_transmitting = false;
  bool m_unloaded = false;
  bool m_refreshing = false;

  ClickLabel* m_display = nullptr;
  QGroupBox* m_entryFrame = nullptr;
  QLineEdit* m_entry = nullptr;
  std::array<QPushButton*, 12> m_bands{};
  std::array<QPushButton*, kStepCount> m_steps{};
  std::array<QPushButton*, kModeButtonCount> m_modes{};
  QPushButton* m_up = nullptr;
  QPushButton* m_down = nullptr;
  QPushButton* m_split = nullptr;
  QPushButton* m_ptt = nullptr;
  std::array<QPushButton*, 2> m_rigButtons{};
  QPushButton* m_config = nullptr;
  QLabel* m_status = nullptr;
};

} // namespace vk
