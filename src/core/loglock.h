#pragma once

#include "core/prompter.h"

#include <QString>

#include <memory>

class QLockFile;

namespace vk {

// The lock a program or command holds on a log while it may write it: a lock
// file beside the log ("<log>.lock") with the holder's process, program and
// computer. A lock whose process has ended on this computer is taken over; one
// held on another computer only by that computer. While held, the log is also
// protected from being overwritten by any output (ProtectLogFile).
class LogLock {
public:
  explicit LogLock(const QString& logPath);
  ~LogLock();
  LogLock(const LogLock&) = delete;
  LogLock& operator=(const LogLock&) = delete;

  enum class Result {
    Locked,      // this process holds the lock
    HeldByOther, // another process holds it: see holder()
    Unlockable   // no lock file can be made (a read-only folder): nobody can write the log either
  };
  Result tryLock();
  bool isLocked() const { return m_locked; }
  // Taken even when no lock file could be made: the log is protected then too.
  bool isHeld() const { return m_protected; }
  const QString& logPath() const { return m_path; }

  // Who holds the lock, as a message names it: "vkdrz (Prozess 1234 auf Rechner pc1)".
  QString holder() const;

private:
  void RemoveStaleRemovalMarkers() const;

  QString m_path;
  std::unique_ptr<QLockFile> m_lock;
  bool m_locked = false;
  bool m_protected = false;
};

// The lock for opening the log at `path` in the program: `held` when that is
// the log already open, else a new lock. When another program holds the log,
// says so and returns nullptr.
std::shared_ptr<LogLock> LockLogForOpening(const std::shared_ptr<LogLock>& held, const QString& path, Prompter& p);

// The lock file of a log.
QString LockFilePath(const QString& logPath);

// The messages when a log is locked by somebody else: for the program (asked to
// open it) and for a command that would change it.
QString LogLockedOpenText(const QString& path, const QString& holder);
QString LogLockedChangeText(const QString& path, const QString& holder);

} // namespace vk
