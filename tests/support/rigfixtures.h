#pragma once

// Real rigs for tests and benchmarks: a `rigctld` with Hamlib's dummy rig on a
// free 127.0.0.1 port, a server that accepts connections and never answers,
// and `rigctl` to move the rig from outside. Header-only, free of GoogleTest.

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QProcess>
#include <QStringList>
#include <QThread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <functional>

namespace vk::test {

// Processes events until the condition holds or the time is up.
inline bool WaitUntil(const std::function<bool()>& condition, int ms = 5000) {
  QDeadlineTimer deadline(ms);
  while (!condition()) {
    if (deadline.hasExpired())
      return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QThread::msleep(2);
  }
  return true;
}

// A listening TCP socket on 127.0.0.1 (port chosen by the system). Clients
// connect (the kernel completes the handshake) but never get an answer.
class SilentServer {
public:
  SilentServer() {
    m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = 0;
    ::bind(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::listen(m_fd, 16);
    socklen_t len = sizeof a;
    ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&a), &len);
    m_port = ntohs(a.sin_port);
  }
  ~SilentServer() { ::close(m_fd); }
  SilentServer(const SilentServer&) = delete;
  SilentServer& operator=(const SilentServer&) = delete;
  int port() const { return m_port; }
  QString address() const { return QStringLiteral("127.0.0.1:%1").arg(m_port); }

private:
  int m_fd = -1;
  int m_port = 0;
};

// A port that was free a moment ago.
inline int FreePort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t len = sizeof a;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  ::close(fd);
  return ntohs(a.sin_port);
}

// `rigctld -m 1` on 127.0.0.1, stopped (SIGTERM, then kill) when destroyed.
class Rigctld {
public:
  Rigctld() { start(); }
  ~Rigctld() { stop(); }
  Rigctld(const Rigctld&) = delete;
  Rigctld& operator=(const Rigctld&) = delete;

  // Starts it (again on the same port after stop()); true once it answers.
  bool start() {
    for (int attempt = 0; attempt < 5; ++attempt) {
      if (m_port == 0 || attempt > 0)
        m_port = FreePort();
      m_process.start(QStringLiteral("rigctld"),
                      {QStringLiteral("-m"), QStringLiteral("1"), QStringLiteral("-T"), QStringLiteral("127.0.0.1"),
                       QStringLiteral("-t"), QString::number(m_port)});
      if (!m_process.waitForStarted(3000))
        return false;
      QElapsedTimer t;
      t.start();
      while (t.elapsed() < 3000 && m_process.state() == QProcess::Running) {
        if (rigctl({QStringLiteral("f")}).exitCode == 0)
          return true;
        QThread::msleep(30);
      }
      stop();
    }
    return false;
  }
  void stop() {
    if (m_process.state() == QProcess::NotRunning)
      return;
    m_process.terminate();
    if (!m_process.waitForFinished(2000)) {
      m_process.kill();
      m_process.waitForFinished(2000);
    }
  }
  int port() const { return m_port; }
  QString address() const { return QStringLiteral("127.0.0.1:%1").arg(m_port); }
  bool running() const { return m_process.state() == QProcess::Running; }

  struct Result {
    int exitCode = -1;
    QString output;
  };
  // Runs `rigctl -m 2 -r 127.0.0.1:PORT args...`.
  Result rigctl(const QStringList& args) const {
    QProcess p;
    p.start(QStringLiteral("rigctl"),
            QStringList{QStringLiteral("-m"), QStringLiteral("2"), QStringLiteral("-r"), address()} + args);
    Result r;
    if (!p.waitForFinished(5000)) {
      p.kill();
      p.waitForFinished();
      return r;
    }
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.output = QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed();
    return r;
  }
  // The rig's frequency in Hz and mode as rigctl reads them.
  long long frequency() const { return rigctl({QStringLiteral("f")}).output.toLongLong(); }
  QString mode() const { return rigctl({QStringLiteral("m")}).output.section(QLatin1Char('\n'), 0, 0).trimmed(); }

private:
  QProcess m_process;
  int m_port = 0;
};

} // namespace vk::test
