#include "logmgmt/backup.h"

#include "core/datafolder.h"
#include "core/errorbox.h"
#include "core/logfile.h"
#include "core/vkerror.h"
#include "session/session.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace vk {

namespace {

const QString kAlt = QStringLiteral(".ALT");

void RemoveFile(const QString& path) {
  QFile f(path);
  if (!f.remove())
    throw VkError(QStringLiteral("Die Datei %1 kann nicht gelöscht werden (%2).").arg(path, LastFileErrorReason()));
}

void RenameFile(const QString& from, const QString& to) {
  QFile f(from);
  if (!f.rename(to))
    throw VkError(QStringLiteral("Die Datei %1 kann nicht umbenannt werden (%2).").arg(from, LastFileErrorReason()));
}

// Whether the bytes hold a log's header up to its end mark.
bool HasWholeHeader(const QByteArray& bytes) { return bytes.contains("[ENDHEAD:]\r\n"); }

// The first bytes of a file, enough to hold a header (empty when unreadable).
QByteArray ReadHead(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly))
    return {};
  return f.read(64 * 1024);
}

// Answers every box with Cancel and shows nothing: for reading a file only to
// count what it holds.
class SilentPrompter final : public HeadlessPrompter {
public:
  Answer message(const QString&, Icon, Buttons buttons, DefaultButton, const QString&) override {
    return buttons == Buttons::Ok ? Answer::Ok : Answer::Cancel;
  }
};

bool SameFile(const QString& a, const QString& b) {
  const QString ca = QFileInfo(a).canonicalFilePath();
  return !ca.isEmpty() && ca == QFileInfo(b).canonicalFilePath();
}

} // namespace

QString BackupNotReadyText() { return QStringLiteral("Fehler... Sicherungs-Laufwerk nicht bereit!"); }

QString BackupTooLittleSpaceText() {
  return QStringLiteral("Zu wenig freier Speicher auf dem Sicherungsmedium!\nBitte Speicherplatz freigeben.\n\n"
                        "Sichern abgebrochen!");
}

QString BackupDamagedLogText(const QString& log) {
  return QStringLiteral("Die Logdatei %1 ist leer oder unvollständig; die letzte Sicherung bleibt erhalten.\n\n"
                        "Sichern abgebrochen!")
      .arg(log);
}

QString BackupWriteFailedText(const QString& target, const QString& reason) {
  return QStringLiteral("Die Sicherung %1 kann nicht geschrieben werden (%2).\n\nSichern abgebrochen!")
      .arg(target, reason);
}

QString BackupNoValidPathText() { return QStringLiteral("Kein gültiger Pfad zum Sichern! Sichern abgebrochen!"); }

std::optional<std::uintmax_t> FreeSpaceOfVolume(const QString& folder) {
  if (folder.isEmpty())
    return std::nullopt;
  std::filesystem::path p(QDir::cleanPath(QFileInfo(folder).absoluteFilePath()).toStdString());
  std::error_code ec;
  // A folder that is gone still lies on a volume: ask its nearest existing parent.
  while (!std::filesystem::exists(p, ec)) {
    if (!p.has_relative_path())
      return std::nullopt;
    p = p.parent_path();
  }
  const std::filesystem::space_info info = std::filesystem::space(p, ec);
  if (ec || info.available == static_cast<std::uintmax_t>(-1))
    return std::nullopt;
  return info.available;
}

