/*
 * Builds the main window's widgets and the helpers that tie each entry field to its character
 * rules. The constructor creates the host, the widgets and the menus, then configures four timers
 * (clock, dupe blink, delayed backup, countdown) without starting them. Each entry field passes
 * through setupField, which tags it with its EntryField in the "vkField" property, routes its
 * events to the window's event filter and gives line edits a FieldValidator; fieldOf reads the tag
 * back, and field maps an EntryField to its widget. The date and time fields' read-only state and
 * colour follow the lock and manual menu actions.
 */
#include "entry/ui/hauptform.h"

#include "core/codepage.h"
#include "core/contest.h"
#include "core/errorbox.h"
#include "core/logfile.h"
#include "entry/ui/hauptform_p.h"
#include "entry/ui/hauptformhost.h"
#include "entry/ui/loggridmodel.h"
#include "version.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenuBar>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>
#include <QValidator>

namespace vk {

using namespace hauptform;

namespace {

// Holds a field's text to the field's character rules however the text
// arrived: keys, the context menu's paste, a drop or an input method.
class FieldValidator : public QValidator {
public:
  // validate answers Acceptable every time: FilterFieldText rewrites the text rather than refusing
  // it, and pos moves with it, so a pasted text keeps only what the field takes and the cursor
  // stays at the matching place.
  FieldValidator(EntryField field, const DateTimeSeparators& seps, QObject* parent)
      : QValidator(parent), m_field(field), m_seps(seps) {}
  State validate(QString& input, int& pos) const override {
    input = FilterFieldText(m_field, input, m_seps, &pos);
    return Acceptable;
  }

private:
  EntryField m_field;
  // A reference to the session's separators: they must outlive the validator, and a change to them
  // applies from the next validation on.
  const DateTimeSeparators& m_seps;
};

} // namespace

// A negative n counts as 0, which sets 32767, the largest limit a QLineEdit takes. With n = 2 and
// cut, a current "ABC" becomes "AB" with the cursor at 2. A null or non-editable combo is left
// alone.
void LimitComboLength(QComboBox* combo, int n, bool cut) {
  if (!combo || !combo->lineEdit())
    return;
  if (n < 0)
    n = 0;
  combo->lineEdit()->setMaxLength(n == 0 ? 32767 : n);
  if (cut && n > 0 && combo->currentText().size() > n) {
    combo->setEditText(combo->currentText().left(n));
    combo->lineEdit()->setCursorPosition(n);
  }
}

HauptForm::HauptForm(Session& session, Services services, QWidget* parent)
    : QMainWindow(parent), m_s(session), m_services(std::move(services)) {
  setWindowTitle(QStringLiteral("VelkaKDRW"));
  // The window has its designed size and cannot be maximised; its width
  // follows the grid (fitWidthToGrid).
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
  m_host = new HauptFormHost(*this);
  buildWidgets();
  buildMenus();
  setExtendedEntry(false);

  // The clock and the countdown tick every 100 ms and the dupe blink every 500 ms; none of the
  // timers starts here.
  m_timer1.setInterval(100);
  connect(&m_timer1, &QTimer::timeout, this, &HauptForm::clockTick);
  m_timer2.setInterval(500);
  connect(&m_timer2, &QTimer::timeout, this, &HauptForm::blinkTick);
  m_timer3.setInterval(1000);
  m_timer3.setSingleShot(true);
  // Single-shot: each start gives at most one backup a second later, and only when a backup
  // service is set and CurrentLogName is not empty.
  connect(&m_timer3, &QTimer::timeout, this, [this] {
    if (m_services.automaticBackup && !m_s.CurrentLogName.isEmpty())
      m_services.automaticBackup(m_s);
  });
  m_timer4.setInterval(100);
  connect(&m_timer4, &QTimer::timeout, this, &HauptForm::countdownTick);
}

// The secondary windows are deleted one by one; a QPointer that went null because its window is
// already gone is skipped.
HauptForm::~HauptForm() {
  for (WindowSlot& slot : m_windows)
    if (slot.widget)
      delete slot.widget.data();
}

void HauptForm::attach(MainWindowExtension& extension) { extension.attach(*m_host); }

MainWindowHost& HauptForm::host() { return *m_host; }

// ---------------------------------------------------------------------------
// Widgets

void HauptForm::buildWidgets() {
  auto* central = new QWidget(this);
  auto* outer = new QVBoxLayout(central);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(0);

  m_model = new LogGridModel(m_grid, this);
  m_view = new QTableView(central);
  m_view->setModel(m_model);
  m_view->setObjectName(QStringLiteral("MSFlexGrid1"));
  m_view->verticalHeader()->hide();
  QFont gridFont(QStringLiteral("Liberation Sans"));
  gridFont.setPointSize(8);
  m_view->setFont(gridFont);
  // Cells as tight as the designed column widths need.
  m_view->setStyleSheet(QStringLiteral("QTableView::item { padding: 0px; margin: 0px; }"));
  m_view->setWordWrap(false);
  m_view->setTextElideMode(Qt::ElideNone);
  m_view->verticalHeader()->setDefaultSectionSize(18);
  m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
  m_view->setSelectionMode(QAbstractItemView::SingleSelection);
  m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // Click focus only: Tab moves among the entry fields without stopping in the grid.
  m_view->setFocusPolicy(Qt::ClickFocus);
  m_view->setContextMenuPolicy(Qt::CustomContextMenu);
  // The window's keys (Ctrl+W) work while the grid has the focus too.
  m_view->installEventFilter(this);
  m_view->horizontalHeader()->setHighlightSections(false);
  // The last visible column ("Dupe") takes what the entry line below needs
  // beyond the grid's columns, so that the grid fills the window's width.
  m_view->horizontalHeader()->setStretchLastSection(true);
  // Widths come from twips at 15 per pixel with integer division: 900 twips give 60 px, 550 give
  // 36. A zero width hides the column, which hides columns 12 to 16.
  for (int c = 0; c < kGridColumns; ++c) {
    const int w = FromTwips(GridColumns()[size_t(c)].widthTwips);
    if (w == 0)
      m_view->setColumnHidden(c, true);
    else
      m_view->setColumnWidth(c, w);
  }
  connect(m_view, &QWidget::customContextMenuRequested, this, &HauptForm::showGridMenu);
  // A double click on a row edits it, as "&Bearbeiten" of the pop-up does.
  connect(m_view, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
    if (!index.isValid())
      return;
    // The command is found by its caption among the bound commands; the first match runs only
    // while its action is enabled, and the menu states are then refreshed. A caption other than
    // "&Bearbeiten" would leave the double click without effect.
    for (const BoundCommand& c : m_commands)
      if (c.command.caption == QStringLiteral("&Bearbeiten") && c.action->isEnabled()) {
        c.command.run();
        updateCommandStates();
        return;
      }
  });
  // Every change of the current row, by mouse or keys, passes the record on through
  // emitCurrentRecord.
  connect(m_view->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] { emitCurrentRecord(); });
  outer->addWidget(m_view, 1);

  // Bottom panel: header strip, entry rows and status row on the left, the
  // own-station frame on the right.
  auto* bottom = new QWidget(central);
  bottom->setObjectName(QStringLiteral("Picture1"));
  auto* bottomLayout = new QHBoxLayout(bottom);
  bottomLayout->setContentsMargins(2, 2, 2, 2);
  bottomLayout->setSpacing(4);
  auto* left = new QWidget(bottom);
  auto* leftLayout = new QVBoxLayout(left);
  leftLayout->setContentsMargins(0, 0, 0, 0);
  leftLayout->setSpacing(1);

  const QFont font = FieldFont();
  struct Col {
    const char* caption;
    int width;
  };
  // The header captions share these widths with the fields of the first entry row below, so each
  // caption stands over its field.
  const Col cols[] = {{"Zeit/Datum", 100}, {"Band", 66}, {"Mode", 66},  {"Rufzeichen", 150},
                      {"RSTs", 52},        {"RSTe", 52}, {"Bezirk", 56}};
  auto* header = new QWidget(left);
  header->setObjectName(QStringLiteral("Picture2"));
  auto* headerLayout = new QHBoxLayout(header);
  headerLayout->setContentsMargins(0, 0, 0, 0);
  headerLayout->setSpacing(2);
  for (const Col& c : cols) {
    auto* l = new QLabel(QString::fromUtf8(c.caption), header);
    l->setFixedWidth(c.width);
    l->setAlignment(Qt::AlignCenter);
    headerLayout->addWidget(l);
  }
  headerLayout->addStretch();
  leftLayout->addWidget(header);

  m_entryPanel = new QWidget(left);
  m_entryPanel->setObjectName(QStringLiteral("Picture3"));
  auto* entryLayout = new QVBoxLayout(m_entryPanel);
  entryLayout->setContentsMargins(0, 0, 0, 0);
  entryLayout->setSpacing(2);
  auto* row1 = new QWidget(m_entryPanel);
  auto* row1Layout = new QHBoxLayout(row1);
  row1Layout->setContentsMargins(0, 0, 0, 0);
  row1Layout->setSpacing(2);

  // A width of 0 leaves the width free, which lets the note stretch in its row; setupField comes
  // last, after the text, limit and alignment are set.
  auto lineEdit = [&](QWidget* parent, int width, int maxLength, const QString& text, const QString& tip, bool centred,
                      EntryField f) {
    auto* e = new QLineEdit(text, parent);
    e->setFont(font);
    e->setMaxLength(maxLength);
    e->setToolTip(tip);
    if (width > 0)
      e->setFixedWidth(width);
    if (centred)
      e->setAlignment(Qt::AlignCenter);
    setupField(e, f);
    return e;
  };
  // Both the combo and, when it is editable, its line edit get the field's tag and event filter,
  // so keys typed into the edit are seen as the field's; a non-editable combo has no line edit.
  auto combo = [&](QWidget* parent, int width, bool editable, const QString& tip, EntryField f) {
    auto* c = new QComboBox(parent);
    c->setFont(font);
    c->setEditable(editable);
    c->setInsertPolicy(QComboBox::NoInsert);
    c->setToolTip(tip);
    c->setFixedWidth(width);
    setupField(c, f);
    if (c->lineEdit())
      setupField(c->lineEdit(), f);
    return c;
  };

  // Five characters hold "hh:mm"; the date below takes ten for "00.00.0000".
  m_time = lineEdit(row1, cols[0].width, 5, QStringLiteral("00:00"), QStringLiteral("Uhrzeit"), true, EntryField::Time);
  m_time->setObjectName(QStringLiteral("Text2"));
  m_band = combo(row1, cols[1].width, false, QStringLiteral("TX Band"), EntryField::Band);
  m_band->addItems(BandNames());
  m_band->setObjectName(QStringLiteral("Combo1"));
  m_mode = combo(row1, cols[2].width, false, QStringLiteral("TX Mode"), EntryField::Mode);
  m_mode->addItems(ModeNames());
  m_mode->setObjectName(QStringLiteral("Combo2"));
  m_call = lineEdit(row1, cols[3].width, kMaxCallLength, kCallPrefill, QStringLiteral("Rufzeichen der Gegenstation"), false,
                    EntryField::Call);
  m_call->setObjectName(QStringLiteral("Text3"));
  m_rstSent = lineEdit(row1, cols[4].width, 3, QStringLiteral("599"), QStringLiteral("RST gesendet"), true,
                       EntryField::RstSent);
  m_rstSent->setObjectName(QStringLiteral("Text4"));
  m_rstRcvd = lineEdit(row1, cols[5].width, 3, QStringLiteral("599"), QStringLiteral("RST empfangen"), true,
                       EntryField::RstRcvd);
  m_rstRcvd->setObjectName(QStringLiteral("Text5"));
  m_district = combo(row1, cols[6].width, true, QStringLiteral("BEZIRK empfangen"), EntryField::District);
  // The district takes two characters and the operator 13; the editTextChanged connections below
  // reapply these limits to text set by code.
  LimitComboLength(m_district, 2, true);
  // No completion from the list: the district is what was typed ("E" must not
  // become the first code starting with it).
  m_district->setCompleter(nullptr);
  m_district->setObjectName(QStringLiteral("Combo5"));
  for (QWidget* w : std::initializer_list<QWidget*>{m_time, m_band, m_mode, m_call, m_rstSent, m_rstRcvd, m_district})
    row1Layout->addWidget(w);
  row1Layout->addStretch();
  entryLayout->addWidget(row1);

  m_secondRow = new QWidget(m_entryPanel);
  m_secondRow->setObjectName(QStringLiteral("Picture4"));
  auto* row2Layout = new QHBoxLayout(m_secondRow);
  row2Layout->setContentsMargins(0, 0, 0, 0);
  row2Layout->setSpacing(2);
  m_date =
      lineEdit(m_secondRow, 110, 10, QStringLiteral("00.00.0000"), QStringLiteral("Datum"), true, EntryField::Date);
  m_date->setObjectName(QStringLiteral("Text1"));
  // A checkable button stands for the QSL flag; fieldText reads it as "1" or "0".
  m_qsl = new QPushButton(QStringLiteral("QSL NEIN"), m_secondRow);
  m_qsl->setObjectName(QStringLiteral("Check1"));
  m_qsl->setCheckable(true);
  m_qsl->setToolTip(QStringLiteral("QSL JA/NEIN"));
  m_qsl->setFixedWidth(80);
  setupField(m_qsl, EntryField::Qsl);
  connect(m_qsl, &QPushButton::toggled, this, &HauptForm::onQslToggled);
  auto* noteLabel = new QLabel(QStringLiteral("Notiz:"), m_secondRow);
  m_note = lineEdit(m_secondRow, 0, kMaxNoteLength, QString(), QStringLiteral("Bemerkungen"), false, EntryField::Note);
  m_note->setObjectName(QStringLiteral("Text8"));
  row2Layout->addWidget(m_date);
  row2Layout->addWidget(m_qsl);
  row2Layout->addWidget(noteLabel);
  row2Layout->addWidget(m_note, 1);
  entryLayout->addWidget(m_secondRow);
  leftLayout->addWidget(m_entryPanel);

  auto* statusRow = new QWidget(left);
  statusRow->setObjectName(QStringLiteral("Picture5"));
  auto* statusLayout = new QHBoxLayout(statusRow);
  m_statusLayout = statusLayout;
  statusLayout->setContentsMargins(0, 0, 0, 0);
  statusLayout->setSpacing(4);
  m_status = new QLabel(statusRow);
  m_status->setObjectName(QStringLiteral("Label13"));
  QFont statusFont = font;
  m_status->setFont(statusFont);
  m_status->setAutoFillBackground(true);
  m_status->setStyleSheet(QStringLiteral("background-color: rgb(255,255,0);"));
  m_status->setMinimumHeight(24);
  m_hint = new QLabel(statusRow);
  m_hint->setObjectName(QStringLiteral("Label10"));
  m_hint->setStyleSheet(QStringLiteral("background-color: rgb(255,255,0);"));
  m_hint->hide();
  // The DUPE button takes no focus, and its click hands the focus back to the callsign after
  // hiding the warning.
  m_dupe = new QPushButton(QStringLiteral("DUPE"), statusRow);
  m_dupe->setObjectName(QStringLiteral("DUPCommand1"));
  m_dupe->setFocusPolicy(Qt::NoFocus);
  m_dupe->setFixedWidth(60);
  m_dupe->hide();
  connect(m_dupe, &QPushButton::clicked, this, [this] {
    hideDupeWarning();
    m_call->setFocus();
  });
  statusLayout->addWidget(m_status, 1);
  statusLayout->addWidget(m_hint);
  statusLayout->addWidget(m_dupe);
  leftLayout->addWidget(statusRow);
  bottomLayout->addWidget(left, 1);

  m_frame = new QGroupBox(QStringLiteral("Eigener Bezirk"), bottom);
  m_frame->setObjectName(QStringLiteral("Frame1"));
  auto* frameLayout = new QVBoxLayout(m_frame);
  frameLayout->setContentsMargins(4, 2, 4, 2);
  frameLayout->setSpacing(2);
  m_ownDistrict = new QLabel(m_frame);
  m_ownDistrict->setObjectName(QStringLiteral("Label12"));
  m_ownDistrict->setToolTip(QStringLiteral("Eigener Bezirk"));
  m_ownDistrict->setAlignment(Qt::AlignCenter);
  QFont big = font;
  big.setPointSize(18);
  big.setBold(true);
  m_ownDistrict->setFont(big);
  m_ownDistrict->setStyleSheet(QStringLiteral("color: white; background-color: palette(highlight);"));
  frameLayout->addWidget(m_ownDistrict);
  frameLayout->addWidget(new QLabel(QStringLiteral("Aktueller Operator"), m_frame));
  m_operator = combo(m_frame, 130, true, QStringLiteral("Call des aktuellen Operators"), EntryField::Operator);
  LimitComboLength(m_operator, 13, true);
  m_operator->setObjectName(QStringLiteral("Combo6"));
  connect(m_operator, qOverload<int>(&QComboBox::activated), this, &HauptForm::operatorChosen);
  frameLayout->addWidget(m_operator);
  bottomLayout->addWidget(m_frame);
  outer->addWidget(bottom);

  // The hidden message panel of the log submission: a red box with large text
  // that lies over the middle of the window (outside the layout, so the grid
  // keeps its size while it shows).
  m_messagePanel = new QWidget(central);
  m_messagePanel->setObjectName(QStringLiteral("Picture10"));
  auto* messageLayout = new QHBoxLayout(m_messagePanel);
  messageLayout->setContentsMargins(20, 16, 20, 16);
  m_messageLabel = new QLabel(m_messagePanel);
  m_messageLabel->setObjectName(QStringLiteral("Label22"));
  m_messageLabel->setAlignment(Qt::AlignCenter);
  QFont messageFont = font;
  messageFont.setPointSize(20);
  messageFont.setBold(true);
  m_messageLabel->setFont(messageFont);
  m_messagePanel->setAutoFillBackground(true);
  m_messagePanel->setStyleSheet(
      QStringLiteral("#Picture10 { background-color: rgb(255,0,0); border: 2px solid rgb(128,0,0); } "
                     "#Label22 { color: white; background-color: rgb(255,0,0); }"));
  messageLayout->addWidget(m_messageLabel);
  m_messagePanel->hide();

  setCentralWidget(central);

  // activated is emitted only for the operator's own choice, not when code sets the index, so a
  // band or mode set from outside does not run onBandChosen or onModeChosen; textChanged on the
  // callsign also fires for text set by code.
  connect(m_call, &QLineEdit::textChanged, this, &HauptForm::onCallChanged);
  connect(m_band, qOverload<int>(&QComboBox::activated), this, &HauptForm::onBandChosen);
  connect(m_mode, qOverload<int>(&QComboBox::activated), this, &HauptForm::onModeChosen);
  // textEdited comes only from the operator's edits. With the lock off the clock stops; with the
  // lock on the fields are read-only, and the status is cleared only while the clock is not
  // running.
  for (QLineEdit* e : {m_date, m_time})
    connect(e, &QLineEdit::textEdited, this, [this] {
      // A date or time the operator put in (typed, pasted, dropped) stays.
      if (!m_lockAction->isChecked())
        m_timer1.stop();
      if (!m_timer1.isActive())
        setStatus(QString());
    });
  connect(m_note, &QLineEdit::textEdited, this, [this] { setStatus(QString()); });
  // Only the operator's edits set the flag, because textEdited is not emitted for text set by
  // code.
  connect(m_district->lineEdit(), &QLineEdit::textEdited, this, [this] { m_districtTyped = true; });
  // Text set from outside (the dupe check, a reload) is held to the limits too.
  connect(m_district, &QComboBox::editTextChanged, this, [this] { LimitComboLength(m_district, 2, true); });
  connect(m_operator, &QComboBox::editTextChanged, this, [this] { LimitComboLength(m_operator, 13, true); });

  // 10248 by 4704 twips is 683 by 313 pixels; fitWidthToGrid then fixes the width.
  resize(FromTwips(10248), FromTwips(4704));
  fitWidthToGrid();
}

