/*
 * A dialog for editing one stored QSO record. The constructor keeps the record's SeqNo, builds the
 * fields, fills them with the values from OpenEdit and keeps that first state as m_opened. An
 * event filter on every field colours the focused field, moves focus on Space with EditSpaceTarget
 * and passes typed characters through EditKeyRule, while GuardText applies the same character rule
 * to text arriving any other way. OK hands the values to SaveEdit, which either saves, closing the
 * dialog, or names the field to fix.
 */
#include "logmgmt/ui/bearbeiten.h"

#include "core/ui/textguard.h"
#include "logmgmt/bulkchange.h"
#include "session/session.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace vk {

namespace {

const QColor kFocusColour(0, 255, 255);
const QColor kMhzColour(192, 192, 192);

void SetBase(QWidget* w, const QColor& c) {
  QPalette p = w->palette();
  p.setColor(QPalette::Base, c);
  p.setColor(QPalette::Button, c);
  w->setPalette(p);
}

// Fields whose keys are restricted: only Ctrl+C and Ctrl+X of the control keys pass.
bool Restricted(EditField f) {
  return f == EditField::Time || f == EditField::Date || f == EditField::Call || f == EditField::RstSent ||
         f == EditField::RstRcvd || f == EditField::Khz;
}

} // namespace

Bearbeiten::Bearbeiten(Session& session, int recordIndex, const EditValues& values, const QStringList& operators,
                       QWidget* parent)
    : QDialog(parent), m_s(session),
      m_seqNo(recordIndex >= 0 && size_t(recordIndex) < session.store.Records.size()
                  ? int(session.store.Records[size_t(recordIndex)].SeqNo)
                  : -1) {
  setObjectName(QStringLiteral("Bearbeiten"));
  setWindowTitle(QStringLiteral("Logeintrag Bearbeiten..."));
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
  build(operators);
  fill(values);
  // The values just filled become the opened state that SaveEdit compares against.
  m_opened = this->values();
  m_call->setFocus();
}

void Bearbeiten::addField(EditField f, QWidget* w, QWidget* keyTarget) {
  QFont font = w->font();
  font.setPointSize(11);
  w->setFont(font);
  // m_fields maps a field to its shown widget; m_keyTargets maps the widget that receives keys
  // (the line edit inside an editable combo) back to its field.
  m_fields.insert(int(f), w);
  QWidget* target = keyTarget ? keyTarget : w;
  m_keyTargets.insert(target, int(f));
  target->installEventFilter(this);
  // Both widgets are filtered, so focus changes on either one colour the field.
  if (target != w)
    w->installEventFilter(this);
  SetBase(w, Qt::white);
  if (target != w)
    SetBase(target, Qt::white);
  if (Restricted(f))
    target->setContextMenuPolicy(Qt::NoContextMenu);
  // Whatever way text arrives (keys, paste, drop, input method), the field's
  // character rule holds.
  if (auto* edit = qobject_cast<QLineEdit*>(target)) {
    // The separators are copied into the rule, so the guard keeps those in force when the field is
    // made.
    const DateTimeSeparators seps = m_s.seps;
    GuardText(edit, [f, seps](QChar ch) { return EditKeyRule(f, ch, seps); });
  }
}

