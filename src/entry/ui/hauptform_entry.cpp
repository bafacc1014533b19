/*
 * Drives the entry line of the main form: the status line with its blinking dupe warning, live
 * dupe checks as the callsign, band or mode change, the operator list with the most recent first,
 * acceptance of a QSO through Uebernehmen, and a key filter that sends each printable keystroke in
 * the entry fields through EntryKeyRule. Several members tie these paths together. m_timer1 is the
 * running clock, which typing in a field may stop. m_timer2 runs only while the dupe warning
 * shows. m_shift records a Shift-only press until the next key release. m_inUebernehmen marks an
 * acceptance in progress, so focus changes during it run no extra dupe check.
 */
#include "entry/ui/hauptform.h"

#include "core/contest.h"
#include "core/errorbox.h"
#include "entry/ui/hauptform_p.h"
#include "entry/ui/hauptformhost.h"
#include "entry/ui/loggridmodel.h"

#include <QKeyEvent>

namespace vk {

using namespace hauptform;

// ---------------------------------------------------------------------------
// Entry line

void HauptForm::setStatus(const QString& text) {
  m_status->setText(text);
  // An emptied status line takes the dupe warning with it.
  if (text.isEmpty() && m_dupe->isVisible()) {
    hideDupeWarning();
    // The district is cleared too, since runLiveDupeCheck may have filled it from the earlier
    // match.
    m_district->setEditText(QString());
  }
}

void HauptForm::hideDupeWarning() {
  // Stopping m_timer2 and clearing the style together leave the label plain for the next
  // showDupeWarning.
  m_timer2.stop();
  m_dupe->setStyleSheet(QString());
  m_dupe->hide();
}

void HauptForm::showDupeWarning(const DupeCheckResult& r) {
  m_hint->hide();
  m_status->setText(DupeWarningText(r.earlierTime));
  // m_blinkRed matches the red style applied next, so the following blinkTick switches to the
  // plain phase instead of painting red twice.
  m_blinkRed = true;
  m_dupe->setStyleSheet(QStringLiteral("background-color: rgb(255,0,0);"));
  m_dupe->show();
  m_timer2.start();
}

void HauptForm::runLiveDupeCheck(const QString& call) {
  DupeCheckResult r;
  // RunStep runs the check through the prompter; on a false return nothing on the form changes.
  if (!RunStep(*m_s.prompter, [&] {
        r = CallExistTest(m_s.store, call, m_band->currentText(), m_mode->currentText(), m_time->text(), m_s.seps);
      }))
    return;
  // The district is written only when the check found one, so a district the operator typed is not
  // cleared by a miss.
  if (r.districtFound)
    m_district->setEditText(r.district);
  if (r.dupe)
    showDupeWarning(r);
}

void HauptForm::onCallChanged() {
  m_hint->hide();
  setStatus(QString());
  const QString text = m_call->text();
  // The length is counted untrimmed here, while the band, mode and focus paths need more than two
  // trimmed characters. With "OE1" the check runs on a band change but not while typing.
  if (text.size() > 3) {
    runLiveDupeCheck(text.trimmed());
    // The name hint shows beside a dupe warning too.
    const QString hint = CallListHint(m_s.callListText, text);
    if (!hint.isEmpty()) {
      m_hint->setText(hint);
      m_hint->show();
    }
  }
  // The partial-callsign lookup follows every change, short texts included.
  emit m_host->callTextChanged(text);
}

void HauptForm::onBandChosen() {
  // After a band change the callsign is checked again against the new band, and the focus goes
  // back to the callsign so typing can go on.
  setStatus(QString());
  if (m_call->text().trimmed().size() > 2)
    runLiveDupeCheck(m_call->text().trimmed());
  m_call->setFocus();
  emit m_host->bandChosen(m_band->currentIndex());
}

void HauptForm::onModeChosen() {
  setStatus(QString());
  // A chosen mode resets both reports to its default unconditionally, unlike followMode, which
  // keeps edited reports.
  const QString report = DefaultReport(m_mode->currentText());
  m_rstSent->setText(report);
  m_rstRcvd->setText(report);
  if (m_call->text().trimmed().size() > 2)
    runLiveDupeCheck(m_call->text().trimmed());
  m_call->setFocus();
  emit m_host->modeChosen(m_mode->currentIndex());
}

// Re-evaluates the warning after the band or mode was set from outside. With two or fewer trimmed
// characters no check runs and r keeps its default-constructed values; a failed RunStep leaves the
// warning as it is. Unlike runLiveDupeCheck, it also hides a warning that no longer applies, and
// it leaves the district alone.
void HauptForm::updateDupeWarning() {
  const QString call = m_call->text().trimmed();
  DupeCheckResult r;
  if (call.size() > 2 && !RunStep(*m_s.prompter, [&] {
        r = CallExistTest(m_s.store, call, m_band->currentText(), m_mode->currentText(), m_time->text(), m_s.seps);
      }))
    return;
  if (r.dupe) {
    showDupeWarning(r);
  } else if (m_dupe->isVisible()) {
    hideDupeWarning();
    m_status->clear();
  }
}

void HauptForm::followBand(int index) {
  // A repeated index triggers no dupe check and no second bandChosen signal.
  if (index == m_band->currentIndex())
    return;
  m_band->setCurrentIndex(index);
  updateDupeWarning();
  emit m_host->bandChosen(index);
}

void HauptForm::followMode(int index) {
  if (index == m_mode->currentIndex())
    return;
  // The old default is taken before the index changes, since DefaultReport depends on the current
  // mode text.
  const QString oldReport = DefaultReport(m_mode->currentText());
  m_mode->setCurrentIndex(index);
  // A report still at the old mode's default was not typed: it takes the new
  // mode's, or the QSO would be refused (or logged with the wrong report).
  const QString report = DefaultReport(m_mode->currentText());
  for (QLineEdit* e : {m_rstSent, m_rstRcvd})
    if (e->text() == oldReport && !e->isModified()) {
      // isModified stays false until the user edits the field, and setText resets it, so only
      // untouched defaults are replaced. A field whose whole text was selected, as the focus
      // handler leaves it, is selected again after the new default is set, so the next keystroke
      // still replaces it.
      const bool all = e->hasSelectedText() && e->selectedText() == e->text();
      e->setText(report);
      if (all)
        e->selectAll();
    }
  updateDupeWarning();
  emit m_host->modeChosen(index);
}

void HauptForm::onQslToggled(bool on) {
  m_qsl->setText(on ? QStringLiteral("QSL JA") : QStringLiteral("QSL NEIN"));
  applyQslColour();
}

void HauptForm::applyQslColour() {
  // The checked button takes the form's highlight colour and the unchecked one the form's button
  // colour. The form's palette is read, not the button's, so an earlier highlight does not stick.
  QPalette p = m_qsl->palette();
  p.setColor(QPalette::Button,
             m_qsl->isChecked() ? palette().color(QPalette::Highlight) : palette().color(QPalette::Button));
  m_qsl->setPalette(p);
}

void HauptForm::addOperator() {
  // Example: " oe3xy" is added as "OE3XY"; an empty entry is ignored.
  const QString op = m_operator->currentText().trimmed().toUpper();
  if (op.isEmpty())
    return;
  // While m_choosingOperator is set, operatorChosen returns at once, so the index changes below do
  // not move the list a second time.
  m_choosingOperator = true;
  // Example: with the list [DL1AB, OE3XY] and "oe3xy" typed, the match at index 1 is removed and
  // inserted again at 0. The list becomes [OE3XY, DL1AB], with no duplicate.
  const int existing = m_operator->findText(op, Qt::MatchFixedString | Qt::MatchCaseSensitive);
  if (existing >= 0)
    m_operator->removeItem(existing);
  m_operator->insertItem(0, op);
  m_operator->setCurrentIndex(0);
  m_choosingOperator = false;
  saveOperators();
}

void HauptForm::operatorChosen(int index) {
  // Moves the chosen operator to the top, keeping the most recent first; an index below zero (no
  // item) is ignored.
  if (m_choosingOperator || index < 0)
    return;
  m_choosingOperator = true;
  const QString op = m_operator->itemText(index);
  m_operator->removeItem(index);
  m_operator->insertItem(0, op);
  m_operator->setCurrentIndex(0);
  m_choosingOperator = false;
}

void HauptForm::saveOperators() {
  QStringList ops;
  // Only the first ten operators are stored; deleting the section first drops entries left over
  // beyond the current list.
  for (int i = 0; i < m_operator->count() && i < 10; ++i)
    ops << m_operator->itemText(i);
  m_s.settings.DeleteSection(QStringLiteral("OPCALLs"));
  m_s.settings.WriteSection(QStringLiteral("OPCALLs"), ops);
}

void HauptForm::resetEntryLine() {
  // The prefill comes back only when its menu option is checked, and the cursor goes to the end so
  // typing continues after it.
  m_call->setText(m_callPrefill->isChecked() ? kCallPrefill : QString());
  m_call->setCursorPosition(m_call->text().size());
  const QString report = DefaultReport(m_mode->currentText());
  m_rstSent->setText(report);
  m_rstRcvd->setText(report);
  m_note->clear();
  m_district->setEditText(QString());
  m_districtTyped = false;
  m_call->setFocus();
  // The clock restarts only once startUp has finished. clockTick then writes the current date and
  // time at once instead of waiting for a tick.
  if (m_loaded)
    m_timer1.start();
  clockTick();
}

bool HauptForm::uebernehmen() {
  // A nested call while the first is still running returns false and does nothing.
  if (m_inUebernehmen)
    return false;
  m_inUebernehmen = true;
  // A typed time is normalised before the checks, also when Enter is pressed
  // without leaving the field ("0930" is 09:30).
  normaliseTypedTime();
  EntryValues e;
  e.date = m_date->text();
  e.time = m_time->text();
  e.bandText = m_band->currentText();
  e.bandIndex = m_band->currentIndex();
  e.modeText = m_mode->currentText();
  e.call = m_call->text();
  e.rstSent = m_rstSent->text();
  e.rstRcvd = m_rstRcvd->text();
  e.district = m_district->currentText();
  e.qsl = m_qsl->isChecked() ? 1 : 0;
  e.note = m_note->text();
  e.opCall = m_operator->currentText();

  // The hooks let Uebernehmen reach form state: the frequency window, district filling, grid
  // colour, the backup timer m_timer3 and the optional additional backup. That backup runs only
  // when it is switched on, a folder is set and the service exists.
  AcceptHooks hooks;
  hooks.frequencyWindowKhz = m_frequencySource;
  hooks.fillDistrict = m_fillDistrict;
  hooks.gridCellColor = m_gridCellColor;
  hooks.startBackupTimer = [this] { m_timer3.start(); };
  hooks.additionalBackup = [this] {
    if (m_s.additionalBackupOn && !m_s.additionalBackupFolder.isEmpty() && m_services.additionalBackup)
      m_services.additionalBackup(m_s);
  };
  const AcceptOutcome out = Uebernehmen(m_s, e, m_grid, m_ownStateStation, hooks);
  // Each outcome decides where the keyboard goes. A refusal goes to the field the outcome names,
  // and a declined dupe or a cancelled save goes back to the callsign. An accepted QSO resets the
  // line and scrolls the grid to its new last row.
  switch (out.kind) {
  case AcceptOutcome::Refused:
    if (!out.status.isEmpty())
      setStatus(out.status);
    focusField(out.focus);
    break;
  case AcceptOutcome::DupeDeclined:
    // The warning is shown only if it is not already visible, so its blinking is not restarted.
    if (out.dupeCheck.dupe && !m_dupe->isVisible())
      showDupeWarning(out.dupeCheck);
    focusField(EntryField::Call);
    break;
  case AcceptOutcome::SaveCancelled:
    focusField(EntryField::Call);
    break;
  case AcceptOutcome::Accepted:
    scrollToLastRow();
    setStatus(QString());
    resetEntryLine();
    scrollToLastRow();
    emit m_host->qsoAccepted(out.recordIndex);
    break;
  }
  m_inUebernehmen = false;
  return out.kind == AcceptOutcome::Accepted;
}

void HauptForm::normaliseTypedTime() {
  // Only typed times are normalised: while the clock runs (m_timer1 active) the field holds the
  // clock's own text. An empty result from NormaliseTime leaves the text as typed, so the later
  // checks see what the operator entered.
  if (m_time->text().isEmpty() || m_timer1.isActive())
    return;
  const QString t = NormaliseTime(m_time->text(), m_s.seps.time);
  if (!t.isEmpty() && t != m_time->text())
    m_time->setText(t);
}

// Ctrl or Alt with W or F10 resets the entry line, from any field and the grid.
static bool IsResetKey(const QKeyEvent* k) {
  // Either Ctrl or Alt is enough, and Shift may be held as well.
  return (k->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) &&
         (k->key() == Qt::Key_W || k->key() == Qt::Key_F10);
}

bool HauptForm::eventFilter(QObject* watched, QEvent* event) {
  // The grid is not an entry field, so its reset key is handled before the field lookup.
  if (watched == m_view && event->type() == QEvent::KeyPress && IsResetKey(static_cast<QKeyEvent*>(event))) {
    resetEntryLine();
    return true;
  }
  const EntryField f = fieldOf(watched);
  // Events for widgets that are not entry fields go straight to the base class.
  if (f == EntryField::None)
    return QMainWindow::eventFilter(watched, event);
  QWidget* w = field(f);

  switch (event->type()) {
  case QEvent::KeyPress: {
    auto* k = static_cast<QKeyEvent*>(event);
    const Qt::KeyboardModifiers mods = k->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    // Shift alone is remembered until the next key release, so EntryKeyRule can tell a shifted
    // character from an unshifted one.
    if (mods == Qt::ShiftModifier)
      m_shift = true;
    // The optional hook sees each key first, with its field; when it returns true, the key is
    // consumed before any rule here.
    if (m_entryKeyHook && m_entryKeyHook({k->key(), mods, k->isAutoRepeat(), f}))
      return true;
    if (IsResetKey(k)) {
      resetEntryLine();
      return true;
    }
    if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
      // A held Enter repeats: only the first press counts.
      if (k->isAutoRepeat())
        return true;
      // Enter in the operator field adds the operator instead of logging the QSO.
      if (f == EntryField::Operator)
        addOperator();
      else
        uebernehmen();
      return true;
    }
    if (k->key() == Qt::Key_Tab && mods == Qt::NoModifier) {
      // Tab from the district or the note follows NextAfterDistrict or NextAfterNote, which depend
      // on whether the second row shows and whether date and time are locked. Other Tabs keep Qt's
      // own order.
      if (f == EntryField::District) {
        focusField(NextAfterDistrict(m_secondRow->isVisibleTo(m_entryPanel), m_lockAction->isChecked()));
        return true;
      }
      if (f == EntryField::Note) {
        focusField(NextAfterNote(m_lockAction->isChecked()));
        return true;
      }
    }
    if (k->key() == Qt::Key_Backtab && f == EntryField::Time && m_note->isVisible()) {
      focusField(EntryField::Note);
      return true;
    }
    if ((mods & Qt::ControlModifier) && k->key() == Qt::Key_V && f != EntryField::Note && f != EntryField::District &&
        f != EntryField::Operator)
      return true; // no paste into filtered fields
    // Only single printable characters without Ctrl or Alt reach EntryKeyRule; everything else
    // keeps its default handling.
    const QString text = k->text();
    if (text.size() != 1 || !text[0].isPrint() || (mods & (Qt::ControlModifier | Qt::AltModifier)))
      return false;
    const KeyDecision d = EntryKeyRule(f, text[0], m_shift, m_s.seps);
    // Typing may stop the clock, except in a field that is locked.
    if (d.stopClock && !fieldLocked(f))
      m_timer1.stop();
    // A refused key is swallowed, and the focus moves to jumpTo when it names a field.
    if (!d.pass) {
      if (d.jumpTo != EntryField::None)
        focusField(d.jumpTo);
      return true;
    }
    // When the rule replaces the character, the replacement goes into the field's line edit, or
    // into the combo box's line edit. With neither, the original key passes on.
    if (d.text != text) {
      QLineEdit* edit = qobject_cast<QLineEdit*>(watched);
      if (!edit)
        if (auto* c = qobject_cast<QComboBox*>(watched))
          edit = c->lineEdit();
      if (edit) {
        edit->insert(d.text);
        return true;
      }
    }
    return false;
  }
  case QEvent::KeyRelease:
    m_shift = false;
    return false;
  case QEvent::FocusIn:
    // Focus events come from the field itself or, for a combo box, from its line edit; both count
    // as the field.
    if (watched == w || (qobject_cast<QComboBox*>(w) && watched == static_cast<QComboBox*>(w)->lineEdit())) {
      // Date and time get no focus colour while locked or manual; applyDateTimeColours sets their
      // colour instead.
      if ((f == EntryField::Date || f == EntryField::Time) &&
          (m_lockAction->isChecked() || m_manualAction->isChecked()))
        break;
      setFieldColour(w, kFocusColour);
      // The reports and the district select their text when they get the
      // focus, so that typing replaces the default report or the district the
      // dupe check filled in; not when the window only gets the keyboard back
      // (another window opened or closed), which would replace what is typed.
      const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
      const bool entered = reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason;
      // A zero-delay singleShot runs selectAll after the focus event has been handled, so the
      // field's own focus handling does not undo the selection.
      if (entered && (f == EntryField::RstSent || f == EntryField::RstRcvd))
        QTimer::singleShot(0, static_cast<QLineEdit*>(w), &QLineEdit::selectAll);
      if (entered && f == EntryField::District)
        QTimer::singleShot(0, m_district->lineEdit(), &QLineEdit::selectAll);
      // The callsign keeps its prefill "OE" when Tab brings the focus: the
      // cursor goes to the end, so typing goes on after it.
      if (f == EntryField::Call &&
          (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::ShortcutFocusReason))
        QTimer::singleShot(0, m_call, [this] {
          m_call->deselect();
          m_call->end(false);
        });
    }
    break;
  case QEvent::FocusOut:
    if (watched == w || (qobject_cast<QComboBox*>(w) && watched == static_cast<QComboBox*>(w)->lineEdit())) {
      if (f == EntryField::Time)
        normaliseTypedTime();
      // Leaving the callsign runs no check during uebernehmen, whose outcome carries its own dupe
      // check.
      if (f == EntryField::Call && m_call->text().trimmed().size() > 2 && !m_inUebernehmen)
        runLiveDupeCheck(m_call->text().trimmed());
      if (f == EntryField::Date || f == EntryField::Time)
        applyDateTimeColours();
      else if (f == EntryField::Qsl)
        applyQslColour(); // "QSL JA" keeps its colour
      else
        setFieldColour(w, Qt::white);
    }
    break;
  default:
    break;
  }
  return QMainWindow::eventFilter(watched, event);
}

} // namespace vk
