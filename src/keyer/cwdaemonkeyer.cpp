#include "keyer/cwdaemonkeyer.h"

#include "keyer/keyersettings.h"
#include "keyer/keyertext.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <memory>
#include <vector>

namespace vk {

QByteArray CwDaemonText(const QString& text) {
  // What cannot be keyed never reaches the daemon: it would read "+" and "-"
  // as speed changes, and a character outside Latin-1 would arrive as "?".
  QByteArray out;
  out.reserve(text.size());
  for (QChar c : text.toUpper())
    if (IsKeyable(c))
      out += char(c.unicode());
  return out.simplified();
}

QList<QByteArray> CwDaemonTexts(const QString& text) {
  QList<QByteArray> parts;
  QByteArray rest = CwDaemonText(text);
  while (rest.size() > kCwDaemonMaxText) {
    // Split at the last blank that keeps the part within the limit; a word
    // longer than that is cut.
    qsizetype cut = rest.lastIndexOf(' ', kCwDaemonMaxText);
    if (cut <= 0)
      cut = kCwDaemonMaxText;
    parts << rest.left(cut);
    rest = rest.mid(cut).trimmed();
  }
  if (!rest.isEmpty())
    parts << rest;
  return parts;
}
namespace {
constexpr char kEsc = '\x1b';
} // namespace

QByteArray CwDaemonSpeed(int wpm) { return QByteArray(1, kEsc) + '2' + QByteArray::number(wpm); }
QByteArray CwDaemonAbort() { return QByteArray(1, kEsc) + '4'; }

namespace {
QString UnreachableText(const QString& host, int port) {
  return QStringLiteral("cwdaemon auf %1:%2 ist nicht erreichbar!").arg(host).arg(port);
}
QString UnknownHostText(const QString& host) {
  return QStringLiteral("Rechner %1 für cwdaemon nicht gefunden!").arg(host);
}
} // namespace

// The keyer the worker reports to, while there is one: the keyer lets go of
// it when it ends, and a worker left behind (still resolving a host name)
// then reports to nobody.
struct CwDaemonLink {
  std::mutex mutex;
  CwDaemonKeyer* owner = nullptr;
};

class CwDaemonKeyer::Worker : public QThread {
public:
  Worker(std::shared_ptr<CwDaemonLink> link, QString host, int port)
      : m_link(std::move(link)), m_host(std::move(host)), m_port(port) {}
  ~Worker() override {
    requestStop();
    wait();
  }

  void requestStop() {
    {
      std::lock_guard lock(m_mutex);
      m_stop = true;
    }
    m_wake.notify_one();
  }

  void queue(Datagram d, bool front) {
    {
      std::lock_guard lock(m_mutex);
      if (front) {
        // An abort goes ahead of the texts still waiting and takes them with it.
        std::erase_if(m_queue, [](const Datagram& q) { return q.isText; });
        m_queue.push_front(std::move(d));
      } else {
        m_queue.push_back(std::move(d));
      }
    }
    m_wake.notify_one();
  }

protected:
  void run() override {
    using Clock = std::chrono::steady_clock;
    int fd = -1;
    // After a datagram: until when an error report of the host counts.
    // (A flag and a time rather than an optional: GCC's release build takes the
    // optional's time for uninitialised.)
    bool watching = false;
    Clock::time_point watch{};
    for (;;) {
      std::deque<Datagram> batch;
      {
        std::unique_lock lock(m_mutex);
        const auto until = watching ? watch : Clock::now() + std::chrono::hours(1);
        m_wake.wait_until(lock, watching ? std::min(until, Clock::now() + std::chrono::milliseconds(10)) : until,
                          [&] { return m_stop || !m_queue.empty(); });
        if (m_stop)
          break;
        batch.swap(m_queue);
      }
      if (fd >= 0 && watching) {
        if (unreachable(fd)) {
          watching = false;
          // The next address of the host may be the one the daemon listens
          // on (it listens on IPv4 only, "localhost" may name ::1 first): the
          // datagrams go there again.
          ::close(fd);
          fd = -1;
          while (fd < 0 && m_next < m_addresses.size())
            fd = connectTo(m_next++);
          if (fd < 0) {
            refuse(UnreachableText(m_host, m_port));
            m_next = 0;
          } else {
            for (const QByteArray& bytes : m_recent)
              ::send(fd, bytes.constData(), size_t(bytes.size()), MSG_NOSIGNAL);
            watch = Clock::now() + std::chrono::milliseconds(kUnreachableMs);
            watching = true;
          }
        } else if (Clock::now() >= watch) {
          watching = false;
          m_recent.clear();
        }
      }
      for (const Datagram& d : batch) {
        if (fd < 0)
          fd = open();
        if (fd < 0)
          break; // said so in open()
        if (::send(fd, d.bytes.constData(), size_t(d.bytes.size()), MSG_NOSIGNAL) < 0) {
          refuse(UnreachableText(m_host, m_port));
          continue;
        }
        if (!d.text.isEmpty())
          report([t = d.text](CwDaemonKeyer* o) { emit o->sent(t); });
        if (!watching)
          m_recent.clear();
        m_recent.push_back(d.bytes);
        watch = Clock::now() + std::chrono::milliseconds(kUnreachableMs);
        watching = true;
      }
    }
    if (fd >= 0)
      ::close(fd);
  }

private:
  // A UDP socket connected to the daemon, so that the host's "port
  // unreachable" comes back as an error of the socket.
  // Every address of the host, IPv4 first: cwdaemon listens on IPv4 only.
  int open() {
    if (m_addresses.empty()) {
      addrinfo hints{};
      hints.ai_family = AF_UNSPEC;
      hints.ai_socktype = SOCK_DGRAM;
      addrinfo* found = nullptr;
      const QByteArray port = QByteArray::number(m_port);
      if (::getaddrinfo(m_host.toLatin1().constData(), port.constData(), &hints, &found) != 0 || !found) {
        refuse(UnknownHostText(m_host));
        return -1;
      }
      for (int family : {AF_INET, AF_INET6})
        for (addrinfo* a = found; a; a = a->ai_next)
          if (a->ai_family == family) {
            sockaddr_storage address{};
            std::memcpy(&address, a->ai_addr, std::min(sizeof address, size_t(a->ai_addrlen)));
            m_addresses.push_back({address, a->ai_addrlen, a->ai_family});
          }
      ::freeaddrinfo(found);
      m_next = 0;
    }
    int fd = -1;
    while (fd < 0 && m_next < m_addresses.size())
      fd = connectTo(m_next++);
    if (fd < 0) {
      m_next = 0;
      refuse(UnreachableText(m_host, m_port));
    }
    return fd;
  }

