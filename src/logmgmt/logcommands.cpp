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

bool ReloadLog(Session& session, const QString& fileName) {
  LogStore fresh;
  fresh.Clear(session.seps);
  const QString path = session.folders.logsFolder + fileName;
  if (ReadWholeLog(fresh, path, session.districts, *session.prompter, session.seps) != ReadResult::Loaded)
    return false;
  RemoveLeftoverTempFiles(path);
  ResetTallies(session.tally, session.districts);
  session.store = std::move(fresh);
  session.CurrentLogName = fileName;
  MendCutLastLine(session);
  return true;
}

QString CutLastLineText(const QString& path, int line, const QString& copy) {
  return QStringLiteral("Die letzte Zeile (Zeile %1) der Datei\n%2\nist unvollständig und kein QSO.\n\n"
                        "Die Datei wurde unverändert als\n%3\naufbewahrt und ohne diese Zeile neu geschrieben.")
      .arg(line)
      .arg(path, copy);
}

bool MendCutLastLine(Session& session) {
  if (session.CurrentLogName.isEmpty())
    return false;
  const QString path = session.currentLogPath();
  QByteArray bytes;
  {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
      return false;
    bytes = f.readAll();
  }
  static const QByteArray endHead("[ENDHEAD:]\r\n");
  const qsizetype head = bytes.indexOf(endHead);
  if (head < 0 || bytes.endsWith("\r\n"))
    return false;
  const qsizetype lastStart = bytes.lastIndexOf("\r\n") + 2;
  if (lastStart < head + endHead.size() || bytes.mid(lastStart).trimmed().isEmpty())
    return false;
  // A last line the reader took as a QSO is kept; it only gets its CR LF.
  const int lastLine = 1 + int(bytes.count('\n'));
  const int records = int(session.store.Records.size());
  if (records > 0 && FileLineOfRecord(bytes, records - 1) == lastLine)
    return false;

  const std::optional<QString> copy = KeepReplacedLog(session, path);
  if (!copy)
    return false;
  BuildLogText(session.store, false, session.clock->now().date().year());
  if (!RunStep(*session.prompter, [&] { SaveFileAtomically(path, session.store.LogBytes()); }))
    return false;
  session.prompter->message(CutLastLineText(path, lastLine, *copy), Icon::Information, Buttons::Ok);
  return true;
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
    // Recorded as the last log only once it loaded, so a damaged file is not
    // opened again at every start.
    if (ReloadLog(session, name)) {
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
    if (!chosen || chosen->isEmpty() || *chosen == session.CurrentLogName)
      return LogCommandResult::Unchanged;
    if (ReloadLog(session, *chosen)) {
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
