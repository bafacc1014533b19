#pragma once

#include <QString>

#include <functional>

namespace vk {

// Limits of one update download: it is given up when it grows beyond maxBytes
// (the list's size plus a margin) or stalls; the partial file is removed.
struct DownloadLimits {
  qint64 maxBytes = 0; // 0: no size limit
  int connectTimeoutMs = 10000;
  int stallSeconds = 30; // less than one byte per second for this long
  int totalSeconds = 600;
};

// Fetches a URL into a file by HTTP without using a cached copy. True when the
// server answered with success and the whole body was written.
bool DownloadUpdateFile(const QString& url, const QString& path, const DownloadLimits& limits);

// True when the host ("name" or "name:port", port 80 by default) accepts a TCP
// connection within a short time.
bool IsUpdateHostReachable(const QString& host, int timeoutMs = 3000);

// The network services the update uses; tests and the window may replace them.
struct UpdateNet {
  std::function<bool(const QString& host)> reachable = [](const QString& h) { return IsUpdateHostReachable(h); };
  std::function<bool(const QString& url, const QString& path, const DownloadLimits& limits)> download =
      DownloadUpdateFile;
};

} // namespace vk
