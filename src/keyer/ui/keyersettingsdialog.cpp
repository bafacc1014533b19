/*
 * Builds the keyer settings form from ReadKeyerSettings, keeps a live preview under each CW text,
 * and writes the values back only when accept's checks pass. kEngines and kCuts map combo-box rows
 * to enum values in both directions, so their order must match the items added to the boxes.
 * updatePreviews runs on each text or cut change and when setEntry supplies the entry line. Testen
 * calls the callback given to setTest. values gathers the fields without checking them, and save
 * runs the checks before storing.
 */
#include "keyer/ui/keyersettingsdialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace vk {

namespace {
// The engines in the order of the list.
constexpr KeyerEngineKind kEngines[] = {KeyerEngineKind::Off, KeyerEngineKind::Hamlib, KeyerEngineKind::CwDaemon};
// Same order as the items of the cut box: none, 9 as N, 9 and 0.
constexpr CutNumbers kCuts[] = {CutNumbers::None, CutNumbers::Nine, CutNumbers::NineAndZero};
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
  // A stored engine missing from the list leaves the box on its first row.
  for (int i = 0; i < 3; ++i)
    if (kEngines[i] == k.engine)
      m_engine->setCurrentIndex(i);
  m_host = new QLineEdit(k.host, engineGroup);
  m_host->setObjectName(QStringLiteral("host"));
  m_port = new QLineEdit(QString::number(k.port), engineGroup);
  m_port->setObjectName(QStringLiteral("port"));
  // Max lengths only limit the number of digits typed; save checks the ranges.
  m_port->setMaxLength(5);
  m_wpm = new QLineEdit(QString::number(k.wpm), engineGroup);
  m_wpm->setObjectName(QStringLiteral("wpm"));
  m_wpm->setMaxLength(2);
  m_wpm->setToolTip(QStringLiteral("10 bis 50 WPM; Strg+Bild auf/ab ändert sie um 2"));
  m_cut = new QComboBox(engineGroup);
  m_cut->setObjectName(QStringLiteral("cut"));
  m_cut->addItems(
      {QStringLiteral("keine (599)"), QStringLiteral("9 als N (5NN)"), QStringLiteral("9 als N, 0 als T (5NN, 1T)")});
  for (int i = 0; i < 3; ++i)
    if (kCuts[i] == k.cut)
      m_cut->setCurrentIndex(i);
  m_autoCq = new QLineEdit(QString::number(k.autoCqSeconds), engineGroup);
  m_autoCq->setObjectName(QStringLiteral("autoCq"));
  m_autoCq->setMaxLength(2);
  m_autoCq->setToolTip(QStringLiteral("Strg+Umschalt+F1 ruft CQ mit dieser Pause, bis eine Taste gedrückt wird"));
  m_esm = new QCheckBox(QStringLiteral("Enter sendet und loggt (CQ, Austausch, TU)"), engineGroup);
  m_esm->setObjectName(QStringLiteral("esm"));
  m_esm->setChecked(k.esm);
  form->addRow(QStringLiteral("Senden über"), m_engine);
  form->addRow(QStringLiteral("cwdaemon Rechner"), m_host);
  form->addRow(QStringLiteral("cwdaemon Port"), m_port);
  form->addRow(QStringLiteral("Geschwindigkeit (WPM)"), m_wpm);
  form->addRow(QStringLiteral("Kurze Ziffern im {RST}"), m_cut);
  form->addRow(QStringLiteral("Auto-CQ Pause (Sekunden)"), m_autoCq);
  form->addRow(m_esm);
  top->addWidget(engineGroup);

