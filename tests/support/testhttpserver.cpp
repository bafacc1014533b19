/*
 * A small HTTP/1.0 server on a loopback port for tests. One thread accepts and answers connections
 * one at a time. GET returns the bytes registered with serve(), or a 404. POST acts as an upload
 * service: it pulls out the "logfile" part of a multipart body and answers with a page whose MD5
 * and markers depend on the chosen Upload mode. Every request is stored for requests(), and
 * setHang holds answers back until released or stopped. m_mutex guards the files, the mode, the
 * hang flag and the request list, which the test thread and the server thread share.
 */
#include "support/testhttpserver.h"

#include <QByteArrayList>
#include <QCryptographicHash>
#include <QList>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace vk::test {
namespace {

// Waits until the socket is readable or the server stops; false on stop.
bool WaitReadable(int fd, const std::atomic<bool>& stopping) {
  // Polls in 50 ms slices, so a stop is noticed soon even while no client sends anything.
  while (!stopping) {
    pollfd p{fd, POLLIN, 0};
    const int r = ::poll(&p, 1, 50);
    if (r > 0)
      return true;
    // An interrupted poll is retried; any other poll error ends the wait.
    if (r < 0 && errno != EINTR)
      return false;
  }
  return false;
}

void SendAll(int fd, const QByteArray& bytes) {
  qsizetype sent = 0;
  while (sent < bytes.size()) {
    // MSG_NOSIGNAL makes a send to a closed client fail instead of raising SIGPIPE; the rest of
    // the response is then dropped.
    const ssize_t n = ::send(fd, bytes.constData() + sent, size_t(bytes.size() - sent), MSG_NOSIGNAL);
    if (n <= 0)
      return;
    sent += n;
  }
}

// Without Content-Length, the client can only find the body's end when the connection closes.
QByteArray Response(const QByteArray& status, const QByteArray& body, bool withLength = true) {
  QByteArray r = "HTTP/1.0 " + status + "\r\nContent-Type: text/html\r\nServer: testhttpserver\r\n";
  if (withLength)
    r += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
  return r + "\r\n" + body;
}

QByteArray Md5Hex(const QByteArray& bytes) { return QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex(); }

} // namespace

TestHttpServer::TestHttpServer() {
  m_listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (m_listen < 0)
    throw std::runtime_error("testhttpserver: socket");
  const int one = 1;
  ::setsockopt(m_listen, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the kernel choose; getsockname reads back the port it picked.
  a.sin_port = 0;
  if (::bind(m_listen, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(m_listen, 16) != 0)
    throw std::runtime_error("testhttpserver: bind/listen");
  socklen_t len = sizeof a;
  ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&a), &len);
  m_port = ntohs(a.sin_port);
  // The thread starts last, once the socket is bound and listening.
  m_thread = std::thread([this] { run(); });
}

TestHttpServer::~TestHttpServer() { stop(); }

QString TestHttpServer::host() const { return QStringLiteral("127.0.0.1:") + QString::number(m_port); }

QString TestHttpServer::url(const QString& path) const { return QStringLiteral("http://") + host() + path; }

void TestHttpServer::setUpload(Upload answer) {
  std::lock_guard lock(m_mutex);
  m_upload = answer;
}

void TestHttpServer::serve(const QString& path, const QByteArray& bytes) {
  std::lock_guard lock(m_mutex);
  m_files[path] = bytes;
}

void TestHttpServer::setHang(bool on) {
  {
    std::lock_guard lock(m_mutex);
    m_hang = on;
  }
  m_hangReleased.notify_all();
}

std::vector<QByteArray> TestHttpServer::requests() const {
  std::lock_guard lock(m_mutex);
  return m_requests;
}

int TestHttpServer::requestCount() const {
  std::lock_guard lock(m_mutex);
  return int(m_requests.size());
}

void TestHttpServer::stop() {
  // exchange lets stop() run once, so the destructor does nothing after an explicit stop().
  if (m_stopping.exchange(true))
    return;
  // Wakes a handler waiting on a hang, so the join below does not block.
  m_hangReleased.notify_all();
  if (m_thread.joinable())
    m_thread.join();
  // Closed only after the thread has ended, so run() never polls a closed descriptor.
  if (m_listen >= 0)
    ::close(m_listen);
  m_listen = -1;
}

void TestHttpServer::run() {
  while (WaitReadable(m_listen, m_stopping)) {
    const int fd = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0)
      continue;
    handle(fd);
    ::close(fd);
  }
}

