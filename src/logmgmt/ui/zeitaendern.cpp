/*
 * Runs the dialog that changes one property of many QSOs at once. The BulkChange member holds the
 * working copy and the rules. The dialog collects three things: the unit from the radio group, the
 * value from the combo and an optional start/end QSO range. It passes them to apply and redraws
 * the preview grid from the copy after each applied change. Picking a range QSO switches to a
 * choice mode, which hides the left column and enlarges the grid until a row is clicked or the
 * pick is cancelled. Save and Cancel leave the final decision to the BulkChange, and the result
 * stays in the outcome for the caller.
 */
#include "logmgmt/ui/zeitaendern.h"

#include "core/ui/clicklabel.h"
#include "core/ui/textguard.h"
#include "session/session.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace vk {

namespace {

const QString kLeftArrow = QStringLiteral("◀");
const QString kRightArrow = QStringLiteral("▶");
const QString kCaption = QStringLiteral("Log nachträglich ändern");

// Makes a tool button that shows one enlarged glyph; the range pickers use 12 pt and the preview
// toggle 10 pt, and showPreview later swaps the toggle's glyph.
QToolButton* ArrowButton(const QString& glyph, int pointSize, const QString& tip, QWidget* parent) {
  auto* b = new QToolButton(parent);
  b->setText(glyph);
  QFont f = b->font();
  f.setPointSize(pointSize);
  b->setFont(f);
  b->setToolTip(tip);
  return b;
}

} // namespace

// m_change is built from the session's store, so the dialog works on its own copy from the start;
// build() must run before fillPreview() because it creates the grid that fillPreview writes into.
ZeitAendern::ZeitAendern(Session& session, QWidget* parent) : QDialog(parent), m_s(session), m_change(session.store) {
  setObjectName(QStringLiteral("ZeitAendern"));
  setWindowTitle(kCaption);
  // Fixed border, no close button: the window is left through its buttons.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint);
  build();
  fillPreview();
  showPreview(true);
  // The size is fixed first so rect() has its final size; the move then puts the dialog's center
  // on the parent's center.
  if (parent) {
    adjustSize();
    move(parent->geometry().center() - rect().center());
  }
}

