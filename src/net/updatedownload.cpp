/*
 * Downloads one URL into a file with libcurl, writing through a QSaveFile so the file at the path
 * is replaced only when the whole transfer succeeds. WriteLimited and StopWhenCancelled are the
 * two callbacks curl calls during curl_easy_perform. WriteLimited shares the Sink with this
 * function and counts bytes against maxBytes. StopWhenCancelled polls the caller's cancel flag.
 * The transfer runs through RunKeepingEventsAlive, which is told whether a cancel flag was given.
 */
#include "net/updatedownload.h"

#include "core/programinfo.h"
#include "net/offthread.h"

#include <QSaveFile>

#include <curl/curl.h>

#include <cstdlib>
#include <memory>
#include <mutex>

namespace vk {

namespace {

// Owning the easy handle and the header list through unique_ptr frees both on every early return.
struct CurlDeleter {
  void operator()(CURL* c) const { curl_easy_cleanup(c); }
};
struct SlistDeleter {
  void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};

// The state WriteLimited reads through CURLOPT_WRITEDATA. maxBytes 0 means no limit.
struct Sink {
  QSaveFile* file;
  qint64 written = 0;
  qint64 maxBytes = 0;
};

// Returning less than size*count makes curl abort. For example, with maxBytes 1000, 900 already
// written and a chunk of 200, 1100 > 1000 gives 0. A short file write also gives 0.
size_t WriteLimited(char* data, size_t size, size_t count, void* user) {
  auto* sink = static_cast<Sink*>(user);
  const qint64 n = qint64(size * count);
  if (sink->maxBytes > 0 && sink->written + n > sink->maxBytes)
    return 0; // curl stops with a write error
  if (sink->file->write(data, n) != n)
    return 0;
  sink->written += n;
  return size_t(n);
}

// A nonzero return aborts the transfer, so curl_easy_perform then returns an error code.
int StopWhenCancelled(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  const auto* cancel = static_cast<const std::atomic<bool>*>(user);
  return cancel->load() ? 1 : 0;
}

} // namespace

bool DownloadUpdateFile(const QString& url, const QString& path, const DownloadLimits& limits) {
  static std::once_flag once;
  // curl_global_init must run before the first easy handle and is not thread-safe, so call_once
  // runs it exactly once per process.
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
  std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
  if (!curl)
    return false;
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly))
    return false;
  Sink sink{&file, 0, limits.maxBytes};
  const QByteArray u = url.toUtf8();
  const QByteArray agent = ProgramInfo::Current().name.toLatin1();
  // The second append adds to the same list, so the one deleter frees both headers.
  std::unique_ptr<curl_slist, SlistDeleter> headers(curl_slist_append(nullptr, "Cache-Control: no-cache"));
  curl_slist_append(headers.get(), "Pragma: no-cache");
  QByteArray noProxy = "localhost,127.0.0.1,::1";
  for (const char* name : {"no_proxy", "NO_PROXY"})
    if (const char* v = std::getenv(name); v && *v)
      noProxy += ',' + QByteArray(v);

  CURL* c = curl.get();
  curl_easy_setopt(c, CURLOPT_URL, u.constData());
  // curl does not copy the header list, so headers must outlive curl_easy_perform. It does, since
  // it lives to the end of this function.
  curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());
  curl_easy_setopt(c, CURLOPT_USERAGENT, agent.constData());
  curl_easy_setopt(c, CURLOPT_NOPROXY, noProxy.constData());
  // An HTTP status of 400 or above becomes an error, so an error page is never committed as the
  // file.
  curl_easy_setopt(c, CURLOPT_FAILONERROR, 1L);
  curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(c, CURLOPT_MAXREDIRS, 5L);
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, long(limits.timeouts.connect.count()));
  curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, long(limits.timeouts.total.count()));
  // A rate below 1 byte per second for stallSeconds aborts the transfer, which is the stall rule
  // from DownloadLimits.
  curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, long(limits.stallSeconds));
  // This rejects early when the server announces a larger size. WriteLimited still enforces the
  // limit when no size is announced.
  if (limits.maxBytes > 0)
    curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(limits.maxBytes));
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, WriteLimited);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &sink);
  if (limits.cancel) {
    // curl calls the transfer-info callback only while NOPROGRESS is 0.
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, StopWhenCancelled);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, const_cast<std::atomic<bool>*>(limits.cancel));
  }
  CURLcode rc = CURLE_OK;
  RunKeepingEventsAlive([&] { rc = curl_easy_perform(c); }, limits.cancel != nullptr);
  if (rc != CURLE_OK) {
    // Discarding the pending write leaves any earlier file at path untouched.
    file.cancelWriting();
    return false;
  }
  return file.commit();
}

} // namespace vk
