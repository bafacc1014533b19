#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace vk {

// What a log's file looked like when the program last read or wrote it, so a
// save can tell whether somebody else changed the file in between.
struct DiskStamp {
  bool known = false;
  qint64 size = -1;
  qint64 mtimeNs = 0;
  quint64 inode = 0;
  size_t contentHash = 0;

  // The stamp of bytes just read from or written to `path`.
  static DiskStamp Of(const QString& path, const QByteArray& bytes);
  // Whether the file at `path` still holds what the stamp describes: a file of
  // another size has changed, one of the same size is read and its content
  // compared (a time and inode set back by hand prove nothing). A missing
  // file counts as unchanged (writing it again loses nothing).
  bool stillOnDisk(const QString& path) const;
};

// Writes the bytes as the whole content of the file: a temporary file in the
// same folder (see TempFileStem), written out to the disk and renamed over the
// old one only when every write succeeded, so the old file stays whole when
// anything fails (a full disk included). A file without write permission is
// not replaced, and neither is a log (see LogTargetReason). Returns the reason (German, for a message) when it failed.
std::optional<QString> WriteFileAtomically(const QString& path, const QByteArray& bytes);

// The same; throws VkError naming the file and the reason.
void SaveFileAtomically(const QString& path, const QByteArray& bytes);

// Writes a log's own file: as SaveFileAtomically, but the log may be protected.
// On success `stamp` (when given) describes the file written.
void SaveLogFileAtomically(const QString& path, const QByteArray& bytes, DiskStamp* stamp = nullptr);

// "Die Datei <path> kann nicht geschrieben werden (<reason>)."
QString CannotWriteText(const QString& path, const QString& reason);

// The whole content of a file; throws VkError naming the file and the reason
// when it cannot be opened or read.
QByteArray ReadFileBytes(const QString& path);

// The start of the names of a file's temporary files: ".", the file's name,
// ".vktmp-" (followed by six random letters or digits). No person names a file
// like that, so removing leftovers of that form cannot hit the operator's
// own files. A very long name is shortened to fit the file system's limit.
QString TempFileStem(const QString& fileName);

// Removes the temporary files of `path` that a save interrupted between writing
// and renaming left behind (the open log's, when it is opened; any other
// output's before it is written again, then only those untouched for
// kLeftoverAgeSeconds, so a write under way elsewhere keeps its own). Returns
// how many.
int RemoveLeftoverTempFiles(const QString& path, int untouchedSeconds = 0);
inline constexpr int kLeftoverAgeSeconds = 60;

// The German description of a system error number ("Der Datenträger ist voll"
// for a full disk).
QString FileErrorReason(int errnum);

// The German reason of the file call that just failed (a QFile open, remove or
// rename), from the system's error number.
QString LastFileErrorReason();

// Whether two paths name the same file (links, ".." and hard links included).
bool IsSameFile(const QString& a, const QString& b);

// Logs that no export, picture, copy or other output may replace while the
// program has them open or a command reads them. Every call to ProtectLogFile
// is undone by one call to UnprotectLogFile.
void ProtectLogFile(const QString& path);
void UnprotectLogFile(const QString& path);
// The protected log that `path` names, if any.
std::optional<QString> ProtectedLogAt(const QString& path);
// The reason a write to a protected log is refused.
QString IsOpenLogReason();
// The message of a save dialog whose target is a protected log.
QString TargetIsOpenLogText(const QString& path);

// Whether the file at `path` is a log file (its header's tags at its start).
bool IsLogFile(const QString& path);
// Why no output may replace the file at `path`: a log this process has open or
// reads (ProtectedLogAt), a log that any program holds (its lock file beside
// it, see LockFilePath), or any other log file. nullopt when it may.
std::optional<QString> LogTargetReason(const QString& path);
// The reason for a log file that nobody holds.
QString IsLogFileReason();
// The message of a save dialog whose target is a log, for that reason.
QString TargetIsLogText(const QString& path, const QString& reason);

} // namespace vk
