#include "logmgmt/logcommands.h"

#include "core/errorbox.h"
#include "core/logfile.h"
#include "logmgmt/backup.h"
#include "logmgmt/lognewopen_logic.h"
#include "scoring/tally.h"
#include "session/session.h"

#include <QFile>

namespace vk {

QString LogFileFaultyText(const QString& path) { return RefusedLogText(path); }

QString ProgramMustEndText() { return QStringLiteral("VelkaKDRW muss beendet werden."); }

bool ReloadLog(Session& session, const QString& fileName, std::shared_ptr<LogLock> lock) {
  const QString path = session.folders.logsFolder + fileName;
  if (!lock)
    lock = LockLogForOpening(session.logLock, path, *session.prompter);
  if (!lock)
    return false;
  LogStore fresh;
  fresh.Clear(session.seps);
  if (ReadWholeLog(fresh, path, session.districts, *session.prompter, session.seps) != ReadResult::Loaded)
    return false;
  RemoveLeftoverTempFiles(path);
  ResetTallies(session.tally, session.districts);
  session.store = std::move(fresh);
  session.CurrentLogName = fileName;
  session.logLock = std::move(lock);
  MendCutLastLine(session);
  return true;
}

QString CutLastLineText(const QString& path, int line, const QString& copy) {
  return QStringLiteral("Die letzte Zeile (Zeile %1) der Datei\n%2\nist unvollständig und kein QSO.\n\n"
                        "Die Datei wurde unverändert als\n%3\naufbewahrt und ohne diese Zeile neu geschrieben.")
      .arg(line)
      .arg(path, copy);
}

QString SkippedLinesText(const QString& path, const std::vector<int>& lines, const QString& copy, bool rewritten) {
  QStringList numbers;
  for (int line : lines)
    numbers << QString::number(line);
  const QString which =
      lines.size() == 1 ? QStringLiteral("Die Zeile %1 der Datei\n%2\nist kein QSO und wurde nicht geladen.\n\n")
                        : QStringLiteral("Die Zeilen %1 der Datei\n%2\nsind keine QSOs und wurden nicht geladen.\n\n");
  const QString kept = rewritten ? QStringLiteral("Die Datei wurde unverändert als\n%1\naufbewahrt und ohne "
                                                  "diese Zeilen neu geschrieben.")
                                 : QStringLiteral("Die Datei wurde unverändert als\n%1\naufbewahrt; beim nächsten "
                                                  "Neuschreiben des Logs fallen diese Zeilen weg.");
  return which.arg(numbers.join(QStringLiteral(", ")), path) + kept.arg(copy);
}

bool MendCutLastLine(Session& session) {
  if (session.CurrentLogName.isEmpty())
    return false;
  const std::vector<int> skipped = session.store.SkippedLines;
  if (skipped.empty())
    return false;
  const QString path = session.currentLogPath();
  QByteArray bytes;
  {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
      return false;
    bytes = f.readAll();
  }
  // A last line a write cut short (no CR LF, no QSO) would stand in front of
  // every QSO appended later: the log is rewritten without it at once. Other
  // lines that hold no QSO stay in the file until its next full rewrite.
  const int lastLine = 1 + int(bytes.count('\n'));
  const bool cut = !bytes.endsWith("\r\n") && skipped.back() == lastLine;

  const std::optional<QString> copy = KeepReplacedLog(session, path);
  if (!copy)
    return false;
  if (cut) {
    BuildLogText(session.store, false, session.clock->now().date().year());
    if (!SaveLog(session.store, *session.prompter))
      return false;
    session.store.SkippedLines.clear();
  }
  const QString text =
      cut && skipped.size() == 1 ? CutLastLineText(path, lastLine, *copy) : SkippedLinesText(path, skipped, *copy, cut);
  session.prompter->message(text, Icon::Information, Buttons::Ok);
  return cut;
}

namespace {

// After a refused file: Retry gives true; Cancel false.
bool AskRetry(Session& session, const QString& fileName) {
  return session.prompter->message(LogFileFaultyText(session.folders.logsFolder + fileName), Icon::Critical,
                                   Buttons::RetryCancel) == Answer::Retry;
}

} // namespace

LogCommandResult MnNeuesLog(Session& session, const LogCommandWindows& windows) {
  for (;;) {
    QString name;
    switch (AskSameDayQuestion(session)) {
    case SameDayAnswer::Back:
      return LogCommandResult::Unchanged;
    case SameDayAnswer::LoadLast:
      name = LastLogName(session);
      break;
    case SameDayAnswer::NewLog:
    case SameDayAnswer::NotAsked: {
      const std::optional<QString> saved = windows.createLog ? windows.createLog() : std::nullopt;
      if (!saved || saved->isEmpty())
        return LogCommandResult::Unchanged;
      name = *saved;
      break;
    }
    }
    // A log another program has open stays closed here; the open log stays.
    std::shared_ptr<LogLock> lock =
        LockLogForOpening(session.logLock, session.folders.logsFolder + name, *session.prompter);
    if (!lock)
      return LogCommandResult::Unchanged;
    // Recorded as the last log only once it loaded, so a damaged file is not
    // opened again at every start.
    if (ReloadLog(session, name, lock)) {
      WriteLastLogName(session, name);
      return LogCommandResult::Reloaded;
    }
    if (!AskRetry(session, name))
      return LogCommandResult::EndProgram;
  }
}

LogCommandResult MnOpenLog(Session& session, const LogCommandWindows& windows) {
  for (;;) {
    // The log dialog records what it chose; a log that then fails to load must
    // not stay the last log, or every later start runs into it.
    const QString lastBefore = LastLogName(session);
    const std::optional<QString> chosen = windows.chooseLog ? windows.chooseLog() : std::nullopt;
    if (!chosen || chosen->isEmpty())
      return LogCommandResult::Unchanged;
    // The open log is read again only when somebody else changed its file.
    if (*chosen == session.CurrentLogName && session.store.Disk.stillOnDisk(session.currentLogPath()))
      return LogCommandResult::Unchanged;
    std::shared_ptr<LogLock> lock =
        LockLogForOpening(session.logLock, session.folders.logsFolder + *chosen, *session.prompter);
    if (!lock) {
      WriteLastLogName(session, lastBefore);
      return LogCommandResult::Unchanged;
    }
    if (ReloadLog(session, *chosen, lock)) {
      WriteLastLogName(session, *chosen);
      return LogCommandResult::Reloaded;
    }
    WriteLastLogName(session, lastBefore);
    if (!AskRetry(session, *chosen)) {
      session.prompter->message(ProgramMustEndText(), Icon::Critical, Buttons::Ok);
      return LogCommandResult::EndProgram;
    }
  }
}

void RefreshWindowsAfterReload(Session& session) {
  for (WindowId id :
       {WindowId::StatistikForm, WindowId::LogTracker, WindowId::BZKarte, WindowId::GridKarte, WindowId::DBLog})
    session.windows.requestRefresh(id);
}

QString MainCaptionAfterReload(const Session& session) {
  return QStringLiteral("VelkaKDRW (") + session.currentLogPath() + QLatin1Char(')');
}

} // namespace vk
