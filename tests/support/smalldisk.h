#pragma once

#include <QString>
#include <QTemporaryDir>

#include <sys/resource.h>

namespace vk::test {

// A small tmpfs mounted on a temporary folder for the test's lifetime, so writes
// meet a really full disk. Mounting needs root; mounted() is false otherwise
// and the test skips.
class SmallDisk {
public:
  explicit SmallDisk(qint64 bytes);
  ~SmallDisk();
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;

  bool mounted() const { return m_mounted; }
  // Mounts the disk again read-only (a write-protected stick); false when that failed.
  bool makeReadOnly();
  QString path(const QString& name = {}) const { return name.isEmpty() ? m_dir.path() + '/' : m_dir.filePath(name); }
  // Fills the disk with a filler file until at most `leave` bytes are free.
  void fill(qint64 leave = 0);
  // Removes the filler again.
  void freeUp();
  qint64 freeBytes() const;

private:
  QTemporaryDir m_dir;
  bool m_mounted = false;
};

// Limits the size of every file this process writes (RLIMIT_FSIZE) while it
// lives: a write past the limit fails as on a full disk, without root.
class FileSizeLimit {
public:
  explicit FileSizeLimit(qint64 bytes);
  ~FileSizeLimit();
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
  rlimit m_old{};
  void (*m_oldHandler)(int) = nullptr;
};

} // namespace vk::test
