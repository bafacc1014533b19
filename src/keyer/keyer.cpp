#include "keyer/keyer.h"

#include "rig/rigparams.h"

namespace vk {

QString KeyerNotCwText() { return QStringLiteral("Der Transceiver ist nicht auf CW, nichts gesendet."); }
QString KeyerNotSsbText() { return QStringLiteral("Der Transceiver ist nicht auf SSB, nichts gesendet."); }
QString KeyerNoVoiceText() { return QStringLiteral("Der Transceiver hat keine Sprachspeicher."); }

Keyer::Keyer(const KeyerSettings& settings, std::unique_ptr<KeyerEngine> cwdaemon, std::unique_ptr<HamlibKeyer> rig,
             QObject* parent)
    : QObject(parent), m_settings(settings), m_cwdaemon(std::move(cwdaemon)), m_rig(std::move(rig)),
      m_wpm(ClampWpm(settings.wpm)) {
  for (KeyerEngine* e : {static_cast<KeyerEngine*>(m_cwdaemon.get()), static_cast<KeyerEngine*>(m_rig.get())}) {
    if (!e)
      continue;
    connect(e, &KeyerEngine::refused, this, &Keyer::status);
    connect(e, &KeyerEngine::sent, this, &Keyer::sent);
  }
  if (KeyerEngine* cw = cwEngine())
    cw->setSpeed(m_wpm);
}

Keyer::~Keyer() = default;

KeyerEngine* Keyer::cwEngine() const {
  if (m_settings.engine == KeyerEngineKind::CwDaemon)
    return m_cwdaemon.get();
  if (m_settings.engine == KeyerEngineKind::Hamlib)
    return m_rig.get();
  return nullptr;
}

void Keyer::message(int index, const KeyerEntry& entry) {
  if (index < 0 || index >= kKeyerMessageCount || !m_settings.on())
    return;
  if (KeyerModeOf(entry) == KeyerMode::Cw) {
    KeyerEngine* cw = cwEngine();
    const QString text = FillKeyerText(m_settings.messages[size_t(index)], entry);
    if (!cw || text.isEmpty())
      return;
    if (cw == m_rig.get()) {
      const int mode = m_rig->rigMode();
      if (mode != 0 && mode != ModeCwU && mode != ModeCwL && m_rig->unavailable().isEmpty()) {
        emit status(KeyerNotCwText());
        return;
      }
    }
    cw->send(text);
    return;
  }
  // SSB: the rig's voice memories.
  if (!m_rig) {
    if (!m_voiceMissingShown)
      emit status(KeyerNoVoiceText());
    m_voiceMissingShown = true;
    return;
  }
  if (const QString why = m_rig->unavailable(); !why.isEmpty()) {
    emit status(why);
    return;
  }
  const int mode = m_rig->rigMode();
  if (mode != 0 && mode != ModeUsb && mode != ModeLsb) {
    emit status(KeyerNotSsbText());
    return;
  }
  if (!m_rig->playVoice(index + 1)) {
    if (!m_voiceMissingShown)
      emit status(KeyerNoVoiceText());
    m_voiceMissingShown = true;
  }
}

void Keyer::abort() {
  if (KeyerEngine* cw = cwEngine())
    cw->abort();
}

bool Keyer::changeSpeed(int delta) {
  const int next = ClampWpm(m_wpm + delta);
  if (next == m_wpm)
    return false;
  m_wpm = next;
  if (KeyerEngine* cw = cwEngine())
    cw->setSpeed(next);
  emit speedChanged(next);
  return true;
}

} // namespace vk
