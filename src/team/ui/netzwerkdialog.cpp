/*
 * Shows the stored team settings in editable fields and writes them back only when OK is pressed
 * and the values pass the check. The constructor reads the settings once through the Session, and
 * values() reads the widgets again, so both the test and accept() work on the unsaved edits.
 * testConnection() checks the values, probes the broker once, and shows the outcome in the result
 * label. accept() checks the values only while sharing is switched on, then writes them before it
 * closes the dialog.
 */
#include "team/ui/netzwerkdialog.h"

#include "team/teamsync.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace vk {

// The Session is kept by reference and used again by the browse button, the test and accept(), so
// it must outlive the dialog. Every widget starts from the values ReadTeamSettings returns.
NetzwerkDialog::NetzwerkDialog(Session& session, QWidget* parent) : QDialog(parent), m_s(session) {
  setWindowTitle(QStringLiteral("Netzwerk einrichten"));
  const TeamSettings t = ReadTeamSettings(m_s.settings);
  auto* top = new QVBoxLayout(this);
  auto* form = new QFormLayout;
  // The edits are parented to the dialog, which owns them. The object name lets each field be
  // found with findChild.
  auto edit = [this](const QString& name, const QString& text) {
    auto* e = new QLineEdit(text, this);
    e->setObjectName(name);
    return e;
  };
  m_active = new QCheckBox(QStringLiteral("Log mit den anderen Stationen des Teams teilen"), this);
  m_active->setObjectName(QStringLiteral("active"));
  m_active->setChecked(t.active);
  m_broker = edit(QStringLiteral("broker"), t.broker);
  m_broker->setPlaceholderText(QStringLiteral("Rechner oder Rechner:Port (1883)"));
  m_station = edit(QStringLiteral("station"), t.station);
  m_team = edit(QStringLiteral("team"), t.team);
  // This is only a placeholder built from the log's own call and the clock's year. An empty field
  // stays empty in values().
  m_team->setPlaceholderText(DefaultTeamName(m_s.store.Header.MyCall, m_s.clock->now().date().year()) +
                             QStringLiteral(" (Vorgabe)"));
  m_user = edit(QStringLiteral("user"), t.user);
  m_password = edit(QStringLiteral("password"), t.password);
  m_password->setEchoMode(QLineEdit::Password);
  m_tls = new QCheckBox(QStringLiteral("TLS verwenden"), this);
  m_tls->setObjectName(QStringLiteral("tls"));
  m_tls->setChecked(t.tls);
  m_caFile = edit(QStringLiteral("caFile"), t.caFile);
  auto* browse = new QPushButton(QStringLiteral("..."), this);
  auto* caRow = new QHBoxLayout;
  caRow->addWidget(m_caFile, 1);
  caRow->addWidget(browse);
  connect(browse, &QPushButton::clicked, this, [this] {
    // The file dialog opens in the folder of the CA path now shown. An empty answer, as from
    // cancelling, keeps the old text.
    const QString file = m_s.prompter->openFile(QStringLiteral("Zertifikate (*.pem *.crt);;Alle Dateien (*)"),
                                                QFileInfo(m_caFile->text()).absolutePath(), QStringLiteral("CA-Datei"));
    if (!file.isEmpty())
      m_caFile->setText(file);
  });
  form->addRow(m_active);
  form->addRow(QStringLiteral("Broker"), m_broker);
  form->addRow(QStringLiteral("Station"), m_station);
  form->addRow(QStringLiteral("Team"), m_team);
  form->addRow(QStringLiteral("Benutzer"), m_user);
  form->addRow(QStringLiteral("Passwort"), m_password);
  form->addRow(m_tls);
  form->addRow(QStringLiteral("CA-Datei"), caRow);
  top->addLayout(form);

  auto* test = new QPushButton(QStringLiteral("Verbindung &testen"), this);
  test->setObjectName(QStringLiteral("test"));
  m_result = new QLabel(this);
  m_result->setObjectName(QStringLiteral("result"));
  auto* testRow = new QHBoxLayout;
  testRow->addWidget(test);
  testRow->addWidget(m_result, 1);
  top->addLayout(testRow);
  connect(test, &QPushButton::clicked, this, &NetzwerkDialog::testConnection);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
  buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Abbrechen"));
  connect(buttons, &QDialogButtonBox::accepted, this, &NetzwerkDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &NetzwerkDialog::reject);
  top->addWidget(buttons);
}

// The values are read from the widgets, not from the stored settings. Every text is trimmed except
// the password, which keeps its leading and trailing spaces as typed.
TeamSettings NetzwerkDialog::values() const {
  TeamSettings t;
  t.active = m_active->isChecked();
  t.broker = m_broker->text().trimmed();
  t.station = m_station->text().trimmed();
  t.team = m_team->text().trimmed();
  t.user = m_user->text().trimmed();
  t.password = m_password->text();
  t.tls = m_tls->isChecked();
  t.caFile = m_caFile->text().trimmed();
  return t;
}

// A value that fails CheckTeamSettings is only reported in the label, and no connection is tried.
// Otherwise ProbeBroker runs synchronously, and an empty reason from it counts as success.
void NetzwerkDialog::testConnection() {
  const TeamSettings t = values();
  const QString problem = CheckTeamSettings(t);
  if (!problem.isEmpty()) {
    m_result->setText(problem);
    return;
  }
  m_result->setText(QStringLiteral("Verbinde ..."));
  QString reason;
  {
    // The block limits the busy pointer to the probe, so the pointer is restored before the
    // outcome is shown.
    BusyPointer busy(*m_s.prompter);
    reason = ProbeBroker(t);
  }
  m_result->setText(reason.isEmpty() ? QStringLiteral("Verbindung zum Broker hergestellt.")
                                     : QStringLiteral("Keine Verbindung: %1").arg(reason));
}

// While sharing is off, any values are saved unchecked. While it is on, a failing check shows a
// warning and the dialog stays open. The settings are written before QDialog::accept, so exec()
// returning Accepted means they are already stored.
void NetzwerkDialog::accept() {
  const TeamSettings t = values();
  // Switched off, the other values need not be complete.
  const QString problem = t.active ? CheckTeamSettings(t) : QString();
  if (!problem.isEmpty()) {
    m_s.prompter->message(problem, Icon::Warning, Buttons::Ok);
    return;
  }
  WriteTeamSettings(m_s.settings, t);
  QDialog::accept();
}

} // namespace vk