void HauptForm::placeMessagePanel() {
  const QWidget* area = centralWidget();
  const QSize text = m_messageLabel->sizeHint();
  // The panel is at least half the area or the text plus 60 px, at most the area less 40 px: an
  // area 680 wide and a text 200 wide give max(340, 260) = 340, placed at x = 170. It is raised
  // above the grid because it lies outside the layout.
  const int w = std::min(area->width() - 40, std::max(area->width() / 2, text.width() + 60));
  const int h = text.height() + 40;
  m_messagePanel->setGeometry((area->width() - w) / 2, (area->height() - h) / 2, w, h);
  m_messagePanel->raise();
}

void HauptForm::fitWidthToGrid() {
  // The width holds the visible columns plus both frame edges and a vertical scroll bar's width,
  // but never less than the widgets need. ensurePolished makes minimumSizeHint reflect the style.
  // The height has a floor of 4704 twips and no ceiling.
  int grid = 2 * m_view->frameWidth() + m_view->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_view);
  for (int c = 0; c < kGridColumns; ++c)
    if (!m_view->isColumnHidden(c))
      grid += m_view->columnWidth(c);
  centralWidget()->ensurePolished();
  setFixedWidth(std::max(grid, minimumSizeHint().width()));
  setMinimumHeight(std::max(FromTwips(4704), minimumSizeHint().height()));
  setMaximumHeight(QWIDGETSIZE_MAX);
}

