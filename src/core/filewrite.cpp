/*
 * Writes files through a temporary file that is renamed over the target, reads whole files, and
 * guards logs from being overwritten by other output. All three public write functions go through
 * WriteAtomically; for any write that is not the log's own save, it first asks LogTargetReason and
 * clears old leftover temporary files. LogTargetReason checks a counted, mutex-guarded registry of
 * protected log paths, a lock file, and the header tags. A DiskStamp taken after a read or write
 * lets a later save compare size and then a content hash, to detect changes made outside the
 * program.
 */
#include "core/filewrite.h"

#include "core/loglock.h"
#include "core/vkerror.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStringList>

#include <cerrno>
#include <climits>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vk {

namespace {

// Count of the X's that mkstemp replaces; TempFileStem's length limit and the leftover pattern use
// the same count, so all three must agree.
constexpr qsizetype kRandomLetters = 6;

// Example: tv_sec 2 and tv_nsec 5 give 2000000005.
qint64 MtimeNs(const struct stat& st) { return qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec; }

// Seeded anew in every process, so no file can be made to collide on purpose.
size_t ContentHash(const QByteArray& bytes) {
  // The seed is drawn once per process, so a contentHash is only comparable with hashes made in
  // the same run.
  static const size_t seed = size_t(QRandomGenerator::system()->generate64());
  return qHashBits(bytes.constData(), size_t(bytes.size()), seed);
}

// The protected logs with how often each was protected.
struct ProtectedLogs {
  QMutex mutex;
  // Keyed by cleaned absolute path; an entry exists only while its count is above zero.
  QHash<QString, int> paths;
};

ProtectedLogs& Protected() {
  static ProtectedLogs logs;
  return logs;
}

// cleanPath removes "." and ".." but follows no links; IsSameFile compares inodes for files that
// exist.
QString Absolute(const QString& path) { return QDir::cleanPath(QFileInfo(path).absoluteFilePath()); }

// The file a write to `path` replaces: a link is followed, so the file it
// points to is replaced, not the link.
QString WriteTarget(const QString& path) {
  const QFileInfo info(path);
  // The temporary file is then made beside the link's target and the rename replaces that file,
  // leaving the link in place.
  return info.isSymLink() ? info.symLinkTarget() : path;
}

std::optional<QString> WriteAtomically(const QString& path, const QByteArray& bytes, bool mayWriteLog,
                                       DiskStamp* stamp) {
  // The log's own save passes true, since its path is registered as protected and would otherwise
  // always be refused.
  if (!mayWriteLog)
    if (std::optional<QString> why = LogTargetReason(path))
      return why;
  const QString target = WriteTarget(path);
  const QByteArray native = QFile::encodeName(target);

  // The new file gets the old one's permissions, a new one the usual ones. A
  // file the operator made read-only stays as it is (the rename would replace
  // it regardless of its permissions).
  struct stat old {};
  mode_t mode;
  // stat follows links; a directory at the path is refused, not renamed over.
  if (::stat(native.constData(), &old) == 0) {
    if (S_ISDIR(old.st_mode))
      return FileErrorReason(EISDIR);
    // Keeps all permission bits, special bits included.
    mode = old.st_mode & 07777;
    // Tested first so a read-only file system gets its own reason instead of the read-only-file
    // text below.
    if (::access(native.constData(), W_OK) != 0 && errno == EROFS)
      return FileErrorReason(EROFS);
    if ((mode & 0222) == 0 || ::access(native.constData(), W_OK) != 0)
      return QStringLiteral("Die Datei ist schreibgeschützt");
  } else {
    // The umask can only be read by setting it, so it is restored at once; with mask 022 a new
    // file gets 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask;
  }

  const QFileInfo info(target);
  // A killed or failed earlier write of this output left its temporary file.
  if (!mayWriteLog)
    RemoveLeftoverTempFiles(target, kLeftoverAgeSeconds);
  // The temporary file lives in the same folder so the rename stays on one file system; "a.txt"
  // gives ".a.txt.vktmp-XXXXXX".
  QByteArray temp =
      QFile::encodeName(info.absoluteDir().filePath(TempFileStem(info.fileName()))) + QByteArray(kRandomLetters, 'X');
  const int fd = ::mkstemp(temp.data());
  if (fd < 0)
    return FileErrorReason(errno);
  auto failed = [&](int errnum) -> std::optional<QString> {
    ::close(fd);
    ::unlink(temp.constData());
    return FileErrorReason(errnum);
  };
  // mkstemp creates the file as 0600, so the intended mode is set explicitly.
  if (::fchmod(fd, mode) != 0)
    return failed(errno);

  const char* p = bytes.constData();
  qsizetype left = bytes.size();
  while (left > 0) {
    // write may store fewer bytes than asked, so the loop continues from where it stopped.
    const ssize_t n = ::write(fd, p, size_t(left));
    if (n < 0) {
      if (errno == EINTR)
        continue;
      return failed(errno);
    }
    // A zero-byte write is treated as a full disk so the loop cannot spin forever.
    if (n == 0)
      return failed(ENOSPC);
    p += n;
    left -= n;
  }
  // The data reaches the disk before the rename, so a crash cannot leave the new name on an empty
  // file.
  if (::fdatasync(fd) != 0)
    return failed(errno);
  struct stat written {};
  // Taken before the rename; the temporary file's inode becomes the target's.
  if (stamp && ::fstat(fd, &written) != 0)
    return failed(errno);
  // close can report write errors that were deferred.
  if (::close(fd) != 0) {
    const int errnum = errno;
    ::unlink(temp.constData());
    return FileErrorReason(errnum);
  }
  // On failure the old file is untouched and only the temporary file is removed.
  if (::rename(temp.constData(), native.constData()) != 0) {
    const int errnum = errno;
    ::unlink(temp.constData());
    return FileErrorReason(errnum);
  }
  if (stamp) {
    stamp->known = true;
    stamp->size = qint64(written.st_size);
    stamp->mtimeNs = MtimeNs(written);
    stamp->inode = quint64(written.st_ino);
    stamp->contentHash = ContentHash(bytes);
  }
  return std::nullopt;
}

} // namespace

