/*
 * Connects the keyer to the main window. attach registers the settings command and the host's
 * signals. build creates the speed field, the status label and the message bar once. rebuild
 * replaces the Keyer from the stored settings whenever the host starts or the dialog is accepted.
 * Keys arrive two ways: an application-wide event filter that ends auto-CQ and handles Escape for
 * any widget of the main window, and the entry key hook that rebuild installs, which handles the
 * Ctrl keys, auto-CQ and Enter. m_exchangeCall holds the call the exchange went out for; entry()
 * compares against it so that Enter moves on to TU.
 */
#include "keyer/ui/keyerextension.h"

#include "keyer/cwdaemonkeyer.h"
#include "keyer/ui/keyersettingsdialog.h"
#include "rig/rigparams.h"
#include "rig/rigsettings.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>

namespace vk {

namespace {
bool IsAutoCqKey(int key, Qt::KeyboardModifiers mods) {
  // The modifiers must match exactly, so Ctrl+Shift+Alt+F1 does not start auto-CQ.
  return key == Qt::Key_F1 && mods == (Qt::ControlModifier | Qt::ShiftModifier);
}
constexpr int kStatusWidth = 180; // pixels of the keyer's reason in the status row
const QString kSendingStyle = QStringLiteral("background-color: rgb(255,255,0); font-weight: bold;");
} // namespace

KeyerExtension::KeyerExtension(std::function<RigEngine&()> rigEngine) : m_rigEngine(std::move(rigEngine)) {
  // Single-shot because each tick computes its own delay from the length of the CQ text.
  m_autoCq.setSingleShot(true);
  connect(&m_autoCq, &QTimer::timeout, this, &KeyerExtension::autoCqTick);
}

KeyerExtension::~KeyerExtension() {
  // qApp may already be gone when the extension is destroyed after the application object.
  if (qApp)
    qApp->removeEventFilter(this);
}

void KeyerExtension::attach(MainWindowHost& host) {
  m_host = &host;
  m_main = host.mainWidget();
  MenuCommand settings;
  settings.caption = QStringLiteral("&Keyer...");
  settings.run = [this] {
    KeyerSettingsDialog dialog(m_host->session(), m_host->mainWidget());
    dialog.setEntry([this] { return entry(); });
    // Tests go through the keyer as it was before this dialog's changes were saved, hence the
    // refusal while it is off. The status is cleared first, so the returned label text is empty
    // when the keyer took the message.
    dialog.setTest([this](int index, const QString& cwText) -> QString {
      if (!m_keyer)
        return QStringLiteral("Der Keyer ist ausgeschaltet: erst speichern, dann testen.");
      showKeyerStatus(QString());
      m_keyer->message(index, cwText, entry());
      return m_status ? m_status->text() : QString();
    });
    // The keyer is rebuilt only on OK; focus returns to the call field either way.
    if (dialog.exec() == QDialog::Accepted)
      rebuild();
    m_host->focusCallField();
  };
  host.addCommand(settings);
  connect(&host, &MainWindowHost::started, this, &KeyerExtension::rebuild);
  // The exchange belongs to the call it was sent for.
  connect(&host, &MainWindowHost::callTextChanged, this, [this](const QString& text) {
    if (text.trimmed().toUpper() != m_exchangeCall)
      m_exchangeCall.clear();
  });
  connect(&host, &MainWindowHost::qsoAccepted, this, [this] { m_exchangeCall.clear(); });
  build();
  qApp->installEventFilter(this);
}

void KeyerExtension::build() {
  m_speed = new QSpinBox;
  m_speed->setObjectName(QStringLiteral("keyerSpeed"));
  m_speed->setToolTip(QStringLiteral("CW-Geschwindigkeit: eintippen und Enter, oder Strg+Bild auf/ab"));
  m_speed->setRange(kKeyerMinWpm, kKeyerMaxWpm);
  m_speed->setSuffix(QStringLiteral(" WPM"));
  // Without keyboard tracking, valueChanged fires only on Enter or focus loss, so typing "25" does
  // not first set the speed to 2.
  m_speed->setKeyboardTracking(false);
  // Click focus keeps Tab in the entry line from landing in the speed field.
  m_speed->setFocusPolicy(Qt::ClickFocus);
  m_speed->setMinimumWidth(80);
  connect(m_speed, &QSpinBox::valueChanged, this, [this](int wpm) {
    if (m_keyer)
      m_keyer->setWpm(wpm);
  });
  connect(m_speed, &QSpinBox::editingFinished, this, [this] {
    // editingFinished also fires when focus leaves the field; the focus check returns it to the
    // call field only after Enter inside the field.
    if (m_speed->hasFocus())
      m_host->focusCallField();
  });
  m_host->addStatusWidget(m_speed);
  // The speed field, status label and bar stay hidden until rebuild finds the keyer switched on.
  m_speed->hide();

  m_status = new QLabel;
  m_status->setObjectName(QStringLiteral("keyerStatus"));
  m_status->setStyleSheet(QStringLiteral("color: rgb(160,0,0);"));
  m_host->addStatusWidget(m_status);
  m_status->hide();

  m_bar = new QWidget;
  m_bar->setObjectName(QStringLiteral("keyerBar"));
  auto* layout = new QHBoxLayout(m_bar);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(2);
  for (int i = 0; i < kKeyerMessageCount; ++i) {
    auto* b = new QPushButton(m_bar);
    b->setObjectName(QStringLiteral("keyerMessage%1").arg(i + 1));
    b->setFocusPolicy(Qt::NoFocus);
    connect(b, &QPushButton::clicked, this, [this, i] { send(i); });
    layout->addWidget(b, 1);
    m_buttons[size_t(i)] = b;
  }
  m_host->addEntryBar(m_bar);
  m_bar->hide();
}

int KeyerExtension::rigNumber() const {
  return RigNumberFromSetting(
      m_host->session().settings.ReadNumber(QStringLiteral("EINSTELLUNGEN"), QStringLiteral("RigNummer")));
}

void KeyerExtension::rebuild() {
  // Auto-CQ stops before the old keyer is destroyed, since each tick uses m_keyer. The keyer's
  // connections end with it.
  stopAutoCq();
  m_keyer.reset();
  m_exchangeCall.clear();
  showKeyerStatus(QString());
  const KeyerSettings k = ReadKeyerSettings(m_host->session().settings);
  if (!k.on()) {
    // Off: the entry line's keys are its own again, the window as before.
    m_host->setEntryKeyHook({});
    m_speed->hide();
    m_bar->hide();
    return;
  }
  std::unique_ptr<KeyerEngine> cwdaemon;
  // cwdaemon is created only when chosen, but the Hamlib keyer is created in every case. The rig
  // number is read through a lambda at each use, so a changed rig setting applies without a
  // rebuild.
  if (k.engine == KeyerEngineKind::CwDaemon)
    cwdaemon = std::make_unique<CwDaemonKeyer>(k.host, k.port);
  auto rig = std::make_unique<HamlibKeyer>(m_rigEngine(), [this] { return rigNumber(); });
  m_keyer = std::make_unique<Keyer>(k, std::move(cwdaemon), std::move(rig));
  connect(m_keyer.get(), &Keyer::status, this, &KeyerExtension::showKeyerStatus);
  connect(m_keyer.get(), &Keyer::sendingChanged, this, &KeyerExtension::showSending);
  {
    // The blocker keeps the value set here from being sent back to the keyer through valueChanged.
    const QSignalBlocker block(m_speed);
    m_speed->setValue(m_keyer->wpm());
  }
  m_speed->show();
  // A speed change made by the keyer (Ctrl+PageUp/PageDown) is shown and stored as "WPM"; the
  // blocker again prevents an echo back to setWpm.
  connect(m_keyer.get(), &Keyer::speedChanged, this, [this](int wpm) {
    const QSignalBlocker block(m_speed);
    m_speed->setValue(wpm);
    m_host->session().settings.WriteText(kKeyerSection, QStringLiteral("WPM"), QString::number(wpm));
  });
  showNames();
  showSending(-1);
  m_bar->show();
  m_host->setEntryKeyHook([this](const EntryKeyPress& key) { return onKey(key); });
  // Shown after the clearing at the start, so a settings problem stays visible.
  if (!k.problem.isEmpty())
    showKeyerStatus(k.problem);
}

void KeyerExtension::showNames() {
  const KeyerSettings& k = m_keyer->settings();
  for (int i = 0; i < kKeyerMessageCount; ++i) {
    const QString name = k.names[size_t(i)].trimmed();
    QPushButton* b = m_buttons[size_t(i)];
    // A button without a name is labelled by its key, such as "F1".
    b->setText(name.isEmpty() ? QStringLiteral("F%1").arg(i + 1) : name);
    QString tip = QStringLiteral("Strg+F%1\nCW: %2").arg(i + 1).arg(k.messages[size_t(i)]);
    if (!k.voiceTexts[size_t(i)].trimmed().isEmpty())
      tip += QStringLiteral("\nSSB: %1").arg(k.voiceTexts[size_t(i)]);
    b->setToolTip(tip);
  }
}

// An index of -1 marks no button.
void KeyerExtension::showSending(int index) {
  for (int i = 0; i < kKeyerMessageCount; ++i) {
    QPushButton* b = m_buttons[size_t(i)];
    const bool on = i == index;
    b->setProperty("sending", on);
    b->setStyleSheet(on ? kSendingStyle : QString());
  }
}

void KeyerExtension::showKeyerStatus(const QString& text) {
  if (!m_status)
    return;
  // Beside the dupe warning, which keeps its room: a long reason is cut, the
  // whole of it in the tooltip.
  m_status->setText(m_status->fontMetrics().elidedText(text, Qt::ElideRight, kStatusWidth));
  m_status->setToolTip(text);
  m_status->setVisible(!text.isEmpty());
}

KeyerEntry KeyerExtension::entry() const {
  KeyerEntry e;
  e.call = m_host->entryText(EntryField::Call);
  e.rstSent = m_host->entryText(EntryField::RstSent);
  e.district = m_host->entryText(EntryField::District);
  e.districtTyped = m_host->fieldTyped(EntryField::District);
  e.mode = m_host->entryText(EntryField::Mode);
  e.op = m_host->entryText(EntryField::Operator);
  const StationHeader& h = m_host->session().store.Header;
  e.myCall = h.MyCall;
  e.myDistrict = h.MyBz;
  // Compared after trimming and upper-casing: an exchange sent to "dl1abc" still counts when the
  // field holds "DL1ABC ".
  e.exchangeSent = !m_exchangeCall.isEmpty() && m_exchangeCall == e.call.trimmed().toUpper();
  return e;
}

void KeyerExtension::send(int index) {
  if (!m_keyer)
    return;
  // A refusal stays until the next message key.
  showKeyerStatus(QString());
  const KeyerEntry e = entry();
  // The call is recorded only when the keyer took the message, the message is the exchange's, and
  // a call is present, so Ctrl+F2 counts just as Enter does.
  if (m_keyer->message(index, e) && index == EsmMessage(EsmStep::Exchange) && !IsEmptyCall(e.call))
    m_exchangeCall = e.call.trimmed().toUpper();
}

void KeyerExtension::startAutoCq() {
  m_autoCqOn = true;
  // The first CQ goes out at once, and the timer spaces out the rest.
  autoCqTick();
}

void KeyerExtension::stopAutoCq() {
  m_autoCqOn = false;
  m_autoCq.stop();
}

void KeyerExtension::autoCqTick() {
  if (!m_autoCqOn || !m_keyer)
    return;
  showKeyerStatus(QString());
  const KeyerEntry e = entry();
  // A refused CQ ends auto-CQ instead of retrying at every tick.
  if (!m_keyer->message(0, e)) {
    stopAutoCq();
    return;
  }
  // The next CQ when this one is keyed and the pause is over (a voice
  // memory's length is the rig's: there the pause counts from its start).
  const int keying = KeyerModeOf(e) == KeyerMode::Cw ? MorseMs(m_keyer->preview(0, e), m_keyer->wpm()) : 0;
  m_autoCq.start(keying + m_keyer->settings().autoCqSeconds * 1000);
}

bool KeyerExtension::eventFilter(QObject* watched, QEvent* event) {
  // Returning false never swallows the key, so the widget still receives it.
  if (event->type() != QEvent::KeyPress || !m_keyer || !m_main)
    return false;
  auto* w = qobject_cast<QWidget*>(watched);
  // Keys in other windows, such as the settings dialog, are ignored, so Escape there still closes
  // the dialog.
  if (!w || w->window() != m_main)
    return false;
  const auto* k = static_cast<QKeyEvent*>(event);
  const Qt::KeyboardModifiers mods = k->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
  const int key = k->key();
  // A bare modifier press does not end auto-CQ, so holding Ctrl+Shift for the start key does not
  // stop it.
  if (key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt || key == Qt::Key_Meta)
    return false;
  // Any key typed ends the automatic CQ.
  if (autoCqRunning() && !IsAutoCqKey(key, mods))
    stopAutoCq();
  if (key == Qt::Key_Escape && mods == Qt::NoModifier) {
    // Stops CW and a playing voice memory, wherever the focus is.
    m_keyer->abort();
    // Consumed so that the main window does not act on Escape as well.
    return true;
  }
  return false;
}

bool KeyerExtension::onKey(const EntryKeyPress& key) {
  if (!m_keyer)
    return false;
  if (IsAutoCqKey(key.key, key.modifiers)) {
    // Auto-repeat is swallowed without restarting, so holding the key sends one CQ cycle.
    if (!key.autoRepeat)
      startAutoCq();
    return true;
  }
  if (key.modifiers == Qt::ControlModifier) {
    // Relies on the function key codes being consecutive, with Key_F1 + kKeyerMessageCount as the
    // first key past the range.
    if (key.key >= Qt::Key_F1 && key.key < Qt::Key_F1 + kKeyerMessageCount) {
      if (!key.autoRepeat)
        send(key.key - Qt::Key_F1);
      return true;
    }
    if (key.key == Qt::Key_F9) {
      // lastMessage is negative until a message has been sent.
      if (!key.autoRepeat && m_keyer->lastMessage() >= 0)
        send(m_keyer->lastMessage());
      return true;
    }
    if (key.key == Qt::Key_PageUp || key.key == Qt::Key_PageDown) {
      m_keyer->changeSpeed(key.key == Qt::Key_PageUp ? kKeyerWpmStep : -kKeyerWpmStep);
      return true;
    }
    // Any other Ctrl key stays with the entry line.
    return false;
  }
  if (key.modifiers != Qt::NoModifier)
    return false;
  // Enter in the operator field keeps its usual meaning. e is taken here, before acceptance
  // empties the line.
  if ((key.key == Qt::Key_Return || key.key == Qt::Key_Enter) && m_keyer->settings().esm &&
      key.field != EntryField::Operator && !key.autoRepeat) {
    const KeyerEntry e = entry();
    const EsmStep step = EsmStepFor(e);
    if (step == EsmStep::Cq) {
      send(EsmMessage(step));
      return true;
    }
    if (step == EsmStep::Exchange) {
      send(EsmMessage(step));
      // The district comes next.
      m_host->focusEntryField(EntryField::District);
      return true;
    }
    // TU only for a QSO that was logged; its placeholders are the values the
    // entry line held before acceptance emptied it.
    if (m_host->acceptEntryLine()) {
      showKeyerStatus(QString());
      // Uses e as it was before acceptEntryLine, so {CALL} and {RST} still hold the logged QSO's
      // values.
      m_keyer->message(EsmMessage(step), e);
    }
    return true;
  }
  return false;
}

} // namespace vk