// The field is stored as an int and read back by fieldOf. The validator is a child of its edit and
// is deleted with it. The filled background lets the palette colours of setFieldColour show.
void HauptForm::setupField(QWidget* w, EntryField f) {
  w->setProperty("vkField", int(f));
  if (auto* edit = qobject_cast<QLineEdit*>(w))
    edit->setValidator(new FieldValidator(f, m_s.seps, edit));
  w->installEventFilter(this);
  w->setAutoFillBackground(true);
}

// A widget that never went through setupField gives None.
EntryField HauptForm::fieldOf(QObject* o) const {
  const QVariant v = o->property("vkField");
  return v.isValid() ? EntryField(v.toInt()) : EntryField::None;
}

QWidget* HauptForm::field(EntryField f) const {
  switch (f) {
  case EntryField::Date:
    return m_date;
  case EntryField::Time:
    return m_time;
  case EntryField::Band:
    return m_band;
  case EntryField::Mode:
    return m_mode;
  case EntryField::Call:
    return m_call;
  case EntryField::RstSent:
    return m_rstSent;
  case EntryField::RstRcvd:
    return m_rstRcvd;
  case EntryField::District:
    return m_district;
  case EntryField::Qsl:
    return m_qsl;
  case EntryField::Note:
    return m_note;
  case EntryField::Operator:
    return m_operator;
  case EntryField::None:
    break;
  }
  return nullptr;
}

