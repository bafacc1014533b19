/*
 * Checks for and installs updates on behalf of the update window. check() finds the server from
 * the settings, downloads the list into the temporary folder and verifies its signature. It then
 * parses the list and fills m_entries and m_offers. install() relies on those two vectors from a
 * prior check. Its ticked vector is indexed by position in m_offers: each ticked file is
 * downloaded, checked by MD5 and signature, copied into the data folder and has its version
 * recorded. The window is driven through the optional Hooks (banner, listChanged, showList,
 * pause), and messages go through the session's Prompter. Both methods set RestartNeeded.
 */
#include "net/updater.h"

#include "core/errorbox.h"
#include "core/networkcommand.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include <algorithm>
#include <filesystem>

namespace vk {

QString UpdateServer(const SettingsFile& settings) {
  // The default server is used when the settings file is missing or its UpdateServer entry is
  // blank.
  if (settings.exists()) {
    const QString s = settings.ReadText(QStringLiteral("SERVER"), QStringLiteral("UpdateServer")).trimmed();
    if (!s.isEmpty())
      return s;
  }
  return DefaultUpdateServer();
}

QString UpdateBaseUrl(const QString& server) {
  return QStringLiteral("http://") + server + QStringLiteral("/export/nmvrk/download/KDRZ/velkakdrz/");
}
QString UpdateListUrl(const QString& server) { return UpdateBaseUrl(server) + UpdateListFileName(); }

QString UpdateServerUnreachableText() { return QStringLiteral("Server nicht erreichbar!"); }
QString UpdateDownloadFailedText() {
  return QStringLiteral("Fehler beim Download: Entweder existiert die URL nicht, oder Server nicht erreichbar!");
}
QString UpdateNothingNewText() {
  return QStringLiteral("Es sind keine neuen Updates verfügbar. Fenster wird geschlossen.");
}
QString UpdatesAvailableText() {
  return QStringLiteral("Es sind Updates verfügbar, klicke auf 'Updates installieren'");
}
QString UpdateNothingToDownloadText() { return QStringLiteral("Keine Dateien zum Downloaden vorhanden!"); }
QString UpdateNothingTickedText() { return QStringLiteral("Keine Datei zum Downloaden ausgewählt"); }
QString UpdateBadChecksumText() {
  return QStringLiteral("Heruntergeladene Datei ist fehlerhaft. Download muss neu gestartet werden!");
}
QString UpdateMustRestartText() { return QStringLiteral("VelkaKDRW muss neu gestartet werden!"); }
QString UpdatesDoneText() { return QStringLiteral("Updates wurden durchgeführt. Fenster wird geschlossen."); }
QString UpdateChecksumFileMissingText(const QString& path) {
  return path + QStringLiteral("\r\nDatei für die eine Checksumme berechnet werden soll nicht gefunden!");
}
QString UpdateChecksumNoDataText() {
  return QStringLiteral("\r\n\r\nHochladen abgebrochen\r\nBitte dem Autor diese Fehlermeldung mitteilen.");
}
QString UpdateChecksumFailedText() {
  return QStringLiteral("Fehler beim erstellen der MD5Sum\r\n\r\nHochladen abgebrochen\r\nBitte dem Autor diese "
                        "Fehlermeldung mitteilen.");
}
QString UpdateCopyFailedText(const QString& file) {
  return QStringLiteral("Die Datei ") + file +
         QStringLiteral(" konnte nicht in den Datenordner kopiert werden.\r\nSie wird bei der nächsten Suche nach "
                        "Updates wieder angeboten.");
}
QString UpdateMenuQuestionText() {
  return QStringLiteral("ACHTUNG, Wenn neue Updates installiert werden muss VelkaKDRW neu gestartet werden.\r\n"
                        "Soll trotzdem nach Updates gesucht werden?");
}
QString UpdateBannerPing() { return QStringLiteral("PINGe Server..."); }
QString UpdateBannerSearch() { return QStringLiteral("Suche nach Updates..."); }
QString UpdateBannerDownload() { return QStringLiteral("Updates werden heruntergeladen..."); }

// A missing file gives "-1"; a read failure or an empty file gives an empty string, each after a
// message. Neither of these equals a checksum of 32 hex digits.
QString UpdateFileChecksum(const QString& path, Prompter& prompter) {
  QFile f(path);
  if (!QFileInfo::exists(path) || !f.open(QIODevice::ReadOnly)) {
    prompter.message(UpdateChecksumFileMissingText(path), Icon::Critical, Buttons::Ok);
    return QStringLiteral("-1");
  }
  QCryptographicHash md5(QCryptographicHash::Md5);
  if (!md5.addData(&f)) {
    prompter.message(UpdateChecksumFailedText(), Icon::Critical, Buttons::Ok);
    return {};
  }
  // The empty-file check comes after hashing, so an empty file is still opened and read first.
  if (f.size() == 0) {
    prompter.message(UpdateChecksumNoDataText(), Icon::Critical, Buttons::Ok);
    return {};
  }
  // The hash is upper-case hex, and install compares it with the upper-cased list checksum, so the
  // list may use either case.
  return QString::fromLatin1(md5.result().toHex().toUpper());
}

namespace {
// Default time-outs and no cancel flag. install uses this directly, so file downloads are not
// bound by the start-up deadline.
DownloadLimits LimitedTo(qint64 maxBytes) {
  DownloadLimits l;
  l.maxBytes = maxBytes;
  return l;
}
} // namespace

bool InstallUpdateFile(const QString& source, const QString& target) {
  // Copied beside the target first and renamed over it, so a failed copy leaves
  // the installed file as it was.
  const QString part = target + QStringLiteral(".part");
  // QFile::copy does not overwrite an existing file, so a leftover part file from an earlier
  // attempt is removed first.
  QFile::remove(part);
  if (!QFile::copy(source, part))
    return false;
  std::error_code ec;
  // std::filesystem::rename replaces an existing target, which QFile::rename would refuse to do.
  std::filesystem::rename(QFile::encodeName(part).toStdString(), QFile::encodeName(target).toStdString(), ec);
  if (ec) {
    QFile::remove(part);
    return false;
  }
  return true;
}

Updater::Updater(Session& session, bool splash, UpdateNet net, Hooks hooks)
    : programVersion(ProgramVersionNumber()), programPid(QCoreApplication::applicationPid()),
      replaceProgram([](const ReplacementScript& s) { return s.write() && s.start(); }), m_s(session), m_splash(splash),
      m_net(std::move(net)), m_hooks(std::move(hooks)), m_server(UpdateServer(session.settings)) {}

void Updater::banner(const QString& text) {
  if (m_hooks.banner)
    m_hooks.banner(text);
}

QString Updater::caption(int offer) const {
  // offer is a position in m_offers, which maps it to an entry index. The decimal point comes from
  // the system locale and the date separator from the session.
  return UpdateCheckBoxCaption(m_entries[size_t(m_offers[size_t(offer)])], QLocale::system().decimalPoint().at(0),
                               m_s.seps.date);
}

bool Updater::isProgramBuild(const QString& file) const {
  // For example, programName "Foo" matches "foo.bin" or "FOO.BIN".
  return file.toUpper() == (m_s.folders.programName + QStringLiteral(".BIN")).toUpper();
}

DownloadLimits Updater::limits(qint64 maxBytes) const {
  DownloadLimits l = LimitedTo(maxBytes);
  if (m_deadline) {
    using namespace std::chrono;
    // The remaining time caps both time-outs, with a floor of 1 ms, because a value of 0 would
    // mean no time-out to curl. With 300 ms left, both become 300 ms. The cancel flag is attached
    // only while a deadline runs.
    const auto left = std::max(milliseconds(1), duration_cast<milliseconds>(*m_deadline - steady_clock::now()));
    l.timeouts.total = std::min(l.timeouts.total, left);
    l.timeouts.connect = std::min(l.timeouts.connect, left);
    l.cancel = m_cancelled.get();
  }
  return l;
}

bool Updater::signedByAuthor(const QString& file, const QString& downloaded) const {
  const QString signature = tmp(UpdateSignatureName(file));
  // Removing the signature before and after the check means no stale signature is ever verified. A
  // failed download short-circuits, so VerifyUpdateFile is not called.
  QFile::remove(signature);
  const bool valid = m_net.download(UpdateBaseUrl(m_server) + UpdateSignatureName(file), signature,
                                    limits(kUpdateSignatureMaxBytes)) &&
                     VerifyUpdateFile(downloaded, signature, publicKey);
  QFile::remove(signature);
  return valid;
}

Updater::CheckResult Updater::check() {
  const NetworkCommandScope running;
  // The start-up limit covers this check only, not an installation after it.
  struct Deadline {
    std::optional<std::chrono::steady_clock::time_point>& at;
    ~Deadline() { at.reset(); }
  } deadline{m_deadline};
  if (m_splash)
    m_deadline = std::chrono::steady_clock::now() + startUpLimit;
  *m_cancelled = false;
  // Cancelled on the splash: nothing to say, the program starts.
  auto cancelled = [&] {
    if (!*m_cancelled)
      return false;
    banner({});
    return true;
  };
  Prompter& p = *m_s.prompter;
  if (!m_splash)
    banner(UpdateBannerPing());
  // When the server is unreachable, splash mode closes without a message.
  if (!m_net.reachable(m_server)) {
    banner({});
    if (!m_splash)
      p.message(UpdateServerUnreachableText(), Icon::Information, Buttons::Ok);
    return CheckResult::Close;
  }
  // The old entries are cleared and listChanged is fired before the download, so a failed check
  // leaves no stale boxes.
  m_entries.clear();
  m_offers.clear();
  if (m_hooks.listChanged)
    m_hooks.listChanged();

  UpdateList list;
  {
    BusyPointer busy(p);
    if (!m_splash)
      banner(UpdateBannerSearch());
    const QString listPath = tmp(UpdateListFileName());
    QFile::remove(listPath);
    if (!m_net.download(UpdateListUrl(m_server), listPath, limits(kUpdateListMaxBytes))) {
      // A cancel from the splash ends quietly with Close. Any other failure shows the list panel
      // and an error, and returns Failed.
      if (cancelled())
        return CheckResult::Close;
      banner({});
      if (m_hooks.showList)
        m_hooks.showList();
      p.message(UpdateDownloadFailedText(), Icon::Critical, Buttons::Ok);
      return CheckResult::Failed;
    }
    // The list binds each name to its version and checksum: a forged one could
    // offer an old signed build as new, or one signed file under another's name.
    if (!signedByAuthor(UpdateListFileName(), listPath)) {
      QFile::remove(listPath);
      if (cancelled())
        return CheckResult::Close;
      banner({});
      if (m_hooks.showList)
        m_hooks.showList();
      p.message(UpdateListBadSignatureText(UpdateListFileName()), Icon::Critical, Buttons::Ok);
      return CheckResult::Failed;
    }
    const bool read = RunStep(p, [&] {
      QFile f(listPath);
      if (!f.open(QIODevice::ReadOnly))
        throw VkError(QStringLiteral("Die Datei ") + listPath + QStringLiteral(" kann nicht gelesen werden."));
      list = ParseUpdateList(f.readAll());
    });
    // The list file is removed whether or not reading it succeeded.
    QFile::remove(listPath);
    if (!read) {
      banner({});
      if (m_hooks.showList)
        m_hooks.showList();
      return CheckResult::Failed;
    }
  }
  // Refused lines are reported even in splash mode.
  for (const QString& name : list.refusedNames)
    p.message(UpdateNameRefusedText(name), Icon::Critical, Buttons::Ok);
  m_entries = std::move(list.entries);
  m_offers = OfferedEntries(m_entries, m_s.settings);
  if (m_hooks.listChanged)
    m_hooks.listChanged();

  if (m_offers.empty()) {
    banner({});
    if (!m_splash)
      p.message(UpdateNothingNewText(), Icon::Information, Buttons::Ok);
    // Finding nothing new resets RestartNeeded to 0.
    RestartNeeded = 0;
    return CheckResult::Close;
  }
  if (m_hooks.pause)
    m_hooks.pause(m_splash ? 2500 : 0);
  banner({});
  if (m_hooks.showList)
    m_hooks.showList();
  p.message(UpdatesAvailableText(), Icon::Information, Buttons::Ok);
  return CheckResult::Offered;
}

Updater::InstallResult Updater::install(const std::vector<bool>& ticked) {
  const NetworkCommandScope running;
  Prompter& p = *m_s.prompter;
  // install needs a check that offered at least one file.
  if (m_entries.empty() || m_offers.empty()) {
    p.message(UpdateNothingToDownloadText(), Icon::Information, Buttons::Ok);
    return InstallResult::Nothing;
  }
  // Positions beyond ticked's end count as unticked. With ticked {true} and three offers, only the
  // first offer is installed.
  auto isTicked = [&](size_t i) { return i < ticked.size() && ticked[i]; };
  bool any = false;
  for (size_t i = 0; i < m_offers.size(); ++i)
    any = any || isTicked(i);
  if (!any) {
    p.message(UpdateNothingTickedText(), Icon::Information, Buttons::Ok);
    return InstallResult::Nothing;
  }
  banner(UpdateBannerPing());
  if (!m_net.reachable(m_server)) {
    banner({});
    p.message(UpdateServerUnreachableText(), Icon::Critical, Buttons::Ok);
    return InstallResult::Nothing;
  }

  BusyPointer busy(p);
  banner(UpdateBannerDownload());
  for (size_t i = 0; i < m_offers.size(); ++i) {
    const UpdateListEntry& e = m_entries[size_t(m_offers[i])];
    const QString file = e.file();
    const QString temp = tmp(file);
    // The temporary copy of every offered file is removed, whether ticked or not.
    QFile::remove(temp);
    if (!isTicked(i))
      continue;
    // The limit is the listed size, with a negative size clamped to 0, plus kUpdateSizeMargin.
    const qint64 limit = qint64(qMax(e.size, 0)) + kUpdateSizeMargin;
    if (!m_net.download(UpdateBaseUrl(m_server) + file, temp, LimitedTo(limit))) {
      banner({});
      p.message(UpdateDownloadFailedText(), Icon::Critical, Buttons::Ok);
      // A failed download skips only this file; the remaining ticked files are still tried.
      continue;
    }
    if (UpdateFileChecksum(temp, p) != e.checksum.toUpper()) {
      banner({});
      p.message(UpdateBadChecksumText(), Icon::Critical, Buttons::Ok);
      // A checksum mismatch stops the whole installation, so later ticked files are not tried.
      return InstallResult::Stopped;
    }
    // The checksum comes over the same line as the file; only the author's
    // signature shows that nobody on the way swapped both.
    if (!signedByAuthor(file, temp)) {
      QFile::remove(temp);
      banner({});
      p.message(UpdateBadSignatureText(file), Icon::Critical, Buttons::Ok);
      return InstallResult::Stopped;
    }
    // The version is recorded only when the file really is in the data folder:
    // otherwise it would never be offered again while the old one stays.
    if (!InstallUpdateFile(temp, m_s.folders.dataFolder + file)) {
      p.message(UpdateCopyFailedText(file), Icon::Critical, Buttons::Ok);
      continue;
    }
    QFile::remove(temp);
    m_s.settings.WriteText(file, QStringLiteral("Version"), QString::number(e.version));
    if (!isProgramBuild(file)) {
      // Installing any file other than the program build flags RestartNeeded as -1.
      RestartNeeded = -1;
      continue;
    }
    // Only a program build newer than the running version hands over to the replacement script and
    // ends at once, leaving later offers unprocessed. An older or equal build is recorded and only
    // flags a restart.
    if (programVersion < e.version) {
      banner({});
      p.message(UpdateMustRestartText(), Icon::Information, Buttons::Ok);
      replaceProgram(ReplacementScript::For(m_s.folders.dataFolder, m_s.folders.programName, file, programPid));
      return InstallResult::EndProgram;
    }
    RestartNeeded = -1;
  }
  banner({});
  p.message(UpdatesDoneText(), Icon::Information, Buttons::Ok);
  return InstallResult::Close;
}

bool MnUpdatePruefung(Prompter& prompter, const std::function<UpdateOutcome()>& openWindow) {
  // Only Yes opens the window; No or Cancel returns false without checking.
  if (prompter.message(UpdateMenuQuestionText(), Icon::Information, Buttons::YesNoCancel, DefaultButton::Second) !=
      Answer::Yes)
    return false;
  const UpdateOutcome o = openWindow();
  // The caller closes the main window when this is true, that is, when the program build was
  // replaced or any file was installed.
  return o.endProgram || o.RestartNeeded == -1;
}

} // namespace vk
