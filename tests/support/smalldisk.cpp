/*
 * Gives tests two ways to meet a full disk. SmallDisk mounts a size-limited tmpfs on its temporary
 * folder (root only); it can fill it, remount it read-only and free it again, and unmounts it when
 * destroyed. FileSizeLimit lowers RLIMIT_FSIZE and ignores SIGXFSZ while it lives, restoring both
 * afterwards.
 */
#include "support/smalldisk.h"

#include <QFile>

#include <csignal>
#include <cstring>
#include <filesystem>

#include <sys/mount.h>
#include <unistd.h>

namespace vk::test {

SmallDisk::SmallDisk(qint64 bytes) {
  // Without root or a valid temporary folder, nothing is mounted and the folder stays an ordinary
  // one.
  if (!m_dir.isValid() || ::geteuid() != 0)
    return;
  const QByteArray options = "size=" + QByteArray::number(bytes) + ",mode=0755";
  m_mounted = ::mount("tmpfs", QFile::encodeName(m_dir.path()).constData(), "tmpfs", MS_NOSUID | MS_NODEV,
                      options.constData()) == 0;
}

SmallDisk::~SmallDisk() {
  // MNT_DETACH unmounts even while files on it are still open.
  if (m_mounted)
    ::umount2(QFile::encodeName(m_dir.path()).constData(), MNT_DETACH);
}

bool SmallDisk::makeReadOnly() {
  return m_mounted && ::mount("tmpfs", QFile::encodeName(m_dir.path()).constData(), "tmpfs",
                              MS_REMOUNT | MS_RDONLY | MS_NOSUID | MS_NODEV, nullptr) == 0;
}

qint64 SmallDisk::freeBytes() const {
  std::error_code ec;
  const auto info = std::filesystem::space(QFile::encodeName(m_dir.path()).toStdString(), ec);
  return ec ? 0 : qint64(info.available);
}

void SmallDisk::fill(qint64 leave) {
  QFile f(path(QStringLiteral(".filler")));
  if (!f.open(QIODevice::Append))
    return;
  const QByteArray block(512, 'x');
  // Each pass writes at most 512 bytes and never past `leave`; a failed write or flush ends the
  // loop.
  while (freeBytes() > leave) {
    const qint64 chunk = std::min<qint64>(block.size(), freeBytes() - leave);
    if (f.write(block.constData(), chunk) != chunk || !f.flush())
      break;
  }
}

void SmallDisk::freeUp() { QFile::remove(path(QStringLiteral(".filler"))); }

FileSizeLimit::FileSizeLimit(qint64 bytes) {
  ::getrlimit(RLIMIT_FSIZE, &m_old);
  // With SIGXFSZ ignored, a write past the limit returns an error instead of ending the process.
  m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit limit = m_old;
  // Only the soft limit changes; the hard limit stays, so the destructor can set the old value
  // back.
  limit.rlim_cur = rlim_t(bytes);
  ::setrlimit(RLIMIT_FSIZE, &limit);
}

FileSizeLimit::~FileSizeLimit() {
  ::setrlimit(RLIMIT_FSIZE, &m_old);
  std::signal(SIGXFSZ, m_oldHandler);
}

} // namespace vk::test
