#include "net/updatedownload.h"

#include <QFile>

#include <curl/curl.h>

#include <memory>

namespace vk {

namespace {

struct CurlGlobal {
  CurlGlobal() { curl_global_init(CURL_GLOBAL_DEFAULT); }
};

CURL* NewHandle() {
  static CurlGlobal global;
  return curl_easy_init();
}

struct CurlDeleter {
  void operator()(CURL* c) const { curl_easy_cleanup(c); }
};
struct SlistDeleter {
  void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};

struct Sink {
  QFile* file;
  qint64 written = 0;
  qint64 maxBytes = 0;
  bool tooLarge = false;
};

size_t WriteToFile(char* data, size_t size, size_t count, void* user) {
  auto* sink = static_cast<Sink*>(user);
  const qint64 n = qint64(size * count);
  if (sink->maxBytes > 0 && sink->written + n > sink->maxBytes) {
    sink->tooLarge = true;
    return 0; // makes curl stop with a write error
  }
  if (sink->file->write(data, n) != n)
    return 0;
  sink->written += n;
  return size_t(n);
}

} // namespace

bool DownloadUpdateFile(const QString& url, const QString& path, const DownloadLimits& limits) {
  std::unique_ptr<CURL, CurlDeleter> curl(NewHandle());
  if (!curl)
    return false;
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
    return false;
  Sink sink{&file, 0, limits.maxBytes};
  const QByteArray u = url.toUtf8();
  std::unique_ptr<curl_slist, SlistDeleter> headers(curl_slist_append(nullptr, "Cache-Control: no-cache"));
  headers.reset(curl_slist_append(headers.release(), "Pragma: no-cache"));

  CURL* c = curl.get();
  curl_easy_setopt(c, CURLOPT_URL, u.constData());
  curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());
  curl_easy_setopt(c, CURLOPT_USERAGENT, "VelkaKDRZ");
  curl_easy_setopt(c, CURLOPT_FAILONERROR, 1L);
  curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(c, CURLOPT_MAXREDIRS, 5L);
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, long(limits.connectTimeoutMs));
  curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, long(limits.stallSeconds));
  curl_easy_setopt(c, CURLOPT_TIMEOUT, long(limits.totalSeconds));
  if (limits.maxBytes > 0)
    curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(limits.maxBytes));
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, WriteToFile);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &sink);
  const CURLcode rc = curl_easy_perform(c);
  const bool flushed = file.flush();
  file.close();
  if (rc != CURLE_OK || !flushed) {
    QFile::remove(path);
    return false;
  }
  return true;
}

bool IsUpdateHostReachable(const QString& host, int timeoutMs) {
  const QString h = host.trimmed();
  if (h.isEmpty())
    return false;
  std::unique_ptr<CURL, CurlDeleter> curl(NewHandle());
  if (!curl)
    return false;
  const QByteArray u = (QStringLiteral("http://") + h + QLatin1Char('/')).toUtf8();
  CURL* c = curl.get();
  curl_easy_setopt(c, CURLOPT_URL, u.constData());
  curl_easy_setopt(c, CURLOPT_CONNECT_ONLY, 1L);
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, long(timeoutMs));
  return curl_easy_perform(c) == CURLE_OK;
}

} // namespace vk