// Lays out three columns side by side: the left controls, the preview toggle and the preview
// panel. With SetFixedSize the window follows the layout's size hint, so each later adjustSize()
// shrinks or grows the window as panels are hidden or shown.
void ZeitAendern::build() {
  auto* root = new QHBoxLayout(this);
  root->setSizeConstraint(QLayout::SetFixedSize);

  m_left = new QWidget(this);
  auto* left = new QVBoxLayout(m_left);
  left->setContentsMargins(0, 0, 0, 0);
  root->addWidget(m_left, 0, Qt::AlignTop);

  m_frame = new QGroupBox(QStringLiteral("Zu ändernde Einheit"), m_left);
  m_frame->setObjectName(QStringLiteral("Frame1"));
  auto* frameLayout = new QVBoxLayout(m_frame);
  m_options = new QButtonGroup(this);
  // The id of each radio button is its index here, and chooseOption() and option() convert between
  // id and BulkUnit, so this order must match the values of BulkUnit.
  const char* captions[] = {"&Stunden", "&Minuten", "&Datum", "O&P-Call", "&Band", "M&ode"};
  for (int i = 0; i < 6; ++i) {
    auto* o = new QRadioButton(QString::fromUtf8(captions[i]), m_frame);
    o->setObjectName(QStringLiteral("Option1_%1").arg(i));
    m_options->addButton(o, i);
    frameLayout->addWidget(o);
  }
  left->addWidget(m_frame);

  m_rangeCheck = new QCheckBox(QStringLiteral("Nur &Teilbereich ändern"), m_left);
  m_rangeCheck->setObjectName(QStringLiteral("Check1"));
  m_rangeCheck->setToolTip(QStringLiteral("Ändert nur einen Teil des Log's"));
  left->addWidget(m_rangeCheck);

  m_rangePanel = new QWidget(m_left);
  m_rangePanel->setObjectName(QStringLiteral("Picture1"));
  auto* range = new QGridLayout(m_rangePanel);
  range->setContentsMargins(0, 0, 0, 0);
  auto* startButton = ArrowButton(kRightArrow, 12, QStringLiteral("Start-QSO auswählen"), m_rangePanel);
  startButton->setObjectName(QStringLiteral("StartButton"));
  auto* endButton = ArrowButton(kRightArrow, 12, QStringLiteral("End-QSO auswählen"), m_rangePanel);
  endButton->setObjectName(QStringLiteral("EndButton"));
  auto numberLabel = [&](const char* name, const char* tip) {
    auto* l = new ClickLabel(m_rangePanel);
    l->setObjectName(QString::fromLatin1(name));
    l->setToolTip(QString::fromUtf8(tip));
    l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    l->setMinimumWidth(60);
    l->setAlignment(Qt::AlignCenter);
    return l;
  };
  m_startLabel = numberLabel("StartLabel", "QSO an dem die Änderung beginnt");
  m_endLabel = numberLabel("EndLabel", "QSO an dem die Änderung endet");
  range->addWidget(startButton, 0, 0);
  range->addWidget(m_startLabel, 0, 1);
  range->addWidget(endButton, 1, 0);
  range->addWidget(m_endLabel, 1, 1);
  // Stays hidden until the range check box is ticked; onRangeToggled shows it.
  m_rangePanel->hide();
  left->addWidget(m_rangePanel);

  m_valueCaption = new QLabel(QStringLiteral("Wert:"), m_left);
  m_valueCaption->setObjectName(QStringLiteral("Label1"));
  left->addWidget(m_valueCaption);
  auto* valueRow = new QHBoxLayout;
  m_combo = new QComboBox(m_left);
  m_combo->setObjectName(QStringLiteral("Combo1"));
  m_combo->setEditable(true);
  // Typed values are not added to the list, so the presets from ComboFor stay as they are.
  m_combo->setInsertPolicy(QComboBox::NoInsert);
  m_combo->setToolTip(QStringLiteral("Wert um den die ausgewählte Einheit geändert wird"));
  m_combo->setMinimumWidth(110);
  GuardText(m_combo); // the values end up in the log file
  // No completion from the list: the change uses exactly what was typed ("-1"
  // must not become "-19").
  m_combo->setCompleter(nullptr);
  m_unitLabel = new QLabel(m_left);
  m_unitLabel->setObjectName(QStringLiteral("Label2"));
  m_unitLabel->setMinimumWidth(70);
  valueRow->addWidget(m_combo);
  valueRow->addWidget(m_unitLabel);
  left->addLayout(valueRow);

  auto* buttons = new QHBoxLayout;
  m_cancel = new QPushButton(QStringLiteral("&Abbrechen"), m_left);
  m_cancel->setObjectName(QStringLiteral("Abbrechen"));
  m_cancel->setToolTip(QStringLiteral("Abbrechen ohne die Änderungen zu speichern"));
  m_apply = new QPushButton(QStringLiteral("&Übernehmen"), m_left);
  m_apply->setObjectName(QStringLiteral("Uebernehmen"));
  m_apply->setToolTip(QStringLiteral("Ausgewählte Änderungen durchführen"));
  m_save = new QPushButton(QStringLiteral("S&peichern"), m_left);
  m_save->setObjectName(QStringLiteral("Speichern"));
  m_save->setToolTip(QStringLiteral("Änderungen dauerhaft speichern"));
  // Save appears only after a change has been applied; enterChoice and leaveChoice keep its
  // visibility across a pick.
  m_save->hide();
  // With autoDefault off, none of these buttons becomes the dialog's default, so Return in the
  // value combo does not press Cancel, Apply or Save.
  for (QPushButton* b : {m_cancel, m_apply, m_save}) {
    b->setAutoDefault(false);
    buttons->addWidget(b);
  }
  left->addLayout(buttons);
  left->addStretch();

  m_toggle = ArrowButton(kLeftArrow, 10, QStringLiteral("Log mit Änderungen anzeigen/ausblenden"), this);
  m_toggle->setObjectName(QStringLiteral("Command7"));
  root->addWidget(m_toggle, 0, Qt::AlignTop);

  m_previewPanel = new QWidget(this);
  m_previewPanel->setObjectName(QStringLiteral("Picture2"));
  auto* previewLayout = new QVBoxLayout(m_previewPanel);
  previewLayout->setContentsMargins(0, 0, 0, 0);
  m_grid = new QTableWidget(m_previewPanel);
  m_grid->setObjectName(QStringLiteral("MSFlexGrid1"));
  m_grid->setColumnCount(7);
  m_grid->setHorizontalHeaderLabels({QStringLiteral("QSO"), QStringLiteral("Datum"), QStringLiteral("Zeit"),
                                     QStringLiteral("Band"), QStringLiteral("Mode"), QStringLiteral("Rufzeichen"),
                                     QStringLiteral("OpCall")});
  m_grid->verticalHeader()->hide();
  m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
  m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
  const int widths[] = {45, 85, 55, 45, 45, 110, 90};
  for (int c = 0; c < 7; ++c)
    m_grid->setColumnWidth(c, widths[c]);
  // This is the size in normal mode; enterChoice enlarges the grid to 560 by 420 and leaveChoice
  // sets this size again.
  m_grid->setFixedSize(500, 330);
  previewLayout->addWidget(m_grid);
  m_choiceCancel = new QPushButton(QStringLiteral("&Abbrechen"), m_previewPanel);
  m_choiceCancel->setObjectName(QStringLiteral("AuswahlAbbrechen"));
  m_choiceCancel->setAutoDefault(false);
  // Shown only in choice mode, where the left column with the regular Cancel is hidden.
  m_choiceCancel->hide();
  previewLayout->addWidget(m_choiceCancel, 0, Qt::AlignRight);
  root->addWidget(m_previewPanel);

  connect(m_options, &QButtonGroup::idClicked, this, [this](int id) { chooseOption(BulkUnit(id)); });
  connect(m_rangeCheck, &QCheckBox::toggled, this, &ZeitAendern::onRangeToggled);
  connect(startButton, &QToolButton::clicked, this, [this] { enterChoice(Choice::Start); });
  connect(m_startLabel, &ClickLabel::clicked, this, [this] { enterChoice(Choice::Start); });
  connect(endButton, &QToolButton::clicked, this, [this] { enterChoice(Choice::End); });
  connect(m_endLabel, &ClickLabel::clicked, this, [this] { enterChoice(Choice::End); });
  // textEdited fires only for typing, not for setEditText, so the presets set by chooseOption and
  // onApply do not re-run the date label; activated covers a pick from the list.
  connect(m_combo->lineEdit(), &QLineEdit::textEdited, this, &ZeitAendern::onComboEdited);
  connect(m_combo, &QComboBox::activated, this, [this](int) { onComboEdited(m_combo->currentText()); });
  connect(m_cancel, &QPushButton::clicked, this, &ZeitAendern::onCancel);
  connect(m_apply, &QPushButton::clicked, this, &ZeitAendern::onApply);
  connect(m_save, &QPushButton::clicked, this, &ZeitAendern::onSave);
  connect(m_toggle, &QToolButton::clicked, this, [this] { showPreview(!m_previewShown); });
  connect(m_grid, &QTableWidget::cellClicked, this, [this](int row, int) { onRowClicked(row); });
  connect(m_choiceCancel, &QPushButton::clicked, this, &ZeitAendern::leaveChoice);
}

