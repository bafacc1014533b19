/*
 * Creates a fresh libsodium signing key pair for each object and makes detached signatures of data
 * with its secret key; publicKey() returns the matching public half.
 */
#include "support/signingkey.h"

#include <sodium.h>

#include <stdexcept>

namespace vk::test {

SigningKey::SigningKey() : m_public(crypto_sign_PUBLICKEYBYTES, '\0'), m_secret(crypto_sign_SECRETKEYBYTES, '\0') {
  // sodium_init must succeed before keys are made; later calls return 1, which passes this check.
  if (sodium_init() < 0)
    throw std::runtime_error("sodium_init failed");
  crypto_sign_keypair(reinterpret_cast<unsigned char*>(m_public.data()),
                      reinterpret_cast<unsigned char*>(m_secret.data()));
}

QByteArray SigningKey::sign(const QByteArray& data) const {
  QByteArray sig(crypto_sign_BYTES, '\0');
  // nullptr skips the signature-length output, which is always crypto_sign_BYTES here.
  crypto_sign_detached(
      reinterpret_cast<unsigned char*>(sig.data()), nullptr, reinterpret_cast<const unsigned char*>(data.constData()),
      static_cast<unsigned long long>(data.size()), reinterpret_cast<const unsigned char*>(m_secret.constData()));
  return sig;
}

} // namespace vk::test
