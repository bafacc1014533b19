#pragma once

#include "core/prompter.h"

#include <QString>

#include <memory>

class QLockFile;

namespace vk {

// The lock a program or command holds on a log while it may write it: a lock
// file beside the log's file itself ("<log>.lock", the name a link points to
// resolved) with the holder's process, program and computer. A lock whose
// process has ended on this computer is taken over; one held on another
// computer only by that computer; one whose holder cannot be read (empty,
// unreadable) once it is older than kUnreadableLockStaleSeconds. A log file with
// more than one name (hard links) is not locked: a lock guards one name, and
// every save would part the names. While held, the log is also protected from
// being overwritten by any output (ProtectLogFile).
class LogLock {
public:
  explicit LogLock(const QString& logPath);
  ~LogLock();
  LogLock(const LogLock&) = delete;
  LogLock& operator=(const LogLock&) = delete;

  enum class Result {
    Locked,      // this process holds the lock
    HeldByOther, // another process holds it: see holder()
    Unlockable,  // no lock file can be made (a read-only folder): nobody can write the log either
    HardLinked   // the file has other names (hard links): see HardLinkedText
  };
  Result tryLock();
  bool isLocked() const { return m_locked; }
  // Taken even when no lock file could be made: the log is protected then too.
  bool isHeld() const { return m_protected; }
  const QString& logPath() const { return m_path; }
  const QString& lockPath() const { return m_lockPath; }

  // Who holds the lock, as a message names it: "vkdrz (Prozess 1234 auf Rechner pc1)".
  QString holder() const;

private:
  void RemoveStaleRemovalMarkers() const;
  bool holderUnreadableAndOld() const;

  QString m_path;
  QString m_lockPath;
  std::unique_ptr<QLockFile> m_lock;
  bool m_locked = false;
  bool m_protected = false;
};

// The lock for opening the log at `path` in the program: `held` when that is
// the log already open, else a new lock. When another program holds the log,
// or it has other names, says so and returns nullptr; a log on a read-only
// medium is opened with a warning.
std::shared_ptr<LogLock> LockLogForOpening(const std::shared_ptr<LogLock>& held, const QString& path, Prompter& p);

// The lock file of a log: beside the file a link names, "<name>.lock"; a name
// too long for that is shortened and marked with a hash of the whole name.
QString LockFilePath(const QString& logPath);

// A lock file whose holder cannot be read is a leftover once it is this old
// (a holder writes its lines right after making the file).
inline constexpr int kUnreadableLockStaleSeconds = 10;

// The messages when a log is locked by somebody else: for the program (asked to
// open it) and for a command that would change it. Both name the lock file.
QString LogLockedOpenText(const QString& path, const QString& holder);
QString LogLockedChangeText(const QString& path, const QString& holder);
// The message for a log file that has other names (hard links).
QString HardLinkedText(const QString& path);
// The warning when the log to be opened lies on a read-only medium.
QString ReadOnlyMediumText(const QString& path);

} // namespace vk