DiskStamp DiskStamp::Of(const QString& path, const QByteArray& bytes) {
  DiskStamp s;
  struct stat st {};
  // A missing file leaves the stamp unknown, which stillOnDisk treats as unchanged.
  if (::stat(QFile::encodeName(path).constData(), &st) != 0)
    return s;
  s.known = true;
  s.size = qint64(st.st_size);
  s.mtimeNs = MtimeNs(st);
  s.inode = quint64(st.st_ino);
  s.contentHash = ContentHash(bytes);
  return s;
}

bool DiskStamp::stillOnDisk(const QString& path) const {
  if (!known)
    return true;
  struct stat st {};
  if (::stat(QFile::encodeName(path).constData(), &st) != 0)
    return true;
  // A different size proves a change without reading the file.
  if (qint64(st.st_size) != size)
    return false;
  // Size, time and inode can all be set back by hand: the content decides.
  QByteArray bytes;
  try {
    bytes = ReadFileBytes(path);
  } catch (const VkError&) {
    return true; // the save itself says why the file cannot be used
  }
  return ContentHash(bytes) == contentHash;
}

QString CannotWriteText(const QString& path, const QString& reason) {
  return QStringLiteral("Die Datei %1 kann nicht geschrieben werden (%2).").arg(path, reason);
}

std::optional<QString> WriteFileAtomically(const QString& path, const QByteArray& bytes) {
  return WriteAtomically(path, bytes, false, nullptr);
}

void SaveFileAtomically(const QString& path, const QByteArray& bytes) {
  if (const std::optional<QString> why = WriteAtomically(path, bytes, false, nullptr))
    throw VkError(CannotWriteText(path, *why));
}

void SaveLogFileAtomically(const QString& path, const QByteArray& bytes, DiskStamp* stamp) {
  if (const std::optional<QString> why = WriteAtomically(path, bytes, true, stamp))
    throw VkError(CannotWriteText(path, *why));
}

QByteArray ReadFileBytes(const QString& path) {
  auto fail = [&](int errnum) {
    // A missing file gets its own wording instead of FileErrorReason's.
    const QString reason = errnum == ENOENT ? QStringLiteral("Die Datei existiert nicht") : FileErrorReason(errnum);
    return VkError(QStringLiteral("Die Datei %1 kann nicht gelesen werden (%2).").arg(path, reason));
  };
  const QByteArray native = QFile::encodeName(path);
  const int fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC);
  if (fd < 0)
    throw fail(errno);
  struct stat st {};
  // Opening a directory read-only can succeed, so fstat catches it; if fstat fails, st stays
  // zeroed and reading goes ahead.
  if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    ::close(fd);
    throw fail(EISDIR);
  }
  QByteArray bytes;
  // Only a hint; the loop reads until end of file, whatever the size was.
  if (st.st_size > 0)
    bytes.reserve(qsizetype(st.st_size));
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n == 0)
      break;
    if (n < 0) {
      if (errno == EINTR)
        continue;
      const int errnum = errno;
      ::close(fd);
      throw fail(errnum);
    }
    bytes.append(buffer, qsizetype(n));
  }
  ::close(fd);
  return bytes;
}

QString TempFileStem(const QString& fileName) {
  QString name = fileName;
  auto stem = [&] { return QLatin1Char('.') + name + QStringLiteral(".vktmp-"); };
  // The length is measured in encoded bytes plus the random letters; a surrogate pair is chopped
  // whole so no half character remains.
  while (!name.isEmpty() && QFile::encodeName(stem()).size() + kRandomLetters > NAME_MAX)
    name.chop(name.size() >= 2 && name.back().isLowSurrogate() ? 2 : 1);
  return stem();
}