bool BackupLog(Prompter& prompter, const QString& source, const QString& target, const FreeSpaceQuery& freeSpace,
               Icon noFolderIcon) {
  const QString targetFolder = QFileInfo(target).absolutePath();

  const std::optional<std::uintmax_t> free = freeSpace ? freeSpace(targetFolder) : std::nullopt;
  if (!free) {
    prompter.message(BackupNotReadyText(), Icon::None, Buttons::Ok);
    return false;
  }
  const std::uintmax_t size = std::uintmax_t(std::max<qint64>(0, QFileInfo(source).size()));
  if (2 * size >= *free) {
    prompter.message(BackupTooLittleSpaceText(), Icon::Information, Buttons::Ok);
    return false;
  }
  // The folder of this copy must exist; a copy onto the log itself would move
  // the log away to ".ALT".
  if (!FolderExists(targetFolder) || SameFile(source, target)) {
    prompter.message(BackupNoValidPathText(), noFolderIcon, Buttons::Ok);
    return false;
  }

  // The log is read whole first: a log that is empty or lost its header (a write
  // that failed half-way) never replaces a copy that still holds one.
  QByteArray bytes;
  bool readable = false;
  {
    QFile f(source);
    if (f.open(QIODevice::ReadOnly)) {
      bytes = f.readAll();
      readable = f.error() == QFileDevice::NoError;
    }
  }
  if (readable && !HasWholeHeader(bytes) && HasWholeHeader(ReadHead(target))) {
    prompter.message(BackupDamagedLogText(source), Icon::Critical, Buttons::Ok);
    return false;
  }

  const QString alt = target + kAlt;
  if (!RunStep(prompter, [&] {
        if (QFileInfo::exists(alt))
          RemoveFile(alt);
      }))
    return false;
  if (!RunStep(prompter, [&] {
        if (QFileInfo::exists(target))
          RenameFile(target, alt);
      }))
    return false;
  if (!readable) {
    prompter.message(BackupNoValidPathText(), Icon::Critical, Buttons::Ok);
    return false;
  }
  if (const std::optional<QString> why = WriteFileAtomically(target, bytes)) {
    prompter.message(BackupWriteFailedText(target, *why), Icon::Critical, Buttons::Ok);
    return false;
  }
  return RunStep(prompter, [&] {
    if (QFileInfo::exists(alt))
      RemoveFile(alt);
  });
}

bool AutomaticBackup(Session& session, const FreeSpaceQuery& freeSpace) {
  if (session.CurrentLogName.isEmpty())
    return false;
  // "Sicherung" is the program's own folder: a backup that cannot go there
  // failed, and says so with the error icon.
  return BackupLog(*session.prompter, session.currentLogPath(), session.folders.backupFolder + session.CurrentLogName,
                   freeSpace, Icon::Critical);
}

bool AdditionalBackup(Session& session, const FreeSpaceQuery& freeSpace) {
  if (!session.additionalBackupOn || session.additionalBackupFolder.isEmpty() || session.CurrentLogName.isEmpty())
    return false;
  return BackupLog(*session.prompter, session.currentLogPath(),
                   WithTrailingSlash(session.additionalBackupFolder) + session.CurrentLogName, freeSpace);
}

std::optional<QString> KeepCopyOfLog(Prompter& prompter, const QString& backupFolder, const QString& path,
                                     const QDateTime& now) {
  QByteArray bytes;
  if (!RunStep(prompter, [&] { bytes = ReadFileBytes(path); }))
    return std::nullopt;
  const QString name = QFileInfo(path).fileName();
  const QString folder = WithTrailingSlash(backupFolder);
  // A copy with these very bytes is there already (the log was opened before
  // and not rewritten since): no second one.
  const QDir dir(folder);
  for (const QString& other : dir.entryList({name + QStringLiteral(".*")}, QDir::Files, QDir::Name | QDir::Reversed)) {
    const QFileInfo info(dir.filePath(other));
    if (info.size() != bytes.size() || other.endsWith(kAlt))
      continue;
    QFile f(info.filePath());
    if (f.open(QIODevice::ReadOnly) && f.readAll() == bytes)
      return info.filePath();
  }
  const QString base = folder + name + QLatin1Char('.') + now.toString(QStringLiteral("yyyyMMdd-HHmmss"));
  QString copy = base;
  for (int n = 2; QFileInfo::exists(copy); ++n)
    copy = base + QLatin1Char('-') + QString::number(n);
  if (!RunStep(prompter, [&] {
        QDir().mkpath(folder);
        SaveFileAtomically(copy, bytes);
      }))
    return std::nullopt;
  return copy;
}

std::optional<QString> KeepReplacedLog(Session& session, const QString& path) {
  return KeepCopyOfLog(*session.prompter, session.folders.backupFolder, path, session.clock->now());
}

std::optional<int> CountLogQsos(const Session& session, const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly))
    return std::nullopt;
  SilentPrompter silent;
  LogStore store;
  if (ParseLogBytes(store, f.readAll(), silent, session.seps) != ReadResult::Loaded)
    return std::nullopt;
  return int(store.Records.size());
}

void LoadAdditionalBackupSettings(Session& session) {
  const QString folder = session.settings.ReadText(QStringLiteral("PATHE"), QStringLiteral("SicherungsPath"));
  session.additionalBackupFolder.clear();
  session.additionalBackupOn = false;
  if (folder.isEmpty() || !FolderExists(folder))
    return;
  session.additionalBackupFolder = WithTrailingSlash(folder);
  session.additionalBackupOn =
      session.settings.ReadNumber(QStringLiteral("Einstellungen"), QStringLiteral("SichernEA")) == 1;
}

} // namespace vk
