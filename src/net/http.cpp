/*
 * Makes the program's HTTP calls with libcurl easy handles. These are a multipart form upload of a
 * log file, a download into a file that is replaced only on success, and a bare TCP connect that
 * tests whether a server answers. Each call first runs the once-per-process global init and holds
 * the handle and header list in unique_ptrs, so every return path frees them. Upload and download
 * share the time-out, user agent and proxy settings of CommonOptions, and all three run
 * curl_easy_perform inside RunKeepingEventsAlive.
 */
#include "net/http.h"

#include "core/codepage.h"
#include "core/filewrite.h"
#include "core/programinfo.h"
#include "net/offthread.h"

#include <QFile>
#include <QSaveFile>

#include <curl/curl.h>

#include <cstdlib>
#include <memory>
#include <mutex>

namespace vk {
namespace {

void EnsureCurl() {
  static std::once_flag once;
  // curl_global_init must run once, before the first handle; call_once keeps it to one call even
  // with calls from several threads.
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct CurlDeleter {
  void operator()(CURL* c) const { curl_easy_cleanup(c); }
};
struct SlistDeleter {
  void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};
using CurlHandle = std::unique_ptr<CURL, CurlDeleter>;
using CurlList = std::unique_ptr<curl_slist, SlistDeleter>;

QByteArray TrimBlanks(QByteArray v) {
  qsizetype b = 0, e = v.size();
  while (b < e && v[b] == ' ')
    ++b;
  while (e > b && v[e - 1] == ' ')
    --e;
  return v.mid(b, e - b);
}

// Settings every request shares: time-outs, no signals (the call may run on
// a worker thread), the system's proxy except for this machine itself.
void CommonOptions(CURL* c, const HttpTimeouts& t) {
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, long(t.connect.count()));
  curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, long(t.total.count()));
  curl_easy_setopt(c, CURLOPT_USERAGENT, ProgramInfo::Current().name.toLatin1().constData());
  // Local addresses always bypass the proxy, and the names from no_proxy and NO_PROXY are added to
  // the list after a comma.
  QByteArray noProxy = "localhost,127.0.0.1,::1";
  for (const char* name : {"no_proxy", "NO_PROXY"})
    if (const char* v = std::getenv(name); v && *v)
      noProxy += ',' + QByteArray(v);
  curl_easy_setopt(c, CURLOPT_NOPROXY, noProxy.constData()); // copied by curl
}

// Returning size*count tells curl that every byte was taken; any other count makes curl end the
// transfer with a write error.
size_t AppendToArray(char* data, size_t size, size_t count, void* target) {
  static_cast<QByteArray*>(target)->append(data, qsizetype(size * count));
  return size * count;
}

// A short or failed write returns a count other than size*count, so curl stops and DownloadFile
// discards the file.
size_t WriteToFile(char* data, size_t size, size_t count, void* target) {
  return size_t(static_cast<QSaveFile*>(target)->write(data, qint64(size * count)));
}

// Prefers curl's own detail from the error buffer; the buffer starts zeroed, so an empty buffer
// falls back to the general text for the code.
QString CurlErrorText(CURLcode rc, const char* detail) {
  return QString::fromUtf8(*detail ? detail : curl_easy_strerror(rc));
}

} // namespace

QByteArray UploadContentTypeHeader() {
  return QByteArray("Content-Type: multipart/form-data, boundary=") + kUploadBoundary;
}

QByteArray CallsignOfFile(const QByteArray& fileContent) {
  const qsizetype at = fileContent.indexOf("CALLSIGN:");
  if (at < 0)
    return {};
  // 9 is the length of "CALLSIGN:", so the value starts right after the colon.
  const qsizetype from = at + 9;
  const qsizetype end = fileContent.indexOf("\r\n", from);
  return TrimBlanks(fileContent.mid(from, end < 0 ? -1 : end - from));
}

