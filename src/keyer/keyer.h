#pragma once

#include "keyer/hamlibkeyer.h"
#include "keyer/keyerengine.h"
#include "keyer/keyersettings.h"
#include "keyer/keyertext.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <memory>

namespace vk {

// The keyer of the entry line: the messages of Ctrl+F1 ... Ctrl+F8 (CW texts
// in CW, the rig's voice memories in SSB), the speed and the abort. Sends
// through the engine of the settings; every refusal comes back as a status
// text.
class Keyer : public QObject {
  Q_OBJECT
public:
  // `cwdaemon` is the engine for CW texts when the settings name cwdaemon;
  // `rig` (may be null when no rig engine is there) sends CW with the Hamlib
  // engine and plays the voice memories with either.
  Keyer(const KeyerSettings& settings, std::unique_ptr<KeyerEngine> cwdaemon, std::unique_ptr<HamlibKeyer> rig,
        QObject* parent = nullptr);
  ~Keyer() override;

  const KeyerSettings& settings() const { return m_settings; }
  // Message `index` (0 for Ctrl+F1) with the entry line's values. Nothing is
  // sent in a mode the message is not for. A message still being sent is
  // stopped first: the new one replaces it. True when it went to an engine.
  bool message(int index, const KeyerEntry& entry);
  // The same with another CW text for it (the dialog's "Testen").
  bool message(int index, const QString& cwText, const KeyerEntry& entry);
  // The last message again (nothing before the first).
  bool repeat(const KeyerEntry& entry);
  int lastMessage() const { return m_last; }
  // The message being sent (by the time keying it takes), or -1.
  int sending() const;
  // The text a message sends with these entry values (CW: filled; SSB: the
  // voice memory's description).
  QString preview(int index, const KeyerEntry& entry) const;
  // Stops CW and a playing voice memory.
  void abort();
  // Sets the speed (10-50); true when it changed.
  bool setWpm(int wpm);
  // Changes the speed by `delta` WPM within 10-50; true when it changed.
  bool changeSpeed(int delta);
  int wpm() const { return m_wpm; }

  KeyerEngine* cwEngine() const;

signals:
  void status(const QString& text);
  void speedChanged(int wpm);
  void sent(const QString& text);
  // A message started (its index) or sending ended or was stopped (-1).
  void sendingChanged(int index);

private:
  void started(int index, int ms);

  KeyerSettings m_settings;
  std::unique_ptr<KeyerEngine> m_cwdaemon;
  std::unique_ptr<HamlibKeyer> m_rig;
  int m_wpm;
  bool m_voiceMissingShown = false;
  int m_last = -1;
  // The message being sent and until when keying it takes.
  int m_sending = -1;
  QElapsedTimer m_since;
  int m_sendingMs = 0;
  QTimer m_done;
  bool m_voicePlayed = false;
};

// The status texts of the keyer.
QString KeyerNotCwText();
QString KeyerNotSsbText();
QString KeyerNoVoiceText();

} // namespace vk
