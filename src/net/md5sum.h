#pragma once

#include <QByteArray>
#include <QString>

namespace vk {

// The MD5 checksums of the submission (did the server receive the file
// unaltered?) and of downloaded files. One instance is kept by its owner and
// used for every checksum; it holds no platform resources on this system.
class clsCryptPassword {
public:
  // The MD5 digest (RFC 1321) of the text's Windows-1252 bytes as 32 upper-case
  // hexadecimal digits. An empty text gives NoDataText() (longer than 32
  // characters, which callers take as the no-data case).
  QString MD5Sum(const QString& text) const;
  // The same for bytes as they are (a file's content).
  QString MD5SumOfBytes(const QByteArray& bytes) const;
  // The 16 raw digest bytes, one character per byte.
  QString GetPasswordHash(const QString& text) const;

  static QString NoDataText();
};

} // namespace vk