// Looks up the button by the id assigned in build(); QButtonGroup returns null for an id it does
// not hold.
QAbstractButton* ZeitAendern::option(BulkUnit u) const { return m_options->button(int(u)); }

// checkedId() is -1 while no option is checked, which is the state right after construction.
BulkUnit ZeitAendern::unit() const { return BulkUnit(m_options->checkedId()); }

// Rebuilds every row from the working copy, so rows that apply() changed or reordered show up
// after each call.
void ZeitAendern::fillPreview() {
  // Date and time as the log grid shows them.
  const ShortDateTimeFormat format = ShortDateTimeFormat::FromSystem();
  const auto& copy = m_change.copy();
  m_grid->setRowCount(int(copy.size()));
  for (size_t i = 0; i < copy.size(); ++i) {
    const QsoRecord& r = copy[i];
    const auto date = ParseDate(r.QsoDate);
    const auto time = ParseTimeOfDay(r.QsoTime);
    // Column 0 holds the QSO number as FormatSingle writes it; onRowClicked copies this text into
    // the start or end label, and onApply passes those texts on as the range.
    const QString cells[] = {FormatSingle(r.SeqNo),
                             date ? format.date(*date) : r.QsoDate,
                             time ? format.time(*time) : r.QsoTime,
                             QString::number(r.Band) + QLatin1Char('m'),
                             r.Mode,
                             r.Call,
                             r.OpCall};
    for (int c = 0; c < 7; ++c) {
      auto* item = new QTableWidgetItem(cells[c]);
      // Call and operator call (columns 5 and 6) are left-aligned; the other columns are centered.
      item->setTextAlignment(c >= 5 ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignCenter);
      m_grid->setItem(int(i), c, item);
    }
  }
}

