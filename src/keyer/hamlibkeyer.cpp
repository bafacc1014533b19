/*
 * Drives the rig's own keyer and voice memories by posting writes, tagged with this keyer as their
 * origin, to the selected rig. It then turns the engine's answers for those writes into sent and
 * refused signals. The speed is sent once per change: m_wpmSent holds the speed last handed over,
 * and is reset to 0 whenever the rig must get it again, such as after a refused speed write or
 * while the rig is not online.
 */
#include "keyer/hamlibkeyer.h"

#include "keyer/keyer.h"

namespace vk {

HamlibKeyer::HamlibKeyer(RigEngine& engine, std::function<int()> rigNumber, QObject* parent)
    : KeyerEngine(parent), m_engine(engine), m_rigNumber(std::move(rigNumber)) {
  // Writes from other origins on the same engine are ignored. A voice write refused as unsupported
  // sets m_noVoice, so playVoice answers false from then on, and only the no-voice text is emitted
  // for it, not the engine's description.
  connect(&engine, &RigEngine::WriteRefused, this, [this](int, const RigWrite& write, const QString& description) {
    if (write.origin != this)
      return;
    if (write.kind == RigWriteKind::KeySpeed)
      m_wpmSent = 0; // try again with the next text
    if (write.kind == RigWriteKind::VoiceMem && write.unsupported) {
      m_noVoice = true;
      emit refused(KeyerNoVoiceText());
      return;
    }
    emit refused(description);
  });
  // The rig gets the speed as soon as it answers, not with the first text.
  connect(&engine, &RigEngine::StatusChange, this, [this](int number) {
    // Without a rigNumber function, rig 1 is meant, the same as in rig().
    if (number != (m_rigNumber ? m_rigNumber() : 1))
      return;
    if (rig()->ConnectionStatus() != RigOnline)
      m_wpmSent = 0; // a rig that comes back gets it again
    sendSpeed();
  });
  connect(&engine, &RigEngine::WriteDone, this, [this](int, const RigWrite& write) {
    if (write.origin == this && write.kind == RigWriteKind::Morse)
      emit sent(write.text);
  });
}

Rig* HamlibKeyer::rig() const { return m_engine.rig(m_rigNumber ? m_rigNumber() : 1); }

void HamlibKeyer::post(RigWriteKind kind, long long value, const QString& text) {
  RigWrite w;
  w.kind = kind;
  w.value = value;
  w.origin = this;
  w.text = text;
  rig()->post(w);
}

QString HamlibKeyer::unavailable() const {
  const Rig* r = rig();
  if (r->ConnectionStatus() == RigOnline)
    return {};
  return QStringLiteral("Keyer: %1").arg(r->StatusText());
}

int HamlibKeyer::rigMode() const { return rig()->RigMode(); }

void HamlibKeyer::send(const QString& text) {
  if (text.isEmpty())
    return;
  if (const QString why = unavailable(); !why.isEmpty()) {
    emit refused(why);
    return;
  }
  if (!rig()->CanSendMorse()) {
    emit refused(QStringLiteral("Der Transceiver hat keinen eingebauten Keyer!"));
    return;
  }
  // The speed write is posted ahead of the Morse write whenever it differs from the one last
  // handed over. An m_wpm of 0 means no speed has been set yet, and then nothing is posted.
  if (m_wpm > 0 && m_wpm != m_wpmSent) {
    post(RigWriteKind::KeySpeed, m_wpm);
    m_wpmSent = m_wpm;
  }
  post(RigWriteKind::Morse, 0, text);
}

void HamlibKeyer::abort() { post(RigWriteKind::StopMorse, 0); }

void HamlibKeyer::setSpeed(int wpm) {
  m_wpm = wpm;
  sendSpeed();
}

void HamlibKeyer::sendSpeed() {
  // Unlike send, this gives up silently: with the rig offline or without a keyer, nothing is
  // posted and m_wpmSent stays as it was, so the next StatusChange or send tries again.
  if (m_wpm > 0 && m_wpm != m_wpmSent && rig()->ConnectionStatus() == RigOnline && rig()->CanSendMorse()) {
    post(RigWriteKind::KeySpeed, m_wpm);
    m_wpmSent = m_wpm;
  }
}

// The memory number is posted as given; Keyer passes its message index plus one.
bool HamlibKeyer::playVoice(int memory) {
  if (m_noVoice || !rig()->CanSendVoice())
    return false;
  post(RigWriteKind::VoiceMem, memory);
  return true;
}

} // namespace vk
