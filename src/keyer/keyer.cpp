/*
 * Picks the engine for each message from the settings and the entry's mode: CW texts go to
 * cwdaemon or to the rig's keyer, and SSB messages play the rig's voice memory of the same index.
 * started() records which message is on the air and for how long. sending() derives that from the
 * elapsed timer, while m_done emits the end; abort() or a new message cut it short. Every speed
 * change goes through changeSpeed, which clamps the value and forwards it to the CW engine.
 */
#include "keyer/keyer.h"

#include "rig/rigparams.h"

namespace vk {

QString KeyerNotCwText() { return QStringLiteral("Der Transceiver ist nicht auf CW, nichts gesendet."); }
QString KeyerNotSsbText() { return QStringLiteral("Der Transceiver ist nicht auf SSB, nichts gesendet."); }
QString KeyerNoVoiceText() { return QStringLiteral("Der Transceiver hat keine Sprachspeicher."); }

namespace {
// How long the message bar marks a voice memory as playing.
constexpr int kVoiceMarkMs = 2000;
} // namespace

Keyer::Keyer(const KeyerSettings& settings, std::unique_ptr<KeyerEngine> cwdaemon, std::unique_ptr<HamlibKeyer> rig,
             QObject* parent)
    : QObject(parent), m_settings(settings), m_cwdaemon(std::move(cwdaemon)), m_rig(std::move(rig)),
      m_wpm(ClampWpm(settings.wpm)) {
  // Both engines report through the same status and sent signals, whichever one the settings
  // select; a null engine is skipped.
  for (KeyerEngine* e : {static_cast<KeyerEngine*>(m_cwdaemon.get()), static_cast<KeyerEngine*>(m_rig.get())}) {
    if (!e)
      continue;
    connect(e, &KeyerEngine::refused, this, [this](const QString& text) {
      // A rig without voice memories is said once.
      if (text == KeyerNoVoiceText()) {
        if (m_voiceMissingShown)
          return;
        m_voiceMissingShown = true;
      }
      emit status(text);
    });
    connect(e, &KeyerEngine::sent, this, &Keyer::sent);
  }
  // The CW engine gets the starting speed at once; with the keyer off there is no engine to tell.
  if (KeyerEngine* cw = cwEngine())
    cw->setSpeed(m_wpm);
  m_done.setSingleShot(true);
  // When the timer runs out the marker is cleared; sending() already answers -1 once that time has
  // passed, without waiting for the timer.
  connect(&m_done, &QTimer::timeout, this, [this] {
    m_sending = -1;
    emit sendingChanged(-1);
  });
}

// Both the index and the elapsed time are checked, so a message whose time has passed counts as
// done even before m_done fires. For example, a text estimated at 3000 ms, asked about 3100 ms
// after started(), gives -1.
int Keyer::sending() const { return m_sending >= 0 && m_since.elapsed() < m_sendingMs ? m_sending : -1; }

void Keyer::started(int index, int ms) {
  m_last = index;
  m_sending = index;
  m_sendingMs = ms;
  m_since.start();
  m_done.start(ms);
  emit sendingChanged(index);
}

QString Keyer::preview(int index, const KeyerEntry& entry) const {
  // SSB shows the stored voice description. CW fills the placeholders with the same arguments that
  // message() uses, so the preview is the text that would be keyed.
  if (index < 0 || index >= kKeyerMessageCount)
    return {};
  if (KeyerModeOf(entry) == KeyerMode::Ssb)
    return m_settings.voiceTexts[size_t(index)].trimmed();
  return FillKeyerText(m_settings.messages[size_t(index)], entry, m_settings.cut);
}

// m_last is set only by started(), so a refused message is never repeated. The repeat always uses
// the CW text from the settings, even after the test overload was used with another text.
bool Keyer::repeat(const KeyerEntry& entry) { return m_last >= 0 && message(m_last, entry); }

Keyer::~Keyer() = default;

// Off gives null, and message() and abort() treat null as having no CW engine to key with.
KeyerEngine* Keyer::cwEngine() const {
  if (m_settings.engine == KeyerEngineKind::CwDaemon)
    return m_cwdaemon.get();
  if (m_settings.engine == KeyerEngineKind::Hamlib)
    return m_rig.get();
  return nullptr;
}

bool Keyer::message(int index, const KeyerEntry& entry) {
  if (index < 0 || index >= kKeyerMessageCount)
    return false;
  return message(index, m_settings.messages[size_t(index)], entry);
}

bool Keyer::message(int index, const QString& cwText, const KeyerEntry& entry) {
  // With the keyer off, nothing is sent in either mode, including voice memories.
  if (index < 0 || index >= kKeyerMessageCount || !m_settings.on())
    return false;
  if (KeyerModeOf(entry) == KeyerMode::Cw) {
    KeyerEngine* cw = cwEngine();
    const QString text = FillKeyerText(cwText, entry, m_settings.cut);
    if (!cw || text.isEmpty())
      return false;
    // The mode check applies only to the rig keyer. Mode 0 (unknown) lets the text through, and an
    // unavailable rig also passes this check so that send() can report its own reason.
    if (cw == m_rig.get()) {
      const int mode = m_rig->rigMode();
      if (mode != 0 && mode != ModeCwU && mode != ModeCwL && m_rig->unavailable().isEmpty()) {
        emit status(KeyerNotCwText());
        return false;
      }
    }
    // A message still being keyed is stopped: the new one replaces it.
    if (sending() >= 0)
      cw->abort();
    cw->send(text);
    m_voicePlayed = false;
    // The marker lasts as long as the text takes at the current speed, as MorseMs works it out.
    started(index, MorseMs(text, m_wpm));
    return true;
  }
  // SSB: the rig's voice memories.
  auto noVoice = [this] {
    if (!m_voiceMissingShown)
      emit status(KeyerNoVoiceText());
    m_voiceMissingShown = true;
    return false;
  };
  if (!m_rig)
    return noVoice();
  if (const QString why = m_rig->unavailable(); !why.isEmpty()) {
    emit status(why);
    return false;
  }
  const int mode = m_rig->rigMode();
  // Mode 0 passes here too; CW and other modes are refused before any write is posted.
  if (mode != 0 && mode != ModeUsb && mode != ModeLsb) {
    emit status(KeyerNotSsbText());
    return false;
  }
  // (A rig plays a new voice memory in place of the one playing.)
  if (!m_rig->playVoice(index + 1))
    return noVoice();
  // How long a voice memory plays is the rig's; the bar marks it briefly.
  m_voicePlayed = true;
  started(index, kVoiceMarkMs);
  return true;
}

void Keyer::abort() {
  // The CW engine, if there is one, is told to stop. The rig is stopped separately only after a
  // voice memory, and only when it is not also the CW engine, so it never gets two stops.
  if (KeyerEngine* cw = cwEngine())
    cw->abort();
  // A voice memory played last may still be playing.
  if (m_rig && m_voicePlayed && cwEngine() != m_rig.get())
    m_rig->abort();
  m_voicePlayed = false;
  // Only a marked message emits the end, so a second abort in a row emits nothing.
  if (m_sending >= 0) {
    m_done.stop();
    m_sending = -1;
    emit sendingChanged(-1);
  }
}

bool Keyer::setWpm(int wpm) {
  const int next = ClampWpm(wpm);
  if (next == m_wpm)
    return false;
  // Goes through changeSpeed with the difference, so the engine and speedChanged are handled in
  // one place. For example, going from 24 to 60 clamps to 50, which is a delta of 26.
  return changeSpeed(next - m_wpm);
}

bool Keyer::changeSpeed(int delta) {
  // Clamping comes before the comparison, so at 50 a step up gives 50 again, and false is returned
  // without telling the engine.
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