// Only this method changes m_previewShown; enterChoice shows the panel directly, so the flag still
// holds the state that leaveChoice restores.
void ZeitAendern::showPreview(bool on) {
  m_previewShown = on;
  m_previewPanel->setVisible(on);
  m_toggle->setText(on ? kLeftArrow : kRightArrow);
}

// Fills the value row for a unit: caption, unit label and list come from ComboFor, which receives
// the current year, the operator calls and the separators.
void ZeitAendern::chooseOption(BulkUnit u) {
  // When called directly instead of by a click, the button is checked here so that unit() agrees;
  // setChecked does not emit idClicked, so this does not call back into chooseOption.
  if (QAbstractButton* b = option(u); b && !b->isChecked())
    b->setChecked(true);
  const BulkComboSetup c = ComboFor(u, m_s.clock->now().date().year(), OperatorCallList(m_s), m_s.seps);
  m_valueCaption->setText(QStringLiteral("Wert: ") + c.valueCaption);
  m_unitLabel->setText(c.unitLabel);
  m_combo->clear();
  m_combo->addItems(c.list);
  // The preset text is set after the index, so it is what the edit line shows even when a list
  // entry was selected.
  if (c.presetIndex >= 0)
    m_combo->setCurrentIndex(c.presetIndex);
  m_combo->setEditText(c.preset);
}

// Only a date change has a unit label that depends on the typed value; the other units keep the
// label from chooseOption.
void ZeitAendern::onComboEdited(const QString& text) {
  if (unit() == BulkUnit::Date)
    m_unitLabel->setText(DateUnitLabel(text, m_s.seps));
}

// Unticking only hides the panel; the labels keep their QSOs, and onApply ignores them while the
// box is unchecked.
void ZeitAendern::onRangeToggled(bool on) {
  m_rangePanel->setVisible(on);
  adjustSize();
  if (!on)
    return;
  m_s.prompter->message(ChooseStartText(), Icon::Information, Buttons::Ok);
  // m_followOn makes the start pick go straight on to the end pick in onRowClicked.
  m_followOn = true;
  enterChoice(Choice::Start);
}

// Opens choice mode for the start or the end QSO and can be called again while a pick is open.
void ZeitAendern::enterChoice(Choice c) {
  // The state before the pick is saved only on the first entry. In the start-then-end chain,
  // leaveChoice therefore restores the window as it was before the start pick: a preview hidden
  // before comes back hidden.
  if (m_choice == Choice::None) {
    m_captionBeforeChoice = windowTitle();
    m_saveBeforeChoice = !m_save->isHidden();
    m_previewBeforeChoice = m_previewShown;
  }
  m_choice = c;
  setWindowTitle(c == Choice::Start ? QStringLiteral("Wähle das Start-QSO") : QStringLiteral("Wähle das End-QSO"));
  m_left->hide();
  m_toggle->hide();
  m_previewPanel->show();
  m_grid->setFixedSize(560, 420);
  m_choiceCancel->show();
  fillPreview();
  adjustSize();
}

