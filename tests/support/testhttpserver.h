#pragma once

#include <QByteArray>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace vk::test {

// A small HTTP server on 127.0.0.1 (a free port) for tests of the network code.
// It runs on a thread of its own, records every request's raw bytes, answers
// GET requests from a path -> bytes map (404 otherwise) and answers POST
// uploads like the contest server: a page with the MD5 of the received file
// after the marker "md5"> and the file marker "logfile">, or one of the faulty
// answers below. Each connection gets one answer and is closed (HTTP/1.0).
class TestHttpServer {
public:
  enum class Upload {
    RightMd5,     // MD5 of the received file (lower case, blanks around) and the file marker
    WrongMd5,     // an MD5 that is not the file's, with the file marker
    NoFileMarker, // the right MD5 but no file marker
    ErrorPage,    // "500 Internal Server Error" with a page without markers
    Truncated,    // the right page cut off inside the MD5 value, connection closed
  };

  TestHttpServer(); // listens at once
  ~TestHttpServer();
  TestHttpServer(const TestHttpServer&) = delete;
  TestHttpServer& operator=(const TestHttpServer&) = delete;

  int port() const { return m_port; }
  // "127.0.0.1:PORT", as a server setting names it.
  QString host() const;
  // "http://127.0.0.1:PORT" + path.
  QString url(const QString& path) const;

  void setUpload(Upload answer);
  // GET `path` (e.g. "/files/a.txt") answers 200 with these bytes.
  void serve(const QString& path, const QByteArray& bytes);
  // While on, every request is read and recorded but never answered; the
  // connection stays open until hanging is switched off or the server stops.
  void setHang(bool on);

  // Raw bytes of every complete request received so far, in order.
  std::vector<QByteArray> requests() const;
  int requestCount() const;

  // Stops listening and closes every connection; later connects are refused.
  void stop();

  // The file part of a recorded upload request (the bytes between the part's
  // header and the next delimiter), or an empty array.
  static QByteArray UploadedFile(const QByteArray& request);
  // The page the server answers for a received file with Upload::RightMd5.
  static QByteArray AnswerPage(const QByteArray& file, Upload answer);

private:
  void run();
  void handle(int fd);

  int m_listen = -1;
  int m_port = 0;
  std::atomic<bool> m_stopping{false};
  std::thread m_thread;

  mutable std::mutex m_mutex;
  std::condition_variable m_hangReleased;
  Upload m_upload = Upload::RightMd5;
  bool m_hang = false;
  std::map<QString, QByteArray> m_files;
  std::vector<QByteArray> m_requests;
};

} // namespace vk::test
