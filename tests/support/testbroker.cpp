/*
 * Runs a mosquitto broker as a child process. The constructor writes mosquitto.conf into the test
 * folder (plus a password file when a user is given) and fixes the port. addConfig, addUser and
 * setAcl extend that setup before start(). start() launches mosquitto and waits until the port
 * takes connections. stop() and kill() end the process but keep the folder and port, so a later
 * start() comes back on the same address with the same persistence folder. FreeTcpPort and
 * PortOpen are the loopback probes used here.
 */
#include "support/testbroker.h"

#include <QDir>
#include <QFile>
#include <QThread>

#include <chrono>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace vk::test {

// Binding port 0 lets the kernel pick a free port. The socket is closed again at once, so the port
// is free only until someone else binds it. Returns 0 when bind fails.
int FreeTcpPort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = 0;
  int port = 0;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) {
    socklen_t len = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    port = ntohs(a.sin_port);
  }
  ::close(fd);
  return port;
}

bool PortOpen(int port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(quint16(port));
  // A refused connect means nothing listens yet.
  const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  ::close(fd);
  return ok;
}

TestBroker::TestBroker(const QString& folder, const QString& user, const QString& password)
    : m_folder(folder), m_port(FreeTcpPort()) {
  QDir().mkpath(m_folder + QStringLiteral("/db"));
  QString conf =
      QStringLiteral("listener %1 127.0.0.1\npersistence true\npersistence_location %2/db/\nlog_type error\n")
          .arg(m_port)
          .arg(m_folder);
  // Started as root, mosquitto switches to another user by default; "user root" keeps it able to
  // use the test folder.
  if (::getuid() == 0)
    conf += QStringLiteral("user root\n");
  if (user.isEmpty()) {
    conf += QStringLiteral("allow_anonymous true\n");
  } else {
    const QString pw = m_folder + QStringLiteral("/passwd");
    QFile::remove(pw);
    // -c creates a new password file holding only this user.
    const int rc = QProcess::execute(QStringLiteral("mosquitto_passwd"),
                                     {QStringLiteral("-c"), QStringLiteral("-b"), pw, user, password});
    EXPECT_EQ(rc, 0) << "mosquitto_passwd";
    conf += QStringLiteral("allow_anonymous false\npassword_file %1\n").arg(pw);
  }
  QFile f(m_folder + QStringLiteral("/mosquitto.conf"));
  EXPECT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(conf.toUtf8());
}

TestBroker::~TestBroker() { stop(); }

void TestBroker::addConfig(const QString& lines) {
  QFile f(m_folder + QStringLiteral("/mosquitto.conf"));
  EXPECT_TRUE(f.open(QIODevice::Append));
  f.write(lines.toUtf8());
}

void TestBroker::addUser(const QString& user, const QString& password) {
  // Without -c the user is appended to the existing file, which only exists for a broker made with
  // a user.
  const int rc = QProcess::execute(QStringLiteral("mosquitto_passwd"),
                                   {QStringLiteral("-b"), m_folder + QStringLiteral("/passwd"), user, password});
  EXPECT_EQ(rc, 0) << "mosquitto_passwd";
}

void TestBroker::setAcl(const QString& lines) {
  const QString path = m_folder + QStringLiteral("/acl");
  QFile f(path);
  EXPECT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(lines.toUtf8());
  f.close();
  // The ACL file is written first; mosquitto reads it with the config at start().
  addConfig(QStringLiteral("acl_file %1\n").arg(path));
}

bool TestBroker::start() {
  m_process = std::make_unique<QProcess>();
  // The broker's errors go to the test's stderr; its standard output is discarded.
  m_process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
  m_process->setStandardOutputFile(QProcess::nullDevice());
  m_process->start(QStringLiteral("mosquitto"), {QStringLiteral("-c"), m_folder + QStringLiteral("/mosquitto.conf")});
  if (!m_process->waitForStarted(5000))
    return false;
  // Polls every 10 ms, up to about 5 s; a broker that exits early, for example on a bad config,
  // ends the wait at once.
  for (int i = 0; i < 500; ++i) {
    if (PortOpen(m_port))
      return true;
    if (m_process->state() != QProcess::Running)
      return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

void TestBroker::stop() {
  if (!m_process)
    return;
  if (m_process->state() == QProcess::Running) {
    m_process->terminate();
    // Five seconds for a clean end after SIGTERM, then SIGKILL.
    if (!m_process->waitForFinished(5000)) {
      m_process->kill();
      m_process->waitForFinished(2000);
    }
  }
  // Dropping the process makes running() false and lets stop() or kill() be called again without
  // effect.
  m_process.reset();
}

void TestBroker::kill() {
  if (!m_process)
    return;
  m_process->kill();
  m_process->waitForFinished(2000);
  m_process.reset();
}

bool TestBroker::running() const { return m_process && m_process->state() == QProcess::Running; }

} // namespace vk::test