void Bearbeiten::build(const QStringList& operators) {
  auto* root = new QVBoxLayout(this);
  root->setSizeConstraint(QLayout::SetFixedSize);
  auto* grid = new QGridLayout;
  root->addLayout(grid);
  auto caption = [&](const char* text, int col) {
    auto* l = new QLabel(QString::fromUtf8(text), this);
    grid->addWidget(l, 0, col, Qt::AlignHCenter | Qt::AlignBottom);
  };
  auto line = [&](const char* name, int maxLength, const char* tip) {
    auto* e = new QLineEdit(this);
    e->setObjectName(QString::fromLatin1(name));
    e->setMaxLength(maxLength);
    e->setToolTip(QString::fromUtf8(tip));
    return e;
  };

  // First row: time, band, mode, callsign, reports, district.
  caption("Zeit", 0);
  caption("Band", 1);
  caption("Mode", 2);
  caption("Rufzeichen", 3);
  caption("RSTs", 4);
  caption("RSTe", 5);
  caption("BZ", 6);
  m_time = line("Zeit", 5, "Uhrzeit");
  m_time->setFixedWidth(70);
  m_band = new QComboBox(this);
  m_band->setObjectName(QStringLiteral("Band"));
  m_band->addItems({QStringLiteral("40m"), QStringLiteral("80m"), QStringLiteral("30m")});
  m_band->setToolTip(QStringLiteral("TX Band"));
  m_mode = new QComboBox(this);
  m_mode->setObjectName(QStringLiteral("Mode"));
  m_mode->addItems({QStringLiteral("SSB"), QStringLiteral("CW")});
  m_mode->setToolTip(QStringLiteral("TX Mode"));
  m_call = line("Call", 13, "Call");
  m_call->setMinimumWidth(170);
  m_rstSent = line("RSTs", 3, "RST gesendet");
  m_rstSent->setText(QStringLiteral("599"));
  m_rstSent->setFixedWidth(55);
  m_rstRcvd = line("RSTe", 3, "RST empfangen");
  m_rstRcvd->setText(QStringLiteral("599"));
  m_rstRcvd->setFixedWidth(55);
  m_district = new QComboBox(this);
  m_district->setObjectName(QStringLiteral("Bezirk"));
  m_district->setEditable(true);
  m_district->setInsertPolicy(QComboBox::NoInsert);
  // District codes are taken from index 1 up to count().
  for (int i = 1; i <= m_s.districts.count(); ++i)
    m_district->addItem(m_s.districts[i].Code);
  m_district->lineEdit()->setMaxLength(2);
  // No completion from the list: the save check sees what was typed ("E" must
  // not become the first code starting with it).
  m_district->setCompleter(nullptr);
  m_district->setToolTip(QStringLiteral("BEZIRK empfangen"));
  m_district->setFixedWidth(75);
  grid->addWidget(m_time, 1, 0);
  grid->addWidget(m_band, 1, 1);
  grid->addWidget(m_mode, 1, 2);
  grid->addWidget(m_call, 1, 3);
  grid->addWidget(m_rstSent, 1, 4);
  grid->addWidget(m_rstRcvd, 1, 5);
  grid->addWidget(m_district, 1, 6);

  // Second row: date, QSL, note, operator, frequency.
  auto* row2 = new QHBoxLayout;
  root->addLayout(row2);
  m_date = line("Datum", 10, "Datum");
  m_date->setFixedWidth(110);
  m_qsl = new QPushButton(QStringLiteral("QSL NEIN"), this);
  m_qsl->setObjectName(QStringLiteral("QSL"));
  m_qsl->setCheckable(true);
  m_qsl->setAutoDefault(false);
  m_qsl->setToolTip(QStringLiteral("QSL JA/NEIN"));
  m_note = line("Notiz", 250, "Bemerkungen");
  m_note->setMinimumWidth(200);
  m_operator = new QComboBox(this);
  m_operator->setObjectName(QStringLiteral("OpCall"));
  m_operator->setEditable(true);
  m_operator->setInsertPolicy(QComboBox::NoInsert);
  m_operator->addItems(operators);
  m_operator->lineEdit()->setMaxLength(13);
  m_operator->setToolTip(QStringLiteral("Call des Operators"));
  m_operator->setMinimumWidth(130);
  m_mhz = new QLineEdit(this);
  m_mhz->setObjectName(QStringLiteral("MHz"));
  m_mhz->setReadOnly(true);
  m_mhz->setFocusPolicy(Qt::NoFocus);
  m_mhz->setAlignment(Qt::AlignRight);
  m_mhz->setFixedWidth(40);
  SetBase(m_mhz, kMhzColour);
  m_khz = line("KHz", 3, "");
  m_khz->setToolTip(QString());
  m_khz->setFixedWidth(45);
  row2->addWidget(m_date);
  row2->addWidget(m_qsl);
  row2->addWidget(new QLabel(QStringLiteral("Notiz:"), this));
  row2->addWidget(m_note, 1);
  row2->addWidget(m_operator);
  row2->addWidget(new QLabel(QStringLiteral("Frequenz:"), this));
  row2->addWidget(m_mhz);
  row2->addWidget(m_khz);
  QFont big = m_mhz->font();
  big.setPointSize(11);
  m_mhz->setFont(big);

  addField(EditField::Time, m_time);
  addField(EditField::Band, m_band);
  addField(EditField::Mode, m_mode);
  addField(EditField::Call, m_call);
  addField(EditField::RstSent, m_rstSent);
  addField(EditField::RstRcvd, m_rstRcvd);
  addField(EditField::District, m_district, m_district->lineEdit());
  addField(EditField::Date, m_date);
  addField(EditField::Qsl, m_qsl);
  addField(EditField::Note, m_note);
  addField(EditField::OpCall, m_operator, m_operator->lineEdit());
  addField(EditField::Khz, m_khz);

  auto* buttons = new QHBoxLayout;
  root->addLayout(buttons);
  buttons->addStretch();
  m_cancel = new QPushButton(QStringLiteral("&Abbrechen"), this);
  m_cancel->setObjectName(QStringLiteral("Abbrechen"));
  m_cancel->setAutoDefault(false);
  m_ok = new QPushButton(QStringLiteral("&OK"), this);
  m_ok->setObjectName(QStringLiteral("OK"));
  m_ok->setAutoDefault(false);
  buttons->addWidget(m_cancel);
  buttons->addWidget(m_ok);

  connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(m_ok, &QPushButton::clicked, this, &Bearbeiten::onOk);
  connect(m_qsl, &QPushButton::toggled, this, &Bearbeiten::setQsl);
  connect(m_band, &QComboBox::activated, this, &Bearbeiten::onBandChosen);
}

