#include "core/loglock.h"

#include "core/filewrite.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QRegularExpression>

namespace vk {

QString LockFilePath(const QString& logPath) { return logPath + QStringLiteral(".lock"); }

LogLock::LogLock(const QString& logPath) : m_path(logPath), m_lock(std::make_unique<QLockFile>(LockFilePath(logPath))) {
  // A log stays open for hours: only a holder that is gone makes a lock stale,
  // never its age.
  m_lock->setStaleLockTime(0);
}

LogLock::~LogLock() {
  if (m_locked)
    m_lock->unlock();
  if (m_protected)
    UnprotectLogFile(m_path);
}

void LogLock::RemoveStaleRemovalMarkers() const {
  // Taking over a stale lock marks the removal with "<lock>.rmlock" (and that
  // marker's own takeover with ".rmlock.rmlock"); a holder killed right then
  // leaves them. Whoever holds the lock needs none of them.
  const QFileInfo lock(LockFilePath(m_path));
  const QDir folder = lock.absoluteDir();
  const QRegularExpression marker(QStringLiteral("^") + QRegularExpression::escape(lock.fileName()) +
                                  QStringLiteral("(\\.rmlock)+$"));
  for (const QString& name : folder.entryList(QDir::Files | QDir::Hidden | QDir::System))
    if (marker.match(name).hasMatch())
      QFile::remove(folder.filePath(name));
}

LogLock::Result LogLock::tryLock() {
  if (m_locked)
    return Result::Locked;
  Result r = Result::Unlockable;
  if (m_lock->tryLock(0)) {
    m_locked = true;
    r = Result::Locked;
    RemoveStaleRemovalMarkers();
  } else if (m_lock->error() == QLockFile::LockFailedError) {
    return Result::HeldByOther;
  }
  // Whoever has the log open keeps every output off it, lock file or not.
  if (!m_protected) {
    ProtectLogFile(m_path);
    m_protected = true;
  }
  return r;
}

std::shared_ptr<LogLock> LockLogForOpening(const std::shared_ptr<LogLock>& held, const QString& path, Prompter& p) {
  if (held && IsSameFile(held->logPath(), path))
    return held;
  auto lock = std::make_shared<LogLock>(path);
  if (lock->tryLock() == LogLock::Result::HeldByOther) {
    p.message(LogLockedOpenText(path, lock->holder()), Icon::Warning, Buttons::Ok);
    return nullptr;
  }
  return lock;
}

QString LogLock::holder() const {
  qint64 pid = 0;
  QString host;
  QString app;
  if (!m_lock->getLockInfo(&pid, &host, &app))
    return QStringLiteral("einem anderen Programm");
  return QStringLiteral("%1 (Prozess %2 auf Rechner %3)")
      .arg(app.isEmpty() ? QStringLiteral("einem anderen Programm") : app)
      .arg(pid)
      .arg(host.isEmpty() ? QStringLiteral("?") : host);
}

QString LogLockedOpenText(const QString& path, const QString& holder) {
  return QStringLiteral("Das Log\n%1\nist bereits geöffnet in %2.\n\n"
                        "Ein Log kann nur in einem Programm zugleich geöffnet sein.")
      .arg(path, holder);
}

QString LogLockedChangeText(const QString& path, const QString& holder) {
  return QStringLiteral("Das Log %1 ist geöffnet in %2 und wird nicht geändert. "
                        "Bitte das Log dort schließen und den Befehl wiederholen.")
      .arg(path, holder);
}

} // namespace vk
