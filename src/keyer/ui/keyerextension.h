#pragma once

#include "keyer/keyer.h"
#include "session/ui/mainwindowhost.h"

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <array>
#include <functional>
#include <memory>

#include <QLabel>
#include <QSpinBox>

class QPushButton;

namespace vk {

class RigEngine;

// The keyer in the main window: Ctrl+F1 ... Ctrl+F8 send the messages (voice
// memories in SSB), Ctrl+F9 sends the last one again, Ctrl+Shift+F1 calls CQ
// again and again (with the pause of the settings) until a key is typed,
// Ctrl+PageUp/PageDown change the speed, which can also be typed into its field
// in the status row, Escape stops sending from anywhere in the main window, and
// with "Enter sendet und loggt" Enter sends CQ, the exchange or TU and logs.
// A bar under the entry line shows the messages by name (the one being sent
// marked); a click sends. "&Keyer..." sets it up. While the settings say off
// nothing of this is there.
class KeyerExtension : public QObject, public MainWindowExtension {
  Q_OBJECT
public:
  // `rigEngine` gives the program's rig engine (opened when first asked), whose
  // connection to the rig the keyer shares.
  explicit KeyerExtension(std::function<RigEngine&()> rigEngine);
  ~KeyerExtension() override;
  void attach(MainWindowHost& host) override;

  // The keyer of the settings, or null while it is off.
  Keyer* keyer() const { return m_keyer.get(); }
  QSpinBox* speedField() const { return m_speed; }
  // The keyer's own line in the status row: why a message was not sent.
  QLabel* statusLabel() const { return m_status; }
  // Its whole text (the label may show it cut).
  QString statusText() const { return m_status ? m_status->toolTip() : QString(); }
  QWidget* messageBar() const { return m_bar; }
  QPushButton* messageButton(int index) const { return m_buttons[size_t(index)]; }
  bool autoCqRunning() const { return m_autoCq.isActive() || m_autoCqOn; }
  // Builds the keyer anew from the settings (after the dialog).
  void rebuild();
  // The entry line's values as the placeholders take them.
  KeyerEntry entry() const;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  bool onKey(const EntryKeyPress& key);
  int rigNumber() const;
  void build();
  void send(int index);
  void showSending(int index);
  void showNames();
  void startAutoCq();
  void stopAutoCq();
  void autoCqTick();
  void showKeyerStatus(const QString& text);

  std::function<RigEngine&()> m_rigEngine;
  MainWindowHost* m_host = nullptr;
  QPointer<QWidget> m_main; // the main window, while it is there
  std::unique_ptr<Keyer> m_keyer;
  QPointer<QSpinBox> m_speed;
  QPointer<QLabel> m_status;
  QPointer<QWidget> m_bar;
  std::array<QPushButton*, kKeyerMessageCount> m_buttons{};
  // The call the exchange was sent for in this QSO.
  QString m_exchangeCall;
  QTimer m_autoCq;
  bool m_autoCqOn = false;
};

} // namespace vk