void Bearbeiten::fill(const EditValues& v) {
  // A stored value longer than its field (a four-character report from an
  // older log) is shown whole, so OK without a change keeps it.
  auto put = [](QLineEdit* e, const QString& text) {
    // The maximum length only grows, never shrinks.
    if (text.size() > e->maxLength())
      e->setMaxLength(int(text.size()));
    e->setText(text);
  };
  put(m_time, v.time);
  put(m_date, v.date);
  // A text not in the list gives index -1, leaving the combo with no item.
  m_band->setCurrentIndex(m_band->findText(v.bandText));
  m_mode->setCurrentIndex(m_mode->findText(v.modeText));
  put(m_call, v.call);
  put(m_rstSent, v.rstSent);
  put(m_rstRcvd, v.rstRcvd);
  put(m_district->lineEdit(), v.district);
  m_qsl->setChecked(v.qsl != 0);
  // Called directly because setChecked emits toggled only on a change, and the text and colour
  // must match in either case.
  setQsl(v.qsl != 0);
  put(m_note, v.note);
  put(m_operator->lineEdit(), v.opCall);
  m_mhz->setText(v.mhz);
  put(m_khz, v.khz);
}

EditValues Bearbeiten::values() const {
  EditValues v;
  v.time = m_time->text();
  v.bandText = m_band->currentText();
  v.modeText = m_mode->currentText();
  v.call = m_call->text();
  v.rstSent = m_rstSent->text();
  v.rstRcvd = m_rstRcvd->text();
  // For the editable combos currentText is the typed text, which need not be a listed item.
  v.district = m_district->currentText();
  v.date = m_date->text();
  v.qsl = m_qsl->isChecked() ? 1 : 0;
  v.note = m_note->text();
  v.opCall = m_operator->currentText();
  v.mhz = m_mhz->text();
  v.khz = m_khz->text();
  return v;
}

void Bearbeiten::setQsl(bool on) {
  m_qsl->setText(on ? QStringLiteral("QSL JA") : QStringLiteral("QSL NEIN"));
  QPalette p = m_qsl->palette();
  // On uses the dialog's highlight colours, off its plain button colours.
  p.setColor(QPalette::Button, on ? palette().color(QPalette::Highlight) : palette().color(QPalette::Button));
  p.setColor(QPalette::ButtonText,
             on ? palette().color(QPalette::HighlightedText) : palette().color(QPalette::ButtonText));
  m_qsl->setPalette(p);
}

void Bearbeiten::onBandChosen() {
  // Both frequency boxes take what SetDefaultFrequency puts into the current values for the chosen
  // band.
  EditValues v = values();
  SetDefaultFrequency(v);
  m_mhz->setText(v.mhz);
  m_khz->setText(v.khz);
}

void Bearbeiten::focusField(EditField f) {
  if (QWidget* w = field(f))
    w->setFocus(Qt::OtherFocusReason);
}