  int connectTo(size_t index) {
    const Address& a = m_addresses[index];
    const int fd = ::socket(a.family, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
      return -1;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&a.address), a.length) == 0)
      return fd;
    ::close(fd);
    return -1;
  }

  // Whether the host answered "port unreachable" (or another error) since the
  // last look; reading the error clears it.
  static bool unreachable(int fd) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 0) <= 0 || !(p.revents & POLLERR))
      return false;
    int error = 0;
    socklen_t len = sizeof error;
    ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &len);
    return error != 0;
  }

  void refuse(const QString& text) {
    report([text](CwDaemonKeyer* o) { emit o->refused(text); });
  }

  // Hands a report to the keyer's thread, if the keyer is still there.
  template <typename F> void report(F f) {
    std::lock_guard lock(m_link->mutex);
    if (CwDaemonKeyer* o = m_link->owner)
      QMetaObject::invokeMethod(
          o, [o, f] { f(o); }, Qt::QueuedConnection);
  }

  struct Address {
    sockaddr_storage address;
    socklen_t length;
    int family;
  };
  const std::shared_ptr<CwDaemonLink> m_link;
  const QString m_host;
  const int m_port;
  std::vector<Address> m_addresses;
  size_t m_next = 0; // the next address to try
  // The datagrams sent since the host last had a chance to refuse them.
  std::vector<QByteArray> m_recent;
  std::mutex m_mutex;
  std::condition_variable m_wake;
  std::deque<Datagram> m_queue;
  bool m_stop = false;
};

CwDaemonKeyer::CwDaemonKeyer(QString host, int port, QObject* parent)
    : KeyerEngine(parent), m_link(std::make_shared<CwDaemonLink>()) {
  m_link->owner = this;
  m_worker = new Worker(m_link, std::move(host), port);
  m_worker->start();
}

CwDaemonKeyer::~CwDaemonKeyer() {
  {
    std::lock_guard lock(m_link->mutex);
    m_link->owner = nullptr;
  }
  Worker* w = m_worker;
  w->requestStop();
  if (w->wait(QDeadlineTimer(50))) {
    delete w;
    return;
  }
  // Still resolving the host name (a name server that does not answer may
  // hold it for many seconds): the thread ends on its own.
  QObject::connect(w, &QThread::finished, w, &QObject::deleteLater);
  if (w->isFinished())
    w->deleteLater();
}

void CwDaemonKeyer::queue(Datagram d, bool front) { m_worker->queue(std::move(d), front); }

void CwDaemonKeyer::send(const QString& text) {
  // A text longer than the daemon takes goes in parts; it counts as sent with
  // its last part.
  const QList<QByteArray> parts = CwDaemonTexts(text);
  for (qsizetype i = 0; i < parts.size(); ++i)
    queue({parts[i], i + 1 == parts.size() ? text : QString(), true}, false);
}
void CwDaemonKeyer::abort() { queue({CwDaemonAbort(), {}, false}, true); }
void CwDaemonKeyer::setSpeed(int wpm) { queue({CwDaemonSpeed(wpm), {}, false}, false); }

} // namespace vk
