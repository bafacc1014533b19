#pragma once

#include "keyer/keyer.h"
#include "session/ui/mainwindowhost.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

class QLabel;

namespace vk {

class RigEngine;

// The keyer in the main window: Ctrl+F1 ... Ctrl+F8 send the messages (voice
// memories in SSB), Ctrl+PageUp/PageDown change the speed shown in the status
// row, Escape stops sending, and with "Enter sendet und loggt" Enter sends CQ,
// the exchange or TU and logs. "&Keyer..." sets it up. While the settings say
// off nothing of this is there.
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
  QLabel* speedLabel() const { return m_speed; }
  // Builds the keyer anew from the settings (after the dialog).
  void rebuild();

private:
  KeyerEntry entry() const;
  bool onKey(const EntryKeyPress& key);
  int rigNumber() const;

  std::function<RigEngine&()> m_rigEngine;
  MainWindowHost* m_host = nullptr;
  std::unique_ptr<Keyer> m_keyer;
  QPointer<QLabel> m_speed;
};

} // namespace vk
