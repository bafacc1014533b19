/*
 * Gives every test a session whose program path and home lie in a temporary folder, and creates
 * the logs, backup and temp folders that the session derives from them. writeLog produces a file
 * with the program's own text builder and atomic save, so tests read files exactly as the program
 * writes them.
 */
#include "support/logsession.h"

#include "core/logfile.h"

#include <QDir>

namespace vk::test {

LogSession::LogSession() {
  // The session's folders are derived from these two paths, so they must be set before the mkpath
  // loop below.
  session.setProgramPath(dir.path(QStringLiteral("VelkaKDRZ/VelkaKDRZ")), dir.path(QStringLiteral("home")));
  for (const QString& f : {session.folders.logsFolder, session.folders.backupFolder, session.folders.tmpFolder})
    QDir().mkpath(f);
  session.seps = DateTimeSeparators{};
  // The store is cleared with the separators just set, so dates in the store use the same
  // separators.
  session.store.Clear(session.seps);
}

QString LogSession::writeLog(const QString& name, const StationHeader& header,
                             const std::vector<QsoRecord>& records) const {
  LogStore store;
  store.Clear(session.seps);
  store.Header = header;
  store.Records = records;
  BuildLogText(store, true, 2026);
  const QString path = logPath(name);
  // As another program would: the log may be open in the session.
  SaveLogFileAtomically(path, store.LogBytes());
  return path;
}

QString LogSession::setting(const QString& section, const QString& key) const {
  // Reading from a settings file that does not exist yet gives an empty value, and does not create
  // the file.
  if (!session.settings.exists())
    return {};
  return session.settings.ReadText(section, key);
}

void LogSession::setSetting(const QString& section, const QString& key, const QString& value) const {
  session.settings.WriteText(section, key, value);
}

} // namespace vk::test
