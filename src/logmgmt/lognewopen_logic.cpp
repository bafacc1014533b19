/*
 * Lists the log files of the logs folder and carries out the log file dialog's commands on them:
 * choosing a log, renaming, deleting and copying files, and making a new log. LogNewOpenLogic
 * keeps the listed names, the last-used name and the chosen name. Rows from the window index the
 * list as it stood at the last refresh; each file command loops over a copy of that list and
 * refreshes it once at the end. Choosing a log also makes it the last-used one, and that name is
 * written to the settings only when it changes. On 1 May a start-up new-log command may first
 * offer the last-used log instead.
 */
#include "logmgmt/lognewopen_logic.h"

#include "core/codepage.h"
#include "core/datafolder.h"
#include "core/errorbox.h"
#include "core/filenames.h"
#include "core/filewrite.h"
#include "core/logstore.h"
#include "core/vkerror.h"
#include "session/session.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <optional>

namespace vk {

namespace {

// Settings section and key; lastLogOpenOn() reads this number.
const QString kEinstellungen = QStringLiteral("Einstellungen");
const QString kLastLogOpen = QStringLiteral("LastLogOpen");

// Blanks (not tabs) around a typed name are dropped.
QString TrimBlanks(const QString& s) {
  // Only spaces are cut, from both ends: "  a b  " gives "a b", while a leading tab stays.
  qsizetype b = 0, e = s.size();
  while (b < e && s[b] == QLatin1Char(' '))
    ++b;
  while (e > b && s[e - 1] == QLatin1Char(' '))
    --e;
  return s.mid(b, e - b);
}

// Zero-pads to two digits: 7 gives "07", 12 stays "12".
QString TwoDigits(int v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); }

} // namespace

QStringList ListLogFiles(const QString& folder) {
  QDir dir(folder);
  // QDir::Hidden lists hidden log files too; names are sorted without regard to letter case.
  return dir.entryList({QStringLiteral("*.vkdrz")}, QDir::Files | QDir::Hidden, QDir::Name | QDir::IgnoreCase);
}

bool LogTextHasDate(const QByteArray& bytes, QDate date, QChar dateSeparator) {
  const QString text = FromCp1252(bytes);
  // QSO dates are looked for only after the end-of-header marker; a text without it counts as
  // holding no date.
  const qsizetype at = text.indexOf(QStringLiteral("[ENDHEAD:]\r\n"));
  if (at < 0)
    return false;
  // 12 is the length of the marker with its CR LF, so the search starts at the first character
  // after it.
  const QString qsos = TrimBlanks(text.mid(at + 12));
  // A remainder under 15 characters after trimming is taken as holding no QSO.
  if (qsos.size() < 15)
    return false;
  // The date is wrapped in kIndexSep on both sides, so it matches only as a whole field: day 7,
  // month 3 and separator '.' give "07.03." followed by the year padded to four digits.
  const QString key = QString(kIndexSep) + TwoDigits(date.day()) + dateSeparator + TwoDigits(date.month()) +
                      dateSeparator + QStringLiteral("%1").arg(date.year(), 4, 10, QLatin1Char('0')) +
                      QString(kIndexSep);
  return qsos.contains(key);
}

bool LastLogHasToday(const Session& session, const QString& fileName) {
  if (fileName.isEmpty())
    return false;
  QFile f(session.folders.logsFolder + fileName);
  // A missing or unreadable file counts as holding no QSO of today.
  if (!f.exists() || !f.open(QIODevice::ReadOnly))
    return false;
  // Today comes from the session's clock, not from the system directly.
  return LogTextHasDate(f.readAll(), session.clock->now().date(), session.seps.date);
}

QString SameDayQuestionText(const QString& lastLog) {
  const QStringList lines = {QStringLiteral("Du hast heute bereits Stationen geloggt."),
                             lastLog,
                             QString(),
                             QStringLiteral("Du musst Contestperiode 1 und 2 "),
                             QStringLiteral("(VORMITTAG und NACHMITTAG)"),
                             QStringLiteral("in das selbe Log eintragen."),
                             QStringLiteral("Du erleichterst damit die Auswertung!"),
                             QString(),
                             QStringLiteral("JA = Zuletzt verwendetes Log laden"),
                             QStringLiteral("NEIN = Neues Log anlegen"),
                             QStringLiteral("Abbrechen = Zurück zum vorherigen Fenster")};
  return lines.join(QStringLiteral("\r\n"));
}