QByteArray UploadRequestBody(const QByteArray& fileContent, const QString& localPath) {
  QString name = localPath;
  // Keeps the part after the last "/" or "\"; with neither, both searches give -1 and the whole
  // path is kept.
  name = name.mid(qMax(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\'))) + 1);
  const QByteArray fileName = TrimBlanks(ToCp1252(name));
  const QByteArray delimiter = QByteArray("--") + kUploadBoundary;
  QByteArray body;
  // The 512 extra bytes cover the part headers around the file content.
  body.reserve(fileContent.size() + 512);
  body += delimiter + "\r\n";
  body += "Content-Disposition: form-data; name=\"logfile\"; filename=\"" + fileName + "\"\r\n";
  body += "Content-Transfer-Encoding: binary\r\n";
  body += "Content-Type: multipart/form-data\r\n";
  body += "\r\n";
  body += fileContent + "\r\n";
  body += delimiter + "\r\n";
  body += "Content-Disposition: form-data; name=\"call_sign\"\r\n";
  body += "\r\n";
  body += CallsignOfFile(fileContent) + "\r\n";
  // The final delimiter ends with "--" and no line break after it.
  body += delimiter + "--";
  return body;
}

QString ServerUrl(const QString& server, const QString& path) { return QStringLiteral("http://") + server + path; }

UploadResult UploadLogFile(const QString& server, const QString& requestPath, const QString& localPath,
                           const HttpTimeouts& timeouts) {
  UploadResult result;
  QFile file(localPath);
  if (!file.open(QIODevice::ReadOnly)) {
    result.error = LastFileErrorReason();
    return result;
  }
  // The whole file is read into memory; an unreadable file returns the file error before curl is
  // touched.
  const QByteArray body = UploadRequestBody(file.readAll(), localPath);
  file.close();

  EnsureCurl();
  CurlHandle c(curl_easy_init());
  if (!c) {
    result.error = QStringLiteral("curl_easy_init");
    return result;
  }
  const QByteArray url = ServerUrl(server, requestPath).toUtf8();
  const QByteArray contentType = UploadContentTypeHeader();
  CurlList headers(curl_slist_append(nullptr, contentType.constData()));
  // An "Expect:" header with no value removes the one curl would add, so the body goes out with
  // the request without waiting for a reply first.
  curl_slist_append(headers.get(), "Expect:");
  QByteArray answer;
  char detail[CURL_ERROR_SIZE] = {};
  CommonOptions(c.get(), timeouts);
  curl_easy_setopt(c.get(), CURLOPT_URL, url.constData());
  curl_easy_setopt(c.get(), CURLOPT_HTTP_VERSION, long(CURL_HTTP_VERSION_1_0));
  curl_easy_setopt(c.get(), CURLOPT_POST, 1L);
  // curl does not copy the POSTFIELDS data, so body must live until perform returns; it stays in
  // scope to the end of the function, as do the header list and the error buffer.
  curl_easy_setopt(c.get(), CURLOPT_POSTFIELDS, body.constData());
  curl_easy_setopt(c.get(), CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(body.size()));
  curl_easy_setopt(c.get(), CURLOPT_HTTPHEADER, headers.get());
  curl_easy_setopt(c.get(), CURLOPT_WRITEFUNCTION, &AppendToArray);
  curl_easy_setopt(c.get(), CURLOPT_WRITEDATA, &answer);
  curl_easy_setopt(c.get(), CURLOPT_ERRORBUFFER, detail);

  CURLcode rc = CURLE_OK;
  RunKeepingEventsAlive([&] { rc = curl_easy_perform(c.get()); });
  // Only transport errors count here; any HTTP status with a body gives ok and the converted
  // answer.
  if (rc != CURLE_OK) {
    result.error = CurlErrorText(rc, detail);
    return result;
  }
  result.ok = true;
  result.response = FromCp1252(answer);
  return result;
}

bool DownloadFile(const QString& url, const QString& localPath, bool clearCache, Prompter* busy,
                  const HttpTimeouts& timeouts) {
  BusyPointer pointer(busy);
  // QSaveFile writes to a temporary file; the target is replaced only by commit(), and
  // cancelWriting or destruction without commit leaves the old file as it was.
  QSaveFile file(localPath);
  if (!file.open(QIODevice::WriteOnly))
    return false;
  EnsureCurl();
  CurlHandle c(curl_easy_init());
  if (!c)
    return false;
  const QByteArray u = url.toUtf8();
  CurlList headers;
  // Without clearCache the list stays null, so no extra headers are sent.
  if (clearCache) {
    headers.reset(curl_slist_append(nullptr, "Cache-Control: no-cache"));
    curl_slist_append(headers.get(), "Pragma: no-cache");
  }
  CommonOptions(c.get(), timeouts);
  curl_easy_setopt(c.get(), CURLOPT_URL, u.constData());
  curl_easy_setopt(c.get(), CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(c.get(), CURLOPT_MAXREDIRS, 5L);
  // With FAILONERROR a status of 400 or above ends the transfer with an error instead of writing
  // the error page into the file.
  curl_easy_setopt(c.get(), CURLOPT_FAILONERROR, 1L);
  curl_easy_setopt(c.get(), CURLOPT_HTTPHEADER, headers.get());
  curl_easy_setopt(c.get(), CURLOPT_WRITEFUNCTION, &WriteToFile);
  curl_easy_setopt(c.get(), CURLOPT_WRITEDATA, &file);

  CURLcode rc = CURLE_OK;
  RunKeepingEventsAlive([&] { rc = curl_easy_perform(c.get()); });
  if (rc != CURLE_OK) {
    file.cancelWriting();
    return false;
  }
  return file.commit();
}

// Uses its own options instead of CommonOptions: CONNECT_ONLY stops after the connection is open,
// so no request is sent.
bool IsHostReachable(const QString& server, std::chrono::milliseconds timeout) {
  EnsureCurl();
  CurlHandle c(curl_easy_init());
  if (!c)
    return false;
  const QByteArray url = ServerUrl(server, QStringLiteral("/")).toUtf8();
  curl_easy_setopt(c.get(), CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c.get(), CURLOPT_URL, url.constData());
  curl_easy_setopt(c.get(), CURLOPT_CONNECT_ONLY, 1L);
  curl_easy_setopt(c.get(), CURLOPT_PROXY, ""); // the server itself, not a proxy
  curl_easy_setopt(c.get(), CURLOPT_CONNECTTIMEOUT_MS, long(timeout.count()));
  curl_easy_setopt(c.get(), CURLOPT_TIMEOUT_MS, long(timeout.count()));
  CURLcode rc = CURLE_OK;
  RunKeepingEventsAlive([&] { rc = curl_easy_perform(c.get()); });
  return rc == CURLE_OK;
}

} // namespace vk
