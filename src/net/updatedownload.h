#pragma once

#include "net/http.h"

#include <QString>

#include <atomic>
#include <functional>

namespace vk {

// Limits of one update download: it is given up when it grows beyond maxBytes
// (the size the list names plus a margin) or when no byte arrives for
// stallSeconds; the time-outs are those of every network call, with room for a
// large file on a slow line.
struct DownloadLimits {
  qint64 maxBytes = 0; // 0: no size limit
  HttpTimeouts timeouts{std::chrono::milliseconds(10000), std::chrono::milliseconds(600000)};
  int stallSeconds = 30;
  // When given: the download stops as soon as it is set (a Cancel button,
  // which then takes clicks while the download runs).
  const std::atomic<bool>* cancel = nullptr;
};

// Fetches a URL into a file like DownloadFile (no cached copy, an HTTP error
// status is a failure, the file is written whole or not at all), within the
// limits.
bool DownloadUpdateFile(const QString& url, const QString& path, const DownloadLimits& limits);

// The network services the update uses.
struct UpdateNet {
  std::function<bool(const QString& host)> reachable = [](const QString& h) { return IsHostReachable(h); };
  std::function<bool(const QString& url, const QString& path, const DownloadLimits& limits)> download =
      DownloadUpdateFile;
};

} // namespace vk