// On any other day, and when the last-used log has no QSO of today, nothing is shown.
SameDayAnswer AskSameDayQuestion(Session& session) {
  const QDate today = session.clock->now().date();
  if (today.day() != 1 || today.month() != 5)
    return SameDayAnswer::NotAsked;
  const QString last = LastLogName(session);
  if (!LastLogHasToday(session, last))
    return SameDayAnswer::NotAsked;
  // Yes and No map to their answers; Cancel or any other answer becomes Back.
  switch (session.prompter->message(SameDayQuestionText(last), Icon::Information, Buttons::YesNoCancel)) {
  case Answer::Yes:
    return SameDayAnswer::LoadLast;
  case Answer::No:
    return SameDayAnswer::NewLog;
  default:
    return SameDayAnswer::Back;
  }
}

LogNewOpenLogic::LogNewOpenLogic(Session& session, LogDialogMode mode) : m_s(session), m_mode(mode) {}

QString LogNewOpenLogic::logsPath(const QString& name) const { return m_s.folders.logsFolder + name; }

bool LogNewOpenLogic::existsInLogs(const QString& name) const {
  return !name.isEmpty() && QFileInfo(logsPath(name)).isFile();
}

QString LogNewOpenLogic::heading() const {
  return QStringLiteral("Bestehende Kontest-Logs in\n") + QDir::toNativeSeparators(m_s.folders.logsFolder);
}

// m_lastUsed is cleared first so a stored name whose file is gone is not shown; a name that exists
// is written back to the settings through setLastUsed.
void LogNewOpenLogic::load() {
  refresh();
  m_lastUsed.clear();
  const QString last = LastLogName(m_s);
  if (existsInLogs(last))
    setLastUsed(last);
}

void LogNewOpenLogic::refresh() { m_files = ListLogFiles(m_s.folders.logsFolder); }

// Skips the settings write when the name is unchanged.
void LogNewOpenLogic::setLastUsed(const QString& name) {
  if (name == m_lastUsed)
    return;
  m_lastUsed = name;
  WriteLastLogName(m_s, name);
}

// Choosing always updates the last-used name as well, so the next start offers this log.
void LogNewOpenLogic::choose(const QString& name) {
  setLastUsed(name);
  m_chosen = name;
}

// Any value other than -1, including a missing one, means off.
bool LogNewOpenLogic::lastLogOpenOn() const { return m_s.settings.ReadNumber(kEinstellungen, kLastLogOpen) == -1; }

// Does nothing once a log is chosen, so a second activation cannot choose again.
bool LogNewOpenLogic::activated() {
  if (m_chosen || !lastLogOpenOn())
    return false;
  return openLastUsed();
}

// Out-of-range rows, including -1 for no selection, choose nothing and keep the dialog open.
bool LogNewOpenLogic::openEntry(int row) {
  if (row < 0 || row >= m_files.size())
    return false;
  choose(m_files[row]);
  return true;
}

bool LogNewOpenLogic::openLastUsed() {
  // With no last-used log only a beep is given and the dialog stays open.
  if (m_lastUsed.isEmpty()) {
    m_s.prompter->beep();
    return false;
  }
  choose(m_lastUsed);
  return true;
}

// Drops out-of-range and repeated rows and sorts the rest ascending: {3, 1, 3, 9} with four files
// gives {1, 3}.
QList<int> LogNewOpenLogic::selectedInOrder(const QList<int>& rows) const {
  QList<int> r;
  for (int row : rows)
    if (row >= 0 && row < m_files.size() && !r.contains(row))
      r << row;
  std::sort(r.begin(), r.end());
  return r;
}

void LogNewOpenLogic::renameSelected(const QList<int>& rows) {
  if (m_files.isEmpty())
    return;
  Prompter& p = *m_s.prompter;
  const QStringList names = m_files;
  auto refuse = [&](const QString& why) {
    p.message(why + QStringLiteral("\nÄndern nicht möglich."), Icon::Critical, Buttons::Ok);
  };
  // Each selected file gets its own name prompt, in list order.
  for (int row : selectedInOrder(rows)) {
    const QString old = names[row];
    const std::optional<QString> answer =
        p.input(QStringLiteral("Namen für das Log eingeben/ändern"), QStringLiteral("Dateiname"), old);
    // Cancel or a blank answer ends the whole command; files renamed before stay renamed.
    if (!answer || TrimBlanks(*answer).isEmpty())
      break;
    const QString typed = TrimBlanks(*answer);
    const FileNameCheck check = CheckTypedFileName(typed);
    if (check == FileNameCheck::Invalid) {
      refuse(QStringLiteral("Dateiname ungültig!"));
      break;
    }
    if (check == FileNameCheck::TooLong) {
      refuse(QStringLiteral("Dateiname zu lang!"));
      break;
    }
    const QString renamed = WithLogExtension(typed);
    // An existing file of the new name is never overwritten.
    if (QFileInfo::exists(logsPath(renamed))) {
      refuse(QStringLiteral("Datei existiert bereits!"));
      break;
    }
    const bool done = RunStep(p, [&] {
      QFile f(logsPath(old));
      if (!f.rename(logsPath(renamed)))
        throw VkError(QStringLiteral("Die Datei %1 kann nicht umbenannt werden (%2).").arg(old, LastFileErrorReason()));
    });
    // When RunStep returns false the remaining rows are not handled.
    if (!done)
      break;
    // The last-used name follows its file, so it never names a file that was just renamed away.
    if (m_lastUsed == old)
      setLastUsed(renamed);
  }
  // Refreshed on every way out, so the list never shows a name that is gone.
  refresh();
}

