/*
 * Checks detached Ed25519 signatures of update files with libsodium and supplies the German
 * messages for a failed check. VerifyUpdateFile reads the signature file, then the data file, and
 * hands both to VerifyUpdateSignature. VerifyUpdateSignature rejects a signature or key of the
 * wrong length before libsodium sees it.
 */
#include "net/updatesignature.h"

#include <QFile>

#include <sodium.h>

#include <array>

namespace vk {

namespace {

// The public half of the author's update key. The private half never enters
// the repository; packaging/sign-update signs with it.
constexpr std::array<unsigned char, kUpdatePublicKeyBytes> kAuthorKey = {
    0xfd, 0xf8, 0x07, 0x6c, 0x54, 0xb3, 0xdd, 0x5f, 0xda, 0x52, 0x00, 0x8d, 0xf6, 0x5b, 0x73, 0x38,
    0x8f, 0xe9, 0x75, 0x1f, 0xdf, 0x2b, 0x3f, 0x4a, 0xcb, 0x6e, 0xe8, 0x19, 0x6b, 0x55, 0x6e, 0xeb,
};

// The header's lengths must equal libsodium's, or the length checks below would refuse every key
// or signature; a mismatch stops the build.
static_assert(kUpdatePublicKeyBytes == crypto_sign_PUBLICKEYBYTES);
static_assert(kUpdateSignatureBytes == crypto_sign_BYTES);

// ok is false when the file cannot be opened or the read ends with an error. Callers look at ok
// before they use the bytes.
QByteArray ReadAll(const QString& path, bool& ok) {
  QFile f(path);
  ok = f.open(QIODevice::ReadOnly);
  if (!ok)
    return {};
  QByteArray bytes = f.readAll();
  ok = f.error() == QFileDevice::NoError;
  return bytes;
}

} // namespace

// Copies the constant key into a new byte array on each call.
QByteArray BuiltInUpdatePublicKey() {
  return QByteArray(reinterpret_cast<const char*>(kAuthorKey.data()), int(kAuthorKey.size()));
}

// The lengths are checked first, so libsodium never reads past a short buffer. sodium_init returns
// 0 or 1 once the library is ready, which makes calling it on every check harmless.
// crypto_sign_verify_detached returns 0 only for a valid signature; empty data is allowed.
bool VerifyUpdateSignature(const QByteArray& data, const QByteArray& signature, const QByteArray& publicKey) {
  if (signature.size() != crypto_sign_BYTES || publicKey.size() != crypto_sign_PUBLICKEYBYTES)
    return false;
  if (sodium_init() < 0)
    return false;
  return crypto_sign_verify_detached(reinterpret_cast<const unsigned char*>(signature.constData()),
                                     reinterpret_cast<const unsigned char*>(data.constData()),
                                     static_cast<unsigned long long>(data.size()),
                                     reinterpret_cast<const unsigned char*>(publicKey.constData())) == 0;
}

// The signature is read and its length checked before the data, so a missing or wrong-sized
// signature ends the check without reading the file.
bool VerifyUpdateFile(const QString& path, const QString& signaturePath, const QByteArray& publicKey) {
  bool ok = false;
  const QByteArray signature = ReadAll(signaturePath, ok);
  if (!ok || signature.size() != crypto_sign_BYTES)
    return false;
  const QByteArray data = ReadAll(path, ok);
  return ok && VerifyUpdateSignature(data, signature, publicKey);
}

QString UpdateListBadSignatureText(const QString& file) {
  return QStringLiteral("Die Liste der Updates ") + file +
         QStringLiteral(" ist nicht gültig signiert (die Signatur fehlt oder passt nicht zur Liste). Es wird "
                        "nichts angeboten und nichts installiert.");
}

QString UpdateBadSignatureText(const QString& file) {
  return QStringLiteral("Die Datei ") + file +
         QStringLiteral(" ist nicht gültig signiert (die Signatur fehlt oder passt nicht zur Datei) und wird nicht "
                        "installiert.\r\nDie Installation wurde abgebrochen.");
}

} // namespace vk
