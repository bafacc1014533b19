#include "keyer/ui/keyerextension.h"

#include "keyer/cwdaemonkeyer.h"
#include "keyer/ui/keyersettingsdialog.h"
#include "rig/rigparams.h"
#include "rig/rigsettings.h"

#include <QLabel>

namespace vk {

KeyerExtension::KeyerExtension(std::function<RigEngine&()> rigEngine) : m_rigEngine(std::move(rigEngine)) {}

KeyerExtension::~KeyerExtension() = default;

void KeyerExtension::attach(MainWindowHost& host) {
  m_host = &host;
  MenuCommand settings;
  settings.caption = QStringLiteral("&Keyer...");
  settings.run = [this] {
    KeyerSettingsDialog dialog(m_host->session(), m_host->mainWidget());
    if (dialog.exec() == QDialog::Accepted)
      rebuild();
    m_host->focusCallField();
  };
  host.addCommand(settings);
  connect(&host, &MainWindowHost::started, this, &KeyerExtension::rebuild);
}

int KeyerExtension::rigNumber() const {
  return RigNumberFromSetting(
      m_host->session().settings.ReadNumber(QStringLiteral("EINSTELLUNGEN"), QStringLiteral("RigNummer")));
}

void KeyerExtension::rebuild() {
  m_keyer.reset();
  const KeyerSettings k = ReadKeyerSettings(m_host->session().settings);
  if (!k.on()) {
    // Off: the entry line's keys are its own again.
    m_host->setEntryKeyHook({});
    if (m_speed)
      m_speed->hide();
    return;
  }
  std::unique_ptr<KeyerEngine> cwdaemon;
  if (k.engine == KeyerEngineKind::CwDaemon)
    cwdaemon = std::make_unique<CwDaemonKeyer>(k.host, k.port);
  auto rig = std::make_unique<HamlibKeyer>(m_rigEngine(), [this] { return rigNumber(); });
  m_keyer = std::make_unique<Keyer>(k, std::move(cwdaemon), std::move(rig));
  connect(m_keyer.get(), &Keyer::status, this, [this](const QString& text) { m_host->showStatus(text); });
  if (!m_speed) {
    m_speed = new QLabel;
    m_speed->setObjectName(QStringLiteral("keyerSpeed"));
    m_speed->setToolTip(QStringLiteral("CW-Geschwindigkeit (Strg+Bild auf/ab)"));
    m_speed->setMinimumWidth(60);
    m_speed->setAlignment(Qt::AlignCenter);
    m_host->addStatusWidget(m_speed);
  }
  auto showSpeed = [this](int wpm) { m_speed->setText(QStringLiteral("%1 WPM").arg(wpm)); };
  showSpeed(m_keyer->wpm());
  m_speed->show();
  connect(m_keyer.get(), &Keyer::speedChanged, this, [this, showSpeed](int wpm) {
    showSpeed(wpm);
    m_host->session().settings.WriteText(kKeyerSection, QStringLiteral("WPM"), QString::number(wpm));
  });
  m_host->setEntryKeyHook([this](const EntryKeyPress& key) { return onKey(key); });
}

KeyerEntry KeyerExtension::entry() const {
  KeyerEntry e;
  e.call = m_host->entryText(EntryField::Call);
  e.rstSent = m_host->entryText(EntryField::RstSent);
  e.district = m_host->entryText(EntryField::District);
  e.mode = m_host->entryText(EntryField::Mode);
  e.op = m_host->entryText(EntryField::Operator);
  const StationHeader& h = m_host->session().store.Header;
  e.myCall = h.MyCall;
  e.myDistrict = h.MyBz;
  return e;
}

bool KeyerExtension::onKey(const EntryKeyPress& key) {
  if (!m_keyer)
    return false;
  if (key.modifiers == Qt::ControlModifier) {
    if (key.key >= Qt::Key_F1 && key.key < Qt::Key_F1 + kKeyerMessageCount) {
      if (!key.autoRepeat)
        m_keyer->message(key.key - Qt::Key_F1, entry());
      return true;
    }
    if (key.key == Qt::Key_PageUp || key.key == Qt::Key_PageDown) {
      m_keyer->changeSpeed(key.key == Qt::Key_PageUp ? kKeyerWpmStep : -kKeyerWpmStep);
      return true;
    }
    return false;
  }
  if (key.modifiers != Qt::NoModifier)
    return false;
  if (key.key == Qt::Key_Escape) {
    m_keyer->abort();
    return true;
  }
  if ((key.key == Qt::Key_Return || key.key == Qt::Key_Enter) && m_keyer->settings().esm &&
      key.field != EntryField::Operator && !key.autoRepeat) {
    const KeyerEntry e = entry();
    const EsmStep step = EsmStepFor(e);
    if (step != EsmStep::TuAndLog) {
      m_keyer->message(EsmMessage(step), e);
      return true;
    }
    // TU only for a QSO that was logged; its placeholders are the values the
    // entry line held before acceptance emptied it.
    if (m_host->acceptEntryLine())
      m_keyer->message(EsmMessage(step), e);
    return true;
  }
  return false;
}

} // namespace vk