void LogNewOpenLogic::deleteSelected(const QList<int>& rows) {
  if (m_files.isEmpty())
    return;
  Prompter& p = *m_s.prompter;
  const QStringList names = m_files;
  for (int row : selectedInOrder(rows)) {
    const QString name = names[row];
    const Answer a = p.message(QStringLiteral("Möchtest du das Log\n") + name + QStringLiteral("\nwirklich löschen?"),
                               Icon::Question, Buttons::YesNoCancel);
    if (a == Answer::Cancel)
      break;
    // No skips only this file, with a beep; Cancel stops the command.
    if (a == Answer::No) {
      p.beep();
      continue;
    }
    const bool done = RunStep(p, [&] {
      QFile f(logsPath(name));
      if (!f.remove())
        throw VkError(QStringLiteral("Die Datei %1 kann nicht gelöscht werden (%2).").arg(name, LastFileErrorReason()));
    });
    if (!done)
      break;
    // Deleting the last-used log clears the name, and the cleared value is written to the
    // settings.
    if (m_lastUsed == name)
      setLastUsed(QString());
  }
  refresh();
}

void LogNewOpenLogic::copySelected(const QList<int>& rows) {
  if (m_files.isEmpty())
    return;
  Prompter& p = *m_s.prompter;
  // Held in an optional so the busy pointer can be released before the closing message.
  std::optional<BusyPointer> busy(std::in_place, p);
  QString target = p.browseFolder(QStringLiteral("Ordner wählen"), QString());
  // No folder chosen: nothing is copied and no count is shown.
  if (target.isEmpty())
    return;
  target = WithTrailingSlash(target);
  const QStringList names = m_files;
  int copied = 0;
  for (int row : selectedInOrder(rows)) {
    const QString name = names[row];
    const QString source = logsPath(name);
    const QString dest = target + name;
    // Copying a log onto itself would delete it before the copy.
    const QString canonicalSource = QFileInfo(source).canonicalFilePath();
    // canonicalFilePath is empty for a file that does not exist, so this test only fires when the
    // target exists and is the same file as the source.
    if (!canonicalSource.isEmpty() && canonicalSource == QFileInfo(dest).canonicalFilePath()) {
      p.message(QStringLiteral("Fehler beim Kopieren! Kopieren abgebrochen"), Icon::Critical, Buttons::Ok);
      continue;
    }
    if (QFileInfo::exists(dest)) {
      const Answer a =
          p.message(QStringLiteral("Datei existiert bereits. Überschreiben?"), Icon::Information, Buttons::YesNoCancel);
      if (a == Answer::Cancel)
        break;
      if (a == Answer::No)
        continue;
      const bool removed = RunStep(p, [&] {
        QFile f(dest);
        if (!f.remove())
          throw VkError(
              QStringLiteral("Die Datei %1 kann nicht gelöscht werden (%2).").arg(dest, LastFileErrorReason()));
      });
      // A target that cannot be removed ends the command at once, without the count message.
      if (!removed) {
        refresh();
        return;
      }
    }
    if (!CopyFileTo(source, dest, true)) {
      p.message(QStringLiteral("Fehler beim Kopieren! Kopieren abgebrochen"), Icon::Critical, Buttons::Ok);
      continue;
    }
    // Only finished copies are counted; skipped and failed files are not.
    ++copied;
  }
  refresh();
  busy.reset();
  p.message(QStringLiteral("Es wurde(n) '") + QString::number(copied) + QStringLiteral("' Datei(en) Kopiert"),
            Icon::Information, Buttons::Ok);
}

bool LogNewOpenLogic::newLog(const NewLogRunner& runStationLog) {
  // In Open mode no new log can be made.
  if (m_mode != LogDialogMode::StartUp)
    return false;
  switch (AskSameDayQuestion(m_s)) {
  case SameDayAnswer::LoadLast:
    choose(LastLogName(m_s));
    return true;
  case SameDayAnswer::Back:
    return false;
  case SameDayAnswer::NewLog:
  case SameDayAnswer::NotAsked:
    break;
  }
  // An empty runner counts as nothing saved; the saved name must also exist in the logs folder
  // before it is chosen.
  const std::optional<QString> saved = runStationLog ? runStationLog() : std::nullopt;
  if (!saved || !existsInLogs(*saved))
    return false;
  choose(*saved);
  return true;
}

} // namespace vk
