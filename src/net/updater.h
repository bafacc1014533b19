#pragma once

#include "net/updatedownload.h"
#include "net/updatelist.h"
#include "net/updatescript.h"
#include "net/updatesignature.h"
#include "session/session.h"

#include <QChar>
#include <QString>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace vk {

// The update server: section "SERVER", key "UpdateServer" (host or host:port).
// A missing key gives the placeholder, which never resolves.
QString UpdateServer(const SettingsFile& settings);
inline QString DefaultUpdateServer() { return QStringLiteral("update.velkakdrz.invalid"); }
QString UpdateListUrl(const QString& server);
QString UpdateBaseUrl(const QString& server);

// Bytes a download may exceed the size the list names.
inline constexpr qint64 kUpdateSizeMargin = 64 * 1024;
// The list itself has no size in it.
inline constexpr qint64 kUpdateListMaxBytes = 1024 * 1024;
// A signature is 64 bytes; anything much larger is not one.
inline constexpr qint64 kUpdateSignatureMaxBytes = 1024;

// The messages of the update window.
QString UpdateServerUnreachableText();
QString UpdateDownloadFailedText();
QString UpdateNothingNewText();
QString UpdatesAvailableText();
QString UpdateNothingToDownloadText();
QString UpdateNothingTickedText();
QString UpdateBadChecksumText();
QString UpdateMustRestartText();
QString UpdatesDoneText();
QString UpdateChecksumFileMissingText(const QString& path);
QString UpdateChecksumNoDataText();
QString UpdateChecksumFailedText();
QString UpdateCopyFailedText(const QString& file);
QString UpdateMenuQuestionText();
QString UpdateBannerPing();
QString UpdateBannerSearch();
QString UpdateBannerDownload();

// The checksum of a downloaded file as 32 upper-case hex digits; empty or "-1"
// after the message the case calls for.
QString UpdateFileChecksum(const QString& path, Prompter& prompter);

// Copies a downloaded file into place; the old file stays whole when it fails.
bool InstallUpdateFile(const QString& source, const QString& target);

// The rules of the window `Update`: the check, the offers and the installation.
// The window binds its widgets to this class; it shows nothing itself except
// through the prompter and the hooks.
class Updater {
public:
  struct Hooks {
    // The status banner; an empty text hides it.
    std::function<void(const QString&)> banner;
    // Hides the splash panel and shows the list panel.
    std::function<void()> showList;
    // Lets pending window messages be processed, then waits so many ms.
    std::function<void(int ms)> pause;
    // The offers were cleared or read anew: the check boxes follow offers().
    std::function<void()> listChanged;
  };

  enum class CheckResult { Close, Failed, Offered };
  enum class InstallResult { Nothing, Stopped, Close, EndProgram };

  Updater(Session& session, bool splash, UpdateNet net = {}, Hooks hooks = {});

  bool splash() const { return m_splash; }
  // "Erneut auf Updates Prüfen".
  CheckResult check();
  // "Updates installieren", with the ticks of the offered files in offer order.
  InstallResult install(const std::vector<bool>& ticked);

  const std::vector<UpdateListEntry>& entries() const { return m_entries; }
  // Indices into entries() of the offered files, one check box each.
  const std::vector<int>& offers() const { return m_offers; }
  QString caption(int offer) const;

  // -1 when a file was installed that takes effect after a restart, else 0.
  int RestartNeeded = 0;

  // The running program's version number and process; tests change them.
  int programVersion;
  qint64 programPid;
  // The key the files' signatures must verify against; tests use their own.
  QByteArray publicKey = BuiltInUpdatePublicKey();
  // Writes and starts the replacement script; tests may replace it.
  std::function<bool(const ReplacementScript&)> replaceProgram;
  // At start-up (splash) the list and its signature get this long together:
  // a slow server must not hold the program's start.
  std::chrono::milliseconds startUpLimit{30000};
  // The splash's Cancel: the check at start-up stops and the program starts.
  void cancel() { *m_cancelled = true; }

private:
  // The limits of a download of at most maxBytes, within the start-up limit
  // while a check at start-up runs.
  DownloadLimits limits(qint64 maxBytes) const;
  void banner(const QString& text);
  QString tmp(const QString& file) const { return m_s.folders.tmpFolder + file; }
  bool isProgramBuild(const QString& file) const;
  // Fetches the file's signature and checks the downloaded copy against it.
  bool signedByAuthor(const QString& file, const QString& downloaded) const;

  Session& m_s;
  bool m_splash;
  std::optional<std::chrono::steady_clock::time_point> m_deadline;
  // Read by the download's thread; held apart so the updater stays movable.
  std::unique_ptr<std::atomic<bool>> m_cancelled = std::make_unique<std::atomic<bool>>(false);
  UpdateNet m_net;
  Hooks m_hooks;
  QString m_server;
  std::vector<UpdateListEntry> m_entries;
  std::vector<int> m_offers;
};

// What the window leaves for its caller when it closes.
struct UpdateOutcome {
  int RestartNeeded = 0;
  bool endProgram = false; // the replacement script runs: end the program at once
};

// The menu command "Auf &Updates prüfen" around the window: asks first, opens
// the window, and tells whether the program must end now.
bool MnUpdatePruefung(Prompter& prompter, const std::function<UpdateOutcome()>& openWindow);

} // namespace vk
