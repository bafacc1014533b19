#pragma once

#include "keyer/hamlibkeyer.h"
#include "keyer/keyerengine.h"
#include "keyer/keyersettings.h"
#include "keyer/keyertext.h"

#include <QObject>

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
  // sent in a mode the message is not for.
  void message(int index, const KeyerEntry& entry);
  void abort();
  // Changes the speed by `delta` WPM within 10-50; true when it changed.
  bool changeSpeed(int delta);
  int wpm() const { return m_wpm; }

  KeyerEngine* cwEngine() const;

signals:
  void status(const QString& text);
  void speedChanged(int wpm);
  void sent(const QString& text);

private:
  KeyerSettings m_settings;
  std::unique_ptr<KeyerEngine> m_cwdaemon;
  std::unique_ptr<HamlibKeyer> m_rig;
  int m_wpm;
  bool m_voiceMissingShown = false;
};

// The status texts of the keyer.
QString KeyerNotCwText();
QString KeyerNotSsbText();
QString KeyerNoVoiceText();

} // namespace vk
