#include "keyer/ui/keyersettingsdialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace vk {

namespace {
// The engines in the order of the list.
constexpr KeyerEngineKind kEngines[] = {KeyerEngineKind::Off, KeyerEngineKind::Hamlib, KeyerEngineKind::CwDaemon};
} // namespace

KeyerSettingsDialog::KeyerSettingsDialog(Session& session, QWidget* parent) : QDialog(parent), m_s(session) {
  setWindowTitle(QStringLiteral("Keyer einrichten"));
  const KeyerSettings k = ReadKeyerSettings(m_s.settings);
  auto* top = new QVBoxLayout(this);

  auto* engineGroup = new QGroupBox(QStringLiteral("Keyer"), this);
  auto* form = new QFormLayout(engineGroup);
  m_engine = new QComboBox(engineGroup);
  m_engine->setObjectName(QStringLiteral("engine"));
  m_engine->addItems({QStringLiteral("Aus"), QStringLiteral("Transceiver (Hamlib)"), QStringLiteral("cwdaemon")});
  for (int i = 0; i < 3; ++i)
    if (kEngines[i] == k.engine)
      m_engine->setCurrentIndex(i);
  m_host = new QLineEdit(k.host, engineGroup);
  m_host->setObjectName(QStringLiteral("host"));
  m_port = new QLineEdit(QString::number(k.port), engineGroup);
  m_port->setObjectName(QStringLiteral("port"));
  m_port->setMaxLength(5);
  m_wpm = new QLineEdit(QString::number(k.wpm), engineGroup);
  m_wpm->setObjectName(QStringLiteral("wpm"));
  m_wpm->setMaxLength(2);
  m_wpm->setToolTip(QStringLiteral("10 bis 50 WPM; Strg+Bild auf/ab ändert sie um 2"));
  m_esm = new QCheckBox(QStringLiteral("Enter sendet und loggt (CQ, Austausch, TU)"), engineGroup);
  m_esm->setObjectName(QStringLiteral("esm"));
  m_esm->setChecked(k.esm);
  form->addRow(QStringLiteral("Senden über"), m_engine);
  form->addRow(QStringLiteral("cwdaemon Rechner"), m_host);
  form->addRow(QStringLiteral("cwdaemon Port"), m_port);
  form->addRow(QStringLiteral("Geschwindigkeit (WPM)"), m_wpm);
  form->addRow(m_esm);
  top->addWidget(engineGroup);

  auto* messageGroup = new QGroupBox(QStringLiteral("CW-Texte (in SSB die Sprachspeicher 1-8 des Transceivers)"), this);
  auto* messages = new QFormLayout(messageGroup);
  for (int i = 0; i < kKeyerMessageCount; ++i) {
    auto* edit = new QLineEdit(k.messages[size_t(i)], messageGroup);
    edit->setObjectName(QStringLiteral("message%1").arg(i + 1));
    edit->setMinimumWidth(360);
    m_messages[size_t(i)] = edit;
    messages->addRow(QStringLiteral("Strg+F%1").arg(i + 1), edit);
  }
  auto* hint = new QLabel(QStringLiteral("Platzhalter: {MYCALL} {MYBZ} {CALL} {RST} {OP}"), messageGroup);
  messages->addRow(hint);
  top->addWidget(messageGroup);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
  buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Abbrechen"));
  connect(buttons, &QDialogButtonBox::accepted, this, &KeyerSettingsDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &KeyerSettingsDialog::reject);
  top->addWidget(buttons);
  connect(m_engine, &QComboBox::currentIndexChanged, this, &KeyerSettingsDialog::engineChanged);
  engineChanged();
}

void KeyerSettingsDialog::engineChanged() {
  const bool cwdaemon = kEngines[m_engine->currentIndex()] == KeyerEngineKind::CwDaemon;
  m_host->setEnabled(cwdaemon);
  m_port->setEnabled(cwdaemon);
}

KeyerSettings KeyerSettingsDialog::values() const {
  KeyerSettings k;
  k.engine = kEngines[std::max(0, m_engine->currentIndex())];
  k.host = m_host->text().trimmed();
  k.port = m_port->text().trimmed().toInt();
  k.wpm = m_wpm->text().trimmed().toInt();
  k.esm = m_esm->isChecked();
  for (int i = 0; i < kKeyerMessageCount; ++i)
    k.messages[size_t(i)] = m_messages[size_t(i)]->text();
  return k;
}

bool KeyerSettingsDialog::save() {
  const QString problem = CheckKeyerSettings(m_host->text().trimmed(), m_port->text(), m_wpm->text());
  if (!problem.isEmpty()) {
    m_s.prompter->message(problem, Icon::Critical, Buttons::Ok);
    return false;
  }
  WriteKeyerSettings(m_s.settings, values());
  return true;
}

void KeyerSettingsDialog::accept() {
  if (save())
    QDialog::accept();
}

} // namespace vk
