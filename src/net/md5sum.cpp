/*
 * Computes MD5 checksums of Windows-1252 text or of raw bytes as 32 upper-case hex digits, and
 * also returns the raw digest. An empty input gives the no-data text instead, and callers detect
 * it by its length.
 */
#include "net/md5sum.h"

#include "core/codepage.h"

#include <QCryptographicHash>

namespace vk {

QString clsCryptPassword::NoDataText() { return QStringLiteral("keine Daten zum MD5Sum berechnen übergeben"); }

QString clsCryptPassword::MD5SumOfBytes(const QByteArray& bytes) const {
  // The no-data text is longer than 32 characters, so a length check alone tells it apart from a
  // digest.
  if (bytes.isEmpty())
    return NoDataText();
  return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex().toUpper());
}

QString clsCryptPassword::MD5Sum(const QString& text) const { return MD5SumOfBytes(ToCp1252(text)); }

QString clsCryptPassword::GetPasswordHash(const QString& text) const {
  // Latin-1 maps each digest byte to one character, so the result always has 16 characters.
  return QString::fromLatin1(QCryptographicHash::hash(ToCp1252(text), QCryptographicHash::Md5));
}

} // namespace vk
