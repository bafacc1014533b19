#pragma once

#include "core/prompter.h"

#include <QDateTime>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

namespace vk {

struct Session;

// Free bytes available to the user on the volume that holds a folder; nullopt
// when the volume cannot be read ("not ready").
using FreeSpaceQuery = std::function<std::optional<std::uintmax_t>(const QString& folder)>;

// std::filesystem::space of the folder, or of its nearest existing parent when
// the folder itself is gone (the volume it would be on).
std::optional<std::uintmax_t> FreeSpaceOfVolume(const QString& folder);

QString BackupNotReadyText();
QString BackupTooLittleSpaceText();
QString BackupNoValidPathText();
// A log without its whole header is not copied over a copy that has one.
QString BackupDamagedLogText(const QString& log);
// Writing the copy failed (a full disk, for one); the reason is the system's.
QString BackupWriteFailedText(const QString& target, const QString& reason);

// Copies the log file `source` to `target` and keeps the previous copy as
// target + ".ALT" while the copy is made. Refuses with a message when the
// target's volume is not ready, when it has less than twice the log's size
// free, when the target's folder does not exist, or when the target is the log
// file itself. Returns true when the copy was made. `noFolderIcon` is the icon
// of the message about a missing folder: information for the operator's
// additional folder, the error icon where the program's own folder is gone.
bool BackupLog(Prompter& prompter, const QString& source, const QString& target,
               const FreeSpaceQuery& freeSpace = FreeSpaceOfVolume, Icon noFolderIcon = Icon::Information);

// The automatic backup into "Sicherung" (the main window's one-shot Timer3).
// Does nothing while no log is open.
bool AutomaticBackup(Session& session, const FreeSpaceQuery& freeSpace = FreeSpaceOfVolume);

// The additional backup, right after each write of the log file: only when it
// is switched on and a folder is set.
bool AdditionalBackup(Session& session, const FreeSpaceQuery& freeSpace = FreeSpaceOfVolume);

// Keeps a copy of a log file that is about to be replaced or rewritten in the
// backup folder, under its name followed by the date and time of the program
// clock ("KDRW_x.VKDRZ.20260501-061500", "-2" and so on when that exists): a
// name the rotation of the backups never reuses, so the copy stays until the
// operator removes it. Failures show the common error box; returns the copy's
// path, or nullopt when the operator cancelled there.
std::optional<QString> KeepReplacedLog(Session& session, const QString& path);
// The same for any backup folder and time; a copy in the folder that holds the
// same bytes already is returned instead of making another.
std::optional<QString> KeepCopyOfLog(Prompter& prompter, const QString& backupFolder, const QString& path,
                                     const QDateTime& now);

// How many QSOs the log file holds, read as the program reads logs; nullopt
// when it is no log the program can read.
std::optional<int> CountLogQsos(const Session& session, const QString& path);

// Start-up: takes "SicherungsPath" when it names an existing folder and switches
// the additional backup on when "SichernEA" is 1 as well.
void LoadAdditionalBackupSettings(Session& session);

} // namespace vk
