#pragma once

// Sockets on 127.0.0.1 for the test servers: bind on a port the system picks,
// or find a port that was free a moment ago. Header-only, free of GoogleTest.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace vk::test {

// Binds `fd` to 127.0.0.1 on a port the system picks; the port, or 0 when the
// bind failed.
inline int BindLoopback(int fd) {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0)
    return 0;
  socklen_t len = sizeof a;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  return ntohs(a.sin_port);
}

// A port on 127.0.0.1 that was free a moment ago, for SOCK_STREAM or SOCK_DGRAM.
inline int FreeLoopbackPort(int type) {
  const int fd = ::socket(AF_INET, type, 0);
  const int port = BindLoopback(fd);
  ::close(fd);
  return port;
}

} // namespace vk::test
