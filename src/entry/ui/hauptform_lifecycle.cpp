/*
 * Opens a log at start-up, saves the form's state at exit, and drives the clock, countdown and
 * dupe-warning blink. startUp runs its steps in order: data folder and district list, the choice
 * of log, widget values from the settings, then the log lock and a full read, and only after that
 * the windows, timers and m_loaded. unload is its counterpart; m_loaded guards it, so the state is
 * saved only once. The tick methods read the contest clock, the grid's row count and the
 * submission flags kept in m_s.
 */
#include "entry/ui/hauptform.h"

#include "core/codepage.h"
#include "core/contest.h"
#include "core/logfile.h"
#include "core/networkcommand.h"
#include "scoring/tally.h"
#include "entry/ui/hauptform_p.h"
#include "entry/ui/hauptformhost.h"
#include "entry/ui/loggridmodel.h"

#include <QCloseEvent>
#include <QFile>
#include <QFileInfo>
#include <QScreen>

namespace vk {

using namespace hauptform;

// ---------------------------------------------------------------------------
// Start-up and shutdown

bool HauptForm::startUp() {
  // On any false return the form is left with no current log.
  Prompter& p = *m_s.prompter;
  if (!PrepareDataFolder(m_s.folders, m_s.settings, p))
    return false;
  if (m_startUpCheck && !m_startUpCheck())
    return false;
  LoadDistricts(m_s.folders.districtFile(), m_s.districts, p);
  show();

  std::optional<QString> name;
  if (m_services.chooseLog)
    name = m_services.chooseLog(*this);
  // A cancelled choice, an empty name or a file missing from the logs folder ends start-up.
  if (!name || name->isEmpty() || !QFileInfo::exists(m_s.folders.logsFolder + *name))
    return false;
  m_s.CurrentLogName = *name;
  setWindowTitle(QStringLiteral("VelkaKDRW (") + *name + QLatin1Char(')'));
  restorePosition();
  m_call->setFocus();

  // The district list is 1-based: entries 1 to count are added, and the selection is left empty.
  for (int i = 1; i <= m_s.districts.count(); ++i)
    m_district->addItem(m_s.districts[i].Code);
  m_district->setCurrentIndex(-1);
  m_district->setEditText(QString());

  QStringList ops = m_s.settings.ReadSection(QStringLiteral("OPCALLs"));
  if (!ops.isEmpty())
    ops.removeLast();
  m_operator->clear();
  m_operator->addItems(ops);

  const int bandIndex = m_s.settings.ReadNumber(kSettings, QStringLiteral("Band"));
  const int modeIndex = m_s.settings.ReadNumber(kSettings, QStringLiteral("Mode"));
  // A stored index outside a combo box falls back to its first entry.
  m_band->setCurrentIndex(bandIndex >= 0 && bandIndex < m_band->count() ? bandIndex : 0);
  m_mode->setCurrentIndex(modeIndex >= 0 && modeIndex < m_mode->count() ? modeIndex : 0);
  const QString report = DefaultReport(m_mode->currentText());
  m_rstSent->setText(report);
  m_rstRcvd->setText(report);

  setExtendedEntry(m_s.settings.ReadNumber(kSettings, QStringLiteral("ErwEeingabe")) != 0);
  const int offsetIndex = m_s.settings.ReadNumber(kSettings, QStringLiteral("ZeitPM"));
  chooseClockOffset(offsetIndex >= 0 && offsetIndex < kClockOffsetEntries ? offsetIndex : 0);
  setDateTimeLocked(m_s.settings.ReadNumber(kSettings, QStringLiteral("DateTimeLock")) != 0);
  const bool prefill = m_s.settings.ReadNumber(kSettings, QStringLiteral("CallVorgabe")) != 0;
  m_callPrefill->setChecked(prefill);
  m_call->setText(prefill ? kCallPrefill : QString());

  const QString path = m_s.currentLogPath();
  // A log another instance or command has open is not opened a second time.
  std::shared_ptr<LogLock> lock = LockLogForOpening(m_s.logLock, path, p);
  if (!lock) {
    m_s.CurrentLogName.clear();
    return false;
  }
  // Only a log that loads and counts whole is opened; nothing is ever appended
  // to one that failed half-way.
  if (ReadWholeLog(m_s.store, path, m_s.districts, p, m_s.seps) != ReadResult::Loaded) {
    p.message(RefusedLogText(path), Icon::Critical, Buttons::Ok);
    // LastLogOpen is reset to "0", so the next start does not try the refused log again.
    m_s.settings.WriteText(kSettings, QStringLiteral("LastLogOpen"), QStringLiteral("0"));
    m_s.CurrentLogName.clear();
    return false;
  }
  m_s.logLock = std::move(lock);
  RemoveLeftoverTempFiles(path);
  // The call list is optional and read as Windows-1252 text; a file that cannot be opened leaves
  // callListText unchanged.
  if (QFile f(m_s.folders.callListFile()); f.open(QIODevice::ReadOnly))
    m_s.callListText = FromCp1252(f.readAll());
  m_helpPdf->setVisible(QFileInfo::exists(m_s.folders.helpFile()));
  refillGrid();

  reopenWindows();

  activateWindow();
  m_call->setFocus();
  m_call->setCursorPosition(m_call->text().size());
  // showLogIdentity sets the header's operator first; showLastOperator may then replace it with
  // the newest QSO's operator.
  showLogIdentity();
  showLastOperator();

  m_timer3.start();
  m_s.additionalBackupFolder.clear();
  m_s.additionalBackupOn = false;
  const QString extra = m_s.settings.ReadText(QStringLiteral("PATHE"), QStringLiteral("SicherungsPath"));
  // The extra backup folder is used only if it still exists; its switch is read separately, with 1
  // meaning on.
  if (!extra.isEmpty() && FolderExists(extra))
    m_s.additionalBackupFolder = extra;
  m_s.additionalBackupOn = m_s.settings.ReadNumber(kSettings, QStringLiteral("SichernEA")) == 1;
  // Boolean settings are stored as "-1" for on and "0" for off; LastLogOpen and Countdown count as
  // on only at -1.
  m_lastLogOpen->setChecked(m_s.settings.ReadNumber(kSettings, QStringLiteral("LastLogOpen")) == -1);
  const bool countdown = m_s.settings.ReadNumber(kSettings, QStringLiteral("Countdown")) == -1;
  m_countdownToggle->setChecked(countdown);
  m_countdown->setVisible(countdown);

  m_timer1.start();
  clockTick();
  m_timer4.start();
  // m_loaded is set last: resetEntryLine restarts the clock only when it is true, and unload does
  // nothing until it is.
  m_loaded = true;
  updateCommandStates();
  emit m_host->started();
  return true;
}

void HauptForm::showLogIdentity() {
  const StationHeader& h = m_s.store.Header;
  m_ownDistrict->setText(h.MyBz);
  m_frame->setTitle(h.MyCall.isEmpty() ? QStringLiteral("Eigener Bezirk") : h.MyCall);
  // The flag is true only when the header's entry class equals kEntryClassStateStation;
  // Uebernehmen receives it with each QSO.
  m_ownStateStation = h.EntryClass == kEntryClassStateStation;
  m_operator->setEditText(h.OpCall);
  // The header's operator is added to the list if it is missing, so it can be chosen again.
  if (!h.OpCall.isEmpty() && m_operator->findText(h.OpCall) < 0)
    m_operator->addItem(h.OpCall);
  m_operator->setEditText(h.OpCall);
}

void HauptForm::showLastOperator() {
  // At start the operator who logged the newest QSO carries on; a log without
  // QSOs shows the header's operator.
  for (auto r = m_s.store.Records.rbegin(); r != m_s.store.Records.rend(); ++r) {
    // Deleted records and records without an operator are skipped; the newest remaining record
    // decides.
    if (r->Status == kStatusDeleted || r->OpCall.trimmed().isEmpty())
      continue;
    const QString op = r->OpCall.trimmed();
    if (m_operator->findText(op, Qt::MatchFixedString | Qt::MatchCaseSensitive) < 0)
      m_operator->addItem(op);
    m_operator->setEditText(op);
    return;
  }
}

void HauptForm::restorePosition() {
  // Without a screen, a 1280 by 1024 area is assumed.
  const QRect screen = this->screen() ? this->screen()->geometry() : QRect(0, 0, 1280, 1024);
  int top = m_s.settings.ReadNumber(kPositions, QStringLiteral("HauptFormTop"));
  int left = m_s.settings.ReadNumber(kPositions, QStringLiteral("HauptFormLeft"));
  const int height = m_s.settings.ReadNumber(kPositions, QStringLiteral("HauptFormHeight"));
  QPoint pos = this->pos();
  // Stored values are in twips. A negative value, or one beyond the screen, keeps the current
  // coordinate. The height is used only between FromTwips(4704) and the screen height, and the
  // width is never changed here.
  if (top >= 0 && FromTwips(top) < screen.height())
    pos.setY(FromTwips(top));
  if (left >= 0 && FromTwips(left) < screen.width())
    pos.setX(FromTwips(left));
  move(pos);
  if (FromTwips(height) <= screen.height() && FromTwips(height) >= FromTwips(4704))
    resize(width(), FromTwips(height));
}

void HauptForm::refillGrid() {
  // The grid is cleared first, so DatenInGrid1Neu fills it from empty.
  m_grid.clear();
  DatenInGrid1Neu(m_s, m_grid);
  // Every open window shows the refilled log.
  for (int id = 0; id < kWindowCount; ++id)
    m_s.windows.requestRefresh(WindowId(id));
  scrollToLastRow();
  emit m_host->gridRefilled();
}

void HauptForm::scrollToLastRow() {
  if (m_grid.rowCount() == 0)
    return;
  const QModelIndex last = m_model->index(m_grid.rowCount() - 1, 0);
  m_view->setCurrentIndex(last);
  m_view->scrollTo(last, QAbstractItemView::PositionAtBottom);
}

void HauptForm::closeEvent(QCloseEvent* event) {
  unload();
  event->accept();
}

void HauptForm::unload() {
  // A second call, or a call before start-up has finished, returns at once. Without a current log
  // the timers stop but nothing is saved.
  if (!m_loaded)
    return;
  m_loaded = false;
  m_timer1.stop();
  m_timer4.stop();
  if (m_s.CurrentLogName.isEmpty())
    return;
  {
    // One write of the settings file for everything saved at exit: a full disk
    // shows one message.
    const SettingsBatch batch(m_s.settings);
    // The batch lives until the closing brace, so all these values are written before the
    // submission check below.
    if (m_operator->count() > 0)
      saveOperators();
    m_s.settings.WriteText(kSettings, QStringLiteral("Band"), QString::number(m_band->currentIndex()));
    m_s.settings.WriteText(kSettings, QStringLiteral("Mode"), QString::number(m_mode->currentIndex()));
    m_s.settings.WriteText(kSettings, QStringLiteral("ErwEeingabe"),
                           m_secondRow->isVisibleTo(m_entryPanel) ? QStringLiteral("-1") : QStringLiteral("0"));
    // closeWindowsAtExit writes each window's open state into the same batch before the windows
    // close.
    closeWindowsAtExit();
    m_s.settings.WriteText(kPositions, QStringLiteral("HauptFormTop"), QString::number(ToTwips(y())));
    m_s.settings.WriteText(kPositions, QStringLiteral("HauptFormLeft"), QString::number(ToTwips(x())));
    m_s.settings.WriteText(kPositions, QStringLiteral("HauptFormHeight"), QString::number(ToTwips(height())));
    m_s.settings.WriteText(kSettings, QStringLiteral("DateTimeLock"),
                           m_lockAction->isChecked() ? QStringLiteral("-1") : QStringLiteral("0"));
  }
  // SubmitAtExit decides, from the contest date, whether the grid has rows and the two submission
  // flags, whether the log is submitted on closing.
  if (SubmitAtExit(m_s.contestClock.now().date(), m_grid.rowCount() > 0, m_s.SubmittedPeriod1, m_s.SubmittedPeriod2) &&
      m_services.submitLog)
    m_services.submitLog(*this);
}

// ---------------------------------------------------------------------------
// Timers

void HauptForm::clockTick() {
  // A stopped clock leaves what the operator typed alone.
  if (!m_timer1.isActive() || m_manualAction->isChecked())
    return;
  const QDateTime now = m_s.contestClock.now();
  const QString time = m_s.seps.FormatShortTime(now.time());
  const QString date = m_s.seps.FormatDate(now.date());
  // Only changed text is set, since setText would move the cursor and emit change signals on every
  // tick.
  if (m_time->text() != time)
    m_time->setText(time);
  if (m_date->text() != date)
    m_date->setText(date);
}

void HauptForm::countdownTick() {
  const CountdownTick tick = Countdown(m_s.contestClock.now().time(), m_s.seps.time, m_grid.rowCount() > 0,
                                       m_s.SubmittedPeriod1, m_s.SubmittedPeriod2);
  if (m_countdown->text() != tick.text)
    m_countdown->setText(tick.text);
  // The flags are set at once, so each period triggers only one submission. m_autoSubmitPending
  // carries that submission over later ticks until no network command runs. Example: a tick
  // reporting period 1 during a download sets SubmittedPeriod1 and the pending flag; the first
  // tick after the download ends submits.
  if (tick.submitPeriod1 || tick.submitPeriod2) {
    if (tick.submitPeriod1)
      m_s.SubmittedPeriod1 = true;
    if (tick.submitPeriod2)
      m_s.SubmittedPeriod2 = true;
    m_autoSubmitPending = true;
  }
  // The tick may come while an upload or download waits for the server: the
  // submission then waits for it to end.
  if (m_autoSubmitPending && !NetworkCommandRunning()) {
    m_autoSubmitPending = false;
    if (m_services.submitLog)
      m_services.submitLog(*this);
  }
}

void HauptForm::blinkTick() {
  // Each call switches the warning label between red and its plain style.
  m_blinkRed = !m_blinkRed;
  m_dupe->setStyleSheet(m_blinkRed ? QStringLiteral("background-color: rgb(255,0,0);") : QString());
}

} // namespace vk