void Bearbeiten::onOk() {
  EditValues v = values();
  // Found again by its number: QSOs of the team may have come in before it
  // while the window was open.
  const EditSaveOutcome out = SaveEdit(m_s, m_s.store.IndexOfSeqNo(m_seqNo), v, &m_opened);
  // Written back whatever the outcome, so the field shows the kHz as SaveEdit left it.
  m_khz->setText(v.khz); // normalised once check 10 passed
  if (out.result == EditSaveResult::Saved) {
    accept();
    return;
  }
  // On any other result the dialog stays open on the field SaveEdit named.
  focusField(out.focus);
}

EditField Bearbeiten::fieldOf(QObject* o) const {
  // Key targets are looked up first, then shown widgets; any other object is left to the base
  // filter.
  const auto it = m_keyTargets.find(o);
  if (it != m_keyTargets.end())
    return EditField(*it);
  for (auto f = m_fields.begin(); f != m_fields.end(); ++f)
    if (f.value() == o)
      return EditField(f.key());
  return EditField::None;
}

bool Bearbeiten::eventFilter(QObject* watched, QEvent* event) {
  const EditField f = fieldOf(watched);
  if (f == EditField::None)
    return QDialog::eventFilter(watched, event);
  QWidget* shown = field(f);

  switch (event->type()) {
  case QEvent::FocusIn:
    SetBase(shown, kFocusColour);
    if (QWidget* w = qobject_cast<QWidget*>(watched); w && w != shown)
      SetBase(w, kFocusColour);
    // The QSL button's colours are set again after the focus colour changed its palette.
    if (f == EditField::Qsl)
      setQsl(m_qsl->isChecked());
    break;
  case QEvent::FocusOut:
    SetBase(shown, Qt::white);
    if (QWidget* w = qobject_cast<QWidget*>(watched); w && w != shown)
      SetBase(w, Qt::white);
    if (f == EditField::Qsl)
      setQsl(m_qsl->isChecked());
    break;
  case QEvent::KeyRelease:
    // Any key release clears the Shift flag, so it holds only while the next key is pressed.
    m_shift = false;
    break;
  case QEvent::KeyPress: {
    auto* k = static_cast<QKeyEvent*>(event);
    if (k->modifiers() & Qt::ShiftModifier)
      m_shift = true;
    if (k->key() == Qt::Key_Space) {
      // Space moves focus when EditSpaceTarget names a field; otherwise it is typed only in the
      // note and operator fields and swallowed elsewhere.
      const EditField target = EditSpaceTarget(f, m_shift);
      if (target != EditField::None) {
        focusField(target);
        return true;
      }
      if (f != EditField::Note && f != EditField::OpCall)
        return true; // Space is never typed there
      break;
    }
    // Band, mode and QSL take their keys unfiltered.
    if (f == EditField::Band || f == EditField::Mode || f == EditField::Qsl)
      break;
    if (k->modifiers() & (Qt::ControlModifier | Qt::MetaModifier)) {
      if (!Restricted(f))
        break;
      // In restricted fields only Ctrl+C and Ctrl+X pass; every other Ctrl or Meta key is
      // swallowed.
      return !(k->key() == Qt::Key_C || k->key() == Qt::Key_X);
    }
    const QString text = k->text();
    if (text.size() != 1 || !text[0].isPrint())
      break; // editing and navigation keys
    const auto typed = EditKeyRule(f, text[0], m_s.seps);
    // A character the rule refuses is dropped.
    if (!typed)
      return true;
    // When the rule gives other text, that text is inserted in place of the key.
    if (*typed != text) {
      auto* e = qobject_cast<QLineEdit*>(watched);
      if (auto* c = qobject_cast<QComboBox*>(watched); !e && c)
        e = c->lineEdit();
      if (e)
        e->insert(*typed);
      return true;
    }
    break;
  }
  default:
    break;
  }
  return QDialog::eventFilter(watched, event);
}

bool RunBearbeiten(Session& session, int recordIndex, QWidget* parent) {
  // Returns false without showing anything when OpenEdit gives no values, and otherwise true only
  // when the dialog was accepted.
  const std::optional<EditValues> values = OpenEdit(session, recordIndex);
  if (!values)
    return false;
  Bearbeiten window(session, recordIndex, *values, OperatorCallList(session), parent);
  return window.exec() == QDialog::Accepted;
}

} // namespace vk
