#pragma once

#include "core/prompter.h"

#include <QByteArray>
#include <QString>

#include <chrono>

namespace vk {

// Limits of every network call. A server that accepts the connection and then
// never answers makes the call fail after `total`.
struct HttpTimeouts {
  std::chrono::milliseconds connect{10000}; // name resolution and TCP connect
  std::chrono::milliseconds total{60000};   // the whole call
};

// The multipart boundary of the upload form and the header that announces it
// (with a comma before "boundary", as the contest server expects it).
inline constexpr const char kUploadBoundary[] = "===<<AaB03x9tujGKXdZFeYMYyxbR8K72>>===";
QByteArray UploadContentTypeHeader();

// The form body of an upload: the file part named "logfile" and the field
// "call_sign" (the value after the file's first "CALLSIGN:", blanks removed),
// ended by the closing delimiter without a line break. `localPath` gives the
// file name (its last path component, blanks removed).
QByteArray UploadRequestBody(const QByteArray& fileContent, const QString& localPath);
// The value after the first "CALLSIGN:" up to the line end, without blanks.
QByteArray CallsignOfFile(const QByteArray& fileContent);

struct UploadResult {
  bool ok = false;  // the request was sent and the whole answer read
  QString response; // the answer's body, converted from Windows-1252
  QString error;    // why not, when !ok (for logs and the tool)
};

// Posts the file as a form upload with HTTP/1.0 to http://server + requestPath.
// `server` is a host name or "host:port" (port 80 by default). The HTTP status
// is not looked at: an error page is a response like any other. A connection
// that fails, a time-out, an answer cut off by the connection and a file that
// cannot be read give ok = false.
UploadResult UploadLogFile(const QString& server, const QString& requestPath, const QString& localPath,
                           const HttpTimeouts& timeouts = {});

// Downloads the URL into the file (written whole: the old file stays when the
// download fails). With clearCache the request asks every cache on the way for
// a fresh copy. An HTTP error status counts as a failure. Shows the busy
// pointer through `busy` when one is given.
bool DownloadFile(const QString& url, const QString& localPath, bool clearCache, Prompter* busy = nullptr,
                  const HttpTimeouts& timeouts = {});

// Whether the server answers: its name resolves and a TCP connection to its
// port (80 unless "host:port" says otherwise) opens within the time-out.
bool IsHostReachable(const QString& server, std::chrono::milliseconds timeout = std::chrono::milliseconds(5000));

// "http://" + server + path.
QString ServerUrl(const QString& server, const QString& path);

} // namespace vk