// Clearing m_followOn here means that cancelling during the start pick also drops the pending end
// pick.
void ZeitAendern::leaveChoice() {
  m_choice = Choice::None;
  m_followOn = false;
  m_choiceCancel->hide();
  m_grid->setFixedSize(500, 330);
  m_left->show();
  m_save->setVisible(m_saveBeforeChoice);
  m_toggle->show();
  setWindowTitle(m_captionBeforeChoice);
  showPreview(m_previewBeforeChoice);
  adjustSize();
}

void ZeitAendern::onRowClicked(int row) {
  if (m_choice == Choice::None || row < 0)
    return;
  // Clicks outside choice mode, or on a row without a number item, are ignored.
  const QTableWidgetItem* number = m_grid->item(row, 0);
  if (!number)
    return;
  if (m_choice == Choice::Start) {
    m_startLabel->setText(number->text());
    // In the chained pick the start is taken first and then the end pick opens; choice mode is
    // left only after the end QSO is chosen.
    if (m_followOn) {
      m_followOn = false;
      m_s.prompter->message(ChooseEndNowText(), Icon::Information, Buttons::Ok);
      enterChoice(Choice::End);
      return;
    }
  } else {
    m_endLabel->setText(number->text());
  }
  leaveChoice();
}

// Passes unit, typed value, unit label and optional range to BulkChange::apply, which reports
// through its prompter; the outcome decides what the dialog does next.
void ZeitAendern::onApply() {
  std::optional<BulkChange::Range> range;
  if (m_rangeCheck->isChecked())
    range = BulkChange::Range{m_startLabel->text(), m_endLabel->text()};
  const BulkUnit u = unit();
  const auto out = m_change.apply(*m_s.prompter, u, m_combo->currentText(), m_unitLabel->text(), range, m_s.seps);
  switch (out.kind) {
  // The outcome can ask for a start or end QSO instead of applying, and then choice mode opens for
  // that pick.
  case BulkChange::ApplyOutcome::ChooseStart:
    enterChoice(Choice::Start);
    return;
  case BulkChange::ApplyOutcome::ChooseEnd:
    enterChoice(Choice::End);
    return;
  // After a change the preview is forced visible and refilled so the result can be checked before
  // saving.
  case BulkChange::ApplyOutcome::Applied:
    m_save->show();
    if (!m_previewShown)
      showPreview(true);
    fillPreview();
    // Hours and minutes are shifts, so the value goes back to 0 after each change.
    if (u == BulkUnit::Hours || u == BulkUnit::Minutes)
      m_combo->setEditText(QStringLiteral("0"));
    else if (u == BulkUnit::Date && m_combo->count() > 2) {
      m_combo->setCurrentIndex(2);
      m_unitLabel->setText(DateUnitLabel(m_combo->currentText(), m_s.seps));
    }
    return;
  // Any other outcome leaves the dialog as it is, with focus on the value when the outcome asks
  // for it.
  default:
    if (out.focusCombo)
      m_combo->setFocus();
    return;
  }
}

// Saved closes with accept(); EndProgram closes with reject() but records its own outcome; any
// other result keeps the dialog open.
void ZeitAendern::onSave() {
  switch (m_change.save(m_s)) {
  case BulkChange::SaveResult::Saved:
    m_outcome = Outcome::Saved;
    accept();
    return;
  case BulkChange::SaveResult::EndProgram:
    m_outcome = Outcome::EndProgram;
    reject();
    return;
  default:
    return;
  }
}

// The dialog closes only when confirmClose agrees; the outcome then stays Closed.
void ZeitAendern::onCancel() {
  if (m_change.confirmClose(*m_s.prompter))
    reject();
}

void ZeitAendern::keyPressEvent(QKeyEvent* e) {
  // Escape would close the window past the question about unsaved changes.
  if (e->key() == Qt::Key_Escape) {
    // In choice mode Escape only ends the pick, as the pick's Cancel button does.
    if (m_choice != Choice::None)
      leaveChoice();
    else
      onCancel();
    return;
  }
  QDialog::keyPressEvent(e);
}

} // namespace vk