void TestHttpServer::handle(int fd) {
  QByteArray request;
  qsizetype headerEnd = -1;
  qsizetype wanted = -1;
  char buf[4096];
  // Reads until the headers are complete, then up to headerEnd + 4 + Content-Length bytes. For
  // example, headers ending at offset 100 with Content-Length 20 want 124 bytes. A closed
  // connection ends the loop with what arrived.
  while (wanted < 0 || request.size() < wanted) {
    if (!WaitReadable(fd, m_stopping))
      return;
    const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
    if (n <= 0)
      break;
    request.append(buf, n);
    if (headerEnd < 0 && (headerEnd = request.indexOf("\r\n\r\n")) >= 0) {
      qsizetype length = 0;
      // Header names are compared case-insensitively, and 15 skips "content-length:". Without that
      // header the body counts as empty.
      for (const QByteArray& line : request.left(headerEnd).split('\n'))
        if (line.toLower().startsWith("content-length:"))
          length = line.mid(15).trimmed().toLongLong();
      wanted = headerEnd + 4 + length;
    }
  }
  if (request.isEmpty())
    return; // a bare connect, as the reachability test makes
  std::unique_lock lock(m_mutex);
  // Stored before the hang wait, so requestCount() already counts a request whose answer is held
  // back.
  m_requests.push_back(request);
  // The wait releases the mutex, so the test thread can call setHang() or requests() while the
  // answer is held.
  m_hangReleased.wait(lock, [this] { return !m_hang || m_stopping; });
  if (m_stopping)
    return;
  // The upload mode is read under the lock.
  const Upload answer = m_upload;
  const QList<QByteArray> requestLine = request.left(request.indexOf("\r\n")).split(' ');
  const QByteArray method = requestLine.value(0);
  const QString path = QString::fromLatin1(requestLine.value(1));
  QByteArray response;
  if (method == "GET") {
    const auto it = m_files.find(path);
    response = it == m_files.end() ? Response("404 Not Found", "<html><body>Not Found</body></html>")
                                   : Response("200 OK", it->second);
  } else if (method == "POST") {
    const QByteArray page = AnswerPage(UploadedFile(request), answer);
    // Truncated omits Content-Length, so the cut page looks complete up to the close.
    response = answer == Upload::ErrorPage   ? Response("500 Internal Server Error", page)
               : answer == Upload::Truncated ? Response("200 OK", page, false)
                                             : Response("200 OK", page);
  } else {
    response = Response("501 Not Implemented", {});
  }
  // Unlocked before sending, so a slow client does not block the test thread's calls.
  lock.unlock();
  // The write side is shut after the response so the client sees its end; run() then closes the
  // socket.
  SendAll(fd, response);
  ::shutdown(fd, SHUT_WR);
}

// Takes the boundary from the headers and finds the part named "logfile" after them. It returns
// the bytes between that part's blank line and the next "\r\n--" plus the boundary. The result is
// empty when any of these is missing.
QByteArray TestHttpServer::UploadedFile(const QByteArray& request) {
  const qsizetype headerEnd = request.indexOf("\r\n\r\n");
  const qsizetype b = request.indexOf("boundary=");
  if (headerEnd < 0 || b < 0 || b > headerEnd)
    return {};
  // The boundary runs from just after "boundary=" (9 characters) to the end of that header line.
  const QByteArray boundary = request.mid(b + 9, request.indexOf("\r\n", b) - b - 9).trimmed();
  const qsizetype part = request.indexOf("name=\"logfile\"", headerEnd);
  if (part < 0)
    return {};
  const qsizetype start = request.indexOf("\r\n\r\n", part);
  const qsizetype end = request.indexOf("\r\n--" + boundary, start);
  if (start < 0 || end < 0)
    return {};
  return request.mid(start + 4, end - start - 4);
}

QByteArray TestHttpServer::AnswerPage(const QByteArray& file, Upload answer) {
  if (answer == Upload::ErrorPage)
    return "<html><head><title>500 Internal Server Error</title></head><body>"
           "<h1>Internal Server Error</h1></body></html>";
  // WrongMd5 hashes the file with one extra byte, so the digest does not match the uploaded file.
  const QByteArray md5 = answer == Upload::WrongMd5 ? Md5Hex(file + "x") : Md5Hex(file);
  QByteArray page = "<html><head><title>Upload</title></head><body>\n";
  if (answer != Upload::NoFileMarker)
    page += "<p>Datei: <span class=\"logfile\">log.log</span></p>\n";
  page += "<p>MD5: <span class=\"md5\"> " + md5 + " </span></p>\n";
  page += "</body></html>\n";
  // Keeps only the first 20 of the 32 digest characters and drops the closing tags.
  if (answer == Upload::Truncated)
    page = page.left(page.indexOf(md5) + 20);
  return page;
}

} // namespace vk::test
