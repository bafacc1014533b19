#pragma once

#include <QByteArray>

namespace vk::test {

// An Ed25519 key pair made for one test, standing in for the author's update key.
class SigningKey {
public:
  SigningKey(); // a fresh pair
  const QByteArray& publicKey() const { return m_public; }
  // The detached signature of `data` (64 bytes).
  QByteArray sign(const QByteArray& data) const;

private:
  QByteArray m_public;
  QByteArray m_secret;
};

} // namespace vk::test
