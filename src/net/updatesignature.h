#pragma once

#include <QByteArray>
#include <QString>

namespace vk {

// Every file the update server publishes has a detached Ed25519 signature
// beside it, "<file>.sig" (the 64 raw bytes), made with the author's private
// key. A file is installed only when its signature verifies against the public
// key built into the program.

// Bytes of a public key and of a signature.
inline constexpr int kUpdatePublicKeyBytes = 32;
inline constexpr int kUpdateSignatureBytes = 64;

// The public key of the author's update key (32 raw bytes).
QByteArray BuiltInUpdatePublicKey();

// The signature's name on the server and in the temporary folder.
inline QString UpdateSignatureName(const QString& file) { return file + QStringLiteral(".sig"); }

// Whether `signature` is a valid Ed25519 signature of `data` under `publicKey`.
// A key or signature of the wrong length is never valid.
bool VerifyUpdateSignature(const QByteArray& data, const QByteArray& signature, const QByteArray& publicKey);

// Whether the file at `path` carries the valid signature held in the file at
// `signaturePath`; a missing or unreadable file of either is not valid.
bool VerifyUpdateFile(const QString& path, const QString& signaturePath, const QByteArray& publicKey);

// The message for a downloaded file whose signature is missing or wrong.
QString UpdateBadSignatureText(const QString& file);
// The same for the list of updates, which is checked before anything is offered.
QString UpdateListBadSignatureText(const QString& file);

} // namespace vk
