#include "core/loglock.h"

#include "core/filewrite.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QRegularExpression>

#include <cerrno>
#include <climits>

#include <sys/stat.h>
#include <unistd.h>

namespace vk {

namespace {

// Taking over a stale lock appends ".rmlock" (twice at most) to its name.
constexpr qsizetype kTakeoverSuffixBytes = 14;

} // namespace

QString LockFilePath(const QString& logPath) {
  // The file itself, whatever name or link it was given.
  const QFileInfo given(logPath);
  const QString canonical = given.canonicalFilePath();
  const QFileInfo file(canonical.isEmpty() ? QDir::cleanPath(given.absoluteFilePath()) : canonical);
  const QString suffix = QStringLiteral(".lock");
  QString name = file.fileName();
  if (QFile::encodeName(name + suffix).size() + kTakeoverSuffixBytes > NAME_MAX) {
    const QString mark =
        QLatin1Char('~') +
        QString::fromLatin1(
            QCryptographicHash::hash(QFile::encodeName(name), QCryptographicHash::Sha1).toHex().left(12));
    while (!name.isEmpty() && QFile::encodeName(name + mark + suffix).size() + kTakeoverSuffixBytes > NAME_MAX)
      name.chop(name.size() >= 2 && name.back().isLowSurrogate() ? 2 : 1);
    name += mark;
  }
  return file.absoluteDir().filePath(name + suffix);
}

LogLock::LogLock(const QString& logPath)
    : m_path(logPath), m_lockPath(LockFilePath(logPath)), m_lock(std::make_unique<QLockFile>(m_lockPath)) {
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
  const QFileInfo lock(m_lockPath);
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
  // Every save replaces the file under one of its names and parts it from the
  // others, and a lock guards one name only.
  struct stat st {};
  if (::stat(QFile::encodeName(m_path).constData(), &st) == 0 && S_ISREG(st.st_mode) && st.st_nlink > 1)
    return Result::HardLinked;
  Result r = Result::Unlockable;
  bool locked = m_lock->tryLock(0);
  if (!locked && m_lock->error() == QLockFile::LockFailedError && holderUnreadableAndOld()) {
    // An empty or unreadable lock file names nobody who could ever let go of it.
    m_lock->removeStaleLockFile();
    locked = m_lock->tryLock(0);
  }
  if (locked) {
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

bool LogLock::holderUnreadableAndOld() const {
  qint64 pid = 0;
  QString host;
  QString app;
  if (m_lock->getLockInfo(&pid, &host, &app))
    return false;
  const QFileInfo info(m_lockPath);
  if (!info.exists())
    return false;
  const qint64 age = info.lastModified().secsTo(QDateTime::currentDateTime());
  return age > kUnreadableLockStaleSeconds || age < -kUnreadableLockStaleSeconds;
}

std::shared_ptr<LogLock> LockLogForOpening(const std::shared_ptr<LogLock>& held, const QString& path, Prompter& p) {
  if (held && IsSameFile(held->logPath(), path))
    return held;
  auto lock = std::make_shared<LogLock>(path);
  switch (lock->tryLock()) {
  case LogLock::Result::HeldByOther:
    p.message(LogLockedOpenText(path, lock->holder()), Icon::Warning, Buttons::Ok);
    return nullptr;
  case LogLock::Result::HardLinked:
    p.message(HardLinkedText(path), Icon::Warning, Buttons::Ok);
    return nullptr;
  case LogLock::Result::Unlockable:
    // Said now, not at the first QSO that cannot be saved.
    if (::access(QFile::encodeName(QFileInfo(path).absolutePath()).constData(), W_OK) != 0 && errno == EROFS)
      p.message(ReadOnlyMediumText(path), Icon::Warning, Buttons::Ok);
    return lock;
  default:
    return lock;
  }
}

QString ReadOnlyMediumText(const QString& path) {
  return QStringLiteral("Das Log\n%1\nliegt auf einem schreibgeschützten Datenträger und kann nur angesehen "
                        "werden: neue QSOs und Änderungen können nicht gespeichert werden.")
      .arg(path);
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
                        "Ein Log kann nur in einem Programm zugleich geöffnet sein. Läuft dieses Programm "
                        "nicht mehr, kann die Sperrdatei\n%3\ngelöscht werden.")
      .arg(path, holder, LockFilePath(path));
}

QString LogLockedChangeText(const QString& path, const QString& holder) {
  return QStringLiteral("Das Log %1 ist geöffnet in %2 und wird nicht geändert. "
                        "Bitte das Log dort schließen und den Befehl wiederholen. Läuft dieses Programm "
                        "nicht mehr, kann die Sperrdatei %3 gelöscht werden.")
      .arg(path, holder, LockFilePath(path));
}

QString HardLinkedText(const QString& path) {
  return QStringLiteral("Die Logdatei\n%1\nhat weitere Namen (harte Links) und wird weder geöffnet noch "
                        "geändert: jedes Speichern würde die Namen trennen.\n\n"
                        "Bitte eine Kopie der Datei als Log verwenden.")
      .arg(path);
}

} // namespace vk
