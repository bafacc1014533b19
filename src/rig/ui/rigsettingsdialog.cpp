/*
 * Edits the Hamlib settings of rig 1 and rig 2 side by side: a filter field that refills the model
 * list, a port field and an editable speed box. The chosen model is kept in RigBox::chosen, apart
 * from the list's selection, so it outlives a filter that hides it. OK runs save, which checks
 * both rigs before writing either, and RunRigSettings then passes both configs to the engine.
 */
#include "rig/ui/rigsettingsdialog.h"

#include "rig/hamlibengine.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace vk {

RigSettingsDialog::RigSettingsDialog(Session& session, QWidget* parent)
    : QDialog(parent), m_s(session), m_all(RigModels()) {
  setWindowTitle(QStringLiteral("Transceiver einrichten (Hamlib)"));
  auto* top = new QVBoxLayout(this);
  auto* row = new QHBoxLayout;
  for (int n = 1; n <= 2; ++n) {
    // Rig numbers are 1 and 2; their boxes sit at index 0 and 1.
    RigBox& box = m_rigs[size_t(n - 1)];
    const RigConfig c = ReadRigConfig(m_s.settings, n);
    box.chosen = c.model;
    auto* group = new QGroupBox(QStringLiteral("Rig %1").arg(n), this);
    auto* form = new QFormLayout(group);
    box.filter = new QLineEdit(group);
    box.filter->setObjectName(QStringLiteral("filter%1").arg(n));
    box.filter->setPlaceholderText(QStringLiteral("Suchen (Hersteller, Modell, Nummer)"));
    box.models = new QListWidget(group);
    box.models->setObjectName(QStringLiteral("models%1").arg(n));
    box.models->setMinimumSize(320, 220);
    box.port = new QLineEdit(c.port, group);
    box.port->setObjectName(QStringLiteral("port%1").arg(n));
    box.port->setPlaceholderText(QStringLiteral("/dev/ttyUSB0 oder localhost:4532"));
    box.speed = new QComboBox(group);
    box.speed->setObjectName(QStringLiteral("speed%1").arg(n));
    box.speed->setEditable(true);
    box.speed->addItems({QStringLiteral("0"), QStringLiteral("4800"), QStringLiteral("9600"), QStringLiteral("19200"),
                         QStringLiteral("38400"), QStringLiteral("57600"), QStringLiteral("115200")});
    box.speed->setCurrentText(QString::number(c.speed));
    box.speed->setToolTip(QStringLiteral("0 = Vorgabe des Modells"));
    form->addRow(QStringLiteral("Modell"), box.filter);
    form->addRow(box.models);
    form->addRow(QStringLiteral("Port"), box.port);
    form->addRow(QStringLiteral("Geschwindigkeit"), box.speed);
    connect(box.filter, &QLineEdit::textChanged, this, [this, n] { fillModels(m_rigs[size_t(n - 1)]); });
    connect(box.models, &QListWidget::currentRowChanged, this, [this, n](int r) {
      RigBox& b = m_rigs[size_t(n - 1)];
      // A row of -1 (list cleared or nothing current) keeps the earlier choice, so typing a filter
      // that matches nothing does not lose the model.
      if (r >= 0)
        b.chosen = b.models->item(r)->data(Qt::UserRole).toInt();
    });
    fillModels(box);
    row->addWidget(group);
  }
  top->addLayout(row);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
  buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Abbrechen"));
  connect(buttons, &QDialogButtonBox::accepted, this, &RigSettingsDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &RigSettingsDialog::reject);
  top->addWidget(buttons);
}

// Signals are blocked while the list is cleared and refilled, so currentRowChanged cannot
// overwrite chosen with a passing row; the saved chosen value then reselects its item if the
// filter still shows it.
void RigSettingsDialog::fillModels(RigBox& box) {
  const int chosen = box.chosen;
  box.models->blockSignals(true);
  box.models->clear();
  // Model 0, "no rig", is always the first entry and is never filtered out.
  auto* none = new QListWidgetItem(QStringLiteral("(kein Transceiver)"), box.models);
  none->setData(Qt::UserRole, 0);
  for (const RigModelInfo& m : FilterRigModels(m_all, box.filter->text())) {
    auto* item = new QListWidgetItem(m.display(), box.models);
    item->setData(Qt::UserRole, m.model);
    if (m.model == chosen)
      box.models->setCurrentItem(item);
  }
  if (chosen == 0)
    box.models->setCurrentItem(none);
  box.models->blockSignals(false);
  if (box.models->currentItem())
    box.models->scrollToItem(box.models->currentItem());
}

RigConfig RigSettingsDialog::config(int rigNumber) const {
  const RigBox& box = m_rigs[size_t(rigNumber - 1)];
  RigConfig c;
  c.model = box.chosen;
  c.port = box.port->text().trimmed();
  // Text that is not a number becomes 0; the raw speed text also goes to CheckRigConfig beside the
  // parsed config.
  c.speed = box.speed->currentText().trimmed().toInt();
  return c;
}

bool RigSettingsDialog::save() {
  // Both rigs are checked before either is written: a problem with rig 2 leaves rig 1's stored
  // settings unchanged too, and only the first problem is shown.
  for (int n = 1; n <= 2; ++n) {
    const QString problem = CheckRigConfig(config(n), m_rigs[size_t(n - 1)].speed->currentText());
    if (!problem.isEmpty()) {
      m_s.prompter->message(problem, Icon::Critical, Buttons::Ok);
      return false;
    }
  }
  for (int n = 1; n <= 2; ++n)
    WriteRigConfig(m_s.settings, n, config(n));
  return true;
}

void RigSettingsDialog::accept() {
  // When save fails the dialog stays open with the values as entered.
  if (save())
    QDialog::accept();
}

bool RunRigSettings(Session& session, HamlibEngine& engine, QWidget* parent) {
  RigSettingsDialog dialog(session, parent);
  // On Cancel nothing is stored and the engine keeps its rigs; after OK it is configured with
  // exactly the values just saved.
  if (dialog.exec() != QDialog::Accepted)
    return false;
  for (int n = 1; n <= 2; ++n)
    engine.configure(n, dialog.config(n));
  return true;
}

} // namespace vk