  auto* messageGroup =
      new QGroupBox(QStringLiteral("Texte (in SSB spielt der Transceiver seine Sprachspeicher 1-8)"), this);
  auto* grid = new QGridLayout(messageGroup);
  grid->addWidget(new QLabel(QStringLiteral("Name"), messageGroup), 0, 1);
  grid->addWidget(new QLabel(QStringLiteral("CW-Text"), messageGroup), 0, 2);
  grid->addWidget(new QLabel(QStringLiteral("SSB (Sprachspeicher)"), messageGroup), 0, 3);
  for (int i = 0; i < kKeyerMessageCount; ++i) {
    const size_t n = size_t(i);
    // Each message takes two grid rows: the edits on the first and its preview below, across the
    // CW, SSB and test columns. Message 0 uses rows 1 and 2, after the header row.
    const int row = 1 + 2 * i;
    grid->addWidget(new QLabel(QStringLiteral("Strg+F%1").arg(i + 1), messageGroup), row, 0);
    m_names[n] = new QLineEdit(k.names[n], messageGroup);
    m_names[n]->setObjectName(QStringLiteral("name%1").arg(i + 1));
    m_names[n]->setMaxLength(8);
    m_names[n]->setFixedWidth(70);
    m_messages[n] = new QLineEdit(k.messages[n], messageGroup);
    m_messages[n]->setObjectName(QStringLiteral("message%1").arg(i + 1));
    m_messages[n]->setMinimumWidth(300);
    m_voices[n] = new QLineEdit(k.voiceTexts[n], messageGroup);
    m_voices[n]->setObjectName(QStringLiteral("voice%1").arg(i + 1));
    m_voices[n]->setMinimumWidth(160);
    m_voices[n]->setToolTip(QStringLiteral("Was Sprachspeicher %1 des Transceivers sagt").arg(i + 1));
    m_tests[n] = new QPushButton(QStringLiteral("Testen"), messageGroup);
    m_tests[n]->setObjectName(QStringLiteral("test%1").arg(i + 1));
    m_previews[n] = new QLabel(messageGroup);
    m_previews[n]->setObjectName(QStringLiteral("preview%1").arg(i + 1));
    m_previews[n]->setTextFormat(Qt::PlainText);
    grid->addWidget(m_names[n], row, 1);
    grid->addWidget(m_messages[n], row, 2);
    grid->addWidget(m_voices[n], row, 3);
    grid->addWidget(m_tests[n], row, 4);
    grid->addWidget(m_previews[n], row + 1, 2, 1, 3);
    // Only CW text changes refresh the previews; names and voice texts do not affect them.
    connect(m_messages[n], &QLineEdit::textChanged, this, &KeyerSettingsDialog::updatePreviews);
    connect(m_tests[n], &QPushButton::clicked, this, [this, i] {
      if (!m_test)
        return;
      const QString said = m_test(i, m_messages[size_t(i)]->text());
      // A refusal from the keyer replaces the preview. An empty answer leaves the filled preview
      // in place.
      if (!said.isEmpty())
        m_previews[size_t(i)]->setText(said);
    });
  }
  auto* hint =
      new QLabel(QStringLiteral("Platzhalter: %1").arg(KeyerPlaceholders().join(QLatin1Char(' '))), messageGroup);
  grid->addWidget(hint, 1 + 2 * kKeyerMessageCount, 0, 1, 5);
  top->addWidget(messageGroup);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
  buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Abbrechen"));
  connect(buttons, &QDialogButtonBox::accepted, this, &KeyerSettingsDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &KeyerSettingsDialog::reject);
  top->addWidget(buttons);
  connect(m_engine, &QComboBox::currentIndexChanged, this, &KeyerSettingsDialog::engineChanged);
  connect(m_cut, &QComboBox::currentIndexChanged, this, &KeyerSettingsDialog::updatePreviews);
  // Sets the host and port fields' enabled state and a first preview before setEntry supplies the
  // entry line.
  engineChanged();
  updatePreviews();
}

void KeyerSettingsDialog::setEntry(std::function<KeyerEntry()> entry) {
  m_entry = std::move(entry);
  updatePreviews();
}

void KeyerSettingsDialog::setTest(std::function<QString(int, const QString&)> test) { m_test = std::move(test); }

void KeyerSettingsDialog::updatePreviews() {
  // Without an entry callback the entry is empty except for the own call and district from the log
  // header, so {MYCALL} and {MYBZ} still preview.
  KeyerEntry e = m_entry ? m_entry() : KeyerEntry{};
  if (!m_entry) {
    e.myCall = m_s.store.Header.MyCall;
    e.myDistrict = m_s.store.Header.MyBz;
  }
  // max guards against index -1 from an empty box.
  const CutNumbers cut = kCuts[std::max(0, m_cut->currentIndex())];
  for (int i = 0; i < kKeyerMessageCount; ++i) {
    const QString text = m_messages[size_t(i)]->text();
    const QStringList bad = UnsendableParts(text);
    QLabel* preview = m_previews[size_t(i)];
    // Any unsendable part replaces the preview entirely, naming each part once.
    if (bad.isEmpty()) {
      preview->setText(QStringLiteral("→ %1").arg(FillKeyerText(text, e, cut)));
      preview->setStyleSheet(QStringLiteral("color: rgb(0,0,128);"));
    } else {
      preview->setText(QStringLiteral("Kann nicht gesendet werden: %1").arg(bad.join(QLatin1Char(' '))));
      preview->setStyleSheet(QStringLiteral("color: rgb(200,0,0);"));
    }
  }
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
  // toInt gives 0 for text that is not a number. values does not check, while save checks before
  // calling it.
  k.port = m_port->text().trimmed().toInt();
  k.wpm = m_wpm->text().trimmed().toInt();
  k.cut = kCuts[std::max(0, m_cut->currentIndex())];
  k.autoCqSeconds = m_autoCq->text().trimmed().toInt();
  k.esm = m_esm->isChecked();
  for (int i = 0; i < kKeyerMessageCount; ++i) {
    k.names[size_t(i)] = m_names[size_t(i)]->text().trimmed();
    // Message and voice texts keep their blanks; FillKeyerText simplifies them when keying.
    k.messages[size_t(i)] = m_messages[size_t(i)]->text();
    k.voiceTexts[size_t(i)] = m_voices[size_t(i)]->text();
  }
  return k;
}

bool KeyerSettingsDialog::save() {
  // The checks run in order, and only the first problem found is shown. The host is checked
  // trimmed, and the port and speed as typed.
  QString problem = CheckKeyerSettings(m_host->text().trimmed(), m_port->text(), m_wpm->text());
  if (problem.isEmpty())
    problem = CheckAutoCqSeconds(m_autoCq->text());
  if (!problem.isEmpty()) {
    m_s.prompter->message(problem, Icon::Critical, Buttons::Ok);
    return false;
  }
  WriteKeyerSettings(m_s.settings, values());
  return true;
}

void KeyerSettingsDialog::accept() {
  // When save fails, the dialog stays open with the entered values.
  if (save())
    QDialog::accept();
}

} // namespace vk