int RemoveLeftoverTempFiles(const QString& path, int untouchedSeconds) {
  const QFileInfo info(path);
  const QDateTime before = QDateTime::currentDateTime().addSecs(-untouchedSeconds);
  // The stem is escaped so its dots match only dots; the pattern is anchored at both ends.
  const QRegularExpression leftover(QStringLiteral("^") + QRegularExpression::escape(TempFileStem(info.fileName())) +
                                    QStringLiteral("[A-Za-z0-9]{%1}$").arg(kRandomLetters));
  int removed = 0;
  const QDir folder = info.absoluteDir();
  // Hidden is needed because temporary names start with ".".
  for (const QString& name : folder.entryList(QDir::Files | QDir::Hidden | QDir::System))
    if (leftover.match(name).hasMatch() &&
        (untouchedSeconds <= 0 || QFileInfo(folder.filePath(name)).lastModified() < before) &&
        QFile::remove(folder.filePath(name)))
      ++removed;
  return removed;
}

QString FileErrorReason(int errnum) {
  switch (errnum) {
  case ENOSPC:
  case EDQUOT:
    return QStringLiteral("Der Datenträger ist voll");
  case EFBIG:
    return QStringLiteral("Die Datei ist zu groß");
  case EACCES:
  case EPERM:
    return QStringLiteral("Zugriff verweigert");
  case EROFS:
    return QStringLiteral("Der Datenträger ist schreibgeschützt");
  case ENOENT:
    return QStringLiteral("Datei oder Ordner nicht gefunden");
  case ENOTDIR:
    return QStringLiteral("Der Ordner existiert nicht");
  case EISDIR:
    return QStringLiteral("Das ist ein Ordner, keine Datei");
  case ENAMETOOLONG:
    return QStringLiteral("Der Name ist zu lang");
  case EIO:
    return QStringLiteral("Ein-/Ausgabefehler");
  default:
    // Other numbers fall back to the system's text in the local encoding.
    return QString::fromLocal8Bit(std::strerror(errnum));
  }
}

QString LastFileErrorReason() {
  // errno is read first, before any other call can change it.
  const int errnum = errno;
  return errnum != 0 ? FileErrorReason(errnum) : QStringLiteral("Unbekannter Fehler");
}

bool IsSameFile(const QString& a, const QString& b) {
  struct stat sa {};
  struct stat sb {};
  const bool ea = ::stat(QFile::encodeName(a).constData(), &sa) == 0;
  const bool eb = ::stat(QFile::encodeName(b).constData(), &sb) == 0;
  // Both exist: same device and inode, so hard links match.
  if (ea && eb)
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
  // Only one exists, so they cannot be the same file.
  if (ea != eb)
    return false;
  // Neither exists: the cleaned absolute paths decide.
  return Absolute(a) == Absolute(b);
}

void ProtectLogFile(const QString& path) {
  ProtectedLogs& p = Protected();
  const QMutexLocker lock(&p.mutex);
  // Counted, so nested protections of one log need the same number of releases.
  ++p.paths[Absolute(path)];
}

void UnprotectLogFile(const QString& path) {
  ProtectedLogs& p = Protected();
  const QMutexLocker lock(&p.mutex);
  const auto it = p.paths.find(Absolute(path));
  // Releasing an unknown path does nothing; the entry is dropped when its count reaches zero.
  if (it != p.paths.end() && --it.value() <= 0)
    p.paths.erase(it);
}

std::optional<QString> ProtectedLogAt(const QString& path) {
  ProtectedLogs& p = Protected();
  const QMutexLocker lock(&p.mutex);
  // Each key is compared by IsSameFile, so a link or another spelling of a protected path still
  // matches.
  for (auto it = p.paths.cbegin(); it != p.paths.cend(); ++it)
    if (IsSameFile(it.key(), path))
      return it.key();
  return std::nullopt;
}

bool IsLogFile(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly))
    return false;
  // The header's tags stand at the top; a file that hides them further down
  // is no log the program would open.
  const QByteArray head = f.read(16384);
  // Both tags must lie within the first 16384 bytes.
  return head.contains("[MYCALL:") && head.contains("[MYBZ:");
}

std::optional<QString> LogTargetReason(const QString& path) {
  // A log that is open here or locked is reported before the plain log-file check.
  if (ProtectedLogAt(path) || QFileInfo::exists(LockFilePath(path)))
    return IsOpenLogReason();
  if (IsLogFile(path))
    return IsLogFileReason();
  return std::nullopt;
}

QString IsLogFileReason() { return QStringLiteral("sie ist eine Logdatei"); }

QString TargetIsLogText(const QString& path, const QString& reason) {
  // The reason is matched by its text, so it must come from IsOpenLogReason unchanged.
  if (reason == IsOpenLogReason())
    return TargetIsOpenLogText(path);
  return QStringLiteral("Die Datei\n%1\nist eine Logdatei und wird nicht überschrieben.\n\n"
                        "Bitte einen anderen Dateinamen wählen.")
      .arg(path);
}

QString IsOpenLogReason() { return QStringLiteral("sie ist ein geöffnetes oder gerade gelesenes Log"); }

QString TargetIsOpenLogText(const QString& path) {
  return QStringLiteral("Die Datei\n%1\nist ein geöffnetes Log und wird nicht überschrieben.\n\n"
                        "Bitte einen anderen Dateinamen wählen.")
      .arg(path);
}

} // namespace vk
