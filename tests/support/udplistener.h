#pragma once

// A UDP socket on 127.0.0.1 that keeps every datagram it receives: stands in
// for cwdaemon in tests. Header-only, free of GoogleTest.

#include "loopback.h"

#include <QByteArray>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

namespace vk::test {

class UdpListener {
public:
  UdpListener() {
    m_fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    m_port = BindLoopback(m_fd);
    m_thread = std::thread([this] { loop(); });
  }
  ~UdpListener() {
    m_stop = true;
    m_thread.join();
    ::close(m_fd);
  }
  UdpListener(const UdpListener&) = delete;
  UdpListener& operator=(const UdpListener&) = delete;

  int port() const { return m_port; }
  std::vector<QByteArray> datagrams() const {
    std::lock_guard lock(m_mutex);
    return m_datagrams;
  }
  size_t count() const {
    std::lock_guard lock(m_mutex);
    return m_datagrams.size();
  }
  void clear() {
    std::lock_guard lock(m_mutex);
    m_datagrams.clear();
  }

private:
  void loop() {
    char buf[2048];
    while (!m_stop) {
      pollfd p{m_fd, POLLIN, 0};
      if (::poll(&p, 1, 20) <= 0)
        continue;
      const ssize_t n = ::recv(m_fd, buf, sizeof buf, 0);
      if (n < 0)
        continue;
      std::lock_guard lock(m_mutex);
      m_datagrams.emplace_back(buf, qsizetype(n));
    }
  }

  int m_fd = -1;
  int m_port = 0;
  std::atomic<bool> m_stop{false};
  std::thread m_thread;
  mutable std::mutex m_mutex;
  std::vector<QByteArray> m_datagrams;
};

// A UDP port on 127.0.0.1 with nobody listening (free a moment ago).
inline int DeadUdpPort() { return FreeLoopbackPort(SOCK_DGRAM); }

} // namespace vk::test