QString HauptForm::fieldText(EntryField f) const {
  QWidget* w = field(f);
  if (auto* e = qobject_cast<QLineEdit*>(w))
    return e->text();
  if (auto* c = qobject_cast<QComboBox*>(w))
    return c->currentText();
  if (auto* b = qobject_cast<QPushButton*>(w))
    return b->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
  return {};
}

void HauptForm::focusField(EntryField f) {
  if (QWidget* w = field(f); w && w->isVisible() && w->isEnabled())
    w->setFocus(Qt::OtherFocusReason);
  else if (QWidget* w2 = field(f))
    w2->setFocus(Qt::OtherFocusReason);
}

// An editable combo's colour goes to its line edit, where the text is typed. Base colours the text
// fields and Button colours the QSL push button.
void HauptForm::setFieldColour(QWidget* w, const QColor& c) {
  QWidget* target = w;
  if (auto* combo = qobject_cast<QComboBox*>(w); combo && combo->lineEdit())
    target = combo->lineEdit();
  QPalette p = target->palette();
  p.setColor(QPalette::Base, c);
  p.setColor(QPalette::Button, c);
  target->setPalette(p);
}

// Only date and time can be locked, and nothing is locked before the lock action exists.
bool HauptForm::fieldLocked(EntryField f) const {
  return (f == EntryField::Date || f == EntryField::Time) && m_lockAction && m_lockAction->isChecked();
}

// The manual colour wins over the locked one, while read-only follows the lock alone. Unlocked and
// not manual, a field shows the focus colour while it has the focus and white otherwise.
void HauptForm::applyDateTimeColours() {
  const bool locked = m_lockAction && m_lockAction->isChecked();
  const bool manual = m_manualAction && m_manualAction->isChecked();
  for (QLineEdit* e : {m_date, m_time}) {
    e->setReadOnly(locked);
    if (manual)
      setFieldColour(e, kManualColour);
    else if (locked)
      setFieldColour(e, kLockedColour);
    else
      setFieldColour(e, e->hasFocus() ? kFocusColour : Qt::white);
  }
}

} // namespace vk
