#pragma once

// Real rigs for tests and benchmarks: a `rigctld` with Hamlib's dummy rig on a
// free 127.0.0.1 port, a server that accepts connections and never answers, a
// proxy in front of a rigctld that answers chosen commands itself (rejects a
// read, answers garbage, drops the connection), and `rigctl` to move the rig
// from outside. Header-only, free of GoogleTest.

#include "loopback.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QProcess>
#include <QStringList>
#include <QThread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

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
    m_port = BindLoopback(m_fd);
    ::listen(m_fd, 16);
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
inline int FreePort() { return FreeLoopbackPort(SOCK_STREAM); }

// `rigctld -m 1` on 127.0.0.1, stopped (SIGTERM, then kill) when destroyed.
// Its dummy rig has no PTT unless `extraArgs` give it one ("-P", "RIG").
class Rigctld {
public:
  explicit Rigctld(QStringList extraArgs = {}) : m_extraArgs(std::move(extraArgs)) { start(); }
  ~Rigctld() { stop(); }
  Rigctld(const Rigctld&) = delete;
  Rigctld& operator=(const Rigctld&) = delete;

  // Starts it (again on the same port after stop()); true once it answers.
  bool start() {
    for (int attempt = 0; attempt < 5; ++attempt) {
      if (m_port == 0 || attempt > 0)
        m_port = FreePort();
      m_process.start(QStringLiteral("rigctld"),
                      QStringList{QStringLiteral("-m"), QStringLiteral("1"), QStringLiteral("-T"),
                                  QStringLiteral("127.0.0.1"), QStringLiteral("-t"), QString::number(m_port)} +
                          m_extraArgs);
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
  QStringList m_extraArgs;
  QProcess m_process;
  int m_port = 0;
};

// A proxy on 127.0.0.1 in front of a rigctld: every command line goes on to the
// rigctld and its answer comes back, except the commands a rule catches, which
// get the rule's answer instead. Rules match the command's first word ("f",
// "T", "\\dump_state").
class FaultProxy {
public:
  explicit FaultProxy(int upstreamPort) : m_upstream(upstreamPort) {
    m_listen = ::socket(AF_INET, SOCK_STREAM, 0);
    int one = 1;
    ::setsockopt(m_listen, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    m_port = BindLoopback(m_listen);
    ::listen(m_listen, 16);
    m_accept = std::thread([this] { acceptLoop(); });
  }
  ~FaultProxy() {
    m_stop = true;
    ::shutdown(m_listen, SHUT_RDWR);
    ::close(m_listen);
    m_accept.join();
    cut();
    for (std::thread& t : m_threads)
      t.join();
    for (int fd : m_fds)
      ::close(fd);
  }
  FaultProxy(const FaultProxy&) = delete;
  FaultProxy& operator=(const FaultProxy&) = delete;
  QString address() const { return QStringLiteral("127.0.0.1:%1").arg(m_port); }

  // Answers `command` with `reply` (the next `times` times; -1: always).
  void answer(const std::string& command, const std::string& reply, int times = -1) {
    std::lock_guard lock(m_mutex);
    m_rules[command] = {reply, times};
  }
  void clear() {
    std::lock_guard lock(m_mutex);
    m_rules.clear();
  }
  // Every command line that came through, in order (answered by a rule or not).
  std::vector<std::string> lines() const {
    std::lock_guard lock(m_mutex);
    return m_lines;
  }
  // The lines that start with `prefix` ("\\send_morse ").
  std::vector<std::string> linesStartingWith(const std::string& prefix) const {
    std::vector<std::string> out;
    for (const std::string& l : lines())
      if (l.rfind(prefix, 0) == 0)
        out.push_back(l);
    return out;
  }
  // How many times a rule answered `command`.
  int answered(const std::string& command) const {
    std::lock_guard lock(m_mutex);
    const auto it = m_count.find(command);
    return it == m_count.end() ? 0 : it->second;
  }
  // Drops every open connection (the rigctld behind keeps its state).
  void cut() {
    std::lock_guard lock(m_mutex);
    for (int fd : m_fds)
      ::shutdown(fd, SHUT_RDWR);
  }

private:
  struct Rule {
    std::string reply;
    int times;
  };
  void acceptLoop() {
    for (;;) {
      const int client = ::accept(m_listen, nullptr, nullptr);
      if (client < 0 || m_stop) {
        if (client >= 0)
          ::close(client);
        return;
      }
      const int up = ::socket(AF_INET, SOCK_STREAM, 0);
      sockaddr_in a{};
      a.sin_family = AF_INET;
      a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      a.sin_port = htons(uint16_t(m_upstream));
      if (::connect(up, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        ::close(up);
        ::close(client);
        continue;
      }
      {
        std::lock_guard lock(m_mutex);
        m_fds.push_back(client);
        m_fds.push_back(up);
      }
      m_threads.emplace_back([this, client, up] { relay(client, up); });
    }
  }
  // The answer a rule gives to one command line, if one catches it.
  bool caught(const std::string& line, std::string& reply) {
    const std::string command = line.substr(0, line.find(' '));
    std::lock_guard lock(m_mutex);
    m_lines.push_back(line);
    const auto it = m_rules.find(command);
    if (it == m_rules.end() || it->second.times == 0)
      return false;
    reply = it->second.reply;
    if (it->second.times > 0)
      --it->second.times;
    ++m_count[command];
    return true;
  }
  static bool sendAll(int fd, const std::string& data) {
    size_t done = 0;
    while (done < data.size()) {
      const ssize_t n = ::send(fd, data.data() + done, data.size() - done, MSG_NOSIGNAL);
      if (n <= 0)
        return false;
      done += size_t(n);
    }
    return true;
  }
  void relay(int client, int up) {
    std::string pending;
    char buf[4096];
    pollfd fds[2] = {{client, POLLIN, 0}, {up, POLLIN, 0}};
    while (!m_stop) {
      if (::poll(fds, 2, 100) < 0)
        break;
      if (fds[1].revents & (POLLIN | POLLHUP | POLLERR)) {
        const ssize_t n = ::recv(up, buf, sizeof buf, 0);
        if (n <= 0 || !sendAll(client, std::string(buf, size_t(n))))
          break;
      }
      if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
        const ssize_t n = ::recv(client, buf, sizeof buf, 0);
        if (n <= 0)
          break;
        pending.append(buf, size_t(n));
        bool ok = true;
        for (size_t eol; ok && (eol = pending.find('\n')) != std::string::npos;) {
          const std::string line = pending.substr(0, eol);
          pending.erase(0, eol + 1);
          std::string reply;
          ok = caught(line, reply) ? sendAll(client, reply) : sendAll(up, line + "\n");
        }
        if (!ok)
          break;
      }
    }
    ::shutdown(client, SHUT_RDWR);
    ::shutdown(up, SHUT_RDWR);
  }

  const int m_upstream;
  int m_listen = -1;
  int m_port = 0;
  std::atomic<bool> m_stop{false};
  std::thread m_accept;
  std::vector<std::thread> m_threads;
  mutable std::mutex m_mutex;
  std::map<std::string, Rule> m_rules;
  std::map<std::string, int> m_count;
  std::vector<std::string> m_lines;
  std::vector<int> m_fds;
};

} // namespace vk::test
